#pragma once
#include <QByteArray>
#include <QList>
#include <QPointer>
#include <QPoint>
#include <QString>
#include <QStringList>

class QAction;
#include <QMenu>
class QWidget;
class hvLinks;

// What an owner window hands the user context menu when it opens it: the names the menu acts on,
// the first one's 4-byte address (or empty), the contact group when the selection was a whole
// group, and, for a chat view, the channel and the message whose author was right-clicked.
struct sUserMenuTargets {
    QStringList Names;
    QByteArray Address;
    QString Group;
    QString Channel;
    int MessageNumber = -1;
    QString MessageExcerpt;
    // Whether that message may still be deleted: online, and after the view's last checkpoint.
    bool MessageDeletable = false;
};

// The context menu of every window that shows user names: 32 items with the same captions and
// hiding rules everywhere; the owner kind decides the default item and item 19. A click on a
// command item packs the targets and queues the command; the runner acts a moment later.
class hvUserPopupMenu {
public:
    static constexpr int kItems = 32;
    // Kinds: 0 main user list, 1 detached user list, 2 chat views, 3 board, 4 personal message,
    // 5 invitation window, 6 composer, 100 screen-sharing request.
    QWidget* Owner = nullptr;
    QMenu* Popup = nullptr;
    QAction* Items[kItems] = {};
    QList<QAction*> InviteItems;
    QList<QAction*> GroupItems;
    int OwnerKind = 0;
    // The links the menu was built with, or nullptr.
    hvLinks* FormLinks = nullptr;
    QString TargetName;
    // The targets the owner handed over when it last opened the menu.
    sUserMenuTargets Targets;

    hvUserPopupMenu() { Init(); }
    ~hvUserPopupMenu() { Cleanup(); }
    hvUserPopupMenu(const hvUserPopupMenu&) = delete;
    hvUserPopupMenu& operator=(const hvUserPopupMenu&) = delete;

    void Init();
    void Cleanup() { Destroy(); }
    // Creates Popup when the owner has not, then the 32 items in their places. Links: those of
    // the main form the owner window works for, or nullptr when there is none; the menu keeps
    // them until it is destroyed with its owner.
    void Build(int kind, QWidget* owner, hvLinks* links);
    // The same for an owner window that holds no links of its own: the program's main form's.
    void Build(int kind, QWidget* owner);
    void Destroy();
    void OnMenuPopup();
    void OnItemClick(int tag);
    void OnInviteClick(int channel);
    void OnMoveToGroupClick(int n);

    QStringList GetTargetNames() const;
    QByteArray GetTargetAddress() const;
    int GetTargetCount() const;
    QString GetTargetGroup() const;

    // The submenus of items 7 (invitations), 8 (less used items) and 25 (move to group).
    QMenu* InviteMenu = nullptr;
    QMenu* MoreMenu = nullptr;
    QMenu* GroupMenu = nullptr;
    // Null once the popup went with its owner window; Destroy then only forgets the items.
    QPointer<QMenu> PopupAlive;
};

// Seven menus indexed by owner kind 0 to 6.
extern hvUserPopupMenu UserPopupMenus[7];
// Set by the last opening of any menu when its single target is the channel's conference speaker;
// command 30 reads it.
extern bool UserMenuSpeakerFlag;

// The command data the runner reads: 3-byte count, per name W8 name and A8 address (the address
// only for the first), then the W16 group text.
QByteArray PackUserListCommand(const QStringList& names, const QByteArray& firstAddress, const QString& group);
