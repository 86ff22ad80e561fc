#pragma once

#include <QByteArray>
#include <QHash>
#include <QPoint>
#include <QString>
#include <QStringList>

#include "client/contacts/UserMenu.h"
#include "client/parts/AccountPanels.h"
#include "client/parts/UserListOptions.h"
#include "client/parts/Links.h"

class QAction;
class QComboBox;
class QMenu;
class QObject;
class TfChatClient;
class hvDataGet;

// The main form's members for user lists, contact groups and ignore rules. The main form owns one; its methods
// reach the other parts through the part links (client/parts/PartLinks.h).
class ContactsPart : public hvLinks, public hvAccountPanels, public hvUserLists {
public:
    // The account menus: rebuilt whenever the saved accounts or the current one change; the
    // items that need the server follow the connection.
    void RebuildAccountsMenu() override;
    void SetAccountServerOpsEnabled(bool enabled) override;
    // The presence-state menu: one item per saved state and a submenu deleting custom states.
    void RebuildStatesMenu();
    // Clicks of an account's submenu item (tag account * 9 + column), a state item and a
    // delete-state item (tag the state index).
    void OnAccountMenuClick(int tag);
    void OnStateMenuClick(int tag);
    void OnDeleteStateClick(int tag);
    // Makes a state current: the flags at once, the text through the server (packet 221).
    void SetState(const QString& text, bool sounds, bool trayPopupMessages, bool mesImportance) override;
    // miNewState: asks a new state, adds it and makes it current; pmStates' OnPopup.
    void miNewStateClick();
    void pmStatesPopup();
    // The name panel (11) and the state panel (12) pop their menu up at a screen position while
    // the panel is enabled.
    void PopupAccountOrStateMenu(int panel, const QPoint& global) override;
    // The menus, built on first use; the form's own items come first.
    QMenu* pmAccounts = nullptr;
    QMenu* pmStates = nullptr;
    QAction* miAccountConfig = nullptr;
    QAction* miEnter = nullptr;
    void SetEnterItemEnabled(bool enabled) override;
    QAction* miNewState = nullptr;
    QAction* nBar10 = nullptr;
    QAction* AccountMenuItems[7][9] = {};
    QAction* StateMenuItems[18] = {};
    QAction* DeleteStateSeparator = nullptr;
    QMenu* DeleteStateMenu = nullptr;
    QAction* DeleteStateMenuItems[18] = {};
    // Whether account operations that need the server may start; cleared while one is under way.
    bool AccountServerOpsEnabled = false;
    // The Name and State panels of the main window.
    void SetNameStatePanelsEnabled(bool enabled) override;
    // The State panel alone: off while a new state text waits for the server's confirmation.
    void SetStatePanelEnabled(bool enabled);
    // What the State panel shows: the current state's text, or the first state's name for the
    // empty text.
    QString StatePanelCaption() const;
    // The Name panel alone: off while a gender change waits for the server's answer.
    void SetNamePanelEnabled(bool enabled) override;
    // Names of the user's contact groups, in their order.
    QStringList UserGroupNames() const override;
    // Both user-list views drawn again from the online list.
    void RefreshUserLists() override;
    // Both user lists rebuilt after the current chat window changed, which decides who is in the
    // channel and who is outside.
    void RebuildUserListsForCurrentWindow() override;
    // The main window's mouse wheel: whether the main user list has the keyboard focus (then it
    // scrolls itself), and a notch over either user list at a screen position, which scrolls that
    // list two lines; false when the position is over neither.
    bool MainUserListHasFocus() const override;
    bool ScrollUserListsAt(const QPoint& screenPos, bool up) override;
    // A user marked as in, or out of, the current chat window in both user-list views.
    void MarkUserInCurrentWindow(const QString& name) override;
    void MarkUserOutOfCurrentWindow(const QString& name) override;
    // One online user's idle text and active flag in both user-list views.
    void UpdateUserActivity(int user, const QString& idleText, bool active) override;
    void UpdateUser(int user) override;
    // The user lists as the session, the shell and the server's enforced settings ask of them.
    void RebuildUserLists() override;
    bool ApplyForcedUserListSetting(int list, UserListOption option, int value) override;
    void LockUserListItemSizeItems() override;
    void FinishForcedUserListSettings() override;
    void EnableUserListOptionItems() override;
    void ApplyUserListsSkin(const QString& skinRoot) override;
    void SkinLateForm(QWidget* form) override;
    bool DetachedUserListMade() const override;
    QWidget* DetachedUserListWindow() override;
    void UpdateDetachedUserListLayout() override;
    void BindDetachedUserListFrameButton(SkinImage* button) override;
    int UserListOptionValue(int list, UserListOption option) const override;
    void SetUserListOption(int list, UserListOption option, int value) override;
    // Server code 85: another user asks which of the user's rules block him (answered with packet
    // 203), or the answer to the user's own question (shown by the ignore-information window).
    void HandleIgnoreInformation(hvDataGet& data);
    // Server code 96: contact groups imposed by the server, in one of four modes.
    void HandleServerGroups(hvDataGet& data);
    // Selects a saved presence state (Alt+digit).
    void SelectState(int index) override;
    // A channel's new topic (cut to 255 characters), sent unless the joined channel has it already.
    void SendChannelTopic(const QString& topic, const QString& channel) override;
    // Opens the user context menu of an owner kind (0 main user list, 1 detached list, 2 chat
    // views, 3 board, 4 personal message, 5 invitation, 6 composer) at a screen position, acting
    // on the targets the owner hands over (the invitation window's menu finds its own).
    void ShowUserMenu(int ownerKind, const sUserMenuTargets& targets, const QPoint& at) override;
    // Server 76: a user's profile for the user information window; 77: another client asks for
    // the own profile (answered with 210); 78: a user's photo.
    void HandleUserProfile(hvDataGet& data);
    void HandleProfileRequest(hvDataGet& data);
    void HandleUserPhoto(hvDataGet& data);
    // The user-list command runner: one pending command, run by the timer tULExec on its next
    // tick, outside the menu or mouse handler that queued it.
    void QueueUserListCommand(int code, const QByteArray& data) override;
    void tULExecTimer();
    // The channel, number and excerpt of the message whose author was right-clicked when the
    // delete item was chosen; the delete command uses these, not the window current later.
    void CaptureClickedMessage(const QString& channel, int number, const QString& excerpt);
    // The settings dialog's choices for one user list (0 the main window's, 1 the detached
    // window's): the list rebuilds or relays out only what changed and writes its settings file.
    void ApplyUserListOptions(int list, quint8 groups, quint8 ip, quint8 other, quint8 offline, quint8 vert,
                              quint8 horiz, quint8 search, quint8 aw, quint8 it) override;
    // The base file name of a user's own sound for a slot (1 online, 2 offline, 3 personal
    // message, 4 channel, 5 private chat, 6 call) from the per-user rules; empty when none.
    QString UserSoundName(const QString& login, const QString& address, int slot) const override;

    // ---- The online users (OnlineUsers.cpp) ----
    // The server names users by their position in ChatUsers; its commands: 17 the full list, 20 a
    // user came online, 22 one went offline, 37 one switched account, 38 a user's rights word, 48
    // his female flag, 49 his state text, 57 his address, 100 activity reports by position.
    void HandleUserList(hvDataGet& data);
    void HandleUserOnline(hvDataGet& data);
    void HandleUserOffline(hvDataGet& data);
    void HandleUserSwitchedAccount(hvDataGet& data);
    void HandleUserRights(hvDataGet& data);
    void HandleUserFemale(hvDataGet& data);
    void HandleUserState(hvDataGet& data);
    void HandleUserAddress(hvDataGet& data);
    void HandleUsersActivity(hvDataGet& data);
    void RemoveOnlineUser(int i);
    QStringList LeaveChannelsQuietly(int i);
    void RefreshPrivateChatUser(const QString& name, int present) override;
    void SetSessionPanelsEnabled(bool online) override;
    void UserNameLeaving(const QString& oldName, const QString& newName) override;
    void UserNameArrived(int index, const QString& oldName, const QString& newName) override;
    void FillUserNames(QComboBox* combo);
    void FillUserNamesOnDropDown(QObject* sender) override;
    // The login names of the server's registered accounts (codes 45 and 35), at most
    // RegisteredUserNamesMax of them. A removal (code 35) is only noted, and taken out of the list
    // when the list is next read: scanning the whole list for every removal would let a server
    // keep the program busy with a few bytes a packet. Readers go through
    // ReadRegisteredUserNames, which applies the removals, sorts the list when
    // RegisteredUserNamesSorted is clear and sets it.
    static constexpr int RegisteredUserNamesMax = 40000;
    QStringList RegisteredUserNames;
    bool RegisteredUserNamesSorted = false;
    const QStringList& ReadRegisteredUserNames() override;
    void HandleRegisteredNameChange(hvDataGet& data);   // 35
    void HandleRegisteredNames(hvDataGet& data);        // 45

public:
    ContactsPart();
    ~ContactsPart();

private:
    int settingsListener = 0;
    // How often each name stands in RegisteredUserNames, and how many of those entries are to go.
    QHash<QString, int> registeredNameCounts;
    QHash<QString, int> registeredNamesToRemove;
    int registeredNamesRemoved = 0;   // the sum of registeredNamesToRemove
    void applyRegisteredNameRemovals();
};

