#pragma once

// What the connection, the login and the session's handlers ask of the main surface and of the
// feature windows: buttons, menus and the tray icon, the settings dialogs the server's options
// reach, the user lists and chat tabs, the personal-message windows, the file transfers and the
// saved accounts, and the handlers of the server's commands, which belong to the features. The
// main form implements it, so the protocol folder stays below every feature and a change inside
// a feature does not rebuild the protocol.

#include "client/parts/ServerCommandHandler.h"
#include "client/parts/UserListOptions.h"

#include <QString>
#include <QStringList>

#include <cstdint>

class QWidget;

class hvSessionHost {
public:
    // ---- The server's commands ----
    // The handler the command table names for a command code (0..255); nullptr for a code the
    // client reads and ignores or does not know.
    virtual ServerCommandHandler ServerCommandHandlerFor(int code) const = 0;

    // ---- The main surface ----
    virtual void UpdateBulletinBoardButton(double newestPostTime) = 0;
    virtual void ShowActivationRequestsButton(int show) = 0;
    virtual void ApplyAdminRights(int rights, const QStringList& channels) = 0;
    virtual void SetPanelButtonEnabled(int number, bool enabled) = 0;
    virtual void SetTrayTip(const QString& text) = 0;
    virtual void UpdateTrayIcon(int operation) = 0;
    virtual void StartUpdateCheckTimer() = 0;

    // ---- The settings and new-channel dialogs (each only when it is made) ----
    // The server's option flags (sServerOptions) changed: the new-channel dialog's listed box
    // follows whether listed channels may be made.
    virtual void ApplyServerFlagsToNewChannelDialog() = 0;
    // The same flags reach the settings dialog.
    virtual void ApplyServerFlagsToOptionsDialog() = 0;
    // The server no longer allows the third desktop-access mode: a setting of it becomes the second.
    virtual void WithdrawThirdDesktopAccessMode() = 0;
    // The server's lock of the settings dialog's address box ended.
    virtual void UnlockOptionsServerAddress() = 0;
    // A dialog built after the server's flags and enforced settings came takes what they left.
    virtual void ApplySessionStateToLateForm(QWidget* form) = 0;

    // ---- The user lists, the account menu and the chat tabs ----
    virtual void SetAccountServerOpsEnabled(bool enabled) = 0;
    virtual void RebuildAccountsMenu() = 0;
    virtual void SetNameStatePanelsEnabled(bool enabled) = 0;
    virtual void UpdateUserActivity(int user, const QString& idleText, bool active) = 0;
    virtual void RebuildUserLists() = 0;
    virtual void RedrawChatTabs() = 0;
    virtual void RedrawChatTab(const QString& window) = 0;
    // Redraws the tab of every private chat whose partner is online.
    virtual void RedrawOnlinePrivateChatTabs() = 0;
    // The user-list options the server forces (list 0 the main window's, 1 the detached one):
    // the menu items are locked in any case; true when the value changed. After the batch,
    // FinishForcedUserListSettings. The icon size is kept by the main settings: forcing it locks
    // the lists' size items. A new batch first frees the items the last one locked.
    virtual bool ApplyForcedUserListSetting(int list, UserListOption option, int value) = 0;
    virtual void LockUserListItemSizeItems() = 0;
    virtual void FinishForcedUserListSettings() = 0;
    virtual void EnableUserListOptionItems() = 0;

    // ---- Personal messages ----
    // The composer's send button follows the session (when the composer is made).
    virtual void UpdateComposerSendButton() = 0;
    // When one of the personal-message windows is the active window, what the activity report
    // says of it: a line feed and its recipients for the composer, a vertical tab and the sender
    // for the received-message window; empty otherwise.
    virtual QString DescribeActiveMessageWindow(const QWidget* active) = 0;
    // Loads an account's received-message store and its unread private chats.
    virtual void LoadPersonalMessages(const QString& login) = 0;
    // A login is sent: the unread private chats load again once its user list comes.
    virtual void BeginLoadingUnreadChats() = 0;
    virtual void CloseBulletinBoardWindow() = 0;

    // ---- File transfers ----
    virtual void TransferSessionEnded() = 0;

    // ---- The saved accounts and the login window ----
    // The login of the account in session (empty before a login).
    virtual QString OwnLogin() const = 0;
    // A ban: closing the login window no longer ends the program, and a shown one closes.
    virtual void StopLoginWindowQuitting() = 0;
    // The login window is shown at the next start (the saved accounts are written when that changes).
    virtual void ShowLoginWindowAtStart() = 0;

protected:
    ~hvSessionHost() = default;
};
