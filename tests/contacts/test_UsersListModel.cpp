/*
 * Checks the rows behind the contact list: which users and groups get a row, under which parent,
 * in what order, and how a row is found by name. A test fills ChatUsers and the groups, calls
 * Rebuild for a full build, and then feeds single changes through calls such as AddUser,
 * UpdateUser and RemoveUser. Signal spies on the model tell whether a change touched one row or
 * reset everything. A name table beside the tree maps names to rows; it has to stay in step with
 * the rows through rebuilds, removals and duplicate names, and it has a fixed capacity.
 */
#include <QSignalSpy>
#include <QTest>

#include <algorithm>
#include <cstring>
#include <vector>

#include "client/contacts/hvUsersList.h"
#include "tests/contacts/UsersListFixture.h"

namespace {

using Node = hvUsersList::Node;

TEST_F(UsersListTest, GroupModeListsMembersUnderTheirGroupOthersBelowAndOfflineMembersLast)
{
    // The members are given in reverse order, so the sorted result below cannot come from the
    // order of the group's own list.
    SetGroups({{QStringLiteral("Friends"), {QStringLiteral("zed"), QStringLiteral("bob"), QStringLiteral("ann")}}});
    AddOnline({QStringLiteral("bob")});
    AddOnline({QStringLiteral("carl")});
    AddOnline({QStringLiteral("ann")});
    list->Options.GroupsCustom = 1;
    list->Options.ShowOffline = 1;
    list->Rebuild();

    ASSERT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(model()->index(0, 0).data().toString(), QStringLiteral("Friends (2/3)"));
    EXPECT_EQ(ChildNames(0), (QStringList{QStringLiteral("ann"), QStringLiteral("bob"), QStringLiteral("zed")}));
    EXPECT_EQ(ChildNames(1), QStringList{QStringLiteral("carl")});
    const Node* zed = list->FindNode(QStringLiteral("zed"));
    ASSERT_NE(zed, nullptr);
    EXPECT_EQ(zed->Data.Place, 2);
    EXPECT_EQ(zed->Data.Address, QStringLiteral("N/A"));
    EXPECT_EQ(zed->Data.IdleText, QStringLiteral("N/A"));
    EXPECT_TRUE(list->IsParentNode(list->GroupNodes[0]));
    EXPECT_TRUE(list->IsParentNode(list->GroupNodes[1]));
    EXPECT_EQ(list->GroupIndexOfNode(list->GroupNodes[0]), 0);
    // The other-users row is a parent row but no contact group, so it has no group index and gives
    // -1.
    EXPECT_EQ(list->GroupIndexOfNode(list->GroupNodes[1]), -1);
    EXPECT_EQ(list->CountOnlineChildren(list->GroupNodes[0]), 2);
    // The four entries are ann, bob, carl and the offline zed. The two parent rows are not in the
    // name table.
    EXPECT_EQ(list->NameTableCount(), 4);
}

TEST_F(UsersListTest, GroupModeWithoutGroupsHoldsEveryoneUnderTheOtherUsersRow)
{
    AddOnline({QStringLiteral("b")});
    AddOnline({QStringLiteral("a")});
    list->Options.GroupsCustom = 1;
    list->Rebuild();
    // With no groups there is a single parent row, and it is the one for the other users at row 0.
    ASSERT_EQ(model()->rowCount(), 1);
    EXPECT_EQ(ChildNames(0), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
}

TEST_F(UsersListTest, AUserInTwoGroupsIsListedOnceUnderTheFirst)
{
    SetGroups({{QStringLiteral("G1"), {QStringLiteral("x")}}, {QStringLiteral("G2"), {QStringLiteral("x"), QStringLiteral("y")}}});
    AddOnline({QStringLiteral("x")});
    AddOnline({QStringLiteral("y")});
    list->Options.GroupsCustom = 1;
    list->Rebuild();
    // Groups are filled in order and a user already placed is skipped, so x stays under G1 and G2
    // is left with y.
    EXPECT_EQ(ChildNames(0), QStringList{QStringLiteral("x")});
    EXPECT_EQ(ChildNames(1), QStringList{QStringLiteral("y")});
}

TEST_F(UsersListTest, GroupModeWithOthersHiddenDropsThemUntilTheyEnterTheChannelAtTopLevel)
{
    SetGroups({{QStringLiteral("G"), {QStringLiteral("m")}}});
    AddOnline({QStringLiteral("m")});
    AddOnline({QStringLiteral("stranger")});
    list->Options.GroupsCustom = 1;
    list->Options.OtherUsersVisible = 0;
    list->Rebuild();
    ASSERT_EQ(model()->rowCount(), 1);
    EXPECT_EQ(list->FindNode(QStringLiteral("stranger")), nullptr);

    // With the other users hidden there is no parent row for the stranger, so entering the channel
    // gives him a row at the top level beside the groups.
    list->MarkUserInChannel(QStringLiteral("stranger"));
    EXPECT_EQ(TopNames(), QStringList{QStringLiteral("stranger")});
    EXPECT_EQ(list->FindNode(QStringLiteral("stranger"))->Data.Place, 1);
    // Not online: nothing happens.
    list->MarkUserInChannel(QStringLiteral("nobody"));
    EXPECT_EQ(list->FindNode(QStringLiteral("nobody")), nullptr);
}

TEST_F(UsersListTest, ChannelModeWhileTheEventsWindowIsCurrentPutsEveryoneInsideAndKeepsOfflineEntries)
{
    // The name b is both always shown and online. It must appear once, among the users inside;
    // just gone, who is not online, becomes an offline entry.
    IgnoreList.AlwaysShown = {QStringLiteral("gone"), QStringLiteral("b")};
    AddOnline({QStringLiteral("b")});
    AddOnline({QStringLiteral("a")});
    list->Options.GroupsCustom = 0;
    list->Rebuild();
    // In-channel and offline parents; no out-of-channel parent while the events window is current.
    ASSERT_EQ(model()->rowCount(), 2);
    EXPECT_EQ(list->OutOfChannelNode, nullptr);
    EXPECT_EQ(ChildNames(0), (QStringList{QStringLiteral("a"), QStringLiteral("b")}));
    EXPECT_EQ(ChildNames(1), QStringList{QStringLiteral("gone")});
    EXPECT_EQ(list->FindNode(QStringLiteral("a"))->Data.Place, 1);
    EXPECT_EQ(list->FindNode(QStringLiteral("gone"))->Data.Place, 2);
}

TEST_F(UsersListTest, FlatChannelModeIsEmptyWhileTheEventsWindowIsCurrent)
{
    AddOnline({QStringLiteral("a")});
    list->Options.GroupsCustom = 0;
    // With groups and other users both switched off, the list has no parent rows at all and holds
    // just users of the current channel, of which the events window has none.
    list->Options.OtherUsersVisible = 0;
    list->Rebuild();
    EXPECT_EQ(model()->rowCount(), 0);
    // Users coming online do not enter the flat list by themselves.
    const int i = AddOnline({QStringLiteral("b")});
    list->AddUser(i);
    EXPECT_EQ(model()->rowCount(), 0);
}

// sortPictures is 0 for no grouping by sex, 1 for women first and 2 for men first. sortColumn is 0
// for the name and 1 for the address.
struct SortCase {
    int sortPictures;
    int sortColumn;
    QStringList expected;
};

class UsersListSortTest : public UsersListTest, public ::testing::WithParamInterface<SortCase> {};

TEST_P(UsersListSortTest, OrdersUsersByTheChosenKeys)
{
    const SortCase& c = GetParam();
    AddOnline({QStringLiteral("dora"), QStringLiteral("10.0.0.2"), true});
    AddOnline({QStringLiteral("Bob"), QStringLiteral("10.0.0.10"), false});
    AddOnline({QStringLiteral("alma"), QStringLiteral("N/A"), true});
    // Carl shares dora's address, so the address case also has to fall back on the name to put
    // carl before dora.
    AddOnline({QStringLiteral("carl"), QStringLiteral("10.0.0.2"), false});
    list->Options.GroupsCustom = 1;
    list->Options.SortPictures = c.sortPictures;
    list->SortColumn = c.sortColumn;
    list->Rebuild();
    EXPECT_EQ(ChildNames(0), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, UsersListSortTest,
    ::testing::Values(
        // By name in the user's collation (not by code unit: "Bob" between "alma" and "carl").
        SortCase{0, 0, {QStringLiteral("alma"), QStringLiteral("Bob"), QStringLiteral("carl"), QStringLiteral("dora")}},
        // Women first, then men, each by name.
        SortCase{1, 0, {QStringLiteral("alma"), QStringLiteral("dora"), QStringLiteral("Bob"), QStringLiteral("carl")}},
        // Men first.
        SortCase{2, 0, {QStringLiteral("Bob"), QStringLiteral("carl"), QStringLiteral("alma"), QStringLiteral("dora")}},
        // By address numerically, "N/A" first, equal addresses by name.
        SortCase{0, 1, {QStringLiteral("alma"), QStringLiteral("carl"), QStringLiteral("dora"), QStringLiteral("Bob")}},
        // An unknown sort column leaves the list order.
        SortCase{0, 7, {QStringLiteral("dora"), QStringLiteral("Bob"), QStringLiteral("alma"), QStringLiteral("carl")}}));

// Names sort in the program's locale of the moment: a list rebuilt after the locale changed sorts
// in the new one's order, whichever came first.
TEST_F(UsersListTest, NamesSortInTheLocaleOfTheMoment)
{
    for (const char* name : {"dora", "Bob", "alma", "carl"})
        AddOnline({QString::fromLatin1(name)});
    list->Options.GroupsCustom = 1;
    // By code unit capitals come before small letters, 'B' being 0x42 and 'a' 0x61, so Bob moves
    // to the front.
    const QStringList byCodeUnit = {QStringLiteral("Bob"), QStringLiteral("alma"), QStringLiteral("carl"), QStringLiteral("dora")};
    const QStringList byLanguage = {QStringLiteral("alma"), QStringLiteral("Bob"), QStringLiteral("carl"), QStringLiteral("dora")};
    // The locale goes plain, English and plain again, so that an order kept from an earlier build
    // would show up in either direction.
    for (const bool plain : {true, false, true}) {
        SCOPED_TRACE(plain ? "C locale" : "English");
        QLocale::setDefault(plain ? QLocale::c() : QLocale(QLocale::English, QLocale::UnitedStates));
        list->Rebuild();
        EXPECT_EQ(ChildNames(0), plain ? byCodeUnit : byLanguage);
    }
    // The default locale belongs to the whole process. Without this line the last pass would leave
    // the C locale behind, and later tests that expect the language order would fail.
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
}

TEST_F(UsersListTest, AComingUserIsInsertedInPlaceWithoutRebuildingTheList)
{
    // The numbers are padded to three digits, so name order equals number order and user k sits at
    // row k.
    for (int k = 0; k < 200; ++k)
        AddOnline({QStringLiteral("u%1").arg(k, 3, 10, QLatin1Char('0'))});
    list->Options.GroupsCustom = 1;
    list->Rebuild();
    // The spies are created after Rebuild, so that they record what AddUser does and not the reset
    // of the full build.
    QSignalSpy resets(model(), &QAbstractItemModel::modelReset);
    QSignalSpy inserts(model(), &QAbstractItemModel::rowsInserted);
    const int i = AddOnline({QStringLiteral("u100a")});
    list->AddUser(i);
    EXPECT_EQ(resets.count(), 0);
    ASSERT_EQ(inserts.count(), 1);
    // Argument 1 of rowsInserted is the first new row. "u100a" sorts right after "u100" at row
    // 100, which gives 101.
    EXPECT_EQ(inserts[0][1].toInt(), 101);
    EXPECT_EQ(ChildNames(0).at(101), QStringLiteral("u100a"));
    EXPECT_EQ(list->RowOf(list->FindNode(QStringLiteral("u100a"))), 101);
}

TEST_F(UsersListTest, AGroupMemberGoingOfflineStaysAsAnOfflineEntryOnlyWhenOfflineMembersAreShown)
{
    SetGroups({{QStringLiteral("G"), {QStringLiteral("m")}}});
    AddOnline({QStringLiteral("m"), QStringLiteral("1.2.3.4"), false, true, QStringLiteral("busy")});
    AddOnline({QStringLiteral("o")});
    list->Options.GroupsCustom = 1;
    list->Options.ShowOffline = 1;
    list->Rebuild();
    // The member's row is turned into an offline entry: state text emptied, address and activity
    // set to N/A. Node pointers to it therefore stay valid, unlike those to the deleted row of o
    // below.
    list->RemoveUser(QStringLiteral("m"));
    const Node* m = list->FindNode(QStringLiteral("m"));
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(m->Data.Place, 2);
    EXPECT_EQ(m->Data.StateText, QString());
    EXPECT_EQ(m->Data.Address, QStringLiteral("N/A"));
    EXPECT_EQ(m->Data.ActivityText, QStringLiteral("N/A"));
    // The parent's text follows the change without a rebuild: m still counts as a member but no
    // longer as online, so 1/1 becomes 0/1.
    EXPECT_EQ(model()->index(0, 0).data().toString(), QStringLiteral("G (0/1)"));
    // A user in no group is deleted, and can no longer be found.
    list->RemoveUser(QStringLiteral("o"));
    EXPECT_EQ(list->FindNode(QStringLiteral("o")), nullptr);
    EXPECT_EQ(ChildNames(1), QStringList());

    list->Options.ShowOffline = 0;
    // Users are cleared and m is added afresh, so that the rebuild gives m an online row again;
    // the removal with offline members hidden then has to delete it.
    ChatUsers.Clear();
    AddOnline({QStringLiteral("m")});
    list->Rebuild();
    list->RemoveUser(QStringLiteral("m"));
    EXPECT_EQ(list->FindNode(QStringLiteral("m")), nullptr);
}

TEST_F(UsersListTest, ATopLevelRowOfAGroupMemberGoingOfflineStaysInPlace)
{
    // A row the events window put at the top level, of a user who has since joined a group.
    AddOnline({QStringLiteral("m"), QStringLiteral("1.2.3.4")});
    list->Options.GroupsCustom = 1;
    list->Options.OtherUsersVisible = 0;
    list->Options.ShowOffline = 1;
    list->Rebuild();
    list->MarkUserInChannel(QStringLiteral("m"));
    const Node* top = list->FindNode(QStringLiteral("m"));
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->Parent, nullptr);
    // The group is set without a rebuild, so the row stays at the top level although its user is
    // now a member. RemoveUser has to go by the membership of the moment, not by the row's parent.
    SetGroups({{QStringLiteral("G"), {QStringLiteral("m")}}});
    list->RemoveUser(QStringLiteral("m"));
    const Node* m = list->FindNode(QStringLiteral("m"));
    // The same node must survive. Moving it under the group is left to the next rebuild, so the
    // parent remains null.
    ASSERT_EQ(m, top);
    EXPECT_EQ(m->Parent, nullptr);
    EXPECT_EQ(m->Data.Place, 2);
    EXPECT_EQ(m->Data.Address, QStringLiteral("N/A"));
}

// One name listed twice by the server: each row has its entry, so the name finds the first and,
// once that one went, the other; neither stays behind when both users leave.
TEST_F(UsersListTest, ANameListedTwiceHasARowEachAndBothCanBeRemoved)
{
    AddOnline({QStringLiteral("dup"), QStringLiteral("1.1.1.1")});
    AddOnline({QStringLiteral("x")});
    AddOnline({QStringLiteral("dup"), QStringLiteral("2.2.2.2")});
    list->Options.GroupsCustom = 1;
    // The second build shows that Rebuild empties the name table first; otherwise the count would
    // be 6 instead of 3.
    for (int build = 0; build < 2; ++build) {
        SCOPED_TRACE(build);
        list->Rebuild();
        EXPECT_EQ(ChildNames(0), (QStringList{QStringLiteral("dup"), QStringLiteral("dup"), QStringLiteral("x")}));
        EXPECT_EQ(list->NameTableCount(), 3);
    }
    const Node* first = list->FindNode(QStringLiteral("dup"));
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->Data.Address, QStringLiteral("1.1.1.1"));
    // One call removes one row. The entry of the remaining row must survive, or the second user
    // could neither be found nor removed later.
    list->RemoveUser(QStringLiteral("dup"));
    const Node* second = list->FindNode(QStringLiteral("dup"));
    ASSERT_NE(second, nullptr);
    EXPECT_EQ(second->Data.Address, QStringLiteral("2.2.2.2"));
    list->RemoveUser(QStringLiteral("dup"));
    EXPECT_EQ(list->FindNode(QStringLiteral("dup")), nullptr);
    EXPECT_EQ(ChildNames(0), QStringList{QStringLiteral("x")});
    EXPECT_EQ(list->NameTableCount(), 1);
}

// The table's order: a name finds its first entry; a removed entry's place goes to the last one,
// so of three entries of a name the third is found after the first went; a full table takes none.
TEST(UserNameTableOrder, TheFirstEntryIsFoundAndTheLastTakesARemovedPlace)
{
    // The table stores pointers to rows, so plain ints serve as rows here. Their values play no
    // part; just their addresses are compared.
    int rows[5] = {};
    UserNameTable<int> table;
    // The last argument is the capacity. With 4 allowed, three entries for "a" and one for "b"
    // fill the table, and the append of "c" is refused and leaves nothing behind.
    for (int* row : {&rows[0], &rows[1], &rows[2]})
        ASSERT_TRUE(table.append(QStringLiteral("a"), row, 4));
    ASSERT_TRUE(table.append(QStringLiteral("b"), &rows[3], 4));
    EXPECT_FALSE(table.append(QStringLiteral("c"), &rows[4], 4));
    EXPECT_FALSE(table.contains(QStringLiteral("c")));
    EXPECT_TRUE(table.hasDuplicates());
    // The table now holds a0, a1, a2, b3, the digit being the index in rows. Removing a0 moves the
    // last entry up: b3, a1, a2. This is why "a" then finds rows[1].
    EXPECT_EQ(table.find(QStringLiteral("a")), &rows[0]);
    EXPECT_TRUE(table.remove(QStringLiteral("a"), &rows[0]));   // "b" moves to the first place
    EXPECT_EQ(table.find(QStringLiteral("a")), &rows[1]);
    EXPECT_TRUE(table.remove(QStringLiteral("a"), &rows[1]));   // the third "a" moves up
    // Removing a1 left b3, a2, and the new entry goes to the end: b3, a2, a4. The search therefore
    // gives rows[2], the earliest entry for "a" and not the newest.
    EXPECT_TRUE(table.append(QStringLiteral("a"), &rows[4], 4));
    EXPECT_EQ(table.find(QStringLiteral("a")), &rows[2]);
    // Name and row must both match: rows[3] is in the table, but under "b", so nothing is removed.
    EXPECT_FALSE(table.remove(QStringLiteral("a"), &rows[3]));
    EXPECT_EQ(table.find(QStringLiteral("b")), &rows[3]);
    // The entry keeps its place and gets a new row, and the old row is returned: b3, a0, a4. For
    // an unknown name the result is null and the table is unchanged.
    EXPECT_EQ(table.replaceFirst(QStringLiteral("a"), &rows[0]), &rows[2]);
    EXPECT_EQ(table.find(QStringLiteral("a")), &rows[0]);
    EXPECT_EQ(table.replaceFirst(QStringLiteral("z"), &rows[0]), nullptr);
    EXPECT_EQ(table.size(), 3);
}

TEST_F(UsersListTest, AnOfflineEntryComingBackOnlineIsRefilledWhereItIs)
{
    SetGroups({{QStringLiteral("G"), {QStringLiteral("m")}}});
    list->Options.GroupsCustom = 1;
    list->Rebuild();
    const Node* before = list->FindNode(QStringLiteral("m"));
    ASSERT_NE(before, nullptr);
    const int i = AddOnline({QStringLiteral("m"), QStringLiteral("1.2.3.4")});
    // AddUser first looks for a row of that name. Finding the offline entry, it fills that one
    // with the user's data instead of inserting a second row.
    list->AddUser(i);
    const Node* after = list->FindNode(QStringLiteral("m"));
    EXPECT_EQ(after, before);
    EXPECT_EQ(after->Parent, list->GroupNodes[0]);
    EXPECT_EQ(after->Data.Place, 1);  // the events window is current: everyone is inside
    EXPECT_EQ(after->Data.Address, QStringLiteral("1.2.3.4"));
    EXPECT_EQ(model()->index(0, 0).data().toString(), QStringLiteral("G (1/1)"));
}

TEST_F(UsersListTest, AChangedUserTouchesOnlyHisRowAndMovesWhenHisSortKeyChanged)
{
    AddOnline({QStringLiteral("a")});
    const int b = AddOnline({QStringLiteral("b")});
    AddOnline({QStringLiteral("c")});
    list->Options.GroupsCustom = 1;
    // Women first makes the sex part of the sort key, so the change to Female below has to move
    // the row, while the state text alone would not.
    list->Options.SortPictures = 1;
    list->Rebuild();
    QSignalSpy changed(model(), &QAbstractItemModel::dataChanged);
    QSignalSpy moved(model(), &QAbstractItemModel::rowsMoved);
    QSignalSpy resets(model(), &QAbstractItemModel::modelReset);
    ChatUsers.At(b)->Female = true;
    ChatUsers.At(b)->StateText = QStringLiteral("away");
    list->UpdateUser(b);
    EXPECT_EQ(resets.count(), 0);
    // One rowsMoved and no reset means that the view keeps its selection and scroll position while
    // b goes from row 1 to row 0.
    EXPECT_EQ(moved.count(), 1);
    EXPECT_EQ(ChildNames(0), (QStringList{QStringLiteral("b"), QStringLiteral("a"), QStringLiteral("c")}));
    ASSERT_GE(changed.count(), 1);
    // The first argument of dataChanged is the top left index. Turned back into its node it must
    // be b's row, so the signal has to carry the row's place after the move.
    EXPECT_EQ(list->NodeOf(changed.last()[0].value<QModelIndex>())->Data.Name, QStringLiteral("b"));
    EXPECT_EQ(model()->index(0, 0, model()->index(0, 0)).data().toString(), QStringLiteral("b [away]"));
    // A user without a row and a bad index are ignored.
    list->UpdateUser(-1);
    list->UpdateUser(99);
}

TEST_F(UsersListTest, ActivityReportsChangeTheTextsWithoutSignals)
{
    const int i = AddOnline({QStringLiteral("a")});
    list->Options.GroupsCustom = 1;
    list->Rebuild();
    QSignalSpy changed(model(), &QAbstractItemModel::dataChanged);
    // Activity reports go straight into the row's data and emit no dataChanged, unlike UpdateUser.
    // Code that depends on that signal does not hear of them.
    list->UpdateUserActivity(ChatUsers.At(i)->Name, QStringLiteral("0:05:00"), 0, QStringLiteral("Editor"));
    const Node* a = list->FindNode(QStringLiteral("a"));
    EXPECT_EQ(a->Data.IdleText, QStringLiteral("0:05:00"));
    EXPECT_EQ(a->Data.ActivityText, QStringLiteral("Editor"));
    EXPECT_EQ(a->Data.AppActive, 0);
    // Texts the report did not carry stay.
    list->UpdateUserActivity(QStringLiteral("a"), QString(), 1, QString());
    EXPECT_EQ(a->Data.IdleText, QStringLiteral("0:05:00"));
    EXPECT_EQ(a->Data.ActivityText, QStringLiteral("Editor"));
    EXPECT_EQ(changed.count(), 0);
}

TEST_F(UsersListTest, AnInactiveListIgnoresChangesAndRebuildsWhenItBecomesActive)
{
    list->Options.GroupsCustom = 1;
    list->Rebuild();
    // While inactive, the list drops changes instead of queuing them. Nothing is lost, because
    // SetActive(1) rebuilds from ChatUsers, which has been kept up to date meanwhile.
    list->SetActive(0);
    const int i = AddOnline({QStringLiteral("late")});
    list->AddUser(i);
    EXPECT_EQ(list->FindNode(QStringLiteral("late")), nullptr);
    list->SetActive(1);
    EXPECT_NE(list->FindNode(QStringLiteral("late")), nullptr);
}

TEST_F(UsersListTest, FastSearchFiltersByTheShownColumnsAndKeepsOfflineEntriesForNA)
{
    SetGroups({{QStringLiteral("G"), {QStringLiteral("offmember")}}});
    AddOnline({QStringLiteral("Alice"), QStringLiteral("192.168.1.5")});
    AddOnline({QStringLiteral("bert"), QStringLiteral("10.0.0.1"), false, true, QStringLiteral("Lunch")});
    list->Options.GroupsCustom = 1;
    // Setting the text starts a delayed rebuild. The test calls Rebuild itself, so the filter
    // applies at once without waiting for the pause.
    list->SearchEdit->setText(QStringLiteral("ali"));
    list->Rebuild();
    EXPECT_NE(list->FindNode(QStringLiteral("Alice")), nullptr);
    EXPECT_EQ(list->FindNode(QStringLiteral("bert")), nullptr);
    EXPECT_EQ(list->FindNode(QStringLiteral("offmember")), nullptr);

    list->SearchEdit->setText(QStringLiteral("lunch"));  // the state text is part of the shown name
    list->Rebuild();
    EXPECT_NE(list->FindNode(QStringLiteral("bert")), nullptr);

    // The filter looks at visible columns. The same search text finds Alice as soon as IPVisible
    // is set and the list is rebuilt.
    list->SearchEdit->setText(QStringLiteral("192.168"));  // address column hidden
    list->Rebuild();
    EXPECT_EQ(list->FindNode(QStringLiteral("Alice")), nullptr);
    list->Options.IPVisible = 1;
    list->Rebuild();
    EXPECT_NE(list->FindNode(QStringLiteral("Alice")), nullptr);

    // The slash occurs in the N/A that an offline entry shows as its address, a column that is
    // visible by now. Bert's name, state and address contain none, so he is filtered out.
    list->SearchEdit->setText(QStringLiteral("/"));
    list->Rebuild();
    EXPECT_NE(list->FindNode(QStringLiteral("offmember")), nullptr);
    EXPECT_EQ(list->FindNode(QStringLiteral("bert")), nullptr);
}

// The search text and the shown texts are compared in lower case, plain ASCII or not.
TEST_F(UsersListTest, FastSearchComparesTheShownTextsInLowerCase)
{
    AddOnline({QStringLiteral("ALICE"), QStringLiteral("10.0.0.1")});
    AddOnline({QString::fromUtf8("\xC3\x84RGER"), QStringLiteral("10.0.0.2")});
    // The literal is split before the "e" because a hex escape takes in every hex digit that
    // follows; joined up, "\x9Fe" would be read as one number.
    AddOnline({QString::fromUtf8("Stra\xC3\x9F" "e"), QStringLiteral("10.0.0.3")});
    AddOnline({QStringLiteral("bob"), QStringLiteral("10.0.0.4"), false, true, QStringLiteral("Away NOW")});
    list->Options.GroupsCustom = 1;
    struct Case {
        const char* search;  // UTF-8
        std::vector<const char*> found;
    };
    // Lower case is not the same as folding: "strass" does not find the sharp s, and "arg" does
    // not find the umlaut. "b [away" matches across name and state, so the search runs over the
    // shown text "bob [Away NOW]".
    const Case cases[] = {
        {"lic", {"ALICE"}},
        {"LiC", {"ALICE"}},
        {"\xC3\xA4rg", {"\xC3\x84RGER"}},
        {"\xC3\x84RG", {"\xC3\x84RGER"}},
        {"arg", {}},
        {"stra\xC3\x9F", {"Stra\xC3\x9F" "e"}},
        {"strass", {}},
        {"b [away", {"bob"}},
        {"now]", {"bob"}},
        {"e", {"ALICE", "\xC3\x84RGER", "Stra\xC3\x9F" "e"}},
    };
    const char* all[] = {"ALICE", "\xC3\x84RGER", "Stra\xC3\x9F" "e", "bob"};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.search);
        list->SearchEdit->setText(QString::fromUtf8(c.search));
        list->Rebuild();
        // All four names are checked for every search, so a row that appears wrongly fails the
        // test just like a missing one.
        for (const char* name : all) {
            // strcmp compares the characters; comparing the pointers would depend on whether equal
            // literals share storage.
            const bool expected = std::find_if(c.found.begin(), c.found.end(), [&](const char* f) {
                                      return std::strcmp(f, name) == 0;
                                  }) != c.found.end();
            EXPECT_EQ(list->FindNode(QString::fromUtf8(name)) != nullptr, expected) << name;
        }
    }
}

// A rebuild makes every row afresh from the users as they are now: a row of the last build is
// never left with an earlier user's texts or flags, and the pressed and drop rows are let go.
TEST_F(UsersListTest, ARebuildLeavesNoTraceOfThePreviousRows)
{
    SetGroups({{QStringLiteral("G"), {QStringLiteral("ann"), QStringLiteral("kim")}}});
    AddOnline({QStringLiteral("ann"), QStringLiteral("1.2.3.4"), true, true, QStringLiteral("away")});
    AddOnline({QStringLiteral("kim"), QStringLiteral("1.2.3.5"), true, false});
    AddOnline({QStringLiteral("zed"), QStringLiteral("1.2.3.6")});
    list->Options.GroupsCustom = 1;
    list->Options.ShowOffline = 1;
    list->Rebuild();
    // Both pointers are set by hand to rows of this build. The rebuild discards those rows, so it
    // must clear the pointers, or a later click or drop would use a dead row.
    PressedNode = list->FindNode(QStringLiteral("ann"));
    DropTargetNode = list->FindNode(QStringLiteral("zed"));
    ASSERT_NE(PressedNode, nullptr);

    // ann goes offline (an offline entry now), kim comes back as a man without a state, zed leaves.
    ChatUsers.Clear();
    // Sex, activity, state and address of kim all differ from the first build, so a field left
    // over from the old row shows up in the checks below.
    AddOnline({QStringLiteral("kim"), QStringLiteral("9.9.9.9"), false, true});
    list->Rebuild();
    EXPECT_EQ(PressedNode, nullptr);
    EXPECT_EQ(DropTargetNode, nullptr);
    const Node* ann = list->FindNode(QStringLiteral("ann"));
    ASSERT_NE(ann, nullptr);
    EXPECT_EQ(ann->Data.Place, 2);
    // An offline entry carries no sex or activity. Ann was an active woman with a state before, so
    // these values must come from a fresh row.
    EXPECT_EQ(ann->Data.Female, 0);
    EXPECT_EQ(ann->Data.AppActive, 0);
    EXPECT_EQ(ann->Data.StateText, QString());
    EXPECT_EQ(ann->Data.Address, QStringLiteral("N/A"));
    const Node* kim = list->FindNode(QStringLiteral("kim"));
    ASSERT_NE(kim, nullptr);
    EXPECT_EQ(kim->Data.Female, 0);
    EXPECT_EQ(kim->Data.AppActive, 1);
    EXPECT_EQ(kim->Data.Address, QStringLiteral("9.9.9.9"));
    EXPECT_EQ(list->FindNode(QStringLiteral("zed")), nullptr);
    // The group keeps its rows in the names' order.
    EXPECT_EQ(ChildNames(0), (QStringList{QStringLiteral("ann"), QStringLiteral("kim")}));
}

TEST_F(UsersListTest, TypingQuicklyRebuildsOnceAfterThePause)
{
    list->Options.GroupsCustom = 1;
    list->Rebuild();
    const int before = list->RebuildCount;
    // Each new text starts the pause again. The texts come about 50 ms apart, so the pause has to
    // be longer than that or a rebuild would run between them.
    for (const char* text : {"a", "al", "ali"}) {
        list->SearchEdit->setText(QString::fromLatin1(text));
        QTest::qWait(50);
    }
    EXPECT_EQ(list->RebuildCount, before);
    // The wait ends as soon as the count changes, so the 5 seconds are a limit for slow machines
    // and not a fixed delay.
    EXPECT_TRUE(QTest::qWaitFor([&] { return list->RebuildCount != before; }, 5000)) << "no rebuild after the pause";
    EXPECT_EQ(list->RebuildCount, before + 1);
    // The timer fires once per pause; were it still running, the list would go on rebuilding with
    // nobody typing.
    EXPECT_FALSE(list->SearchTimer->isActive());
}

TEST_F(UsersListTest, FormatActivityAndDisplayName)
{
    EXPECT_EQ(list->FormatActivity(QString()), QStringLiteral("N/A"));
    // A text made of the single character 12 is a marker and is replaced by a fixed name, while
    // other texts pass through unchanged and an empty one becomes N/A.
    EXPECT_EQ(list->FormatActivity(QString(QChar(12))), QStringLiteral("Halvenor"));
    EXPECT_EQ(list->FormatActivity(QStringLiteral("Editor")), QStringLiteral("Editor"));
    const int i = AddOnline({QStringLiteral("a"), QStringLiteral("N/A"), false, true, QStringLiteral("away")});
    EXPECT_EQ(list->GetDisplayName(i), QStringLiteral("a [away]"));
    // GetDisplayName takes an index into ChatUsers and reads the user's data at the call, so the
    // brackets vanish without a rebuild.
    ChatUsers.At(i)->StateText.clear();
    EXPECT_EQ(list->GetDisplayName(i), QStringLiteral("a"));
}

TEST_F(UsersListTest, RowsBeyondTheNameTableCapacityExistButCannotBeFound)
{
    // Three groups of 7000 offline members: 21,000 rows, one table of 20,000 names.
    std::vector<std::pair<QString, QStringList>> groups;
    for (int g = 0; g < 3; ++g) {
        QStringList members;
        // Nobody is online here, so all members become offline entries, and they are entered in
        // the order of the groups and their members.
        for (int k = 0; k < 7000; ++k)
            members << QStringLiteral("g%1_%2").arg(g).arg(k);
        groups.push_back({QStringLiteral("G%1").arg(g), members});
    }
    SetGroups(groups);
    list->Options.GroupsCustom = 1;
    list->Rebuild();
    EXPECT_EQ(list->NameTableCount(), hvUsersList::NameTableCapacity);
    // The third group still has all its 7000 rows: a full name table stops the entry for a row,
    // not the row itself.
    EXPECT_EQ(model()->rowCount(model()->index(2, 0)), 7000);
    // The first two groups take 14,000 entries, so member k of the third is entry 14,001 + k: 5999
    // gives 20,000, the last that fits.
    EXPECT_NE(list->FindNode(QStringLiteral("g2_5999")), nullptr);  // entry 20,000
    EXPECT_EQ(list->FindNode(QStringLiteral("g2_6000")), nullptr);  // entry 20,001
}

}  // namespace
