// The accounts menu of the name panel and the presence-state menu of the state panel: their items
// built from a small accounts store, the requests they send (223, 228, 221), choosing, adding and
// deleting states, and the menus popping up from the skinned panels.
#include "tests/contacts/ContactsFixture.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

#include "client/accounts/TfAuthorisation.h"
#include "client/mainform/hvApplication.h"
#include "client/chat/ChatStores.h"
#include "client/chat/files/hvClientLogs.h"
#include "client/accounts/TfChangePassword.h"
#include "client/foundation/dialogs/TfAddState.h"
#include "client/accounts/TfInputPassword.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/shell/hvGraphics.h"
#include "platform/IniFile.h"
#include "client/contacts/ContactsPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/Session.h"
#include "client/mainform/FoundationPart.h"
#include "client/parts/LanguageTexts.h"
#include "client/messages/MessagesPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/mainform/ShellMenuPart.h"
#include "client/shell/ShellSkinPart.h"
#include "client/shell/ShellCommands.h"
#include "client/parts/ChatSurface.h"

namespace {

QByteArray digestOf(const char* password) { return HexToBin16(MD5Hex(QByteArray(password))); }

// The seven state icons as plain colours, so a test can tell which one an item shows.
QRgb IconColour(int k) { return QColor::fromHsv(k * 40, 255, 255).rgb(); }

class AccountStateMenusTest : public ContactsTest {
protected:
    void SetUp() override {
        ContactsTest::SetUp();
        Accounts.Init();
        Accounts.Count = 0;
        Accounts.CurrentIndex = -1;
        QDir().mkpath(root + QStringLiteral("Config/Accounts"));
        // A switch of account moves the history to that account: keep it in the test's folder.
        savedHistoryFolder = ClientLogs.HistoryFolder;
        ClientLogs.PrepareHistoryFolder(root + QStringLiteral("History/"));
        fAuthorisation = new TfAuthorisation(hvLinks::OfMainForm());
        fInputPassword = new TfInputPassword();
        fChangePassword = new TfChangePassword(hvLinks::OfMainForm());
        fAddState = new TfAddState();
        client->shellSkinPart().ilStateModeIcons.images.clear();
        for (int k = 0; k < 7; ++k) {
            QImage icon(16, 16, QImage::Format_ARGB32);
            icon.fill(IconColour(k));
            client->shellSkinPart().ilStateModeIcons.images << icon;
        }
        MainGraphics.namePanel.enabled = MainGraphics.statePanel.enabled = true;
        // State changes are not rate-limited here unless a test says so.
        sServerOptions.FloodPeriod[0] = 1;
        sServerOptions.FloodCount[0] = 100;
        // alpha remembers its password, beta does not, me is the account in use.
        Accounts.SetPassword(QStringLiteral("alpha"), MD5Hex(QByteArray("secret")), true);
        Accounts.SetPassword(QStringLiteral("beta"), QByteArray(), false);
        Accounts.SetPassword(QStringLiteral("me"), MD5Hex(QByteArray("mine")), true);
        Accounts.SelectAccount(2);
        Online(QStringLiteral("me"));
        client->contactsPart().SetAccountServerOpsEnabled(true);
        client->contactsPart().RebuildAccountsMenu();
        sent.clear();
    }
    void TearDown() override {
        delete fAddState;
        fAddState = nullptr;
        delete fChangePassword;
        fChangePassword = nullptr;
        delete fInputPassword;
        fInputPassword = nullptr;
        fAuthorisation->CloseQuitsProgram = false;
        delete fAuthorisation;
        fAuthorisation = nullptr;
        MainGraphics.namePanel.enabled = MainGraphics.statePanel.enabled = true;
        Accounts.Init();
        Accounts.Count = 0;
        Accounts.CurrentIndex = -1;
        Accounts.StatesCount = 0;
        ClientLogs.HistoryFolder = savedHistoryFolder;
        ContactsTest::TearDown();
    }
    QString savedHistoryFolder;
    QAction* Item(int account, int column) { return client->contactsPart().AccountMenuItems[account][column]; }
    void TypePassword(const QString& text) {
        WhenModal([text] {
            fInputPassword->ePassword->setText(text);
            QTest::keyClick(fInputPassword->ePassword, Qt::Key_Return);
        });
    }
    QStringList Captions(const QMenu* menu) {
        QStringList out;
        for (QAction* a : menu->actions()) out << (a->isSeparator() ? QStringLiteral("-") : a->text());
        return out;
    }
    // Adds custom states 3.. with the given texts and makes the menu show them.
    void CustomStates(const QStringList& texts) {
        for (const QString& t : texts) Accounts.AddState(t, true, true, true);
        client->contactsPart().RebuildStatesMenu();
    }
    QRgb ShownIconColour(const QAction* a) {
        if (a->icon().isNull()) return 0;
        return a->icon().pixmap(16, 16).toImage().pixel(8, 8);
    }
};

TEST_F(AccountStateMenusTest, AccountsMenuHoldsTheFormItemsThenOneSubmenuPerAccount) {
    EXPECT_EQ(Captions(client->contactsPart().pmAccounts), (QStringList{QStringLiteral("Accounts..."), QStringLiteral("-"),
                                                         QStringLiteral("Log in..."), QStringLiteral("-"),
                                                         QStringLiteral("alpha"), QStringLiteral("beta"),
                                                         QStringLiteral("me")}));
    ASSERT_NE(Item(0, 0)->menu(), nullptr);
    EXPECT_EQ(Captions(Item(0, 0)->menu()),
              (QStringList{QStringLiteral("Log in as alpha"), QStringLiteral("-"), QStringLiteral("Save password"),
                           QStringLiteral("-"), QStringLiteral("Change password"), QStringLiteral("-"),
                           QStringLiteral("Delete from this computer"), QStringLiteral("Delete from the server")}));
    EXPECT_EQ(Item(0, 0)->menu()->defaultAction(), Item(0, 1));
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 9; ++j) EXPECT_EQ(Item(i, j)->data().toInt(), i * 9 + j) << i << "," << j;
    // Only the account in use is checked; its own log-in item is disabled.
    EXPECT_FALSE(Item(0, 0)->isChecked());
    EXPECT_FALSE(Item(1, 0)->isChecked());
    EXPECT_TRUE(Item(2, 0)->isChecked());
    EXPECT_TRUE(Item(0, 1)->isEnabled());
    EXPECT_FALSE(Item(2, 1)->isEnabled());
    // The save-password check shows each account's choice.
    EXPECT_TRUE(Item(0, 3)->isChecked());
    EXPECT_FALSE(Item(1, 3)->isChecked());
    EXPECT_EQ(Item(3, 0), nullptr);
    EXPECT_EQ(MainGraphics.namePanel.caption, QStringLiteral("me"));
}

TEST_F(AccountStateMenusTest, ServerFlagsAndOperationsFlagDecideWhatIsShownAndEnabled) {
    struct Case {
        const char* name;
        bool noPassword, templateLogin, ops;
        bool loginEnabled, saveVisible, changeVisible, serverItemsEnabled;
    };
    const Case cases[] = {
        {"plain", false, false, true, true, true, true, true},
        {"request under way", false, false, false, true, true, true, false},
        {"no password needed", true, false, true, true, false, false, true},
        {"server assigns names", false, true, true, false, true, true, true},
    };
    for (const Case& k : cases) {
        Accounts.NoPasswordNeeded = k.noPassword;
        Accounts.TemplateLogin = k.templateLogin;
        client->contactsPart().SetAccountServerOpsEnabled(k.ops);
        client->contactsPart().RebuildAccountsMenu();
        EXPECT_EQ(Item(0, 1)->isEnabled(), k.loginEnabled) << k.name;
        EXPECT_EQ(Item(0, 3)->isVisible(), k.saveVisible) << k.name;
        EXPECT_EQ(Item(0, 5)->isVisible(), k.changeVisible) << k.name;
        // A hidden item counts as disabled.
        EXPECT_EQ(Item(1, 3)->isEnabled(), k.serverItemsEnabled && k.saveVisible) << k.name;
        EXPECT_EQ(Item(1, 5)->isEnabled(), k.serverItemsEnabled && k.changeVisible) << k.name;
        EXPECT_EQ(Item(1, 8)->isEnabled(), k.serverItemsEnabled) << k.name;
        EXPECT_TRUE(Item(1, 7)->isEnabled()) << k.name;
        // Toggling the flag without a rebuild follows it too, in the login dialog as well.
        client->contactsPart().SetAccountServerOpsEnabled(!k.ops);
        EXPECT_EQ(Item(1, 8)->isEnabled(), !k.ops) << k.name;
        if (!k.noPassword) {
            for (int j : {3, 5}) EXPECT_EQ(Item(1, j)->isEnabled(), !k.ops) << k.name << j;
        }
        EXPECT_EQ(fAuthorisation->miSavePassword->isEnabled(), !k.ops) << k.name;
        EXPECT_EQ(fAuthorisation->miChangePassword->isEnabled(), !k.ops) << k.name;
        EXPECT_EQ(fAuthorisation->miDeleteFromServer->isEnabled(), !k.ops) << k.name;
    }
}

TEST_F(AccountStateMenusTest, SevenAccountsFillTheMenuAndTagsPastThemDoNothing) {
    for (int n = 3; n < hvAccounts::MaxAccounts; ++n)
        Accounts.SetPassword(QStringLiteral("acc%1").arg(n), MD5Hex(QByteArray("p")), true);
    ASSERT_EQ(Accounts.Count, 7);
    client->contactsPart().RebuildAccountsMenu();
    for (int i = 0; i < 7; ++i) EXPECT_NE(Item(i, 0), nullptr) << i;
    EXPECT_EQ(client->contactsPart().pmAccounts->actions().size(), 4 + 7);
    // Account 7 does not exist: its log-in tag sends nothing, and so does a stale tag past the
    // accounts of a smaller store.
    client->contactsPart().OnAccountMenuClick(7 * 9 + 1);
    client->contactsPart().OnAccountMenuClick(-1);
    Accounts.DeleteAccount(6, false);
    client->contactsPart().OnAccountMenuClick(6 * 9 + 1);
    EXPECT_TRUE(sent.empty());
    EXPECT_TRUE(boxes.isEmpty());
}

TEST_F(AccountStateMenusTest, LogInAsAnotherAccountWhileConnectedSends223AndWaits) {
    Accounts.SavedAccounts[0].CurrentIcon = 1;
    Item(0, 1)->trigger();
    const auto p = SentWith(223);
    ASSERT_EQ(p.size(), 1u);
    const int active = QApplication::applicationState() == Qt::ApplicationActive ? 0x04 : 0;
    EXPECT_EQ(p[0].second, ByteToBin(0x08 | 0x02 | active) + PackStringW8(QStringLiteral("alpha")) +
                               digestOf("secret") + PackStringA8(QByteArray()));
    EXPECT_EQ(Accounts.PendingLogin, QStringLiteral("alpha"));
    EXPECT_EQ(Accounts.PendingDigest, digestOf("secret"));
    EXPECT_TRUE(client->messagesPart().UnreadChatsLoading);
    // The panels wait for the server; the account in use is still the old one.
    EXPECT_FALSE(MainGraphics.namePanel.enabled);
    EXPECT_FALSE(MainGraphics.statePanel.enabled);
    EXPECT_EQ(Accounts.CurrentIndex, 2);
    // The own user stands first in the online list: a session runs, so the switch has no log-in
    // deadline.
    ASSERT_EQ(client->session().FindOwnUser(), 0);
    EXPECT_FALSE(client->connectionPart().LoginDeadlineArmed);
}

TEST_F(AccountStateMenusTest, LogInAsAnotherAccountAsksTheUnsavedPasswordOrStops) {
    // beta keeps no password: cancelling the prompt sends nothing.
    WhenModal([] { QTest::keyClick(fInputPassword, Qt::Key_Escape); });
    Item(1, 1)->trigger();
    EXPECT_TRUE(SentWith(223).empty());
    EXPECT_FALSE(client->messagesPart().UnreadChatsLoading);
    TypePassword(QStringLiteral("typed"));
    Item(1, 1)->trigger();
    const auto p = SentWith(223);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].second.mid(1, 1 + 8 + 16), PackStringW8(QStringLiteral("beta")) + digestOf("typed"));
}

TEST_F(AccountStateMenusTest, LogInAsAnotherAccountOfflineSwitchesAtOnce) {
    client->connectionPart().Connected = false;
    Item(0, 1)->trigger();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Accounts.CurrentIndex, 0);
    EXPECT_EQ(Accounts.CurrentLogin, QStringLiteral("alpha"));
    EXPECT_EQ(MainGraphics.namePanel.caption, QStringLiteral("alpha"));
    EXPECT_TRUE(Item(0, 0)->isChecked());
    EXPECT_FALSE(Item(0, 1)->isEnabled());
    // The own user of the new account is not online: nothing more happens while connected.
    client->connectionPart().Connected = true;
    Item(1, 1)->trigger();
    EXPECT_TRUE(sent.empty());
    // Once he is, the first account, now the one in use, switches to another as any would.
    Online(QStringLiteral("alpha"));
    ASSERT_GE(client->session().FindOwnUser(), 0);
    TypePassword(QStringLiteral("typed"));
    Item(1, 1)->trigger();
    EXPECT_EQ(SentWith(223).size(), 1u);
}

TEST_F(AccountStateMenusTest, PasswordOperationsSend228) {
    TypePassword(QStringLiteral("typed"));
    Item(0, 3)->trigger();
    // Saved already: the request turns saving off; the check waits for the answer.
    EXPECT_TRUE(Item(0, 3)->isChecked());
    EXPECT_FALSE(client->contactsPart().AccountServerOpsEnabled);
    EXPECT_FALSE(Item(0, 8)->isEnabled());
    client->contactsPart().SetAccountServerOpsEnabled(true);
    WhenModal([] {
        fChangePassword->eOldPassword->setText(QStringLiteral("old"));
        fChangePassword->eNewPassword->setText(QStringLiteral("new"));
        QTest::mouseClick(fChangePassword->btOK, Qt::LeftButton);
    });
    Item(1, 5)->trigger();
    client->contactsPart().SetAccountServerOpsEnabled(true);
    TypePassword(QStringLiteral("gone"));
    Item(1, 8)->trigger();
    const auto p = SentWith(228);
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].second, ByteToBin(1) + PackStringW8(QStringLiteral("alpha")) + PackStringA8(digestOf("typed")) +
                               ByteToBin(0));
    EXPECT_EQ(p[1].second, ByteToBin(0) + PackStringW8(QStringLiteral("beta")) + PackStringA8(digestOf("old")) +
                               PackStringA8(digestOf("new")));
    EXPECT_EQ(p[2].second, ByteToBin(2) + PackStringW8(QStringLiteral("beta")) + PackStringA8(digestOf("gone")));
    EXPECT_FALSE(client->contactsPart().AccountServerOpsEnabled);
}

TEST_F(AccountStateMenusTest, PasswordOperationsOfflineSayNotConnectedAndSendNothing) {
    client->connectionPart().Connected = false;
    TypePassword(QStringLiteral("typed"));
    Item(0, 3)->trigger();
    TypePassword(QStringLiteral("typed"));
    Item(0, 8)->trigger();
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(boxes, QStringList(2, QStringLiteral("You are not connected to the server.")));
    EXPECT_TRUE(client->contactsPart().AccountServerOpsEnabled);
}

TEST_F(AccountStateMenusTest, DeleteOnServerWithoutPasswordsSendsTheEmptyPasswordDigest) {
    Accounts.NoPasswordNeeded = true;
    client->contactsPart().RebuildAccountsMenu();
    Item(1, 8)->trigger();
    const auto p = SentWith(228);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].second, ByteToBin(2) + PackStringW8(QStringLiteral("beta")) + PackStringA8(digestOf("")));
}

TEST_F(AccountStateMenusTest, DeleteLocallyAsksFirst) {
    boxAnswer = mbResultNo;
    Item(0, 7)->trigger();
    EXPECT_EQ(Accounts.Count, 3);
    EXPECT_EQ(boxes, QStringList{QStringLiteral("Delete the account alpha from this computer?")});
    boxAnswer = mbResultYes;
    Item(0, 7)->trigger();
    EXPECT_EQ(Accounts.Count, 2);
    EXPECT_EQ(Accounts.SavedAccounts[0].Login, QStringLiteral("beta"));
    EXPECT_EQ(Captions(client->contactsPart().pmAccounts).mid(4), (QStringList{QStringLiteral("beta"), QStringLiteral("me")}));
    EXPECT_EQ(Accounts.CurrentLogin, QStringLiteral("me"));
    EXPECT_TRUE(sent.empty());
}

TEST_F(AccountStateMenusTest, AccountItemsPutTheOpenLoginDialogAwayWithoutQuitting) {
    // The login dialog is up before any login was accepted, where closing it quits; choosing an
    // account or deleting one from the main window's menu puts it away and the program goes on.
    Application.ResetForTest();
    fAuthorisation->ShowStartPanel();
    fAuthorisation->show();
    ASSERT_TRUE(fAuthorisation->CloseQuitsProgram);
    Item(0, 1)->trigger();
    EXPECT_EQ(SentWith(223).size(), 1u);
    EXPECT_FALSE(fAuthorisation->isVisible());
    fAuthorisation->show();
    boxAnswer = mbResultYes;
    Item(1, 7)->trigger();
    EXPECT_EQ(Accounts.Count, 2);
    EXPECT_FALSE(fAuthorisation->isVisible());
    EXPECT_FALSE(client->foundationPart().Quitting);
    EXPECT_FALSE(Application.Terminated());
    EXPECT_TRUE(fAuthorisation->CloseQuitsProgram);
}

TEST_F(AccountStateMenusTest, StatesMenuShowsTheStatesTheirIconsAndTheDeleteSubmenu) {
    Accounts.AddState(QStringLiteral("quiet"), false, true, true);
    Accounts.AddState(QStringLiteral("busy"), true, false, false);
    client->contactsPart().RebuildStatesMenu();
    EXPECT_EQ(Captions(client->contactsPart().pmStates),
              (QStringList{QStringLiteral("New state..."), QStringLiteral("-"), QStringLiteral("Available"),
                           QStringLiteral("Away"), QStringLiteral("Do not disturb"), QStringLiteral("quiet"),
                           QStringLiteral("busy"), QStringLiteral("-"), QStringLiteral("Delete")}));
    // The built-in states take their texts from the language.
    EXPECT_EQ(Accounts.States[0].State, QString());
    EXPECT_EQ(Accounts.States[1].State, QStringLiteral("Away"));
    EXPECT_EQ(Accounts.States[2].State, QStringLiteral("Do not disturb"));
    // Icons: all on shows none; the built-in "do not disturb" has everything off.
    EXPECT_TRUE(client->contactsPart().StateMenuItems[0]->icon().isNull());
    EXPECT_EQ(ShownIconColour(client->contactsPart().StateMenuItems[2]), IconColour(6));
    EXPECT_EQ(ShownIconColour(client->contactsPart().StateMenuItems[3]), IconColour(0));
    EXPECT_EQ(ShownIconColour(client->contactsPart().StateMenuItems[4]), IconColour(3));
    ASSERT_NE(client->contactsPart().DeleteStateMenu, nullptr);
    EXPECT_EQ(Captions(client->contactsPart().DeleteStateMenu),
              (QStringList{QStringLiteral("Available"), QStringLiteral("Away"), QStringLiteral("Do not disturb"),
                           QStringLiteral("quiet"), QStringLiteral("busy")}));
    for (int i = 0; i < 5; ++i) EXPECT_EQ(client->contactsPart().DeleteStateMenuItems[i]->isEnabled(), i >= 3) << i;
    // Rebuilding again leaves one set of items.
    client->contactsPart().RebuildStatesMenu();
    EXPECT_EQ(client->contactsPart().pmStates->actions().size(), 9);
}

// The state in use stays an item to choose like the others; with no state set that is the first
// item, named as the state of being available, and no state looks chosen.
TEST_F(AccountStateMenusTest, TheStateInUseStaysEnabledAndNoStateIsAvailable) {
    client->contactsPart().RebuildStatesMenu();
    const struct {
        QString state;
        int inUse;
    } cases[] = {{QString(), 0}, {QStringLiteral("Away"), 1}, {QStringLiteral("Do not disturb"), 2}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.state.toStdString());
        Accounts.StateText = k.state;
        client->contactsPart().pmStatesPopup();
        for (int i = 0; i < 3; ++i) {
            EXPECT_TRUE(client->contactsPart().StateMenuItems[i]->isEnabled()) << i;
            EXPECT_FALSE(client->contactsPart().StateMenuItems[i]->isChecked()) << i;
        }
    }
    EXPECT_EQ(client->contactsPart().StateMenuItems[0]->text(), QStringLiteral("Available"));
    EXPECT_NE(client->contactsPart().StateMenuItems[0]->text(), client->languageTexts().GetLangString(QStringLiteral("Buttons"), 20));
}

TEST_F(AccountStateMenusTest, StateIconsFollowTheFlagTable) {
    struct Case {
        bool sounds, importance, tray;
        int icon;
    };
    const Case cases[] = {{false, true, true, 0},  {true, false, true, 1},  {true, true, false, 2},
                          {true, false, false, 3}, {false, true, false, 4}, {false, false, true, 5},
                          {false, false, false, 6}, {true, true, true, -1}};
    for (const Case& k : cases) {
        Accounts.StatesCount = 3;
        Accounts.AddState(QStringLiteral("s"), k.sounds, k.importance, k.tray);
        client->contactsPart().RebuildStatesMenu();
        const QAction* a = client->contactsPart().StateMenuItems[3];
        if (k.icon < 0)
            EXPECT_TRUE(a->icon().isNull());
        else
            EXPECT_EQ(ShownIconColour(a), IconColour(k.icon)) << k.icon;
    }
}

TEST_F(AccountStateMenusTest, ChoosingAStateSends221AndAgesTheCustomStates) {
    CustomStates({QStringLiteral("lunch"), QStringLiteral("meeting")});
    client->contactsPart().StateMenuItems[4]->trigger();
    const auto p = SentWith(221);
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(p[0].second, PackStringW8(QStringLiteral("meeting")));
    EXPECT_FALSE(MainGraphics.statePanel.enabled);
    EXPECT_EQ(Accounts.States[3].AgeIndx, 1);
    EXPECT_EQ(Accounts.States[4].AgeIndx, 0);
    // The ages are written to the account's States.ini.
    TMemIniFile states(hvAccounts::AccountFolder(QStringLiteral("me")) + QStringLiteral("States.ini"));
    EXPECT_EQ(states.ReadInteger(QStringLiteral("State_3"), QStringLiteral("AgeIndx"), -1), 1);
    EXPECT_EQ(states.ReadInteger(QStringLiteral("State_4"), QStringLiteral("AgeIndx"), -1), 0);
    // The server's confirmation makes it current and rebuilds the menu.
    Dispatch(49, PackStringW8(QStringLiteral("me")) + PackStringW8(QStringLiteral("meeting")));
    EXPECT_EQ(Accounts.StateText, QStringLiteral("meeting"));
    EXPECT_TRUE(MainGraphics.statePanel.enabled);
    EXPECT_EQ(MainGraphics.statePanel.caption, QStringLiteral("meeting"));
    client->contactsPart().pmStatesPopup();
    EXPECT_TRUE(client->contactsPart().StateMenuItems[4]->isEnabled());
    // Chosen again with the same flags, nothing is sent.
    sent.clear();
    client->contactsPart().StateMenuItems[4]->trigger();
    EXPECT_TRUE(SentWith(221).empty());
}

// The State panel names the state in use for every state, "Available" (the empty text on the
// wire) included, whether the server confirmed it or the menu was rebuilt offline.
TEST_F(AccountStateMenusTest, TheStatePanelNamesEveryStateAvailableIncluded) {
    CustomStates({QStringLiteral("lunch")});
    const struct {
        QString wire;
        QString shown;
    } cases[] = {{QStringLiteral("lunch"), QStringLiteral("lunch")},
                 {QString(), QStringLiteral("Available")},
                 {QStringLiteral("Away"), QStringLiteral("Away")},
                 {QString(), QStringLiteral("Available")}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.shown.toStdString());
        Dispatch(49, PackStringW8(QStringLiteral("me")) + PackStringW8(k.wire));
        EXPECT_EQ(Accounts.StateText, k.wire);
        EXPECT_EQ(MainGraphics.statePanel.caption, k.shown);
        MainGraphics.statePanel.caption.clear();
        client->contactsPart().RebuildStatesMenu();
        EXPECT_EQ(MainGraphics.statePanel.caption, k.shown);
    }
}

TEST_F(AccountStateMenusTest, ChoosingTheCurrentStateSendsNothing) {
    CustomStates({QStringLiteral("lunch")});
    Accounts.StateText = QStringLiteral("lunch");
    Accounts.States[3].AgeIndx = 5;
    // Same text and flags: nothing at all, not even the age.
    client->contactsPart().SelectState(3);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(Accounts.States[3].AgeIndx, 5);
    // Same text, other flags: the flags change and the menu shows the new icon, nothing is sent.
    Accounts.States[3].Sounds = false;
    client->contactsPart().SelectState(3);
    EXPECT_TRUE(sent.empty());
    EXPECT_FALSE(Accounts.StateSounds);
    EXPECT_EQ(ShownIconColour(client->contactsPart().StateMenuItems[3]), IconColour(0));
    EXPECT_TRUE(MainGraphics.statePanel.enabled);
}

TEST_F(AccountStateMenusTest, AStateChosenOfflineIsKeptForTheNextLogIn) {
    CustomStates({QStringLiteral("lunch")});
    client->connectionPart().Connected = false;
    client->contactsPart().SelectState(3);
    EXPECT_TRUE(SentWith(221).empty());
    EXPECT_EQ(Accounts.StateText, QStringLiteral("lunch"));
    client->connectionPart().Connected = true;
}

TEST_F(AccountStateMenusTest, StateIndexGuards) {
    // 18 states: index 18 is one past the last and selects nothing; index 17 works.
    QStringList texts;
    for (int i = 3; i < hvAccounts::MaxStates; ++i) texts << QStringLiteral("s%1").arg(i);
    CustomStates(texts);
    ASSERT_EQ(Accounts.StatesCount, 18);
    EXPECT_NE(client->contactsPart().StateMenuItems[17], nullptr);
    client->contactsPart().SelectState(18);
    EXPECT_TRUE(sent.empty());
    client->contactsPart().SelectState(17);
    ASSERT_EQ(SentWith(221).size(), 1u);
    EXPECT_EQ(SentWith(221)[0].second, PackStringW8(QStringLiteral("s17")));
    // A negative index means state 0, the empty state text.
    Accounts.StateText = QStringLiteral("s17");
    sent.clear();
    client->contactsPart().SelectState(-1);
    ASSERT_EQ(SentWith(221).size(), 1u);
    EXPECT_EQ(SentWith(221)[0].second, PackStringW8(QString()));
    // No states at all: even a negative index selects nothing.
    Accounts.StatesCount = 0;
    sent.clear();
    client->contactsPart().SelectState(-1);
    EXPECT_TRUE(sent.empty());
}

TEST_F(AccountStateMenusTest, RepeatedCharacterLimitRefusesTheState) {
    CustomStates({QStringLiteral("zzzz"), QStringLiteral("zzz")});
    sServerOptions.StateRepeatRunMax = 3;
    client->contactsPart().SelectState(3);
    EXPECT_TRUE(sent.empty());
    EXPECT_EQ(boxes, QStringList{QStringLiteral("The text repeats one character too often (more than 3 times).")});
    client->contactsPart().SelectState(4);
    EXPECT_EQ(SentWith(221).size(), 1u);
    // An account with the exemption right may use any text.
    Accounts.Rights = 0x80;
    client->contactsPart().SelectState(3);
    EXPECT_EQ(SentWith(221).size(), 2u);
}

TEST_F(AccountStateMenusTest, DeletingStatesOnlyTouchesCustomOnes) {
    CustomStates({QStringLiteral("lunch"), QStringLiteral("meeting")});
    Accounts.StateText = QStringLiteral("lunch");
    for (int tag : {0, 2, 18, -1}) client->contactsPart().OnDeleteStateClick(tag);
    EXPECT_EQ(Accounts.StatesCount, 5);
    client->contactsPart().DeleteStateMenuItems[3]->trigger();
    EXPECT_EQ(Accounts.StatesCount, 4);
    EXPECT_EQ(Accounts.States[3].State, QStringLiteral("meeting"));
    EXPECT_EQ(Captions(client->contactsPart().DeleteStateMenu).last(), QStringLiteral("meeting"));
    // The deleted state was current: it stays current.
    EXPECT_EQ(Accounts.StateText, QStringLiteral("lunch"));
    EXPECT_TRUE(sent.empty());
    TMemIniFile states(hvAccounts::AccountFolder(QStringLiteral("me")) + QStringLiteral("States.ini"));
    EXPECT_EQ(states.ReadInteger(QStringLiteral("States"), QStringLiteral("Count"), -1), 4);
    EXPECT_EQ(states.ReadString(QStringLiteral("State_3"), QStringLiteral("State"), QString()), QStringLiteral("meeting"));
}

TEST_F(AccountStateMenusTest, NewStateIsAddedAndTheDigitZeroSelectsTheTenth) {
    CustomStates({QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d"),
                  QStringLiteral("e"), QStringLiteral("f")});
    ASSERT_EQ(Accounts.StatesCount, 9);
    WhenModal([] {
        fAddState->eState->setText(QStringLiteral("tenth"));
        fAddState->cbSoundsDisable->setChecked(true);
        QTest::mouseClick(fAddState->btOK, Qt::LeftButton);
    });
    client->contactsPart().miNewState->trigger();
    ASSERT_EQ(Accounts.StatesCount, 10);
    EXPECT_EQ(Accounts.States[9].State, QStringLiteral("tenth"));
    EXPECT_FALSE(Accounts.States[9].Sounds);
    ASSERT_EQ(SentWith(221).size(), 1u);
    EXPECT_EQ(SentWith(221)[0].second, PackStringW8(QStringLiteral("tenth")));
    EXPECT_EQ(client->contactsPart().StateMenuItems[9]->text(), QStringLiteral("tenth"));
    sent.clear();
    client->shellMenuPart().RunShortCutAction(sShortCutAction{sShortCutAction::SelectState, 9});
    // "tenth" is not yet confirmed as current, so choosing it again sends it again.
    ASSERT_EQ(SentWith(221).size(), 1u);
    EXPECT_EQ(SentWith(221)[0].second, PackStringW8(QStringLiteral("tenth")));
}

// The state in use, shown with other flags than its own, can be chosen from the menu: its flags
// become the current ones and the menu is rebuilt, without sending anything.
TEST_F(AccountStateMenusTest, PopupKeepsTheCurrentStateItemSoItsFlagsCanBeTakenAgain) {
    CustomStates({QStringLiteral("lunch")});
    Accounts.StateText = QStringLiteral("lunch");
    Accounts.StateSounds = false;
    Accounts.StateTrayPopupMessages = false;
    client->contactsPart().pmStatesPopup();
    EXPECT_TRUE(client->contactsPart().StateMenuItems[3]->isEnabled());
    EXPECT_TRUE(client->contactsPart().StateMenuItems[1]->isEnabled());
    const QAction* before = client->contactsPart().StateMenuItems[3];
    sent.clear();
    client->contactsPart().StateMenuItems[3]->trigger();
    EXPECT_TRUE(SentWith(221).empty());
    EXPECT_TRUE(Accounts.StateSounds);
    EXPECT_TRUE(Accounts.StateTrayPopupMessages);
    EXPECT_EQ(Accounts.StateText, QStringLiteral("lunch"));
    EXPECT_NE(client->contactsPart().StateMenuItems[3], before) << "the menu was rebuilt";
}

TEST_F(AccountStateMenusTest, PanelsPopTheirMenusWhileEnabled) {
    CustomStates({QStringLiteral("lunch"), QStringLiteral("meeting")});
    client->chatSurface().ChatHeaderButtonClick(11, Qt::LeftButton);
    EXPECT_TRUE(client->contactsPart().pmAccounts->isVisible());
    if (!qEnvironmentVariableIsEmpty("HV_SHOTS"))
        client->contactsPart().pmAccounts->grab().save(qEnvironmentVariable("HV_SHOTS") + QStringLiteral("/pmAccounts.png"));
    QMenu* sub = Item(0, 0)->menu();
    sub->popup(client->contactsPart().pmAccounts->geometry().topRight());
    EXPECT_TRUE(sub->isVisible());
    if (!qEnvironmentVariableIsEmpty("HV_SHOTS"))
        sub->grab().save(qEnvironmentVariable("HV_SHOTS") + QStringLiteral("/accountSubmenu.png"));
    sub->hide();
    client->contactsPart().pmAccounts->hide();
    client->chatSurface().ChatHeaderButtonClick(12, Qt::RightButton);
    EXPECT_TRUE(client->contactsPart().pmStates->isVisible());
    if (!qEnvironmentVariableIsEmpty("HV_SHOTS"))
        client->contactsPart().pmStates->grab().save(qEnvironmentVariable("HV_SHOTS") + QStringLiteral("/pmStates.png"));
    client->contactsPart().pmStates->hide();
    // While a request waits for the server the panels pop nothing.
    client->contactsPart().SetNameStatePanelsEnabled(false);
    client->chatSurface().ChatHeaderButtonClick(11, Qt::LeftButton);
    client->chatSurface().ChatHeaderButtonClick(12, Qt::LeftButton);
    EXPECT_FALSE(client->contactsPart().pmAccounts->isVisible());
    EXPECT_FALSE(client->contactsPart().pmStates->isVisible());
}

}  // namespace

namespace {

TEST_F(AccountStateMenusTest, DeletingTheAccountInUseLocallyReconnects) {
    Accounts.StateText = QStringLiteral("lunch");
    client->connectionPart().ReconnectEnabled = false;
    Item(2, 7)->trigger();
    EXPECT_EQ(Accounts.Count, 2);
    EXPECT_EQ(Accounts.CurrentIndex, -1);
    EXPECT_TRUE(Accounts.StateText.isEmpty());
    EXPECT_TRUE(client->connectionPart().ReconnectEnabled);
    EXPECT_EQ(Captions(client->contactsPart().pmAccounts).mid(4), (QStringList{QStringLiteral("alpha"), QStringLiteral("beta")}));
    EXPECT_TRUE(sent.empty());
}

}  // namespace

namespace {

TEST_F(AccountStateMenusTest, ChannelTopicOneCharacterPastTheLimitIsCut) {
    Channels.AddChannel(QStringLiteral("room"), 0, 0, QStringLiteral("old"), QString(), 0, QString(), QByteArray(), 0);
    struct Case {
        QString topic, channel;
        QByteArray expected;  // empty: nothing is sent
    };
    const Case cases[] = {
        {QString(256, QLatin1Char('z')), QStringLiteral("room"),
         ByteToBin(0) + PackStringW8(QStringLiteral("room")) + PackStringW8(QString(255, QLatin1Char('z')))},
        {QStringLiteral("old"), QStringLiteral("room"), QByteArray()},
        // A channel the user is not in has no known topic to compare with.
        {QStringLiteral("old"), QStringLiteral("elsewhere"),
         ByteToBin(0) + PackStringW8(QStringLiteral("elsewhere")) + PackStringW8(QStringLiteral("old"))},
    };
    for (const Case& k : cases) {
        sent.clear();
        client->contactsPart().SendChannelTopic(k.topic, k.channel);
        if (k.expected.isEmpty()) {
            EXPECT_TRUE(sent.empty()) << k.channel.toStdString();
        } else {
            ASSERT_EQ(SentWith(227).size(), 1u) << k.channel.toStdString();
            EXPECT_EQ(SentWith(227)[0].second, k.expected) << k.channel.toStdString();
        }
    }
}

}  // namespace
