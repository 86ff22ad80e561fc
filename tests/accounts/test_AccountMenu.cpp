// The account menu of the login dialog, the change-password dialog and the answers to account
// operations (server code 61).
#include "tests/accounts/LoginDialogFixture.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMessageBox>
#include <QTimer>
#include <QCheckBox>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QtTest/QTest>

#include "client/accounts/AccountPackets.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/protocol/ConnectionPart.h"
#include "client/accounts/LoginPart.h"
#include "client/parts/AccountPanels.h"
#include "client/language/LanguagePart.h"

namespace {

QByteArray digestOf(const char* password) { return HexToBin16(MD5Hex(QByteArray(password))); }

class AccountMenuTest : public LoginDialogTest {
protected:
    void SetUp() override {
        LoginDialogTest::SetUp();
        AddSaved(QStringLiteral("alpha"), MD5Hex(QByteArray("old")));
        AddSaved(QStringLiteral("beta"));
        fAuthorisation->ShowStartPanel();
        fAuthorisation->show();
        // Every text names itself and carries its name placeholder, so a test sees which text a
        // box used and for which account.
        QByteArray lng = QByteArray(30, '=') + "Authorisation=====\r\n";
        for (int i = 0; i < 45; ++i) lng += "Authorisation#" + QByteArray::number(i) + "|%NAME%\r\n";
        client->languagePart().LanguageFile.LoadFromBytes(lng);
    }
    void OpenMenuFor(int index) {
        fAuthorisation->AccountMenuButtonClick(index);
        fAuthorisation->pmAccount->hide();
    }
    void TypePassword(const QString& text) {
        WhenModal([text] {
            fInputPassword->ePassword->setText(text);
            QTest::keyClick(fInputPassword->ePassword, Qt::Key_Return);
        });
    }
    // The server's answer; its boxes come once the handler returned, from the event loop.
    void Answer(const QByteArray& payload) {
        Feed(&LoginPart::HandleAccountOperationResult, client, payload);
        QCoreApplication::processEvents();
    }
};

// Presses a key in the first real message box that opens, from the box's own loop, and keeps
// what it showed. Gives up after its deadline.
struct RealBoxKey {
    explicit RealBoxKey(Qt::Key key) {
        timer.setInterval(5);
        QObject::connect(&timer, &QTimer::timeout, [this, key] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box) {
                if (deadline.hasExpired()) timer.stop();
                return;
            }
            texts << box->text();
            defaultWasNo = box->defaultButton() == box->button(QMessageBox::No);
            QTest::keyClick(box, key);
        });
        deadline.setRemainingTime(10000);
        timer.start();
    }
    QTimer timer;
    QDeadlineTimer deadline;
    QStringList texts;
    bool defaultWasNo = false;
};

TEST_F(AccountMenuTest, RememberPasswordAsksTheServer) {
    OpenMenuFor(0);
    EXPECT_TRUE(fAuthorisation->miSavePassword->isChecked());
    TypePassword(QStringLiteral("typed"));
    fAuthorisation->miSavePassword->trigger();
    const auto ops = SentWith(228);
    ASSERT_EQ(ops.size(), 1u);
    // Remembered already: the request turns remembering off.
    EXPECT_EQ(ops[0].second, ByteToBin(1) + PackStringW8(QStringLiteral("alpha")) + PackStringA8(digestOf("typed")) +
                                 ByteToBin(0));
    // Only the server's answer changes the stored account.
    EXPECT_TRUE(Accounts.SavedAccounts[0].SavePassword);
    Answer(ByteToBin(2) + PackStringW8(QStringLiteral("alpha")) + PackStringA8(digestOf("typed")) + ByteToBin(0));
    EXPECT_FALSE(Accounts.SavedAccounts[0].SavePassword);
    EXPECT_EQ(Accounts.SavedAccounts[0].Password, MD5Hex(QByteArray("typed")));
}

TEST_F(AccountMenuTest, ChangePasswordSendsBothDigests) {
    OpenMenuFor(0);
    WhenModal([] {
        QTest::keyClicks(fChangePassword->eOldPassword, QStringLiteral("old"));
        fChangePassword->eNewPassword->setText(QStringLiteral("new"));
        QTest::mouseClick(fChangePassword->btOK, Qt::LeftButton);
    });
    fAuthorisation->miChangePassword->trigger();
    const auto ops = SentWith(228);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].second, ByteToBin(0) + PackStringW8(QStringLiteral("alpha")) + PackStringA8(digestOf("old")) +
                                 PackStringA8(digestOf("new")));
    Answer(ByteToBin(1) + PackStringW8(QStringLiteral("alpha")) + PackStringA8(digestOf("new")));
    EXPECT_EQ(Accounts.SavedAccounts[0].Password, MD5Hex(QByteArray("new")));
    EXPECT_EQ(boxes.size(), 1);
}

TEST_F(AccountMenuTest, ChangePasswordDialogRules) {
    WhenModal([] {
        fChangePassword->eOldPassword->setText(QStringLiteral("typed"));
        fChangePassword->cbOldPasswordShow->setChecked(true);
        QTest::keyClick(fChangePassword, Qt::Key_Escape);
    });
    EXPECT_FALSE(fChangePassword->Execute(fAuthorisation));
    client->connectionPart().Connected = false;
    WhenModal([this] {
        EXPECT_TRUE(fChangePassword->eOldPassword->text().isEmpty()) << "a second opening starts empty";
        EXPECT_EQ(fChangePassword->eOldPassword->echoMode(), QLineEdit::Password);
        QTest::mouseClick(fChangePassword->btOK, Qt::LeftButton);
        EXPECT_TRUE(fChangePassword->isVisible()) << "not connected: stays open";
        EXPECT_EQ(boxes.size(), 1);
        client->connectionPart().Connected = true;
        QTest::mouseClick(fChangePassword->btOK, Qt::LeftButton);
    });
    EXPECT_TRUE(fChangePassword->Execute(fAuthorisation)) << "empty texts pass while connected";
}

TEST_F(AccountMenuTest, DeleteOnServerAndConfirm) {
    OpenMenuFor(1);
    TypePassword(QStringLiteral("pw"));
    fAuthorisation->miDeleteFromServer->trigger();
    auto ops = SentWith(228);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].second, ByteToBin(2) + PackStringW8(QStringLiteral("beta")) + PackStringA8(digestOf("pw")));
    // The server asks for confirmation; Yes sends sub-code 3 with its bytes and deletes locally.
    Answer(ByteToBin(3) + PackStringW8(QStringLiteral("beta")) + PackStringA8(QByteArray("confirm!")));
    ops = SentWith(228);
    ASSERT_EQ(ops.size(), 2u);
    EXPECT_EQ(ops[1].second, ByteToBin(3) + PackStringW8(QStringLiteral("beta")) + PackStringA8(QByteArray("confirm!")));
    EXPECT_EQ(Accounts.FindAccount(QStringLiteral("beta")), -1);
}

TEST_F(AccountMenuTest, ConfirmationAnsweredNoSendsNothing) {
    boxAnswer = 7;
    Answer(ByteToBin(3) + PackStringW8(QStringLiteral("alpha")) + PackStringA8(QByteArray("c")));
    EXPECT_TRUE(SentWith(228).empty());
    EXPECT_EQ(Accounts.FindAccount(QStringLiteral("alpha")), 0);
}

TEST_F(AccountMenuTest, NoPasswordServerDeletesWithEmptyDigest) {
    Accounts.NoPasswordNeeded = true;
    fAuthorisation->pmAccountPopup();
    EXPECT_FALSE(fAuthorisation->miSavePassword->isVisible());
    EXPECT_FALSE(fAuthorisation->miChangePassword->isVisible());
    OpenMenuFor(0);
    fAuthorisation->miDeleteFromServer->trigger();
    const auto ops = SentWith(228);
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].second, ByteToBin(2) + PackStringW8(QStringLiteral("alpha")) + PackStringA8(digestOf("")));
}

TEST_F(AccountMenuTest, DeleteFromThisComputerSendsNothing) {
    OpenMenuFor(1);
    fAuthorisation->miDeleteFromClient->trigger();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Accounts.Count, 1);
    EXPECT_EQ(fAuthorisation->CurrentPanelName(), QByteArray("pAuthorisation"));
    // Deleting the account in use leaves the server and reconnects without an account.
    Accounts.CurrentIndex = 0;
    OpenMenuFor(0);
    fAuthorisation->miDeleteFromClient->trigger();
    EXPECT_EQ(Accounts.Count, 0);
    EXPECT_EQ(Accounts.Current, -1);
    EXPECT_FALSE(fAuthorisation->isVisible());
}

TEST_F(AccountMenuTest, CancelledPromptSendsNothing) {
    OpenMenuFor(0);
    WhenModal([] { QTest::keyClick(fInputPassword, Qt::Key_Escape); });
    fAuthorisation->miSavePassword->trigger();
    EXPECT_TRUE(sent.empty());
}

TEST_F(AccountMenuTest, AccountDeletedOnTheServer) {
    // The account in use, deleted on the server as this client asked: kind 4 acts at once.
    Accounts.CurrentIndex = 0;
    Accounts.CurrentLogin = QStringLiteral("alpha");
    Accounts.AcceptedLogin = QStringLiteral("alpha");
    OpenMenuFor(0);
    TypePassword(QStringLiteral("old"));
    fAuthorisation->miDeleteFromServer->trigger();
    Answer(ByteToBin(3) + PackStringW8(QStringLiteral("alpha")) + PackStringA8(QByteArray("ok")));
    ASSERT_EQ(SentWith(228).size(), 2u);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Authorisation#19|%NAME%")}) << "the question this client asked for";
    EXPECT_EQ(Accounts.FindAccount(QStringLiteral("alpha")), 0) << "the account in use waits for kind 4";
    boxes.clear();
    Answer(ByteToBin(4) + PackStringW8(QStringLiteral("alpha")));
    EXPECT_TRUE(boxes.isEmpty()) << "a confirmed deletion asks nothing more";
    EXPECT_EQ(Accounts.FindAccount(QStringLiteral("alpha")), -1);
    EXPECT_TRUE(Accounts.CurrentLogin.isEmpty());
    EXPECT_TRUE(Accounts.AcceptedLogin.isEmpty());
    EXPECT_EQ(Accounts.Current, -1);
}

// A kind 4 this client never asked for deletes nothing by itself: the user is asked first, No
// being the default, and only Yes deletes the saved account.
TEST_F(AccountMenuTest, AnUnaskedDeletionIsTheUsersToDecide) {
    struct Case {
        int answer;
        bool deleted;
    };
    for (const Case tc : {Case{mbResultNo, false}, Case{mbResultYes, true}}) {
        Accounts.Init();
        AddSaved(QStringLiteral("alpha"), MD5Hex(QByteArray("old")));
        Accounts.CurrentIndex = 0;
        Accounts.CurrentLogin = QStringLiteral("alpha");
        boxes.clear();
        int defaultResult = 0;
        SetMessageBoxHook([&](const sShownMessageBox& box) {
            boxes << box.text;
            defaultResult = box.defaultResult;
            return tc.answer;
        });
        Feed(&LoginPart::HandleAccountOperationResult, client, ByteToBin(4) + PackStringW8(QStringLiteral("alpha")));
        EXPECT_TRUE(boxes.isEmpty()) << "no box inside the server command's handler";
        EXPECT_EQ(Accounts.FindAccount(QStringLiteral("alpha")), 0) << "nothing deleted before the answer";
        QCoreApplication::processEvents();
        EXPECT_EQ(boxes, QStringList{QStringLiteral("Authorisation#1|alpha")}) << tc.answer;
        EXPECT_EQ(defaultResult, mbResultNo);
        EXPECT_EQ(Accounts.FindAccount(QStringLiteral("alpha")) < 0, tc.deleted) << tc.answer;
        EXPECT_EQ(Accounts.CurrentLogin.isEmpty(), tc.deleted) << tc.answer;
    }
}

// The server's deletion question, in a real box: Return answers No, so nothing is confirmed and
// the account stays; a question this client did not ask for names the account.
TEST_F(AccountMenuTest, ReturnInTheDeletionQuestionAnswersNo) {
    SetMessageBoxHook(nullptr);
    RealBoxKey user(Qt::Key_Return);
    Feed(&LoginPart::HandleAccountOperationResult, client,
         ByteToBin(3) + PackStringW8(QStringLiteral("beta")) + PackStringA8(QByteArray("c")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !user.texts.isEmpty() && !QApplication::activeModalWidget(); }, 10000));
    EXPECT_TRUE(user.defaultWasNo);
    EXPECT_EQ(user.texts, QStringList{QStringLiteral("Authorisation#9|beta")});
    EXPECT_TRUE(SentWith(228).empty());
    EXPECT_EQ(Accounts.FindAccount(QStringLiteral("beta")), 1);
}

// A changed password reaches the password panel (its change button is enabled again and takes the
// password typed at the prompt) only for a saved account; for any other name the answer only
// makes the account operations usable again.
TEST_F(AccountMenuTest, APasswordChangeOfANameNotSavedOnlyEnablesTheAccountOperations) {
    struct Case {
        const char* name;
        bool saved;
    };
    for (const Case& k : {Case{"alpha", true}, Case{"stranger", false}}) {
        SCOPED_TRACE(k.name);
        boxes.clear();
        fAuthorisation->ShowPanel("pUserPassword");
        fAuthorisation->show();
        fAuthorisation->btPassChangePassword->setEnabled(false);
        fAuthorisation->eUserPassword->setText(QStringLiteral("issued"));
        fInputPassword->ePassword->setText(QStringLiteral("typed"));
        client->accountPanels().SetAccountServerOpsEnabled(false);
        Answer(ByteToBin(1) + PackStringW8(QString::fromLatin1(k.name)) + PackStringA8(digestOf("typed")));
        EXPECT_TRUE(fAuthorisation->miChangePassword->isEnabled());
        EXPECT_EQ(fAuthorisation->btPassChangePassword->isEnabled(), k.saved);
        EXPECT_EQ(fAuthorisation->eUserPassword->text(), k.saved ? QStringLiteral("typed") : QStringLiteral("issued"));
        EXPECT_EQ(boxes.size(), k.saved ? 1 : 0);
    }
}

TEST_F(AccountMenuTest, RefusalsShowTheirMessage) {
    Answer(ByteToBin(0));
    Answer(ByteToBin(5));
    Answer(ByteToBin(9));
    EXPECT_EQ(boxes.size(), 2);
}

TEST_F(AccountMenuTest, ProfileResentOnlyWhenHeld) {
    Feed(&LoginPart::HandleProfileWanted, client, QByteArray());
    EXPECT_TRUE(SentWith(213).empty());
    Accounts.CurrentLogin = QStringLiteral("alpha");
    Accounts.ProfileDigest = QByteArray(16, '\x05');
    Accounts.ProfileBlob = QByteArray("\x00blob", 5);
    Feed(&LoginPart::HandleProfileWanted, client, QByteArray());
    const auto p = SentWith(213);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].second, PackStringA8(Accounts.ProfileDigest) + PackStringA16(Accounts.ProfileBlob));
}

}  // namespace
