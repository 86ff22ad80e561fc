#pragma once

// The options of a user list that the settings dialog edits and the server may impose. The
// settings table names them by row, the user lists keep them; both include this header.
enum class UserListOption {
    FastSearch,
    GroupByGroups,
    ShowOther,
    ShowOfflineUsersInGroups,
    ColumnsIP,
    ColumnsIT,
    ColumnsAP,
    GridLinesHoriz,
    GridLinesVert,
};

#include <QByteArray>
#include <QString>
#include <QStringList>

class QPoint;
class QWidget;
struct sUserMenuTargets;
class SkinImage;

// What the session, the shell's skin, settings table and sounds, and the server's enforced
// settings ask of the two user lists. The contacts part implements it; code that needs nothing
// more includes this header and not the part's, so the protocol and the shell stay below the
// contacts.
class hvUserLists {
public:
    // ---- The session ----
    // A user's idle time and whether his program is active, as the activity report gave them.
    virtual void UpdateUserActivity(int user, const QString& idleText, bool active) = 0;
    // A user's online record changed: both lists show it again.
    virtual void UpdateUser(int user) = 0;
    virtual void RebuildUserLists() = 0;

    // ---- The options the server forces ----
    // List 0 is the main window's, 1 the detached one: the menu items are locked in any case;
    // true when the value changed. After the batch, FinishForcedUserListSettings. The icon size
    // is kept by the main settings: forcing it locks the lists' size items. A new batch first
    // frees the items the last one locked.
    virtual bool ApplyForcedUserListSetting(int list, UserListOption option, int value) = 0;
    virtual void LockUserListItemSizeItems() = 0;
    virtual void FinishForcedUserListSettings() = 0;
    virtual void EnableUserListOptionItems() = 0;

    // ---- The skin and the settings table ----
    // Both lists take the skin's folders and state images.
    virtual void ApplyUserListsSkin(const QString& skinRoot) = 0;
    // The detached list, when it is the window built after the skin was applied, takes its
    // buttons and the skin.
    virtual void SkinLateForm(QWidget* form) = 0;
    // The detached user list: whether it is built, the window itself (built on demand), its
    // layout after a skin change (when it is built) and the frame button it drags with.
    virtual bool DetachedUserListMade() const = 0;
    virtual QWidget* DetachedUserListWindow() = 0;
    virtual void UpdateDetachedUserListLayout() = 0;
    virtual void BindDetachedUserListFrameButton(SkinImage* button) = 0;
    virtual void RefreshUserLists() = 0;
    // Both user lists rebuilt after the current chat window changed, which decides who is in the
    // channel and who is outside; a user marked in, or out of, the current window in both.
    virtual void RebuildUserListsForCurrentWindow() = 0;
    virtual void MarkUserInCurrentWindow(const QString& name) = 0;
    virtual void MarkUserOutOfCurrentWindow(const QString& name) = 0;
    // The main window's mouse wheel: whether the main user list has the keyboard focus, and a
    // notch over either list at a screen position (false when the position is over neither).
    virtual bool MainUserListHasFocus() const = 0;
    virtual bool ScrollUserListsAt(const QPoint& screenPos, bool up) = 0;
    // The settings dialog's choices for one user list (0 the main window's, 1 the detached one).
    virtual void ApplyUserListOptions(int list, quint8 groups, quint8 ip, quint8 other, quint8 offline, quint8 vert,
                                      quint8 horiz, quint8 search, quint8 aw, quint8 it) = 0;
    // Names of the user's contact groups, in their order.
    virtual QStringList UserGroupNames() const = 0;
    // A user-list command for the runner, which runs it on its next tick, outside the menu or
    // mouse handler that queued it.
    virtual void QueueUserListCommand(int code, const QByteArray& data) = 0;
    // The server's registered user names, sorted.
    virtual const QStringList& ReadRegisteredUserNames() = 0;
    // The user context menu of an owner kind at a screen position (UserMenu.h).
    virtual void ShowUserMenu(int ownerKind, const sUserMenuTargets& targets, const QPoint& at) = 0;
    // Values 0 or 1.
    virtual int UserListOptionValue(int list, UserListOption option) const = 0;
    virtual void SetUserListOption(int list, UserListOption option, int value) = 0;

    // ---- The event sounds ----
    // The base name of a user's own sound file for an event slot (empty: none).
    virtual QString UserSoundName(const QString& userName, const QString& address, int slot) const = 0;

protected:
    ~hvUserLists() = default;
};

// What links.userLists() answers, for a file that reaches it through this header and
// not through the accessors' one (client/parts/Links.h), which every accessor added changes.
class hvLinks;
hvUserLists& UserListsOf(const hvLinks& links);
