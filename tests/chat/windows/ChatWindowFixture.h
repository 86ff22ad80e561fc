/*
 * Each test gets a real TfChatClient over the process-wide stores ChatUsers, Channels, Accounts
 * and MainGraphics, which are emptied or put back around it. Packets enter through Dispatch, which
 * Join and AddOnline use as well, and run through the session part's own dispatcher. The results
 * are read from the packets kept in `sent`, the texts kept in MessageBoxes, the window names and
 * the stores themselves. Users have to be announced before a Join can refer to them by position.
 */
#pragma once
// A main form with a data and history folder of its own, a small language file whose every text
// names itself ("<Section>#<index>" followed by the placeholders the chat windows fill), every
// sent packet recorded, and the events window open as at start-up.
#include <gtest/gtest.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <memory>
#include <utility>
#include <vector>

#include "client/accounts/hvAccounts.h"
#include "client/chat/ChatStores.h"
#include "client/chat/hvChanVis.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/foundation/dialogs/Choosers.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/shell/SkinSurface.h"
#include "client/shell/hvGraphics.h"
#include "richview/RichView.h"
#include "client/chat/ChatPart.h"
#include "client/parts/ChatLines.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"
#include "client/shell/ShellSkinPart.h"

class ChatWindowTest : public ::testing::Test {
protected:
    // The order matters: the stores are emptied and the message box hook is set before the client
    // exists, and the folders, the packet capture and the language texts are in place before the
    // first window opens.
    void SetUp() override
    {
        ChatUsers.Clear();
        Channels.Init();
        Channels.ResortChannels.clear();
        Channels.ActiveChannel.clear();
        Accounts.CurrentLogin = QStringLiteral("me");
        savedGraphics = std::make_unique<TabLook>();
        savedGraphics->Save();
        // Tabs of 2 + 16 + 2 pixels by default, so drags and layouts have real edges.
        for (int s = 0; s < 3; ++s) {
            MainGraphics.tabLeft[s] = QImage(2, 20, QImage::Format_ARGB32);
            MainGraphics.tabLeft[s].fill(Qt::gray);
            MainGraphics.tabCenter[s] = QImage(4, 20, QImage::Format_ARGB32);
            MainGraphics.tabCenter[s].fill(Qt::lightGray);
            MainGraphics.tabRight[s] = QImage(2, 20, QImage::Format_ARGB32);
            MainGraphics.tabRight[s].fill(Qt::gray);
        }
        MainGraphics.tabWidth = 80;
        MainGraphics.tabDistance = 4;
        MainGraphics.tabSpaceLeft = 10;
        MainGraphics.tabSpaceRight = 10;
        MessageBoxes.clear();
        // The hook answers OK at once, so a box cannot hold up the test run, and its text is kept
        // for the checks. It captures the fixture, which is why TearDown has to take it out again.
        SetMessageBoxHook([this](const sShownMessageBox& box) {
            MessageBoxes.append(box.text);
            return mbResultOK;
        });
        client = std::make_unique<TfChatClient>();
        // QTemporaryDir gives its path without a closing slash, so one is added to make file names
        // appendable.
        client->foundationPart().DataFolder = dataFolder.path() + QLatin1Char('/');
        client->foundationPart().HistoryFolder = historyFolder.path() + QLatin1Char('/');
        client->resize(900, 600);
        client->shellSkinPart().EnsureMainSurface()->resize(900, 600);
        // Command number and payload are kept apart and in the order of sending; Sent() picks out
        // one command.
        client->connectionPart().PacketCapture = [this](int command, const QByteArray& payload) { sent.emplace_back(command, payload); };
        QByteArray lng;
        // Each section gets the indexes 0 to 119. A line on screen thus tells which text was
        // chosen and which placeholders were filled:
        // "MainWindow#95|%ADMIN%|%USER%|%REASON%|#a|%NUM%" is text 95 with only the channel put
        // in.
        for (const char* section : {"MainWindow", "System", "Messages", "Buttons"}) {
            lng += QByteArray(30, '=') + section + "=====\r\n";
            for (int i = 0; i < 120; ++i)
                lng += QByteArray(section) + "#" + QByteArray::number(i) + "|%ADMIN%|%USER%|%REASON%|%CHAN%|%NUM%\r\n";
        }
        client->languagePart().LanguageFile.LoadFromBytes(lng);
        // No login takes place here, so the session and connection flags are set by hand.
        client->sessionPart().OutOfSession = false;
        client->connectionPart().Connected = true;
        client->chatLines().OpenChatWindow(QStringLiteral(";sys"), ChatWindowOpening::Silent);
        // The silent opening is followed by an explicit switch, so every test starts with ";sys"
        // as the current window. Tests that expect a join to leave the current window alone rely
        // on this.
        client->chatLines().SwitchChatWindow(QStringLiteral(";sys"), false);
    }

    void TearDown() override
    {
        // The client goes first, while the stores, the skin pictures and both folders it works
        // with are still there.
        client.reset();
        Channels.Init();
        Channels.ResortChannels.clear();
        Channels.ActiveChannel.clear();
        ChatUsers.Clear();
        Accounts.CurrentLogin.clear();
        Accounts.CurrentIndex = -1;
        // An ASSERT that fails in the middle of a replay leaves the test with this flag still set;
        // without the reset the next test would start inside a replay.
        HistoryReplayRunning = false;
        SetMessageBoxHook(nullptr);
        testseams::SetFileChooserSeam(nullptr);
        testseams::SetFontChooserSeam(nullptr);
        testseams::SetDragCursorSeam(nullptr);
        savedGraphics->Restore();
    }

    // Joins a channel the way the server's code 12 does, with the members given by position.
    void Join(const QString& name, int mode = 0, std::vector<int> members = {}, const QString& greeting = QString())
    {
        QByteArray p;
        AppendByte(p, mode);
        // The inviter's name is in the packet in mode 4 only and stands before the channel name,
        // so leaving it out or adding it in another mode would shift every later field.
        if (mode == 4)
            AppendStringW8(p, QStringLiteral("inviter"));
        AppendStringW8(p, name);
        AppendByte(p, 0);
        AppendByte(p, 0);
        AppendStringW8(p, QStringLiteral("topic of ") + name);
        AppendStringW8(p, QStringLiteral("author"));
        AppendDouble(p, 45000.5);
        QByteArray g;
        // A greeting starts with a byte for its form, 0 being uncompressed text. Without a
        // greeting the field stays wholly empty, without even that byte.
        if (!greeting.isEmpty()) {
            AppendByte(g, 0);
            g += StringWToBin(greeting);
        }
        AppendStringA16(p, g);
        QByteArray m;
        // The members travel as a block of their own: {0, 1} becomes the count 2 followed by the
        // words 0 and 1.
        AppendWord(m, int(members.size()));
        for (int x : members)
            AppendWord(m, x);
        AppendStringA24(p, m);
        Dispatch(12, p);
    }

    // Puts the code byte in front of the payload and calls the dispatcher directly, without a
    // socket. The handler has run when this returns, but work it leaves to the event loop still
    // needs pumping.
    void Dispatch(int code, const QByteArray& payload)
    {
        QByteArray body;
        AppendByte(body, code);
        body += payload;
        hvDataGet data;
        data.SetData(body);
        client->sessionPart().DispatchServerPacket(data);
    }

    // A user coming online the way the server's code 20 announces him.
    void AddOnline(const QString& name)
    {
        // SetUp empties the user list, so positions follow the order of the calls: the first user
        // added is 0 in Join's member list, the next is 1.
        QByteArray p;
        AppendWord(p, 0);
        AppendByte(p, 0x11);
        AppendWord(p, 595);
        AppendStringW8(p, name);
        // The length is given because the bytes contain zeros; without it the array would end at
        // the first of them.
        AppendStringA8(p, QByteArray("\x0A\x00\x00\x07", 4));
        AppendByte(p, 0);
        AppendByte(p, 1);
        Dispatch(20, p);
    }

    // Payloads come without their command number, oldest first, and the result is empty if the
    // command was not sent. The record runs from SetUp on, so a test interested in one step clears
    // `sent` before it.
    std::vector<QByteArray> Sent(int command) const
    {
        std::vector<QByteArray> out;
        for (const auto& [c, payload] : sent)
            if (c == command)
                out.push_back(payload);
        return out;
    }

    // Expected payloads are built with the same writer the packets use, so tests can compare whole
    // byte arrays.
    static QByteArray W8(const QString& text)
    {
        QByteArray p;
        AppendStringW8(p, text);
        return p;
    }

    QStringList Tabs() const { return client->chatLines().OpenChatWindowNames(); }
    QString Current() const { return ChanVis.GetCurrentName(); }

    // The tab look lives in the global skin store; tests put their own in and the old one back.
    struct TabLook {
        // QImage shares its pixels between copies until one is written to, so keeping nine
        // pictures costs little.
        QImage l[3], c[3], r[3];
        int width = 0, distance = 0, left = 0, right = 0;
        void Save()
        {
            for (int s = 0; s < 3; ++s) {
                l[s] = MainGraphics.tabLeft[s];
                c[s] = MainGraphics.tabCenter[s];
                r[s] = MainGraphics.tabRight[s];
            }
            width = MainGraphics.tabWidth;
            distance = MainGraphics.tabDistance;
            left = MainGraphics.tabSpaceLeft;
            right = MainGraphics.tabSpaceRight;
        }
        void Restore()
        {
            for (int s = 0; s < 3; ++s) {
                MainGraphics.tabLeft[s] = l[s];
                MainGraphics.tabCenter[s] = c[s];
                MainGraphics.tabRight[s] = r[s];
            }
            MainGraphics.tabWidth = width;
            MainGraphics.tabDistance = distance;
            MainGraphics.tabSpaceLeft = left;
            MainGraphics.tabSpaceRight = right;
        }
    };

    QTemporaryDir dataFolder;
    QTemporaryDir historyFolder;
    std::unique_ptr<TabLook> savedGraphics;
    std::unique_ptr<TfChatClient> client;
    // Destroyed before `client` as members go, but TearDown has already ended the client by then,
    // so the capture cannot write into a vector that is gone.
    std::vector<std::pair<int, QByteArray>> sent;
    QStringList MessageBoxes;
};
