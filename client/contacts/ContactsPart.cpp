/*
 * Keeps the main and the detached user list in step with settings, server messages and the skin.
 * Most methods only forward to the list functions or to the two shared hvUsersList objects,
 * UsersListMain and UsersListStat. The server handlers read their packet field by field, so the
 * order of reads is the message format. Changed groups go into the shared UserGroups first, and
 * the offline list and both user lists are rebuilt afterwards. Idle updates take a lighter path:
 * they change rows at once and leave the painting to one deferred call.
 */
#include "client/contacts/ContactsPart.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/ServerLink.h"
#include "client/contacts/TfIgnoreInformation.h"
#include "client/contacts/TfUserGroupsConfigure.h"

#include <QAction>
#include <QScrollBar>
#include <QTimer>

#include "client/model/hvChatUsers.h"
#include "client/contacts/ContactStores.h"
#include "client/contacts/TfUsersStat.h"
#include "client/contacts/UserLists.h"
#include "client/contacts/hvUsersList.h"
#include "client/contacts/hvUsersTree.h"
#include "client/parts/AdminTabs.h"
#include "client/parts/FormFacts.h"
#include "client/parts/MessageWindows.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "client/shell/Skin.h"
#include "client/parts/MainMenus.h"
#include "client/chat/files/hvIgnoreList.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"


QStringList ContactsPart::UserGroupNames() const
{
    QStringList names;
    for (int i = 0; i < UserGroups.Count(); ++i)
        names.append(UserGroups.Group(i).Name);
    return names;
}

void ContactsPart::MarkUserInCurrentWindow(const QString& name)
{
    UserListsMarkInChannel(name);
}

void ContactsPart::MarkUserOutOfCurrentWindow(const QString& name)
{
    UserListsMarkOutOfChannel(name);
}

// The user lists and the windows that show their icons take a new icon size at once, whoever
// set it.
ContactsPart::ContactsPart()
{
    // The callback captures this, so the listener number is kept and the destructor gives it back;
    // otherwise the store could call into a destroyed part. Changes flagged as loaded are passed
    // over, as are those that leave UserListItemSize alone.
    settingsListener = mainSettings().Store().Listen([this](const sMainSettingsChange& change) {
        if (!change.loaded && change.Changed(&sMainSettingsRecord::UserListItemSize))
            RefreshUserLists();
    });
}

ContactsPart::~ContactsPart() { mainSettings().Store().Forget(settingsListener); }

void ContactsPart::RefreshUserLists()
{
    formFacts().TraceCheckpoint(checkpoint::RefreshUserLists);
    for (hvUsersList* list : {&UsersListMain, &UsersListStat}) {
        list->BuildStateImages();
        list->Rebuild();
    }
    // The group editor, the recipient chooser and the administration panel's accounts page show
    // the same icons at the same size (a window built later loads them then).
    if (TfUserGroupsConfigure* editor = fUserGroupsConfigure.Made())
        editor->LoadIcons();
    messageWindows().LoadRecipientChooserIcons();
    adminTabs().LoadAdminAccountIcons();
}

void ContactsPart::RebuildUserListsForCurrentWindow()
{
    RebuildUserLists();
}

bool ContactsPart::MainUserListHasFocus() const
{
    // The tree may still be null. The viewport is a child widget of its own, so focus there is
    // checked separately from focus on the tree.
    const hvUsersTree* tree = UsersListMain.Tree;
    return tree && (tree->hasFocus() || tree->viewport()->hasFocus());
}

namespace {

// Strictly inside: a position on the widget's outer edge does not count.
bool StrictlyInsideWidget(const QWidget* w, const QPoint& screenPos)
{
    if (!w || !w->isVisible())
        return false;
    // QRect::right() is left + width - 1. A widget at x 100 with width 50 has right() 149, so x
    // from 101 to 148 passes, while 100 and 149 fail.
    const QRect r(w->mapToGlobal(QPoint(0, 0)), w->size());
    return screenPos.x() > r.left() && screenPos.x() < r.right() && screenPos.y() > r.top() && screenPos.y() < r.bottom();
}

void ScrollTwoLines(hvUsersTree& tree, bool up)
{
    QScrollBar* bar = tree.verticalScrollBar();
    // The scroll bar clamps the value to its range, so no end check is needed. With value 10 and a
    // single step of 3, up gives 4 and down gives 16.
    bar->setValue(bar->value() + (up ? -2 : 2) * bar->singleStep());
    tree.viewport()->update();
}

}  // namespace

bool ContactsPart::ScrollUserListsAt(const QPoint& screenPos, bool up)
{
    // The main list is tested first, so where the detached window overlaps it on the screen, the
    // main list takes the notch.
    if (StrictlyInsideWidget(UsersListMain.Tree, screenPos)) {
        ScrollTwoLines(*UsersListMain.Tree, up);
        return true;
    }
    if (fUsersStat.IsVisible() && UsersListStat.Tree) {
        const QWidget* list = UsersListStat.Tree;
        // Unlike the main list's test, contains() also accepts the outermost pixels of the
        // rectangle.
        if (QRect(list->mapToGlobal(QPoint(0, 0)), list->size()).contains(screenPos)) {
            ScrollTwoLines(*UsersListStat.Tree, up);
            return true;
        }
    }
    return false;
}

namespace {

// The idle counter updates every idle user each second; the rows are painted once afterwards.
bool RepaintPending = false;

// The list is told apart by its address, so callers must pass one of the two global objects by
// reference, not a copy. The main list counts as visible with the form window.
bool ListWindowVisible(const hvUsersList& list, const hvLinks& c)
{
    if (&list == &UsersListMain)
        return c.formWindow().isVisible();
    return fUsersStat.IsVisible();
}

}  // namespace

void ContactsPart::UpdateUser(int user)
{
    UserListsUpdateUser(user);
}

// Finds the user by position and passes the name on to the lists. An index without a record
// changes nothing, and a list whose window is hidden is skipped.
void ContactsPart::UpdateUserActivity(int user, const QString& idleText, bool active)
{
    const hvChatUsers::sUsers* record = ChatUsers.At(user);
    if (!record)
        return;
    bool any = false;
    for (hvUsersList* list : {&UsersListMain, &UsersListStat}) {
        if (!ListWindowVisible(*list, links()))
            continue;
        list->UpdateUserActivity(record->Name, idleText, active ? 1 : 0, QString());
        any = true;
    }
    // The flag folds a burst of updates into one repaint: if 40 users are updated before control
    // returns to the event loop, the first queues the timer and the other 39 find it pending.
    if (any && !RepaintPending) {
        RepaintPending = true;
        // The form window is the timer's context object, so the callback is dropped if the form is
        // destroyed first. The flag is cleared before painting, so an update arriving during the
        // repaint can queue another.
        QTimer::singleShot(0, &formWindow(), [] {
            RepaintPending = false;
            RepaintUserLists();
        });
    }
}

int ServerGroupsMode = 0;

void ContactsPart::HandleIgnoreInformation(hvDataGet& data)
{
    const int sub = data.ReadByte();
    // Sub-code 10 is the question. The reply repeats the name after a byte 1 and adds the rule
    // mask as a word; a name that isn't online gets no reply.
    if (sub == 10) {
        const QString name = data.ReadStringW8();
        const int i = ChatUsers.FindByName(name);
        if (i < 0)
            return;
        QByteArray packet;
        AppendByte(packet, 1);
        AppendStringW8(packet, name);
        AppendWord(packet, IgnoreList.RuleMask(name, ChatUsers.At(i)->Address));
        serverLink().SendPacket(203, packet);
    }
    if (sub == 11) {
        const QString name = data.ReadStringW8();
        const int summary = data.ReadWord();
        if (fIgnoreInformation.Get())
            fIgnoreInformation->ShowAnswer(name, summary);
    }
}

void ContactsPart::HandleServerGroups(hvDataGet& data)
{
    mainMenus().ShowUserGroupsEntries(true);
    // Locks from an earlier message are dropped before the mode is looked at, so names locked by a
    // mode 2 message don't outlive a later one of another mode.
    UserGroups.ServerLockedNames.reset();
    ServerGroupsMode = data.ReadByte();
    switch (ServerGroupsMode) {
    case 1:
        // An existing groups file wins: the method leaves with the groups as they were, the rest
        // of the packet unread and no rebuild.
        if (FileOrFolderExists(formFacts().DataFolder + QStringLiteral("Config/Groups.ini")))
            return;
        UserGroups.LoadFromPacket(data);
        break;
    case 2:
        UserGroups.MergeFromPacket(data);
        break;
    case 3:
        mainMenus().ShowUserGroupsEntries(false);
        // The server's groups are not the user's to edit: an editor left open would write its
        // working copy over them.
        if (fUserGroupsConfigure.IsVisible())
            fUserGroupsConfigure->close();
        UserGroups.LoadFromPacket(data);
        break;
    default:
        // Mode 0 and unknown values load no groups, but the menu entries are already shown and the
        // mode is already stored.
        return;
    }
    IgnoreList.RebuildOfflineList(true);
    RebuildUserLists();
}

void ContactsPart::ApplyUserListOptions(int list, quint8 groups, quint8 ip, quint8 other, quint8 offline, quint8 vert,
                                        quint8 horiz, quint8 search, quint8 aw, quint8 it)
{
    // Only 0 means the main list; any other number selects the detached one.
    hvUsersList& target = list == 0 ? UsersListMain : UsersListStat;
    target.ApplyOptions(groups, ip, other, offline, vert, horiz, search, aw, it);
}

QString ContactsPart::UserSoundName(const QString& login, const QString& address, int slot) const
{
    return IgnoreList.FindUserSound(login, address, slot);
}

// ---- The user lists as the session, the shell and the server's enforced settings ask of them ----

void ContactsPart::RebuildUserLists() { ::RebuildUserLists(); }

// The leading :: picks the global function of the same name. Without it this method, and the
// similar forwarders around it, would call themselves without end.
bool ContactsPart::ApplyForcedUserListSetting(int list, UserListOption option, int value)
{
    return ::ApplyForcedUserListSetting(list, option, value);
}

void ContactsPart::LockUserListItemSizeItems() { ::LockUserListItemSizeItems(); }

void ContactsPart::FinishForcedUserListSettings() { ::FinishForcedUserListSettings(); }

void ContactsPart::EnableUserListOptionItems() { ::EnableUserListOptionItems(); }

void ContactsPart::ApplyUserListsSkin(const QString& skinRoot) { ::ApplyUserListsSkin(skinRoot); }

int ContactsPart::UserListOptionValue(int list, UserListOption option) const { return ::UserListOptionValue(list, option); }

void ContactsPart::SetUserListOption(int list, UserListOption option, int value) { ::SetUserListOption(list, option, value); }

void ContactsPart::SkinLateForm(QWidget* form)
{
    hvSkin& look = skin();
    // The detached list's buttons depend on the panel buttons existing, not on a skin being
    // applied, so this step comes before the early return.
    if (form == fUsersStat && look.ArePanelButtonsCreated())
        look.CreateDetachedListButtons();
    if (!look.IsSkinApplied())
        return;
    if (form == fUsersStat) {
        fUsersStat->ApplySkin();
        fUsersStat->UpdateLayout();
    }
}

bool ContactsPart::DetachedUserListMade() const { return fUsersStat.Made() != nullptr; }

void ContactsPart::SetEnterItemEnabled(bool enabled)
{
    // The action stays null until its menu is built, so an earlier call has no effect.
    if (miEnter)
        miEnter->setEnabled(enabled);
}

QWidget* ContactsPart::DetachedUserListWindow() { return fUsersStat; }

void ContactsPart::UpdateDetachedUserListLayout()
{
    // Made() gives null while the window hasn't been built, and then there is no layout to update.
    if (TfUsersStat* stat = fUsersStat.Made())
        stat->UpdateLayout();
}

void ContactsPart::BindDetachedUserListFrameButton(SkinImage* button) { fUsersStat->BindFrameButton(button); }
