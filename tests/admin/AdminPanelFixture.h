#pragma once
// A connected main form (packets recorded) with the English texts, the administration panel and
// its dialogs, and message boxes answered by the test.
#include "tests/protocol/SessionFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include "client/admin/AdminReplies.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/admin/TfAddRestriction.h"
#include "client/admin/TfAdminPanel.h"
#include "client/admin/TfRenameChannel.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/TfInputBox.h"
#include "client/shell/ShellCommands.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/mainform/ShellMenuPart.h"

class AdminPanelTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        fChatClient = client;
        ASSERT_TRUE(client->languagePart().LanguageFile.LoadFromFile(testenv::sourceDir() + "data/Languages/English.lng"));
        client->connectionPart().NoteServerVersion(592);
        // No account folder: the reason history stays in memory.
        Accounts.CurrentLogin.clear();
        Accounts.Rights = 0;
        Accounts.ChannelRights.reset();
        Accounts.BanReasons.reset();
        fInputBox = new TfInputBox();
        fAddRestriction = new TfAddRestriction(hvLinks::OfMainForm());
        fRenameChannel = new TfRenameChannel(hvLinks::OfMainForm());
        fAdminPanel = new TfAdminPanel(hvLinks::OfMainForm());
        ServerLogData.clear();
        ServerLogOffset = 0;
        ServerLogInterrupt = false;
        ServerLogShowing = false;
        SetMessageBoxHook([this](const sShownMessageBox& box) {
            boxes << box;
            return answer;
        });
    }
    void TearDown() override {
        SetMessageBoxHook(nullptr);
        delete fAdminPanel;
        delete fRenameChannel;
        delete fAddRestriction;
        delete fInputBox;
        while (Channels.Count() > 0)
            Channels.RemoveChannel(Channels.Items.front()->Name);
        Accounts.Rights = 0;
        Accounts.ChannelRights.reset();
        Accounts.BanReasons.reset();
        fChatClient = nullptr;
        SessionTest::TearDown();
    }

    // The own rights as the server sends them, then the panel opened on a tab.
    void Rights(int word, const QStringList& channels = {}) { client->shellMenuPart().ApplyAdminRights(word, channels); }
    void Open(int tab) {
        fAdminPanel->OpenTab(QString(), QString(), tab);
        ASSERT_TRUE(fAdminPanel->isVisible());
    }
    // Packets of one command sent so far, and the list emptied.
    std::vector<QByteArray> Take(int command) {
        std::vector<QByteArray> out;
        for (const auto& p : sent)
            if (p.first == command) out.push_back(p.second);
        sent.clear();
        return out;
    }
    // The greeting field of a channel options packet (227): its form byte and the text.
    static QByteArray WelcomeField(const QByteArray& packet) {
        hvDataGet d;
        d.SetData(packet);
        d.Skip(1);
        d.ReadStringW8();
        d.Skip(2);
        return d.ReadStringA16();
    }
    // The greeting a field carries, unpacked when it came compressed.
    static QString WelcomeText(const QByteArray& field) {
        if (field.isEmpty())
            return QString();
        return BinToStringW(field.at(0) == 1 ? DecompressString(field.mid(1)) : field.mid(1));
    }
    static QByteArray Bytes(std::initializer_list<int> values) {
        QByteArray b;
        for (int v : values) b.append(char(v));
        return b;
    }
    template <typename F>
    void WhenModal(F action) { QTimer::singleShot(0, action); }

    QList<sShownMessageBox> boxes;
    int answer = mbResultYes;
};
