#pragma once
// A connected main form (packets recorded) with the English texts, the administration panel,
// the input box and the rejection dialog, a data folder of its own and message boxes answered
// by the test: for the accounts, activation, board-section and forcing pages.
#include "tests/protocol/SessionFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include "client/admin/TfAdminPanel.h"
#include "client/admin/TfProcessAccountActivation.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/TfInputBox.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/mainform/ShellMenuPart.h"

class AdminPagesTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        fChatClient = client;
        client->foundationPart().DataFolder = dataDir.path() + QLatin1Char('/');
        ASSERT_TRUE(client->languagePart().LanguageFile.LoadFromFile(testenv::sourceDir() + "data/Languages/English.lng"));
        client->connectionPart().NoteServerVersion(592);
        Accounts.CurrentLogin.clear();
        Accounts.Rights = 0;
        Accounts.ActivationReasons.reset();
        fInputBox = new TfInputBox();
        fProcessAccountActivation = new TfProcessAccountActivation();
        fAdminPanel = new TfAdminPanel(hvLinks::OfMainForm());
        SetMessageBoxHook([this](const sShownMessageBox& box) {
            boxes << box;
            return answer;
        });
    }
    void TearDown() override {
        SetMessageBoxHook(nullptr);
        delete fAdminPanel;
        delete fProcessAccountActivation;
        delete fInputBox;
        Accounts.Rights = 0;
        Accounts.ActivationReasons.reset();
        fChatClient = nullptr;
        SessionTest::TearDown();
    }

    void Rights(int word) { client->shellMenuPart().ApplyAdminRights(word, {}); }
    void Open(int tab) {
        fAdminPanel->OpenTab(QString(), QString(), tab);
        ASSERT_TRUE(fAdminPanel->isVisible());
    }
    // Reply 42 with the sub-code and the page's data, through the dispatcher.
    void Reply(int sub, const QByteArray& data) { Dispatch(42, ByteToBin(sub) + data); }
    // Packets of one command sent so far; the record is emptied.
    std::vector<QByteArray> Take(int command) {
        std::vector<QByteArray> out;
        for (const auto& p : sent)
            if (p.first == command) out.push_back(p.second);
        sent.clear();
        return out;
    }
    template <typename F>
    void WhenModal(F action) { QTimer::singleShot(0, action); }

    QTemporaryDir dataDir;
    QList<sShownMessageBox> boxes;
    int answer = mbResultYes;
};
