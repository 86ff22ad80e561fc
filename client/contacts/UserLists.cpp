// The two user lists as the rest of the program drives them: each operation runs on
// UsersListMain first, then on UsersListStat.
#include "client/contacts/UserLists.h"
#include "client/parts/MainForm.h"

#include <QMainWindow>
#include <QAction>
#include <QMenu>
#include <QTimer>
#include <QVBoxLayout>

#include "client/model/hvChatUsers.h"
#include "client/contacts/TfUsersStat.h"
#include "client/contacts/hvUsersList.h"
#include "client/contacts/hvUsersTree.h"
#include "client/parts/FormFacts.h"
#include "client/shell/Skin.h"
#include "client/shell/SkinSurface.h"
#include "client/parts/ChatSurface.h"

void RebuildUserLists()
{
    UsersListMain.Rebuild();
    UsersListStat.Rebuild();
}

void UserListsAddUser(int user)
{
    UsersListMain.AddUser(user);
    UsersListStat.AddUser(user);
}

void UserListsRemoveUser(const QString& name)
{
    UsersListMain.RemoveUser(name);
    UsersListStat.RemoveUser(name);
}

void UserListsUpdateUser(int user)
{
    UsersListMain.UpdateUser(user);
    UsersListStat.UpdateUser(user);
}

void UserListsMarkInChannel(const QString& name)
{
    UsersListMain.MarkUserInChannel(name);
    UsersListStat.MarkUserInChannel(name);
}

void UserListsMarkOutOfChannel(const QString& name)
{
    UsersListMain.MarkUserOutOfChannel(name);
    UsersListStat.MarkUserOutOfChannel(name);
}

void UserListsUpdateActivity(int user, const QString& idleText, bool active, const QString& program)
{
    // The lists look users up by name, so the position is turned into a name first; a position
    // without a record is ignored.
    const hvChatUsers::sUsers* record = ChatUsers.At(user);
    if (!record)
        return;
    UsersListMain.UpdateUserActivity(record->Name, idleText, active ? 1 : 0, program);
    UsersListStat.UpdateUserActivity(record->Name, idleText, active ? 1 : 0, program);
}

void RepaintUserLists()
{
    for (hvUsersList* list : {&UsersListMain, &UsersListStat})
        if (list->Tree)
            list->Tree->viewport()->update();
}

void CreateMainUserList(hvLinks& c)
{
    // The control is created once; a repeated call changes nothing.
    if (UsersListMain.Tree)
        return;
    // The skin's list area has to exist before it can become the parent of the tree.
    SkinOf(c).EnsureMainSurfaceArea();
    auto* tree = new hvUsersTree(UsersListMain, SkinOf(c).UserListArea());
    tree->setObjectName(QStringLiteral("UserListTree"));
    auto* layout = new QVBoxLayout(SkinOf(c).UserListArea());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(tree);
    UsersListMain.Tree = tree;
    // Over the list the wheel scrolls two lines unless the list has the focus.
    ChatSurfaceOf(c).RouteWheelToMainWindow(tree->viewport());
    UsersListMain.OwnerKind = 0;
    // The list's user menu is built when it is first opened.
    FormFactsOf(c).EnterStartupStage(87);
    FormFactsOf(c).EnterStartupStage(88);
    // The options menu and the search timer belong to the main window and are deleted with it.
    UsersListMain.OptionsMenu = new QMenu(&FormWindowOf(c));
    UsersListMain.Options.IniPath = FormFactsOf(c).DataFolder.isEmpty() ? QString() : FormFactsOf(c).DataFolder + QStringLiteral("Config/UsersList1.ini");
    UsersListMain.SearchEdit = SkinOf(c).UserListSearchBox();
    FormFactsOf(c).EnterStartupStage(89);
    UsersListMain.SearchTimer = new QTimer(&FormWindowOf(c));
    // Runs after the tree, menu, path, search box and timer are set, in the same order as in the
    // detached window's constructor.
    UsersListMain.Setup(1, &c);
    // Read after Setup, so the skin shows the value the list holds by then.
    SkinOf(c).SetUserListFastSearch(UsersListMain.Options.FastSearchVisible == 1);
    // The detached list stays inactive until its window is shown.
    if (!fUsersStat.IsVisible())
        UsersListStat.SetActive(0);
    UsersListMain.BuildStateImages();
    // Under a skin already applied the new control needs a fresh layout.
    if (SkinOf(c).IsSkinApplied())
        SkinOf(c).RelayoutMainWindow(true);
}

// skinRoot has to end with a slash, because the folder names are appended directly. Images are
// rebuilt for a list without a control too; only repainting and column fitting need one.
void ApplyUserListsSkin(const QString& skinRoot)
{
    UsersListMain.LoadSkin(skinRoot + QStringLiteral("UserList/"));
    UsersListStat.LoadSkin(skinRoot + QStringLiteral("UserList2/"));
    for (hvUsersList* list : {&UsersListMain, &UsersListStat}) {
        list->BuildStateImages();
        if (list->Tree) {
            list->Tree->viewport()->update();
            list->FitAutoSizeColumn();
            list->TreeResize();
        }
    }
    // A detached list window not built yet takes the skin when it is built.
    if (TfUsersStat* stat = fUsersStat.Made()) {
        // ApplySkin only creates the frame pieces; UpdateLayout then gives them their places.
        stat->ApplySkin();
        stat->UpdateLayout();
    }
}

namespace {

// Each option's field, what must follow when it changes, and its items in the list's menu.
struct OptionField {
    // A pointer to member, so that one table entry serves the Options of either list.
    quint8 hvUsersList::sULOptions::*field;
    int followUp;  // 0 none, 1 UpdateFastSearch, 2 Rebuild
    // Tags of the menu items to lock, with 0 for an unused slot. GroupsCustom has two, 190 and
    // 191, which are locked together.
    int items[2];
};

// In the order of UserListOption.
const OptionField kOptionFields[] = {
    {&hvUsersList::sULOptions::FastSearchVisible, 1, {110, 0}},
    {&hvUsersList::sULOptions::GroupsCustom, 2, {190, 191}},
    {&hvUsersList::sULOptions::OtherUsersVisible, 2, {193, 0}},
    {&hvUsersList::sULOptions::ShowOffline, 2, {194, 0}},
    {&hvUsersList::sULOptions::IPVisible, 0, {160, 0}},
    {&hvUsersList::sULOptions::ITVisible, 0, {161, 0}},
    {&hvUsersList::sULOptions::AWVisible, 0, {162, 0}},
    {&hvUsersList::sULOptions::GridHoriz, 0, {107, 0}},
    {&hvUsersList::sULOptions::GridVert, 0, {106, 0}},
};

// Any number other than 0 selects the detached list.
hvUsersList& ListOf(int list) { return list == 0 ? UsersListMain : UsersListStat; }
// The enum value is the table index, so a new option needs its entry at the same position in
// kOptionFields.
const OptionField& FieldOf(UserListOption option) { return kOptionFields[int(option)]; }

void DisableItem(hvUsersList& list, int tag)
{
    if (QAction* item = list.OptionItem(tag))
        item->setEnabled(false);
}

}  // namespace

int UserListOptionValue(int list, UserListOption option) { return int(ListOf(list).Options.*FieldOf(option).field); }

void SetUserListOption(int list, UserListOption option, int value)
{
    // Any value but 0 is stored as 1: a 5 reads back as 1.
    ListOf(list).Options.*FieldOf(option).field = value != 0 ? 1 : 0;
}

void LockUserListItemSizeItems()
{
    // The icon size itself is the main settings'; its follow-up runs there.
    DisableItem(UsersListMain, 101);
    DisableItem(UsersListStat, 101);
}

// The items are locked before the values are compared, so a forced value the list already has
// still locks them. For example, forcing ShowOffline to 1 where it is 1 disables item 194,
// rebuilds nothing and returns false.
bool ApplyForcedUserListSetting(int list, UserListOption option, int value)
{
    const OptionField& f = FieldOf(option);
    hvUsersList& l = ListOf(list);
    for (int tag : f.items)
        if (tag)
            DisableItem(l, tag);
    const quint8 v = value != 0 ? 1 : 0;
    quint8& field = l.Options.*f.field;
    if (field == v)
        return false;
    // Stored before the follow-up, which takes no argument and has to find the new value in the
    // options.
    field = v;
    if (f.followUp == 1)
        l.UpdateFastSearch();
    else if (f.followUp == 2)
        l.Rebuild();
    return true;
}

// The column and grid options have follow-up 0 in the table; their changes become visible here.
// Running this once after the batch also writes each settings file once rather than for every
// option.
void FinishForcedUserListSettings()
{
    for (hvUsersList* list : {&UsersListMain, &UsersListStat}) {
        list->LayoutColumns();
        list->ApplyGridLines();
        list->SaveSettings();
    }
}

// Frees every option item of both lists, the size items locked by LockUserListItemSizeItems
// included.
void EnableUserListOptionItems()
{
    for (hvUsersList* list : {&UsersListMain, &UsersListStat})
        for (QAction* item : list->OptionsItems)
            if (item)
                item->setEnabled(true);
}


