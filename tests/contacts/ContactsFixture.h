/*
 * Gives each test a session with a temporary data folder and the contact forms in their
 * program-wide pointers, then resets that shared state. The base fixture is set up first and torn
 * down last, with the forms living in between. A hook answers message boxes from boxAnswer and
 * keeps their texts in boxes for the test to check. Online brings in a user through packet
 * dispatch, and Run sends a command through the queue and its timer handler.
 */
#pragma once
// A connected main form with the English language file, a data folder of its own, the forms the
// user actions open, and a record of every packet and message box.
#include "tests/protocol/SessionFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest/QTest>

#include "client/chat/files/FileCache.h"
#include "client/contacts/ContactStores.h"
#include "client/contacts/TfIgnore.h"
#include "client/contacts/TfIgnoreInformation.h"
#include "client/contacts/TfUserGroupsConfigure.h"
#include "client/contacts/TfUserInfo.h"
#include "client/contacts/TfUserListExternalCommandsConfigure.h"
#include "client/contacts/UserMenu.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/TfEditAccount.h"
#include "client/foundation/dialogs/TfInputBox.h"
#include "client/contacts/ContactsPart.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/ConnectionPart.h"

class ContactsTest : public SessionTest {
protected:
    void SetUp() override {
        SessionTest::SetUp();
        ASSERT_TRUE(dir.isValid());
        // The trailing slash is required, since subfolder names are appended to root directly.
        root = dir.path() + QLatin1Char('/');
        QDir().mkpath(root + QStringLiteral("Config"));
        QDir().mkpath(root + QStringLiteral("Cache"));
        fChatClient = client;
        client->foundationPart().DataFolder = root;
        client->connectionPart().NoteServerVersion(600);
        SetCacheFolder(root + QStringLiteral("Cache/"));
        ASSERT_TRUE(client->languagePart().LanguageFile.LoadFromFile(testenv::sourceDir() + "data/Languages/English.lng"));
        fInputBox = new TfInputBox();
        fEditAccount = new TfEditAccount();
        fUserInfo = new TfUserInfo(hvLinks::OfMainForm());
        fIgnore = new TfIgnore(hvLinks::OfMainForm());
        fIgnoreInformation = new TfIgnoreInformation();
        fUserGroupsConfigure = new TfUserGroupsConfigure(hvLinks::OfMainForm());
        fUserListExternalCommandsConfigure = new TfUserListExternalCommandsConfigure();
        // These globals outlive a single test, so they are reset here as well as in TearDown.
        UserGroups.Clear();
        UserGroups.ServerLockedNames.reset();
        ServerGroupsMode = 0;
        Accounts.Rights = 0;
        SetMessageBoxHook([this](const sShownMessageBox& box) {
            boxes << box.text;
            // Only yes/no boxes take boxAnswer; a box with other buttons gets OK even when a test
            // has chosen another answer.
            return box.buttons == mbButtonsYesNo ? boxAnswer : mbResultOK;
        });
    }
    void TearDown() override {
        // The hook captures this, so it must not outlive the fixture.
        SetMessageBoxHook(nullptr);
        for (auto& m : UserPopupMenus) m.Destroy();
        delete fUserListExternalCommandsConfigure;
        delete fUserGroupsConfigure;
        delete fIgnoreInformation;
        delete fIgnore;
        delete fUserInfo;
        delete fEditAccount;
        delete fInputBox;
        UserGroups.Clear();
        UserGroups.ServerLockedNames.reset();
        ServerGroupsMode = 0;
        Accounts.Rights = 0;
        Accounts.ProfileBlob.clear();
        Accounts.Photo.clear();
        Accounts.ProfileRequestTick = 0;
        while (Channels.Count() > 0) Channels.RemoveChannel(Channels.Items[0]->Name);
        // The folder goes away with dir, so the cache must not keep its path.
        SetCacheFolder(QString());
        fChatClient = nullptr;
        SessionTest::TearDown();
    }
    // Runs an action once the next modal dialog is open.
    template <class F>
    void WhenModal(F action) { QTimer::singleShot(0, action); }
    // One online user, with restrictions and a client version.
    void Online(const QString& name, int restrictions = 0) { Dispatch(20, OnlineUser(name, restrictions)); }
    // Queues a command for names (the first with the 127.0.0.1 address) and lets the runner tick.
    void Run(int code, const QStringList& names, const QString& group = QString()) {
        // The explicit length 4 is needed because the bytes contain zeros; without it the array
        // would end after the first byte.
        client->contactsPart().QueueUserListCommand(code, PackUserListCommand(names, QByteArray("\x7F\x00\x00\x01", 4), group));
        // Calling the handler directly runs the tick at once, without waiting for the event loop.
        client->contactsPart().tULExecTimer();
    }

    // Deletes the folder when the fixture is destroyed, which is after TearDown.
    QTemporaryDir dir;
    QString root;
    QStringList boxes;
    // Each test gets a new fixture object, so a changed answer does not carry over.
    int boxAnswer = mbResultYes;
};
