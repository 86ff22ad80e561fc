// The greeting, re-greeting, refusal and acceptance replies, and the login request while online.
#include "tests/accounts/LoginDialogFixture.h"

#include <QLineEdit>

#include "tests/support/SystemLinesHeard.h"
#include "client/model/hvChatUsers.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/protocol/LoginPackets.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/Session.h"
#include "client/protocol/SessionPart.h"
#include "client/mainform/ShellMenuPart.h"

namespace {

// Feeds server replies straight into the login part's handlers and then looks at the packets sent,
// the account store and the dialog.
class LoginRepliesTest : public LoginDialogTest {
protected:
    // The user list is global, so a user put online by one test would still be there in the next.
    void TearDown() override {
        ChatUsers.Clear();
        LoginDialogTest::TearDown();
    }
    static QByteArray Template(int flags, const QString& text) { return ByteToBin(flags) + PackStringW8(text); }
    // The empty A16 field stands for a greeting without text; it has to be there because the
    // fields after it are read in order.
    void GreetingVersion(int version, const QByteArray& rest = QByteArray()) {
        Feed(&LoginPart::HandleGreeting, client, WordToBin(version) + PackStringA16(QByteArray()) + rest);
    }
    // The own user is recognised by name, so the online record and CurrentLogin have to agree. The
    // new record is the last in the list, which is index 0 when the list was empty. A failed
    // assertion here leaves only this helper, not the calling test.
    void PutOwnUserOnline(const QString& name) {
        ASSERT_TRUE(ChatUsers.AddUser());
        ChatUsers.SetName(ChatUsers.Count - 1, name);
        Accounts.CurrentLogin = name;
    }
};

TEST_F(LoginRepliesTest, TemplateNameLogsInAsANewName) {
    struct Machine : FixedMachine {
        QString UserName() const override { return QStringLiteral("Мария"); }
    } named;
    setMachineFacts(&named);
    // The placeholder is replaced by the user name the machine facts report, so the login goes out
    // as the name given above and not as the literal text.
    Greeting(Template(0x01, QStringLiteral("%WINDOWS_USER%")));
    EXPECT_TRUE(Accounts.TemplateLogin);
    EXPECT_TRUE(NewAccountFemale) << "gender guessed from the name";
    const auto logins = SentWith(224);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(LoginNameOf224(logins[0].second), QStringLiteral("Мария"));
    // Index 2 is the flags byte, behind the two bytes of option flags. The mask 0x03 takes 0x01
    // for a new name and 0x02 for female.
    EXPECT_EQ(quint8(logins[0].second[2]) & 0x03, 0x03) << "new name, female";
    // The replaced facts are a local object, so the fixture's own are put back before it goes out
    // of scope.
    setMachineFacts(&machine);
}

TEST_F(LoginRepliesTest, TemplateLoginMakesRoomInAFullStore) {
    // Seven accounts, user0 to user6, fill the store. The template login drops the last one,
    // user6, which leaves six.
    for (int i = 0; i < 7; ++i) AddSaved(QStringLiteral("user%1").arg(i), MD5Hex(QByteArray("x")));
    Greeting(Template(0x01, QStringLiteral("fresh")));
    EXPECT_EQ(Accounts.Count, 6);
    EXPECT_EQ(Accounts.FindAccount(QStringLiteral("user6")), -1);
    ASSERT_EQ(SentWith(224).size(), 1u);
    EXPECT_EQ(LoginNameOf224(SentWith(224)[0].second), QStringLiteral("fresh"));
}

TEST_F(LoginRepliesTest, TemplateFlagWithoutTextIsNoTemplateLogin) {
    // The flag alone does not make a template login; with an empty text the dialog is shown and
    // nothing is sent.
    Greeting(Template(0x01, QString()));
    EXPECT_FALSE(Accounts.TemplateLogin);
    EXPECT_TRUE(fAuthorisation->isVisible());
    EXPECT_TRUE(sent.empty());
}

TEST_F(LoginRepliesTest, TemplateWithoutDemandIsUsedWhenNothingIsSaved) {
    // Without the flag the text is only a fallback name: it is sent because the store is empty,
    // and TemplateLogin stays false.
    Greeting(Template(0x00, QStringLiteral("Guest")));
    EXPECT_FALSE(Accounts.TemplateLogin);
    ASSERT_EQ(SentWith(224).size(), 1u);
    EXPECT_EQ(LoginNameOf224(SentWith(224)[0].second), QStringLiteral("Guest"));
}

TEST_F(LoginRepliesTest, OldServerCutsLongSavedNames) {
    AddSaved(QString(50, QLatin1Char('n')));
    Accounts.ShowLoginWindow = true;
    // The newer version goes first, because the cut changes the stored name itself and could not
    // be undone for a second check. Version 588 leaves all 50 characters; 587 is the first below
    // the limit and cuts them to 40.
    GreetingVersion(588);
    EXPECT_EQ(Accounts.SavedAccounts[0].Login.size(), 50);
    EXPECT_EQ(client->connectionPart().ServerVersionNumber(), 588);
    GreetingVersion(587);
    EXPECT_EQ(Accounts.SavedAccounts[0].Login.size(), 40);
}

TEST_F(LoginRepliesTest, ReGreetingLogsInAgainWithTheSession) {
    // A re-greeting carries only the version. Name and digest come from the last accepted login,
    // so both must be in place before it arrives, and no dialog is needed.
    Accounts.AcceptedLogin = QStringLiteral("back");
    Accounts.AcceptedDigest = HexToBin16(MD5Hex(QByteArray("pw")));
    Feed(&LoginPart::HandleReGreeting, client, WordToBin(592));
    const auto logins = SentWith(224);
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(LoginNameOf224(logins[0].second), QStringLiteral("back"));
    EXPECT_TRUE(logins[0].second.contains(Accounts.AcceptedDigest));
    // 0x08 marks the login as a saved one, which goes with sending a digest instead of a new name.
    EXPECT_EQ(quint8(logins[0].second[2]) & 0x08, 0x08);
    EXPECT_FALSE(fAuthorisation->isVisible());
}

// The greeting's text follows the version line in the events window; a greeting that was sent has
// its line even when it unpacks to no text, and one that was not sent has none.
TEST_F(LoginRepliesTest, ASentGreetingHasItsLineEvenWhenItUnpacksToNothing) {
    struct Case {
        const char* what;
        QByteArray field;
        QStringList after;  // the lines after the version line
    };
    // The first and third cases differ in the field, not in the text. An empty field means no
    // greeting was sent and expects no line, while compressing an empty string still gives a field
    // with bytes in it and expects one empty line.
    const Case cases[] = {
        {"no greeting", QByteArray(), {}},
        {"a greeting", CompressString(StringWToBin(QStringLiteral("Welcome"))), {QStringLiteral("Welcome")}},
        {"a greeting of no text", CompressString(QByteArray()), {QString()}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        // The heard lines outlive a pass of the loop, so they are cleared before each greeting.
        testpeer::SystemLines().Clear();
        Feed(&LoginPart::HandleGreeting, client, WordToBin(592) + PackStringA16(k.field));
        const QStringList lines = testpeer::SystemLines().Texts(QStringLiteral(";sys"));
        ASSERT_FALSE(lines.isEmpty());
        // The first line is the version line, which comes in all three cases; the rest is the
        // greeting's.
        EXPECT_EQ(lines.mid(1), k.after);
    }
}

TEST_F(LoginRepliesTest, VersionRefusalIsRemembered) {
    // Refusal code 5 is followed by a word and a version text. Code 4 below comes with no further
    // fields and starts the reconnect timer, even though a version refusal was recorded just
    // before.
    Feed(&LoginPart::HandleConnectionRefused, client, ByteToBin(5) + WordToBin(0) + PackStringW8(QStringLiteral("6.0")));
    EXPECT_TRUE(client->connectionPart().VersionRefused);
    Feed(&LoginPart::HandleConnectionRefused, client, ByteToBin(4));
    EXPECT_TRUE(client->connectionPart().ReconnectTimerActive());
}

// The login's commands come through the command table like every other: the form's own login
// part answers them, and what it learns or sends is kept by the connection, where the send queue
// and the socket events read it.
TEST_F(LoginRepliesTest, TheTableHandsLoginCommandsToTheFormsLoginPart) {
    EXPECT_EQ(&client->loginPart().links(), &client->links());
    // Puts the command code in front of the payload and goes through the session's dispatcher, so
    // the table's choice of handler is tested as well, which Feed would bypass.
    const auto dispatch = [&](int code, const QByteArray& payload) {
        const QByteArray body = ByteToBin(code) + payload;
        hvDataGet data;
        data.SetData(body);
        client->sessionPart().DispatchServerPacket(data);
    };
    Accounts.AcceptedLogin = QStringLiteral("back");
    Accounts.AcceptedDigest = HexToBin16(MD5Hex(QByteArray("pw")));
    // A recognisable value is set on the connection, so that finding it in the login's first word
    // shows where the login part took it from.
    client->connectionPart().ClientOptionFlags = 0x0A00;
    dispatch(204, WordToBin(581));
    EXPECT_EQ(client->connectionPart().ServerVersionNumber(), 581);
    const auto logins = SentWith(224);
    ASSERT_EQ(logins.size(), 1u);
    hvDataGet login;
    login.SetData(logins[0].second);
    EXPECT_EQ(login.ReadWord(), 0x0A00) << "the login carries the connection's option flags";
    EXPECT_FALSE(client->connectionPart().VersionRefused);
    // The same refusal body as in the test above, this time found by its command number, 10.
    dispatch(10, ByteToBin(5) + WordToBin(0) + PackStringW8(QStringLiteral("6.0")));
    EXPECT_TRUE(client->connectionPart().VersionRefused);
}

TEST_F(LoginRepliesTest, IssuedPasswordHiddenByTheServer) {
    // The pending name is what the acceptance stores, so it has to be set before the reply. Its
    // digest is empty because the server makes up the password.
    Accounts.SetPendingLogin(QStringLiteral("quiet"), QByteArray());
    fAuthorisation->ShowStartPanel();
    fAuthorisation->show();
    // With both bits set, the password is not to be shown and no profile prompt follows, so the
    // dialog can close at once.
    Accept(QStringLiteral("server-made"), 0x40 | 0x80);
    EXPECT_TRUE(Accounts.HideIssuedPassword);
    EXPECT_TRUE(Accounts.NoProfilePrompt);
    EXPECT_FALSE(fAuthorisation->isVisible());
    ASSERT_EQ(Accounts.Count, 1);
    // The issued password is kept as the hex MD5 of its text, not as the text itself.
    EXPECT_EQ(Accounts.SavedAccounts[0].Password, MD5Hex(QByteArray("server-made")));
}

TEST_F(LoginRepliesTest, SwitchWhileOnlineSends223) {
    AddSaved(QStringLiteral("first"), MD5Hex(QByteArray("a")));
    AddSaved(QStringLiteral("second"), MD5Hex(QByteArray("b")));
    Accounts.CurrentIndex = 0;
    PutOwnUserOnline(QStringLiteral("first"));
    // The switch path depends on a running session, which shows in the own user being found in the
    // online list.
    ASSERT_EQ(client->session().FindOwnUser(), 0);
    // The deadline is ended first, so that finding it armed after the switch could only mean that
    // the switch had armed it.
    client->connectionPart().EndLoginDeadline();  // the session has begun
    client->loginPart().SendAuthorisation(QStringLiteral("first"), HexToBin16(MD5Hex(QByteArray("a"))), true, QString(), false);
    EXPECT_TRUE(sent.empty()) << "the name in use: nothing is sent";
    client->loginPart().SendAuthorisation(QStringLiteral("second"), HexToBin16(MD5Hex(QByteArray("b"))), true, QString(), false);
    ASSERT_EQ(SentWith(223).size(), 1u);
    EXPECT_FALSE(client->connectionPart().LoginDeadlineArmed) << "a switch within a running session has no log-in deadline";
    // The expected packet comes from the builder itself, whose bytes the LoginPackets tests pin
    // down. What is checked here is which values the login part hands to it.
    LoginRequest r;
    r.Login = QStringLiteral("second");
    r.Digest = HexToBin16(MD5Hex(QByteArray("b")));
    r.SavedLogin = true;
    r.AppActive = true;  // the state every login test starts from
    EXPECT_EQ(SentWith(223)[0].second, BuildSwitchAccountPacket(r, QByteArray()));
    // A name that is not in the store is sent as well, even though the first switch has not been
    // answered yet.
    client->loginPart().SendAuthorisation(QStringLiteral("unsaved"), QByteArray(), false, QString(), true);
    EXPECT_EQ(SentWith(223).size(), 2u);
}

// The channels a previous session kept its name in end with it.
TEST_F(LoginRepliesTest, AnAcceptedLogInIsKeptInNoChannelYet) {
    Accounts.SetPendingLogin(QStringLiteral("quiet"), QByteArray());
    // The list starts non-empty, so that finding it empty afterwards shows the acceptance cleared
    // it.
    client->sessionPart().ForcedChannels = QStringList{QStringLiteral("#kept")};
    Accept();
    EXPECT_TRUE(client->session().ForcedChannelList().isEmpty());
}

// Choosing the account in use while its session runs (its own user first in the online list) only
// closes the dialog.
TEST_F(LoginRepliesTest, ChoosingTheAccountInUseClosesTheDialog) {
    AddSaved(QStringLiteral("first"), MD5Hex(QByteArray("a")));
    AddSaved(QStringLiteral("second"), MD5Hex(QByteArray("b")));
    Accounts.CurrentIndex = 0;
    PutOwnUserOnline(QStringLiteral("first"));
    ASSERT_EQ(client->session().FindOwnUser(), 0);
    fAuthorisation->show();
    // Index 0 is both the current account and the name found online, so there is nothing to log in
    // to. No reply will come to enable the buttons again, hence the check that they were never
    // left disabled.
    fAuthorisation->LoginWithAccount(0, true);
    EXPECT_FALSE(fAuthorisation->isVisible());
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(fAuthorisation->AccountButtons[0]->isEnabled()) << "no log-in is under way";
}

TEST_F(LoginRepliesTest, NotConnectedRecordsThePendingLoginOnly) {
    // Offline, the request is only noted: name and digest are stored as pending, and no packet
    // leaves.
    client->connectionPart().Connected = false;
    client->loginPart().SendAuthorisation(QStringLiteral("later"), QByteArray(16, 'd'), false, QString(), false);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Accounts.PendingLogin, QStringLiteral("later"));
    EXPECT_EQ(Accounts.PendingDigest, QByteArray(16, 'd'));
}

TEST_F(LoginRepliesTest, SwitchAnswerForAnotherNameChangesNothing) {
    PutOwnUserOnline(QStringLiteral("me"));
    // The answer to a switch counts only if it names the pending login. Rights and a kept channel
    // are set up as well, so that the first answer has something it could wrongly clear.
    Accounts.SetPendingLogin(QStringLiteral("wanted"), QByteArray(16, 'w'));
    client->shellMenuPart().ApplyAdminRights(0x0030, QStringList{QStringLiteral("#x")});
    // The channels the old name was kept in are the old name's.
    client->sessionPart().ForcedChannels = QStringList{QStringLiteral("#kept")};
    Feed(&LoginPart::HandleAccountSwitched, client,
         PackStringW8(QString()) + PackStringW8(QStringLiteral("other")) + ByteToBin(0) + PackStringA8(QByteArray(4, 1)) +
             ByteToBin(0));
    EXPECT_EQ(client->session().ForcedChannelList(), QStringList{QStringLiteral("#kept")});
    EXPECT_EQ(Accounts.CurrentLogin, QStringLiteral("me"));
    EXPECT_EQ(Accounts.Count, 0);
    EXPECT_EQ(Accounts.Rights, 0x0030) << "an answer for another name keeps the rights";
    // The same answer with the pending name takes effect. It carries no digest, so AcceptedDigest
    // comes from the pending one.
    Feed(&LoginPart::HandleAccountSwitched, client,
         PackStringW8(QString()) + PackStringW8(QStringLiteral("wanted")) + ByteToBin(0) +
             PackStringA8(QByteArray(4, 1)) + ByteToBin(0));
    EXPECT_EQ(Accounts.CurrentLogin, QStringLiteral("wanted"));
    EXPECT_EQ(Accounts.AcceptedDigest, QByteArray(16, 'w'));
    // Index 0 shows that the existing record was renamed in place and no second one was added.
    ASSERT_EQ(ChatUsers.FindByName(QStringLiteral("wanted")), 0) << "own online record renamed";
    // The four address bytes of value 1 in the answer read as 1.1.1.1.
    EXPECT_EQ(ChatUsers.At(0)->Address, QStringLiteral("1.1.1.1"));
    EXPECT_EQ(Accounts.Rights, 0) << "the new identity starts without administrator rights";
    EXPECT_TRUE(Accounts.ChannelRights->isEmpty());
    EXPECT_TRUE(client->session().ForcedChannelList().isEmpty()) << "the new name is kept in no channel yet";
}

}  // namespace
