// The user context menu: for every owner kind the visible and enabled items against the user's
// restrictions, the own rights and the server, as tables; the move-to-group and invitation
// submenus.
#include "tests/contacts/ContactsFixture.h"

#include <QAction>
#include <QKeySequence>
#include <QApplication>
#include <QCursor>
#include <QMenu>
#include <QScreen>
#include <QTest>

#include <set>

#include "client/foundation/text/ConferenceSettings.h"
#include "client/contacts/ContactsPart.h"
#include "client/contacts/TfUsersStat.h"
#include "client/contacts/hvUsersTree.h"
#include "client/contacts/hvUsersList.h"
#include "client/contacts/UserLists.h"
#include "client/mainform/FoundationPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/ShellSkinPart.h"

namespace {

using Tags = std::set<int>;

// Checks which items a user menu shows and enables, which one is its default, and what a click
// does to groups, lists and sent messages. Most tests put users online, set rights, restrictions
// or server options, and then call Open, which fills a menu and recomputes its items from that
// state. Visible and Enabled turn the result into sets of item numbers to compare with a table.
// The menus sit in the shared array UserPopupMenus, so state has to be set before Open, and a
// later Open of the same kind changes what earlier references see.
class UserMenuTest : public ContactsTest {
protected:
    void SetUp() override {
        ContactsTest::SetUp();
        // Assigned after the base SetUp, so whatever that leaves in these two fields is
        // overwritten. Tests that need another server option add its bit on top, as 0x03 | 0x08 =
        // 0x0B.
        sServerOptions.Flags = 0x03;    // calls and files
        sServerOptions.Flags2 = 0x10;   // screen requests
    }
    // Prepares the menu of one owner kind without putting it on the screen: the handler that
    // normally runs before the menu shows is called directly. The returned reference is to the
    // array element, not a copy.
    hvUserPopupMenu& Open(int kind, const QStringList& names, const QString& group = QString()) {
        hvUserPopupMenu& m = UserPopupMenus[kind];
        // Built only on the first use of a kind. Later calls reuse the same actions, so
        // OnMenuPopup must also undo what the previous call hid, disabled or checked.
        if (!m.Popup) m.Build(kind, client);
        // Start from empty targets, so that no address or other field of an earlier call is
        // carried over.
        m.Targets = sUserMenuTargets();
        m.Targets.Names = names;
        m.Targets.Group = group;
        m.OnMenuPopup();
        return m;
    }
    // Collects the positions in Items, which serve as the item numbers throughout. Visibility here
    // is the action's own property, so it can be read while the popup is not shown.
    static Tags Visible(const hvUserPopupMenu& m) {
        Tags out;
        for (int t = 0; t < hvUserPopupMenu::kItems; ++t)
            if (!m.Items[t]->isSeparator() && m.Items[t]->isVisible()) out.insert(t);
        return out;
    }
    // An item counts only if it is visible as well, so a missing number can mean either hidden or
    // greyed out.
    static Tags Enabled(const hvUserPopupMenu& m) {
        Tags out;
        for (int t = 0; t < hvUserPopupMenu::kItems; ++t)
            if (!m.Items[t]->isSeparator() && m.Items[t]->isVisible() && m.Items[t]->isEnabled()) out.insert(t);
        return out;
    }
};

// Every command item but the rights-, kind- and conference-dependent ones.
const Tags kAllForOneUser = {0, 2, 4, 6, 7, 8, 15, 16, 20, 21, 25, 26, 29};

TEST_F(UserMenuTest, OneOnlineUserRestrictionTable) {
    struct Case {
        int restrictions;
        int serverVersion;
        Tags hidden;
    };
    // Each row gives a restriction mask, a server version and the items that must vanish. The last
    // row joins five bits: 0x01C6 = 0x0100 + 0x0080 + 0x0040 + 0x0004 + 0x0002, which hide 0, 6,
    // 7, 2 with 20, and 4.
    const Case cases[] = {
        {0, 600, {}},
        {0x0080, 600, {6}},
        {0x0100, 600, {0}},
        {0x0002, 600, {4}},
        {0x0004, 600, {2, 20}},
        {0x0040, 600, {7}},
        {0x1000, 600, {26}},
        {0x1000, 583, {}},     // before 584 the screen item ignores the restriction
        {0x01C6, 600, {0, 2, 4, 6, 7, 20}},
    };
    int n = 0;
    for (const Case& c : cases) {
        // A new user for each row, u0 to u8, so the restrictions of one row can't reach the next.
        const QString name = QStringLiteral("u%1").arg(n++);
        Online(name, c.restrictions);
        // Set in every row, because the row with 583 is followed by one that needs 600 again.
        client->connectionPart().NoteServerVersion(c.serverVersion);
        // All rows go through the same kind 0 menu, so they also show that hidden items return:
        // 0x0080 hides item 6, and the next row expects it back.
        const hvUserPopupMenu& m = Open(0, {name});
        Tags expected;
        for (int t : kAllForOneUser)
            if (!c.hidden.count(t)) expected.insert(t);
        EXPECT_EQ(Visible(m), expected) << "restrictions " << c.restrictions;
        // The received-files folder does not exist here, so that item is the one disabled.
        Tags enabled = expected;
        // Does nothing where the row already hides item 20. For 0x0004 both sets are the full list
        // without 2 and 20.
        enabled.erase(20);
        EXPECT_EQ(Enabled(m), enabled) << "restrictions " << c.restrictions;
    }
}

TEST_F(UserMenuTest, OwnerKindsDecideTheDefaultItemAndTheDeleteItem) {
    Online(QStringLiteral("bob"));
    struct Case {
        int kind;
        int defaultTag;   // -1: none
        bool deleteVisible;
    };
    // The table covers kinds 0 to 6. Kind 2 is the exception with default item 29 and a visible
    // item 19; kinds 4 and 6 have no default at all.
    const Case cases[] = {{0, 0, false}, {1, 0, false}, {2, 29, true}, {3, 0, false},
                          {4, -1, false}, {5, 0, false}, {6, -1, false}};
    for (const Case& c : cases) {
        hvUserPopupMenu& m = Open(c.kind, {QStringLiteral("bob")});
        QAction* def = m.Popup->defaultAction();
        if (c.defaultTag < 0)
            EXPECT_EQ(def, nullptr) << c.kind;
        else
            EXPECT_EQ(def, m.Items[c.defaultTag]) << c.kind;
        EXPECT_EQ(m.Items[19]->isVisible(), c.deleteVisible) << c.kind;
        if (c.kind != 5) {   // the invitation window's menu has no target here
            EXPECT_FALSE(m.Items[19]->isEnabled()) << c.kind;   // the chat view enables it itself
        }
        EXPECT_FALSE(m.Items[17]->isVisible()) << c.kind;
    }
    // With this setting the default moves from item 0 to item 6 for kind 0, while kind 4, which
    // has no default, does not gain one.
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DefaultPrivate, true);
    // The loop above has already built this menu, so Items[6] exists whichever argument of the
    // macro is evaluated first.
    EXPECT_EQ(Open(0, {QStringLiteral("bob")}).Popup->defaultAction(), UserPopupMenus[0].Items[6]);
    EXPECT_EQ(Open(4, {QStringLiteral("bob")}).Popup->defaultAction(), nullptr);
}

TEST_F(UserMenuTest, OwnRightsShowTheAdministrationItems) {
    Online(QStringLiteral("bob"));
    struct Case {
        quint16 rights;
        bool restriction, rightsItem;
    };
    // Any one of 0x08, 0x10 and 0x20 is enough for item 14, and 0x02 alone brings item 23. The
    // last row, 0x3A, is the sum of all four and shows both.
    const Case cases[] = {{0, false, false}, {0x08, true, false}, {0x10, true, false}, {0x20, true, false},
                          {0x02, false, true}, {0x3A, true, true}};
    for (const Case& c : cases) {
        Accounts.Rights = c.rights;
        const hvUserPopupMenu& m = Open(0, {QStringLiteral("bob")});
        EXPECT_EQ(m.Items[14]->isVisible(), c.restriction) << c.rights;
        EXPECT_EQ(m.Items[23]->isVisible(), c.rightsItem) << c.rights;
    }
}

TEST_F(UserMenuTest, SeveralTargetsEnableOnlyTheGroupItems) {
    Online(QStringLiteral("bob"));
    Online(QStringLiteral("carol"));
    // Gives item 10 a caption, so that its absence further down comes from the number of targets
    // and not from an empty name.
    client->shellSettingsPart().ExternalCommands[0].Name = QStringLiteral("Ping %NAME%");
    const QStringList both{QStringLiteral("bob"), QStringLiteral("carol")};
    EXPECT_EQ(Enabled(Open(0, both)), (Tags{4, 8, 25}));
    // Opening from within a group adds item 16 for several targets. For a single target it is
    // enabled without a group too.
    EXPECT_EQ(Enabled(Open(0, both, QStringLiteral("Friends"))), (Tags{4, 8, 16, 25}));
    for (int t : {10, 11, 12}) EXPECT_FALSE(UserPopupMenus[0].Items[t]->isVisible());
    // The own right 0x04 enables item 0 for several targets.
    Accounts.Rights = 0x04;
    EXPECT_EQ(Enabled(Open(0, both)), Tags({0, 4, 8, 25}));
    // The right is taken away again, so that item 0 in the next check can only come from the
    // server option and not from the right.
    Accounts.Rights = 0;
    sServerOptions.Flags |= 0x08;
    client->connectionPart().NoteServerVersion(510);
    EXPECT_EQ(Enabled(Open(0, both)), Tags({0, 8, 25}));
    // Without an own login name the server option no longer enables item 0, and only 8 and 25 are
    // left.
    Accounts.CurrentLogin.clear();
    EXPECT_EQ(Enabled(Open(0, both)), (Tags{8, 25}));
}

TEST_F(UserMenuTest, OfflineUserKeepsAdministrationItemsOnlyWhileConnected) {
    Accounts.Rights = 0x3A;
    // This name is never put online, so the menu has a target that is not among the connected
    // users.
    const QString ghost = QStringLiteral("ghost");
    // The own rights 0x3A would show items 14 and 23 for an online user; the checks below show
    // that they stay for an offline one while the connection is up.
    Tags enabled = Enabled(Open(0, {ghost}));
    for (int t : {2, 4, 7, 26}) EXPECT_FALSE(enabled.count(t)) << t;
    EXPECT_TRUE(enabled.count(14));
    EXPECT_TRUE(enabled.count(23));
    EXPECT_TRUE(enabled.count(15));
    // After the connection is gone the items that need the server drop out, although the rights
    // are still 0x3A. Item 6 remains usable.
    client->connectionPart().Connected = false;
    client->connectionPart().NoteServerVersion(520);
    enabled = Enabled(Open(0, {ghost}));
    EXPECT_FALSE(enabled.count(14));
    EXPECT_FALSE(enabled.count(23));
    EXPECT_FALSE(enabled.count(15));
    EXPECT_TRUE(enabled.count(6));
}

TEST_F(UserMenuTest, ExternalCommandCaptionsAndVisibility) {
    Online(QStringLiteral("bob"));
    // External commands 0 to 2 appear as items 10 to 12. The caption holds %NAME% twice because
    // only the first one is replaced; the second has to stay as typed.
    client->shellSettingsPart().ExternalCommands[0].Name = QStringLiteral("Ping %NAME% at %IP% (%NAME%)");
    // A command without a name stays hidden even when it has a command line, so item 11 is missing
    // between 10 and 12.
    client->shellSettingsPart().ExternalCommands[1].Name = QString();
    client->shellSettingsPart().ExternalCommands[1].Command = QStringLiteral("something");
    client->shellSettingsPart().ExternalCommands[2].Name = QStringLiteral("Notes");
    const hvUserPopupMenu& m = Open(0, {QStringLiteral("bob")});
    EXPECT_TRUE(m.Items[10]->isVisible());
    EXPECT_EQ(m.Items[10]->text(), QStringLiteral("Ping bob at 127.0.0.1 (%NAME%)"));
    EXPECT_FALSE(m.Items[11]->isVisible());
    EXPECT_TRUE(m.Items[12]->isVisible());
    // The name is still set, but the target is offline, and that alone hides the item.
    EXPECT_FALSE(Open(0, {QStringLiteral("offline")}).Items[10]->isVisible());
}

// Names from the server go into the menu as typed ("&" is no shortcut mark there); the user's own
// caption of an external command keeps its shortcut mark.
TEST_F(UserMenuTest, AnAmpersandInANameFromTheServerShowsInTheMenu) {
    Online(QStringLiteral("b&b"));
    Channels.AddChannel(QStringLiteral("R&D"), 0, 0, QString(), QString(), 0, QString(), QByteArray(), ChatUsers.Count);
    client->shellSettingsPart().ExternalCommands[0].Name = QStringLiteral("&Ping %NAME%");
    const hvUserPopupMenu& m = Open(0, {QStringLiteral("b&b")});
    ASSERT_EQ(m.InviteItems.size(), 1);
    // Qt's iconText is the text without its shortcut marks. A raw "R&D" would come out as "RD", so
    // getting "R&D" back proves that the ampersand was doubled for the menu.
    EXPECT_EQ(m.InviteItems[0]->iconText(), QStringLiteral("R&D"));
    EXPECT_TRUE(QKeySequence::mnemonic(m.InviteItems[0]->text()).isEmpty());
    EXPECT_EQ(m.Items[10]->iconText(), QStringLiteral("Ping b&b"));
    // Both kinds of ampersand meet in one caption: the one before "Ping" still gives Alt+P, while
    // the one inside the user's name is shown as a character.
    EXPECT_EQ(QKeySequence::mnemonic(m.Items[10]->text()), QKeySequence(Qt::ALT | Qt::Key_P));
}

TEST_F(UserMenuTest, InvitationSubmenuListsJoinedChannelsAndDisablesThoseHoldingTheUser) {
    Online(QStringLiteral("bob"));
    Channels.AddChannel(QStringLiteral("lobby"), 0, 0, QString(), QString(), 0, QString(), QByteArray(), ChatUsers.Count);
    Channels.AddChannel(QStringLiteral("den"), 0, 0, QString(), QString(), 0, QString(), QByteArray(), ChatUsers.Count);
    Channels.AddMember(QStringLiteral("den"), ChatUsers.FindByName(QStringLiteral("bob")));
    const hvUserPopupMenu& m = Open(0, {QStringLiteral("bob")});
    // The entries follow the order in which the channels were added: lobby is 0 and den, which
    // already holds bob, is 1. The size is asserted first because the lines below index the list.
    ASSERT_EQ(m.InviteItems.size(), 2);
    EXPECT_EQ(m.InviteItems[0]->text(), QStringLiteral("lobby"));
    EXPECT_TRUE(m.InviteItems[0]->isEnabled());
    EXPECT_FALSE(m.InviteItems[1]->isEnabled());
    // This does more than disable the channel entries: the whole item 7 disappears.
    client->sessionPart().ChannelsRestricted = true;
    EXPECT_FALSE(Open(0, {QStringLiteral("bob")}).Items[7]->isVisible());
}

TEST_F(UserMenuTest, MoveToGroupSubmenuAndModeThree) {
    Online(QStringLiteral("bob"));
    UserGroups.AppendGroup(QStringLiteral("Work"));
    UserGroups.AppendGroup(QStringLiteral("Family"));
    UserGroups.AppendMember(1, QStringLiteral("bob"));
    UserGroups.ServerLockedNames = QStringList{QStringLiteral("Work")};
    const hvUserPopupMenu& m = Open(0, {QStringLiteral("bob")});
    // Four fixed entries come before the groups, so group n stands at n + 4: Work is 4 and Family
    // is 5. Entry 0 means no group and entry 1 is a separator. Bob is in group 1, hence the check
    // mark at 5.
    ASSERT_EQ(m.GroupItems.size(), 6);
    EXPECT_FALSE(m.GroupItems[0]->isChecked());
    EXPECT_TRUE(m.GroupItems[1]->isSeparator());
    EXPECT_EQ(m.GroupItems[4]->text(), QStringLiteral("Work"));
    EXPECT_FALSE(m.GroupItems[4]->isEnabled());
    EXPECT_TRUE(m.GroupItems[5]->isChecked());
    ServerGroupsMode = 3;
    // This is the same menu object as m. Its group entries have been cleared, so action pointers
    // taken from the earlier list must not be used from here on.
    const hvUserPopupMenu& hidden = Open(0, {QStringLiteral("bob")});
    EXPECT_FALSE(hidden.Items[25]->isVisible());
    EXPECT_TRUE(hidden.GroupItems.isEmpty());
}

TEST_F(UserMenuTest, ServerLockedGroupNamesMatchWithoutRegardToCase) {
    // The server names its locked groups in its own case: "WORK" locks the user's "Work".
    Online(QStringLiteral("bob"));
    Online(QStringLiteral("kim"));
    UserGroups.AppendGroup(QStringLiteral("Work"));
    UserGroups.AppendGroup(QStringLiteral("Family"));
    UserGroups.AppendMember(0, QStringLiteral("bob"));
    UserGroups.ServerLockedNames = QStringList{QStringLiteral("WORK")};
    hvUserPopupMenu& m = Open(0, {QStringLiteral("bob")});
    // Bob sits in the locked group, so the whole item 25 is disabled, even though the entry for
    // Family is enabled by itself.
    EXPECT_FALSE(m.Items[25]->isEnabled());
    ASSERT_EQ(m.GroupItems.size(), 6);
    EXPECT_FALSE(m.GroupItems[4]->isEnabled());
    EXPECT_TRUE(m.GroupItems[5]->isEnabled());
    // Neither out of the locked group ...
    m.OnMoveToGroupClick(5);
    // The handler was called directly, past the disabled item, so it has to check the lock itself.
    // Bob is still in group 0.
    EXPECT_EQ(UserGroups.FindGroupOfMember(QStringLiteral("bob")), 0);
    // ... nor into it.
    hvUserPopupMenu& k = Open(0, {QStringLiteral("kim")});
    // k and m are the same object, now aimed at kim, who is in no group. Entry 4 is the locked
    // Work, so she stays without one, which FindGroupOfMember reports as -1.
    k.OnMoveToGroupClick(4);
    EXPECT_EQ(UserGroups.FindGroupOfMember(QStringLiteral("kim")), -1);
}

TEST_F(UserMenuTest, MovingTheOnlyMemberIntoItsOwnGroupRecreatesItAtTheEnd) {
    Online(QStringLiteral("bob"));
    UserGroups.AppendGroup(QStringLiteral("Solo"));
    UserGroups.AppendMember(0, QStringLiteral("bob"));
    UserGroups.AppendGroup(QStringLiteral("Other"));
    UserGroups.AppendMember(1, QStringLiteral("x"));
    hvUserPopupMenu& m = Open(0, {QStringLiteral("bob")});
    // Entry 4 is group 0, Solo, where bob already is. Taking him out empties and deletes Solo,
    // Other moves from 1 to 0, and Solo is then appended again as group 1. Group numbers held from
    // before a move are therefore not valid after it.
    m.OnMoveToGroupClick(4);
    ASSERT_EQ(UserGroups.Count(), 2);
    EXPECT_EQ(UserGroups.Group(0).Name, QStringLiteral("Other"));
    EXPECT_EQ(UserGroups.Group(1).Name, QStringLiteral("Solo"));
    EXPECT_EQ(UserGroups.Group(1).Members, QStringList{QStringLiteral("bob")});
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("Config/Groups.ini")));
    // Into no group: removed, and the emptied group goes.
    m.OnMoveToGroupClick(0);
    // The target was still bob from the one Open above. Other is not touched, since it keeps its
    // own member.
    EXPECT_EQ(UserGroups.FindGroup(QStringLiteral("Solo")), -1);
}

// A move between groups rebuilds a list only where it shows: under the contact groups, or through
// the always-shown users the move changed. A list by channel is otherwise left as it is.
TEST_F(UserMenuTest, MovingToAGroupRebuildsOnlyTheListsThatShowIt) {
    CreateMainUserList(*client);
    auto* detached = new TfUsersStat();
    fUsersStat = detached;
    detached->show();
    // The options of both lists are shared with other tests, so they are copied here and put back
    // at the end.
    const auto mainOptions = UsersListMain.Options, statOptions = UsersListStat.Options;
    Online(QStringLiteral("bob"));
    // Each group keeps a member, so that no move empties and deletes it.
    UserGroups.AppendGroup(QStringLiteral("Friends"));
    UserGroups.AppendMember(0, QStringLiteral("x"));
    UserGroups.AppendGroup(QStringLiteral("Shown"));
    UserGroups.AppendMember(1, QStringLiteral("y"));
    // An entry of type 3 names a contact group. With Offline set, the members of "Shown" become
    // always-shown users, which is what the last two cases rely on.
    hvIgnoreList::sIgnoreList shown;
    shown.IdentifyType = 3;
    shown.IdentifyValue = QStringLiteral("Shown");
    shown.Offline = true;
    IgnoreList.Groups = &UserGroups;   // as start-up links them
    IgnoreList.SetItem(shown);
    IgnoreList.RebuildOfflineList(false);
    struct Case {
        const char* what;
        quint8 mainGroups, statGroups;
        int tag;   // 4 Friends, 5 Shown, 0 no group
        int mainRebuilt, statRebuilt;
    };
    // The order matters, because each case starts from the group the one before left bob in:
    // Friends, none, Friends, Shown, none. The fourth therefore moves him from Friends to Shown,
    // and the fifth takes him out of Shown.
    const Case cases[] = {
        {"by channel, into a plain group", 0, 0, 4, 0, 0},
        {"main by groups", 1, 0, 0, 1, 0},
        {"detached by groups", 0, 1, 4, 0, 1},
        {"into an always-shown group", 0, 0, 5, 1, 1},
        {"out of an always-shown group", 0, 1, 0, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        UsersListMain.SetActive(1);
        UsersListMain.Options.GroupsCustom = c.mainGroups;
        UsersListStat.Options.GroupsCustom = c.statGroups;
        // Taken after the options are set, and compared as differences, so rebuilds from the
        // preparation do not count.
        const int mainBefore = UsersListMain.RebuildCount, statBefore = UsersListStat.RebuildCount;
        hvUserPopupMenu& m = Open(0, {QStringLiteral("bob")});
        m.OnMoveToGroupClick(c.tag);
        EXPECT_EQ(UsersListMain.RebuildCount - mainBefore, c.mainRebuilt);
        EXPECT_EQ(UsersListStat.RebuildCount - statBefore, c.statRebuilt);
    }
    UsersListMain.Options = mainOptions;
    UsersListStat.Options = statOptions;
    delete detached;
    // The offline list is rebuilt after clearing, so that it no longer follows the removed entry.
    // The link to UserGroups is cut last, once that rebuild is done.
    IgnoreList.Clear();
    IgnoreList.RebuildOfflineList(false);
    IgnoreList.Groups = nullptr;
}

// The detached list's user menu belongs to the detached window: it opens over that window even
// while the main window is hidden.
TEST_F(UserMenuTest, TheDetachedListsMenuBelongsToItsWindow) {
    auto* detached = new TfUsersStat();
    fUsersStat = detached;
    detached->resize(300, 250);
    detached->show();
    Online(QStringLiteral("bob"));
    const hvUsersList::Node* bob = UsersListStat.FindNode(QStringLiteral("bob"));
    ASSERT_NE(bob, nullptr);
    // visualRect gives viewport coordinates and needs a laid-out tree, which is why the window is
    // shown first and the click goes to the viewport.
    const QRect row = detached->Tree->visualRect(UsersListStat.IndexOf(bob));
    // The click has to return while the menu is still open. A menu run in its own event loop would
    // hold the test here.
    QTest::mouseClick(detached->Tree->viewport(), Qt::RightButton, {}, row.center());
    hvUserPopupMenu& menu = UserPopupMenus[1];
    ASSERT_NE(menu.Popup, nullptr);
    EXPECT_EQ(menu.Owner, detached);
    EXPECT_EQ(menu.Popup->parentWidget(), detached);
    EXPECT_TRUE(menu.Popup->isVisible());
    EXPECT_EQ(menu.GetTargetNames(), QStringList{QStringLiteral("bob")});
    menu.Popup->hide();
    // The popup is a child of the window and dies with it. The array element outlives both, so it
    // must drop its two pointers for a later build to start afresh.
    delete detached;
    EXPECT_EQ(menu.Owner, nullptr);
    EXPECT_EQ(menu.Popup, nullptr);
}

// From the keyboard (the menu key or Shift+F10 on the list) the user menu opens just below the
// current row, whatever row that is and wherever the pointer was left; with no user selected the
// list's own options menu opens there.
TEST_F(UserMenuTest, AMenuOpenedByKeyboardOpensBelowTheCurrentRowNotAtThePointer) {
    auto* detached = new TfUsersStat();
    fUsersStat = detached;
    detached->move(0, 0);
    detached->resize(300, 400);
    detached->show();
    for (const char* name : {"ann", "bob", "cid", "dan", "eve"})
        Online(QString::fromLatin1(name));
    const QRect screen = detached->screen()->geometry();
    const QPoint pointer(screen.right() - 2, screen.bottom() - 2);
    QCursor::setPos(pointer);
    // Some platforms ignore a request to move the pointer. Without this the position checks below
    // would prove nothing.
    ASSERT_EQ(QCursor::pos(), pointer);
    QApplication::setActiveWindow(detached);
    detached->Tree->setFocus();
    hvUserPopupMenu& menu = UserPopupMenus[1];
    for (const char* name : {"dan", "bob"}) {
        const QModelIndex row = UsersListStat.IndexOf(UsersListStat.FindNode(QString::fromLatin1(name)));
        ASSERT_TRUE(row.isValid()) << name;
        detached->Tree->setCurrentIndex(row);
        const QRect rect = detached->Tree->visualRect(row);
        // QRect::bottom() is the last row of pixels inside the rectangle, so one is added: a row
        // covering 20 to 39 puts the menu at 40.
        const QPoint expected = detached->Tree->viewport()->mapToGlobal(QPoint(rect.left(), rect.bottom() + 1));
        for (const bool shiftF10 : {false, true}) {
            if (shiftF10)
                QTest::keyClick(detached->Tree, Qt::Key_F10, Qt::ShiftModifier);
            else
                QTest::keyClick(detached->Tree, Qt::Key_Menu);
            ASSERT_NE(menu.Popup, nullptr) << name;
            ASSERT_TRUE(menu.Popup->isVisible()) << name;
            EXPECT_EQ(menu.GetTargetNames(), QStringList{QString::fromLatin1(name)});
            // Qt shifts a popup that would run off the screen, so the exact position can be
            // expected only if the menu fits below the row.
            ASSERT_LE(expected.y() + menu.Popup->height(), screen.bottom()) << "no room below the row for the check";
            EXPECT_EQ(menu.Popup->pos(), expected) << name << (shiftF10 ? " Shift+F10" : " menu key");
            EXPECT_FALSE(menu.Popup->geometry().contains(pointer)) << name;
            // Closed after each pass, so that the visibility check of the next one proves a new
            // opening.
            menu.Popup->hide();
        }
    }
    delete detached;
}

TEST_F(UserMenuTest, ClickingACommandItemQueuesThePackedTargets) {
    Online(QStringLiteral("bob"));
    hvUserPopupMenu& m = Open(0, {QStringLiteral("bob")});
    // The length is given because the address contains zero bytes; without it the array would end
    // after the first byte. The four bytes come back below as the text 127.0.0.1.
    m.Targets.Address = QByteArray("\x7F\x00\x00\x01", 4);
    m.Items[15]->trigger();
    // Not run inside the menu's click: the runner's tick does it.
    EXPECT_TRUE(SentWith(212).empty());
    // Runs the queued command by hand instead of waiting for the timer. Only now is message 212
    // sent, with the packed name as its content.
    client->contactsPart().tULExecTimer();
    ASSERT_EQ(SentWith(212).size(), 1u);
    EXPECT_EQ(SentWith(212)[0].second, PackStringW8(QStringLiteral("bob")));
    EXPECT_EQ(fUserInfo->eIP->text(), QStringLiteral("127.0.0.1"));
}

TEST_F(UserMenuTest, SpeakerItemsFollowTheConferenceRules) {
    Online(QStringLiteral("bob"));
    // Back to default conference settings, under which items 30 and 31 stay hidden for kind 2 and
    // the speaker flag stays off.
    sVideoConfSettings = TVideoConfSettings();
    const hvUserPopupMenu& m = Open(2, {QStringLiteral("bob")});
    EXPECT_FALSE(m.Items[30]->isVisible());
    EXPECT_FALSE(m.Items[31]->isVisible());
    EXPECT_FALSE(UserMenuSpeakerFlag);
}

TEST_F(UserMenuTest, AScreenRequestWindowsOwnMenuActsOnItsStoredName) {
    Online(QStringLiteral("bob"));
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DefaultPrivate, true);
    // A screen-sharing request window owns its own kind-100 menu and writes the requester into it.
    auto* window = new QWidget();
    {
        // This menu lives outside UserPopupMenus and gets its target through TargetName instead of
        // Targets.
        hvUserPopupMenu m;
        m.Build(100, window);
        m.TargetName = QStringLiteral("bob");
        m.OnMenuPopup();
        EXPECT_EQ(m.Popup->defaultAction(), m.Items[6]);
        EXPECT_EQ(m.GetTargetNames(), QStringList{QStringLiteral("bob")});
        // No address was written into this menu; it is found through the name, since bob is
        // online.
        EXPECT_EQ(m.GetTargetAddress(), QByteArray("\x7F\x00\x00\x01", 4));
        EXPECT_TRUE(m.Items[15]->isVisible());
        m.Items[15]->trigger();
        client->contactsPart().tULExecTimer();
        ASSERT_EQ(SentWith(212).size(), 1u);
        EXPECT_EQ(SentWith(212)[0].second, PackStringW8(QStringLiteral("bob")));
        // The window goes first; the menu went with it and is only forgotten afterwards.
        delete window;
        m.Destroy();
        EXPECT_EQ(m.Popup, nullptr);
    }
    // The seven shared menus are untouched.
    EXPECT_EQ(UserPopupMenus[0].Popup, nullptr);
}

TEST_F(UserMenuTest, MessageFileAndCallItemsCarryTheMainWindowsPicturesAtScaleOne) {
    // Three distinct pictures stand in the main window's list, as the start-up fills it.
    const QColor colours[4] = {Qt::red, Qt::green, Qt::blue, Qt::yellow};
    client->shellSkinPart().imPopUserList.images.clear();
    for (const QColor& c : colours) {
        QImage img(16, 16, QImage::Format_ARGB32);
        img.fill(c);
        client->shellSkinPart().imPopUserList.images.append(img);
    }
    struct Case {
        double scale;
        bool pictures;
    };
    for (const Case& c : {Case{1.0, true}, Case{0.75, true}, Case{1.25, false}, Case{2.0, false}}) {
        // Set before Build, because the pictures are checked straight after it, without
        // OnMenuPopup. A menu is built anew for each scale.
        client->foundationPart().ScreenScale = c.scale;
        hvUserPopupMenu m;
        m.Build(0, client);
        const int tags[3] = {0, 2, 4};
        // Items 0, 2 and 4 take pictures 0, 1 and 2, so item 2 must be green. The fourth colour,
        // yellow, belongs to none of them and would reveal a wrong index.
        for (int i = 0; i < 3; ++i) {
            const QIcon icon = m.Items[tags[i]]->icon();
            ASSERT_EQ(icon.isNull(), !c.pictures) << c.scale << ' ' << tags[i];
            if (c.pictures) {
                EXPECT_EQ(icon.pixmap(16, 16).toImage().pixelColor(8, 8), colours[i]) << c.scale << ' ' << tags[i];
            }
        }
        EXPECT_TRUE(m.Items[6]->icon().isNull()) << c.scale;
        EXPECT_TRUE(m.Items[15]->icon().isNull()) << c.scale;
        m.Destroy();
    }
    client->foundationPart().ScreenScale = 1.0;
    client->shellSkinPart().imPopUserList.images.clear();
}

}  // namespace
