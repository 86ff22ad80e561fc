#pragma once
// A main form with desktop sharing through the dispatcher: server code 101 goes in as bytes, the
// packets 197 it sends come out recorded, every language text names itself ("MainWindow#137|ben"
// is text 137 of MainWindow with the name put in), and the tick clock is the rig's. The desktop
// is a virtual X display of the test suite's own, 320 x 240: a sharer has a screen to copy and
// input to play into, never the desktop the tests happen to run on. Without Xvfb the tests skip.
#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QLabel>
#include <QToolButton>

#include <utility>
#include <vector>

#include "client/accounts/hvAccounts.h"
#include "client/chat/files/hvIgnoreList.h"
#include "client/model/hvChatUsers.h"
#include "client/contacts/ContactStores.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/media/ScreenSharingWire.h"
#include "client/media/cRendererJpegToBmpThread.h"
#include "client/media/hvScreenStreamReceive.h"
#include "client/media/hvScreenStreamSend.h"
#include "client/media/RemoteInput.h"
#include "platform/InputInjection.h"
#include "platform/KeyboardLayout.h"
#include "platform/TickCount.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/TestPeer.h"
#include "tests/support/VirtualDisplay.h"
#include "tests/support/SystemLinesHeard.h"
#include "client/language/LanguagePart.h"
#include "client/parts/MediaLines.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"
#include "client/shell/ShellSettingsPart.h"

class ScreenFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        display = new testx11::VirtualDisplay;
        displayUp = display->Start(QSize(320, 240));
    }
    static void TearDownTestSuite()
    {
        // Whatever keeps a connection to the display lets go of it while it still runs.
        const QByteArray before = qgetenv("DISPLAY");
        qunsetenv("DISPLAY");
        RemoteInputInjector().Available();
        KeyboardLayoutAbbrev();
        if (!before.isEmpty())
            qputenv("DISPLAY", before);
        delete display;
        display = nullptr;
        displayUp = false;
    }

    void SetUp() override
    {
        if (!displayUp)
            GTEST_SKIP() << "no Xvfb";
        ready = true;
        hadDisplay = qEnvironmentVariableIsSet("DISPLAY");
        displayBefore = qgetenv("DISPLAY");
        qputenv("DISPLAY", display->Name().toLatin1());
        formBefore = fChatClient;
        fChatClient = rig.client.get();
        ChatUsers.Clear();
        Accounts.CurrentLogin = QStringLiteral("me");
        c.sessionPart().OutOfSession = false;
        c.connectionPart().Connected = true;
        c.connectionPart().NoteServerVersion(592);
        c.connectionPart().PacketCapture = [this](int command, const QByteArray& payload) { sent.emplace_back(command, payload); };
        QByteArray lng;
        for (const char* section : {"MainWindow", "System", "ScreenStreaming", "Password", "Buttons", "Authorisation"}) {
            lng += QByteArray(30, '=') + section + "=====\r\n";
            for (int i = 0; i < 150; ++i)
                lng += QByteArray(section) + "#" + QByteArray::number(i) + "|%NAME%\r\n";
        }
        c.languagePart().LanguageFile.LoadFromBytes(lng);
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopAccessMode, 1);
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopPasswordAccessMode, 0);
        c.shellSettingsPart().MainSettingsStore().Change()->DesktopPassword.clear();
        ScreenStreamSend.Init();
        ScreenStreamReceive.Init();
    }

    void TearDown() override
    {
        if (!ready)
            return;
        c.mediaLines().StopAllScreenSharing();
        QApplication::processEvents();
        c.connectionPart().Connected = false;
        ChatUsers.Clear();
        IgnoreList.Clear();
        Accounts.CurrentLogin.clear();
        fChatClient = formBefore;
        // The environment changes only once the sending threads have ended (above): they read
        // DISPLAY when they open their connections.
        if (hadDisplay)
            qputenv("DISPLAY", displayBefore);
        else
            qunsetenv("DISPLAY");
    }

    // Hands one body (code byte and payload) to the dispatcher.
    void Dispatch(int code, const QByteArray& payload)
    {
        QByteArray body;
        AppendByte(body, code);
        body += payload;
        hvDataGet data;
        data.SetData(body);
        c.sessionPart().DispatchServerPacket(data);
    }

    // A user comes online (command 20).
    void Online(const QString& name, int version = 595)
    {
        QByteArray p;
        AppendWord(p, 0);
        AppendByte(p, 0x11);
        AppendWord(p, version);
        AppendStringW8(p, name);
        AppendStringA8(p, QByteArray("\x7F\x00\x00\x01", 4));
        AppendByte(p, 0);
        AppendByte(p, 1);
        Dispatch(20, p);
    }

    // Code 101 from a user: sub-kind, his name, the fields.
    void Screen(int sub, const QString& from, const QByteArray& fields = QByteArray())
    {
        Dispatch(101, screenwire::Message(sub, from, fields));
    }
    void State(const QString& from, int state) { Screen(screenwire::SubState, from, ByteToBin(state)); }

    // The packets 197 sent, as (sub-kind, name, fields after the name).
    struct Sent197 {
        int sub = -1;
        QString name;
        QByteArray fields;
    };
    std::vector<Sent197> Sent(int sub = -1) const
    {
        std::vector<Sent197> out;
        for (const auto& p : sent) {
            if (p.first != 197)
                continue;
            hvDataGet d;
            d.SetData(p.second);
            Sent197 s;
            s.sub = d.ReadByte();
            s.name = d.ReadStringW8();
            s.fields = d.GetRest();
            if (sub < 0 || s.sub == sub)
                out.push_back(s);
        }
        return out;
    }
    // The state bytes sent, in order.
    std::vector<int> StatesSent() const
    {
        std::vector<int> out;
        for (const Sent197& s : Sent(screenwire::SubState))
            out.push_back((s.fields.isEmpty() ? -1 : int(quint8(s.fields.at(0)))));
        return out;
    }
    // The language texts of the system lines shown, as "MainWindow#137|ben".
    QStringList SystemLines() const
    {
        return testpeer::SystemLines().Texts(QStringLiteral(";sys"));
    }

    static inline testx11::VirtualDisplay* display = nullptr;
    static inline bool displayUp = false;
    ConnectionRig rig;
    TfChatClient& c = *rig.client;
    TfChatClient* formBefore = nullptr;
    bool ready = false;
    bool hadDisplay = false;
    QByteArray displayBefore;
    std::vector<std::pair<int, QByteArray>> sent;
};
