/*
 * Builds and runs the context menus for one or several users, one hvUserPopupMenu for each owner
 * kind. ShowUserMenu builds a menu when needed, stores the targets and opens it; Qt's aboutToShow
 * then leads to OnMenuPopup, which sets captions, visibility and submenus from the current state.
 * An item is known by its tag, which is also its index in Items. A click on an ordinary item packs
 * the targets and queues the command with ContactsPart, while channel invitations and group moves
 * are carried out from here.
 */
#include "client/contacts/UserMenu.h"
#include "platform/PlainText.h"
#include "client/parts/Links.h"
#include "client/parts/ServerLink.h"

#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPixmap>

#include "client/accounts/hvAccounts.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/contacts/ContactStores.h"
#include "client/contacts/ContactsPart.h"
#include "client/contacts/TfUserGroupsConfigure.h"
#include "client/contacts/TfUsersStat.h"
#include "client/contacts/hvUsersList.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/dialogs/TfInputBox.h"
#include "client/parts/ChatLines.h"
#include "client/parts/FormFacts.h"
#include "client/parts/MediaLines.h"
#include "client/parts/MessageWindows.h"
#include "client/protocol/Session.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/Skin.h"
#include "client/transfer/TransferPart.h"
#include "client/foundation/text/ConferenceSettings.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/Ipv4.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/language/LangString.h"

// Indexed by owner kind, 0 to 6; each menu is kept between openings.
hvUserPopupMenu UserPopupMenus[7];
// Worked out anew at each opening: true while the single target is the speaker of the current
// channel's conference.
bool UserMenuSpeakerFlag = false;

namespace {

// The inviter the channel invitation window shows, while that window exists.
bool channelInviter(const hvLinks* links, QString& name, QString& address)
{
    return links && links->chatLines().ChannelInviter(name, address);
}

// Tags are identities and not positions: the two order tables alone decide where an item appears.
// Each tag from 0 to 31 stands in exactly one of them, and a new tag needs a place there to be
// seen.
constexpr int kSeparators[] = {1, 3, 5, 9, 13, 18, 22, 24, 27, 28, 31};
constexpr int kTopOrder[] = {30, 31, 0, 6, 21, 28, 29, 3, 4, 1, 2, 20, 10, 11, 12, 18, 15, 5, 8, 24, 19};
constexpr int kMoreOrder[] = {16, 9, 14, 23, 22, 7, 25, 13, 17, 27, 26};

bool isSeparator(int tag)
{
    for (int s : kSeparators)
        if (s == tag)
            return true;
    return false;
}

QString lang(const char* section, int i) { return LangString(QString::fromLatin1(section), i); }

}  // namespace

// Writes the number of names, then each name followed by an address, then the group. Only the
// first name carries an address and the others get an empty one, so a reader can still take the
// fields in pairs: for Ann and Bob it is 2, Ann, her address, Bob, empty, group.
QByteArray PackUserListCommand(const QStringList& names, const QByteArray& firstAddress, const QString& group)
{
    QByteArray data = U24ToBin(names.size());
    for (int i = 0; i < names.size(); ++i) {
        data += PackStringW8(names[i]);
        data += PackStringA8(i == 0 ? firstAddress : QByteArray());
    }
    data += PackStringW16(group);
    return data;
}

// Only forgets the pointers and frees nothing; Destroy deletes the popup before it calls this.
void hvUserPopupMenu::Init()
{
    Owner = nullptr;
    Popup = nullptr;
    for (QAction*& a : Items)
        a = nullptr;
    InviteItems.clear();
    GroupItems.clear();
    TargetName.clear();
    OwnerKind = 0;
    FormLinks = nullptr;
}

void hvUserPopupMenu::Build(int kind, QWidget* owner) { Build(kind, owner, hvLinks::OfMainForm()); }

void hvUserPopupMenu::Build(int kind, QWidget* owner, hvLinks* links)
{
    FormLinks = links;
    OwnerKind = kind;
    Owner = owner;
    if (!Popup)
        Popup = new QMenu(owner);
    // Destroy and ShowUserMenu test PopupAlive before relying on Popup, because Qt deletes the
    // popup together with its owner.
    PopupAlive = Popup;
    // Popup is the context object of the connection, so the handler goes away with it.
    QObject::connect(Popup, &QMenu::aboutToShow, Popup, [this] { OnMenuPopup(); });
    MoreMenu = new QMenu(Popup);
    InviteMenu = new QMenu(MoreMenu);
    GroupMenu = new QMenu(MoreMenu);
    for (int tag = 0; tag < kItems; ++tag) {
        QAction* a = nullptr;
        // Tags 7, 8 and 25 are the entries that open the submenus. Their actions belong to those
        // submenus and get no click handler.
        if (tag == 7)
            a = InviteMenu->menuAction();
        else if (tag == 8)
            a = MoreMenu->menuAction();
        else if (tag == 25)
            a = GroupMenu->menuAction();
        else
            a = new QAction(Popup);
        a->setData(tag);
        if (isSeparator(tag)) {
            a->setSeparator(true);
        } else if (tag != 7 && tag != 8 && tag != 25) {
            QObject::connect(a, &QAction::triggered, Popup, [this, tag] { OnItemClick(tag); });
        }
        Items[tag] = a;
    }
    for (int tag : kTopOrder)
        Popup->addAction(Items[tag]);
    for (int tag : kMoreOrder)
        MoreMenu->addAction(Items[tag]);
    Popup->setDefaultAction(Items[0]);
    // The message, file and call items carry the main window's small pictures; at a larger
    // screen scale those 16-pixel pictures would look blurred, so the menu goes without.
    if (FormLinks && FormLinks->formFacts().ScreenScale <= 1.0) {
        const QList<QImage>& images = FormLinks->skin().UserListMenuImages().images;
        // The first three pictures go to items 0, 2 and 4; with fewer pictures the remaining items
        // stay without one.
        const int withImage[3] = {0, 2, 4};
        for (int i = 0; i < 3 && i < images.size(); ++i)
            if (!images[i].isNull())
                Items[withImage[i]]->setIcon(QIcon(QPixmap::fromImage(images[i])));
    }
    // Kinds other than 2, 4 and 6 start with item 0 as the default, and OnMenuPopup may change
    // that for the lists and the board.
    if (kind == 2)
        Popup->setDefaultAction(Items[29]);
    else if (kind == 4 || kind == 6)
        Popup->setDefaultAction(nullptr);
    Items[19]->setVisible(kind == 2);
    // Only the chat view's right click on a deletable message enables it.
    Items[19]->setEnabled(false);
    Items[17]->setVisible(false);
}

void hvUserPopupMenu::Destroy()
{
    if (!Popup)
        return;
    // When the owner has already deleted the popup, only the pointers are reset; deleting it again
    // would free it twice.
    if (PopupAlive)
        delete Popup;   // owns every item and submenu
    Init();
    InviteMenu = MoreMenu = GroupMenu = nullptr;
}

// TargetName, when set, comes before everything else; kind 5 then asks for the channel inviter,
// and the other kinds use the stored Targets. The address and count getters keep the same order,
// so the three describe the same user.
QStringList hvUserPopupMenu::GetTargetNames() const
{
    if (!TargetName.isEmpty())
        return {TargetName};
    if (OwnerKind == 5) {
        QString name, address;
        return channelInviter(FormLinks, name, address) ? QStringList{name} : QStringList{};
    }
    return Targets.Names;
}

QByteArray hvUserPopupMenu::GetTargetAddress() const
{
    if (!TargetName.isEmpty()) {
        // Looked up at the time of the call; a user no longer in the online list gives an empty
        // address.
        const hvChatUsers::sUsers* u = ChatUsers.At(ChatUsers.FindByName(TargetName));
        return u ? IPv4ToBin(u->Address) : QByteArray();
    }
    if (OwnerKind == 5) {
        QString name, address;
        return channelInviter(FormLinks, name, address) ? IPv4ToBin(address) : QByteArray();
    }
    return Targets.Address;
}

int hvUserPopupMenu::GetTargetCount() const
{
    if (!TargetName.isEmpty())
        return 1;
    if (OwnerKind == 5) {
        QString name, address;
        // An inviter with an empty name counts as no target.
        return channelInviter(FormLinks, name, address) && !name.isEmpty() ? 1 : 0;
    }
    if (OwnerKind < 0 || (OwnerKind > 6 && OwnerKind != 100))
        return 0;
    return int(Targets.Names.size());
}

QString hvUserPopupMenu::GetTargetGroup() const
{
    // Only the two user lists, kinds 0 and 1, can have a whole group as the target.
    if (!TargetName.isEmpty() || (OwnerKind != 0 && OwnerKind != 1))
        return QString();
    return Targets.Group;
}

// Runs at every opening, because the menu is kept and rights, server flags and targets may have
// changed since the last one. The order of the steps matters: later ones overrule what earlier
// ones enabled or showed.
void hvUserPopupMenu::OnMenuPopup()
{
    hvLinks* c = FormLinks;
    if (!c || !Popup)
        return;
    // 1. The default item of the lists and the board follows the DefaultPrivate setting.
    if (OwnerKind == 0 || OwnerKind == 1 || OwnerKind == 3 || OwnerKind == 100)
        Popup->setDefaultAction(c->mainSettings().Values().DefaultPrivate ? Items[6] : Items[0]);
    // 2. Rights and forced channels.
    Items[14]->setVisible((Accounts.Rights & 0x38) != 0);
    Items[23]->setVisible((Accounts.Rights & 0x02) != 0);
    Items[7]->setVisible(!c->session().AreChannelsRestricted());
    // 3. Captions.
    Items[0]->setText(lang("UserList", 3));
    Items[2]->setText(lang("UserList", 4));
    Items[4]->setText(lang("General", 43));
    Items[6]->setText(lang("UserList", 5));
    Items[7]->setText(lang("UserList", 10));
    Items[8]->setText(lang("UserList", 52));
    Items[14]->setText(lang("UserList", 11));
    Items[15]->setText(lang("UserList", 12));
    Items[16]->setText(lang("UserList", 7));
    Items[17]->setText(lang("UserList", 8));
    Items[19]->setText(lang("MainWindow", 56));
    Items[20]->setText(lang("UserList", 38));
    Items[21]->setText(lang("UserList", 37));
    Items[23]->setText(lang("UserList", 9));
    Items[25]->setText(lang("UserList", 46));
    Items[26]->setText(lang("ScreenStreaming", 0));
    Items[29]->setText(lang("UserList", 6));
    // 4. Targets and their common contact group.
    const QStringList names = GetTargetNames();
    const int count = GetTargetCount();
    // A group index when all targets share it, -1 for no group, -2 for a mixture. Targets in
    // groups 1 and 1 give 1; groups 1 and 2 give -2, which leaves every entry of the group submenu
    // unchecked.
    int group = -1;
    if (count == 1) {
        group = UserGroups.FindGroupOfMember(names.value(0));
    } else if (count > 1) {
        group = UserGroups.FindGroupOfMember(names.value(0));
        for (const QString& n : names)
            if (UserGroups.FindGroupOfMember(n) != group) {
                group = -2;
                break;
            }
    }
    const bool loggedIn = !Accounts.CurrentLogin.isEmpty();
    if (count > 1) {
        // 5. Several targets.
        for (QAction* a : Items)
            a->setEnabled(false);
        if (loggedIn && ((sServerOptions.Flags & 0x08) || (Accounts.Rights & 0x04)))
            Items[0]->setEnabled(true);
        // Version 511 is the first that qualifies.
        if (loggedIn && c->serverLink().ServerVersionNumber() > 510)
            Items[4]->setEnabled(true);
        // Item 16 needs a group as the target, not just several selected users.
        Items[16]->setEnabled(!GetTargetGroup().isEmpty());
        Items[25]->setEnabled(true);
        Items[8]->setEnabled(true);
        // The external commands put one user's name and address into their captions, so they are
        // hidden for several targets.
        for (int i = 10; i <= 12; ++i)
            Items[i]->setVisible(false);
    } else if (count == 1) {
        // 6. One target.
        const QString name = names.value(0);
        const hvChatUsers::sUsers* user = ChatUsers.At(ChatUsers.FindByName(name));
        // Item 19 keeps what the chat view's right click decided for the clicked message.
        for (int tag = 0; tag < kItems; ++tag)
            if (tag != 19)
                Items[tag]->setEnabled(true);
        // Disabled while a call with this user is found.
        Items[4]->setEnabled(c->mediaLines().FindCallPeerByName(name) < 0);
        Items[2]->setEnabled(!c->transferPart().FileTransferRunning());
        QString folder = c->mainSettings().Values().ReceivedFilesDirectory.isEmpty() ? c->formFacts().ReceivedFilesFolder
                                                                             : c->mainSettings().Values().ReceivedFilesDirectory;
        folder = ExpandEnvironmentText(folder);
        // The user's name is appended directly as a subfolder: D:/In/ becomes D:/In/Ann/ for Ann.
        // Item 20 is offered only when that folder exists.
        if (c->mainSettings().Values().DivideFilesFromDifferentUsers)
            folder += name + QLatin1Char('/');
        Items[20]->setEnabled(FileOrFolderExists(folder));
        for (int i = 0; i < 3; ++i) {
            const QString caption = c->shellSettingsPart().ExternalCommands[i].Name;
            // An external command needs a caption and a user who is online, since the address
            // comes from the online record.
            Items[10 + i]->setVisible(user && !caption.isEmpty());
            if (user) {
                // The user's own caption may mark its shortcut with "&"; the name put in may not.
                QString text = ReplaceFirst(caption, QStringLiteral("%NAME%"), PlainCaption(name));
                text = ReplaceFirst(text, QStringLiteral("%IP%"), PlainCaption(user->Address));
                // Takes the same name as %NAME%: a caption of Call %LOGIN% reads Call Ann for the
                // user Ann.
                text = ReplaceFirst(text, QStringLiteral("%LOGIN%"), PlainCaption(name));
                Items[10 + i]->setText(text);
            }
        }
        // The invitation entries are made anew at each opening; deleting an action also removes it
        // from its menu.
        qDeleteAll(InviteItems);
        InviteItems.clear();
        // The target is not in the online list, so items that need a live user are disabled. Item
        // 15 stays usable from server version 521 on, and items 14 and 23 as long as there is a
        // connection.
        if (!user) {
            for (int tag : {26, 2, 4, 7})
                Items[tag]->setEnabled(false);
            if (c->serverLink().ServerVersionNumber() < 521)
                Items[15]->setEnabled(false);
            Items[17]->setEnabled(false);
            if (!c->serverLink().IsConnected()) {
                Items[14]->setEnabled(false);
                Items[23]->setEnabled(false);
            }
        } else {
            // This is the position of the clicked user, not of the own one.
            const int self = ChatUsers.FindByName(name);
            for (int j = 0; j < Channels.Count() && j < hvChannels::kMaxChannels; ++j) {
                auto* item = new QAction(PlainCaption(Channels.Items[size_t(j)]->Name), InviteMenu);
                item->setData(j);
                // A channel the user is already in is listed but cannot be chosen.
                item->setEnabled(Channels.FindMember(j, self) < 0);
                // Captures the channel's index as of this opening.
                QObject::connect(item, &QAction::triggered, InviteMenu, [this, j] { OnInviteClick(j); });
                InviteMenu->addAction(item);
                InviteItems.append(item);
            }
            // A set bit in the user's restrictions hides its item. Calls and files also need the
            // matching server flag: with 0x0004 set, items 2 and 20 disappear even if the server
            // allows files.
            const quint16 r = user->Restrictions;
            Items[4]->setVisible(!(r & 0x0002) && (sServerOptions.Flags & 0x01));
            // Below version 584 neither flag is consulted and the item is shown. From 584 on, a
            // user with bit 0x1000 or a server without flag 0x10 hides it.
            Items[26]->setVisible(c->serverLink().ServerVersionNumber() < 584 || (!(r & 0x1000) && (sServerOptions.Flags2 & 0x10)));
            const bool files = !(r & 0x0004) && (sServerOptions.Flags & 0x02);
            Items[2]->setVisible(files);
            Items[20]->setVisible(files);
            // Overrules the visibility set in step 2, so the channel restriction has to be tested
            // again here.
            Items[7]->setVisible(!(r & 0x0040) && !c->session().AreChannelsRestricted());
            Items[6]->setVisible(!(r & 0x0080));
            Items[0]->setVisible(!(r & 0x0100));
        }
    }
    // While no personal message can be written the item is neither offered nor the default.
    if (!c->messageWindows().CanStartMessage()) {
        // Has to come after step 6, which may have shown the item again.
        Items[0]->setVisible(false);
        if (Popup->defaultAction() == Items[0])
            Popup->setDefaultAction(nullptr);
    }
    // 8. Conference speaker.
    UserMenuSpeakerFlag = false;
    bool member = false;
    // The speaker items need all of this: a conference with speaker places, one online target,
    // server version 591 or later, the own user joined in the current channel's conference with
    // the right to manage that channel, and the target among its members.
    if ((sVideoConfSettings.flags & ConfFlagSpeakerPlace) && sVideoConfSettings.speakerMode != 0 && count == 1 &&
        ChatUsers.FindByName(names.value(0)) >= 0 && c->serverLink().ServerVersionNumber() >= 591) {
        const int ch = Channels.FindByName(c->chatLines().CurrentChatWindowName());
        if (ch >= 0 && Channels.Items[size_t(ch)]->ConferenceJoined && Accounts.CanManageChannel(Channels.Items[size_t(ch)]->Name)) {
            if (Channels.FindMember(ch, ChatUsers.FindByName(names.value(0))) >= 0) {
                member = true;
                UserMenuSpeakerFlag = names.value(0) == Channels.Items[size_t(ch)]->Speaker;
            }
        }
    }
    Items[30]->setText(lang("UserList", UserMenuSpeakerFlag ? 56 : 55));
    Items[30]->setVisible(member);
    Items[31]->setVisible(member);
    // 9. Move to group.
    qDeleteAll(GroupItems);
    GroupItems.clear();
    // Someone in a group locked by the server cannot be moved out of it, so the whole submenu is
    // disabled.
    if (group >= 0 && UserGroups.IsServerLocked(UserGroups.Group(group).Name))
        Items[25]->setEnabled(false);
    if (ServerGroupsMode == 3) {
        // GroupItems has just been emptied, so nothing is left in the hidden submenu.
        Items[25]->setVisible(false);
        return;
    }
    Items[25]->setVisible(true);
    // Entry 0 is no group, 2 a new group, 1 and 3 are separators, and from 4 on entry n is group n
    // - 4. With two groups the loop runs from 0 to 5 and entry 5 is group 1. OnMoveToGroupClick
    // reads the same numbers.
    for (int n = 0; n < UserGroups.Count() + 4; ++n) {
        auto* item = new QAction(GroupMenu);
        item->setData(n);
        if (n == 1 || n == 3) {
            item->setSeparator(true);
        } else if (n == 0) {
            item->setText(lang("UserList", 47));
            item->setCheckable(true);
            item->setChecked(group == -1);
        } else if (n == 2) {
            item->setText(lang("UserList", 48));
        } else {
            const QString gname = UserGroups.Group(n - 4).Name;
            item->setText(PlainCaption(gname));
            item->setCheckable(true);
            item->setChecked(group == n - 4);
            // A locked group is listed but cannot be chosen as the destination.
            item->setEnabled(!UserGroups.IsServerLocked(gname));
        }
        if (!item->isSeparator())
            QObject::connect(item, &QAction::triggered, GroupMenu, [this, n] { OnMoveToGroupClick(n); });
        GroupMenu->addAction(item);
        GroupItems.append(item);
    }
}

void hvUserPopupMenu::OnItemClick(int tag)
{
    if (!FormLinks)
        return;
    // The targets are packed at the click, because the command is only queued and the menu may
    // have other targets when it runs.
    const QByteArray data = PackUserListCommand(GetTargetNames(), GetTargetAddress(), GetTargetGroup());
    // The message a delete acts on is the one right-clicked now; the runner must not look at
    // whatever chat window is current once the reason box has closed.
    if (tag == 19)
        FormLinks->contactsPart().CaptureClickedMessage(Targets.Channel, Targets.MessageNumber, Targets.MessageExcerpt);
    FormLinks->contactsPart().QueueUserListCommand(tag, data);
}

void hvUserPopupMenu::OnInviteClick(int channel)
{
    const QString name = GetTargetNames().value(0);
    // The user may have gone offline while the menu was open; the invitation is then dropped.
    if (FormLinks && ChatUsers.FindByName(name) >= 0)
        FormLinks->chatLines().InviteToChannel(channel, name);
}

void hvUserPopupMenu::OnMoveToGroupClick(int n)
{
    hvLinks* c = FormLinks;
    if (!c || n == 1 || n == 3)
        return;
    if (fUserGroupsConfigure.IsVisible()) {
        // Any answer but Yes leaves both the dialog and the groups as they are.
        if (ShowMessageBox(lang("UserGroupsConfigure", 8), mbIconWarning, mbButtonsYesNo) != mbResultYes)
            return;
        fUserGroupsConfigure->close();
    }
    // Stays empty for entry 0, which means removal from the present group without joining another.
    QString target;
    if (n == 2) {
        // Cancelling or entering no name stops here; an empty target would otherwise be taken for
        // entry 0 and remove the users from their groups.
        if (!fInputBox.Get() || !fInputBox->Execute(lang("UserList", 49), target, Owner, QString(), false) || target.isEmpty())
            return;
    } else if (n >= 4) {
        // Checked again because the number of groups may have changed since the menu was opened.
        if (n - 4 >= UserGroups.Count())
            return;
        // The name is kept instead of the index, because the loop below may delete emptied groups
        // and shift the indexes. If the last member of group 0 moves to group 2, that group has
        // become group 1 by the time it is looked up.
        target = UserGroups.Group(n - 4).Name;
    }
    bool changed = false;
    for (const QString& name : GetTargetNames()) {
        const int current = UserGroups.FindGroupOfMember(name);
        // A member of a locked group is passed over; the other targets are still moved.
        if (current >= 0 && UserGroups.IsServerLocked(UserGroups.Group(current).Name))
            continue;
        if (current >= 0) {
            UserGroups.DeleteMember(current, UserGroups.FindMember(current, name));
            // A group left without members is deleted. If it was the target itself, the lookup
            // below does not find it and AddGroup creates it again.
            if (UserGroups.Group(current).Members.isEmpty())
                UserGroups.DeleteGroup(current);
            changed = true;
        }
        if (!target.isEmpty()) {
            changed = true;
            int g = UserGroups.FindGroup(target);
            if (g < 0)
                g = UserGroups.AddGroup(target);
            if (g >= 0 && !UserGroups.IsServerLocked(UserGroups.Group(g).Name))
                UserGroups.AddMemberSorted(g, name);
        }
    }
    // When every target was passed over or had no group to leave, nothing is saved or rebuilt.
    if (!changed)
        return;
    UserGroups.SaveToFile(c->formFacts().DataFolder + QStringLiteral("Config/Groups.ini"));
    // A list by channel shows the move only through the always-shown users it changed.
    const bool alwaysShownChanged = IgnoreList.RebuildOfflineList(true);
    for (hvUsersList* list : {&UsersListMain, &UsersListStat})
        if (alwaysShownChanged || list->Options.GroupsCustom == 1)
            list->Rebuild();
}

void ContactsPart::ShowUserMenu(int ownerKind, const sUserMenuTargets& targets, const QPoint& at)
{
    if (ownerKind < 0 || ownerKind > 6)
        return;
    hvUserPopupMenu& menu = UserPopupMenus[ownerKind];
    // The detached list's menu belongs to its window, which may be shown while the main window is
    // hidden; the others to the main window.
    QWidget* owner = &formWindow();
    if (ownerKind == 1)
        if (TfUsersStat* detached = fUsersStat.Made())
            owner = detached;
    // Built on first use: the menus' owners come and go with the forms of each run.
    if (!menu.Popup || !menu.PopupAlive || menu.Owner != owner) {
        menu.Destroy();
        menu.Build(ownerKind, owner, &links());
    }
    // Has to precede popup, since OnMenuPopup reads the targets while the menu is opening.
    menu.Targets = targets;
    if (ownerKind == 2) {
        // The delete command and its separator only for a message the own user may delete.
        const bool message = targets.MessageNumber >= 0;
        // A negative message number means the click did not hit a message.
        menu.Items[18]->setVisible(message);
        menu.Items[19]->setVisible(message);
        menu.Items[19]->setEnabled(message && targets.MessageDeletable);
    }
    // Returns without waiting for a choice; a click arrives later through the handlers connected
    // to the items.
    menu.Popup->popup(at);
}
