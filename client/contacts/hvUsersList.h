#pragma once
#include <QCollator>
#include <QColor>
#include <QElapsedTimer>
#include <QHash>
#include <QImage>
#include <QPixmap>
#include <QRect>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

#include "client/contacts/UserNameTable.h"

class QAction;
class QLineEdit;
class QMenu;
class QModelIndex;
class QPainter;
class QPoint;
class QTimer;
class hvUsersListModel;
class hvUsersTree;
class hvLinks;

// One user list control: the online users under contact groups (group mode) or by presence in
// the current chat window's channel (channel mode). It owns the rows, keeps a name-to-row table so
// one user's change touches only that user's row, and carries the list's options, skin and menu.
// Two instances live for the whole run: UsersListMain (the main window) and UsersListStat (the
// detached list window); every caller that changes the lists calls the main one first.
class hvUsersList {
public:
    // The texts of one row. Parent rows carry an empty record.
    struct sUserNode {
        QString Name;
        QString StateText;
        QString Address;
        quint8 AppActive = 0;
        quint8 Female = 0;
        qint32 Place = 0;  // 0 online outside the current channel, 1 inside, 2 offline entry
        QString IdleText;
        QString ActivityText;
    };

    // A row of the tree. Children of a parent are kept in sort order.
    struct Node {
        sUserNode Data;
        Node* Parent = nullptr;  // nullptr for top-level rows
        std::vector<Node*> Children;
        bool IsParentRow = false;
        std::optional<QCollatorSortKey> NameKey;  // collation key of Data.Name
        QString KeyName;                          // the name the key was made for
        int KeyGeneration = 0;                    // and the locale's generation of keys
        bool Spare = false;                       // kept by a rebuild, not yet taken up again
        bool Registered = false;                  // the name table finds this row by its name
        quint32 Seen = 0;                         // the number of the last rebuild that kept this row
        bool Fresh = false;                       // made by the rebuild under way
        int UserIndex = -1;                       // the online user's index at the last rebuild
        bool Moved = false;                       // changed parent in the batch being applied
    };

    struct sULOptions {
        int FontSize = 8;
        int RowHeight = 18;
        quint8 GroupsCustom = 0;
        QString IniPath;
        int NickWidth = 80, IPWidth = 80, ITWidth = 80;
        quint8 NickVisible = 1, IPVisible = 0, ITVisible = 0, AWVisible = 0;
        int SortPictures = 0;
        int NickPosition = 0, IPPosition = 1, ITPosition = 2, AWPosition = 3;
        quint8 ExpandedInside = 1, ExpandedOutside = 1, ExpandedOffline = 1;
        quint8 GridVert = 0, GridHoriz = 0;
        quint8 FastSearchVisible = 0;
        quint8 ShowOffline = 1;
        quint8 OtherUsersVisible = 1;
        QStringList CollapsedGroups;
    };

    static constexpr int NameTableCapacity = 20000;
    static constexpr int GroupSlots = 501;
    static constexpr int OptionItemCount = 25;

    hvUsersList();
    ~hvUsersList();
    hvUsersList(const hvUsersList&) = delete;
    hvUsersList& operator=(const hvUsersList&) = delete;

    // ---- Lifecycle ----
    void SetActive(quint8 active);
    // Binds the controls the owner window created (Tree, SearchEdit, SearchTimer, OptionsMenu) and
    // reads the settings; main is 1 for UsersListMain. Links: those of the main form the owner
    // window belongs to, or nullptr when there is none; the list keeps them while it is bound.
    void Setup(int main, hvLinks* links);
    // Drops every row, the controls and the menu items (the owner window goes), and the links.
    void Detach();
    // The links the list was bound with, or nullptr while it is bound to no main form's window.
    hvLinks* FormLinks() const { return links_; }

    // ---- Model operations ----
    void Rebuild();
    void AddUser(int index);
    void RemoveUser(const QString& name);
    // A user entering or leaving the current channel. The first of a burst is applied at once;
    // those that follow it (while the event loop keeps bringing more) are kept and applied
    // together when a turn of the loop brings none or a quarter of a second has passed, or before
    // anything else reads or changes the rows: one sort and one layout of the view for the lot,
    // ending as one at a time would.
    void MarkUserInChannel(const QString& name);
    void MarkUserOutOfChannel(const QString& name);
    // Applies the entries and leaves kept for the turn's end now.
    void ApplyPendingMarks();
    bool MarksPending() const { return !pendingMarks_.empty(); }
    void UpdateUser(int index);
    // The name stands for the user's online record, which is all the update reads of it.
    void UpdateUserActivity(const QString& userName, const QString& idleText, quint8 active, const QString& program);
    Node* FindNode(const QString& name) const;
    QString GetDisplayName(int index) const;
    QString FormatActivity(const QString& program) const;
    bool IsParentNode(const Node* node) const;
    int GroupIndexOfNode(const Node* node) const;
    bool IsGroupExpanded(const QString& group) const;
    void SyncExpansion();
    int CountOnlineChildren(const Node* parent) const;
    // Sorts every parent's children again (the sort keys changed).
    void SortTree();

    // ---- Drawing ----
    void BuildStateImages();
    void LayoutColumns();
    void UpdateAutoSizeColumn();
    bool AnyExtraColumnVisible() const;
    int GetImageIndex(const Node* node) const;
    QString GetText(const Node* node, int column) const;
    // The font colour of a user row: a per-user rule's, the offline colour, or invalid (tree font).
    QColor RowFontColor(const Node* node) const;
    // The fill of a user row's cells: the drop target's colour or a per-user rule's; invalid when none.
    QColor RowBackgroundColor(const Node* node) const;
    QString GetHint(const Node* node) const;
    // The caption of a column from the language file; empty for the unused last column.
    static QString ColumnCaption(int column);
    // The user (or the auto-sizing) changed a column's width to size.
    void HeaderColumnResized(int column = -1, int size = 0);
    // The narrowest a column may be made from now on; a narrower width stays until it is changed.
    void SetColumnMinWidth(int column, int width);
    // The auto-size column takes the client width the other shown columns leave, never less than
    // its minimum.
    void FitAutoSizeColumn();
    void HeaderDragged();
    void HeaderClicked(int column);

    // ---- Options and settings files ----
    void LoadSettings(int main);
    void SaveSettings();
    void ApplyOptions(quint8 groups, quint8 ip, quint8 other, quint8 offline, quint8 vert, quint8 horiz, quint8 search,
                      quint8 aw, quint8 it);
    void ApplyGridLines();
    void UpdateFastSearch();
    void SetFastSearchSuppressed(quint8 suppress);
    void OptionsMenuPopup();
    void OptionsMenuClick(int tag);
    void FreeOptionsMenuItems();
    QAction* OptionItem(int tag) const;
    static QString CollapsedGroupsText(const QStringList& names);
    static QStringList ParseCollapsedGroups(const QString& text);

    // ---- Interaction ----
    void TreeMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers mods, const QPoint& pos);
    void TreeMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, const QPoint& pos);
    // The context-menu key; true when handled.
    bool TreeKeyAction(int key);
    void TreeEnter();
    void TreeExit();
    void TreeExpanding(Node* node);
    void TreeCollapsing(Node* node);
    void RecordBranchExpansion(Node* node, bool expanded);
    void TreeDragOver(Node* node);
    void TreeDragLeave();
    // Files dropped onto the row at pos (viewport coordinates).
    void TreeDropFiles(const QPoint& pos, const QStringList& paths);
    int CountSelectedUsers() const;
    void GetSelectedUserNames(QStringList& names) const;
    QString GetFirstSelectedUserName() const;
    QByteArray GetSelectedUserAddress() const;
    QString GetSelectedGroupName() const;
    bool IsNodeSelected(const Node* node) const;

    // ---- Skin ----
    void LoadSkin(const QString& folder);
    void ApplyBackground();
    void PrepareHeaderImages(int w, int h);
    void PaintHeaderCell(QPainter& painter, const QRect& rect);
    void TreeResize();
    void TreeScroll();

    // ---- Helpers for the views ----
    Node* NodeAt(const QPoint& viewportPos) const;
    QModelIndex IndexOf(const Node* node, int column = 0) const;
    Node* NodeOf(const QModelIndex& index) const;
    const std::vector<Node*>& TopLevel() const
    {
        settle();
        return root_.Children;
    }
    int NameTableCount() const
    {
        settle();
        return int(nameTable_.size());
    }
    bool FilterActive() const;

    // ---- Members ----
    std::vector<QPixmap> StateImages;  // empty until built
    int DefaultRowHeight = 18;
    // Minimum widths of the name, address, idle and activity columns.
    int ColumnMinWidth[4] = {50, 50, 50, 60};
    // The header's auto-size column.
    int AutoSizeIndex = 0;
    int StateImageSide = 16;
    uint32_t LastEditTick = 0;
    quint8 BackgroundReady = 0;
    QImage HeaderSource[9];
    QImage HeaderPrepared[9];
    int HeaderPreparedWidth = 0, HeaderPreparedHeight = 0;
    QString HeaderStyles[9];
    float GroupBlend = 128;
    QColor GroupColor{200, 200, 200};
    QColor OfflineColor{0, 0, 0};
    QColor FontColor{0, 0, 0};
    // The text colour of the row under the mouse (hot tracking).
    QColor HotColor{0, 0, 0};
    QColor HeaderFontColor{0, 0, 0};
    QColor SelectionColor{0, 0, 255};
    int SelectionBlend = 128;
    QColor GridLineColor{200, 200, 200};
    QImage Background;
    QString BackgroundStyle = QStringLiteral("tiled");
    int BackgroundOffsetX = 0, BackgroundOffsetY = 0;
    bool StaticBackground = false;
    QImage BackgroundPicture;  // the picture the tree shows (stretched copy for "stretched")
    uint32_t LastFocusTick = 0;
    quint8 Active = 1;
    QTimer* SearchTimer = nullptr;
    int OwnerKind = 0;
    hvUsersTree* Tree = nullptr;
    QLineEdit* SearchEdit = nullptr;
    int SearchHeight = 16;
    QMenu* OptionsMenu = nullptr;
    QAction* OptionsItems[OptionItemCount] = {};
    int SortColumn = 0;
    sULOptions Options;
    Node* InChannelNode = nullptr;
    Node* OutOfChannelNode = nullptr;
    Node* OfflineNode = nullptr;
    Node* GroupNodes[GroupSlots] = {};
    // The selection is not drawn while either is set: after a left click on a parent row until a
    // click elsewhere, and while files are dragged over the list until they are dropped.
    bool AlwaysHideSelection = false;
    bool DisableDrawSelection = false;
    // While set, the main list's queries answer with the user chosen in the conference panel.
    bool ConferencePanelVisible = false;
    QString ConferenceUserName;
    // Rebuilds done so far (the fast search rebuilds once per pause in typing).
    int RebuildCount = 0;

    // ---- Model access ----
    hvUsersListModel* Model() const { return model_.get(); }
    int RowOf(const Node* node) const;
    bool LessThan(const Node* a, const Node* b) const;

private:
    // The main form of the window the list is bound to, or nullptr.
    hvLinks* links_ = nullptr;
    friend class hvUsersListModel;
    void clearRows();
    // The kept marks applied before a reader looks at the rows (the rows are the list's state).
    void settle() const
    {
        if (!pendingMarks_.empty())
            const_cast<hvUsersList*>(this)->ApplyPendingMarks();
    }
    void markInChannel(const QString& name);
    void markOutOfChannel(const QString& name);
    // Queues a mark while a turn's first one was applied; false when it is to be applied now.
    bool keepMark(const QString& name, bool inside);
    void awaitBurstEnd();
    std::vector<int> parentLayout() const;
    void rebuildFull(const std::vector<int>& layout);
    bool rebuildInPlace();
    struct InPlaceBuild;
    bool inPlaceBuildFits() const;
    bool abandonInPlaceBuild(InPlaceBuild& b);
    void addInPlaceRow(InPlaceBuild& b, Node* node, int holder);
    bool placeOnlineRowsInPlace(InPlaceBuild& b);
    void placeOfflineRowsInPlace(InPlaceBuild& b);
    int mergeInPlaceRows(InPlaceBuild& b);
    void replaceHolderRows(InPlaceBuild& b, size_t h);
    void updateHolderRows(InPlaceBuild& b, size_t h);
    void finishInPlaceBuild(InPlaceBuild& b, bool reset);
    bool ownsNode(const Node* node) const;
    void refillRow(Node* node, int i, int place, bool& changed, bool& sortChanged);
    void refillOffline(Node* node, bool& changed, bool& sortChanged);
    void recycleRows(QHash<QString, Node*>& spare);
    Node* reuseUserRow(QHash<QString, Node*>& spare, Node* parent, const QString& name);
    void freeNode(Node* node);
    Node* newParentRow(int row);
    Node* newUserRow(Node* parent, const QString& name);
    void fillFromUser(Node* node, int i, int place);
    void makeOffline(Node* node);
    void registerNode(Node* node);
    void unregisterNode(Node* node);
    void insertSorted(Node* parent, Node* node);
    void detachNode(Node* node);
    void moveTo(Node* node, Node* parent);
    void deleteRow(Node* node);
    void resortRow(Node* node);
    void repaintRow(Node* node);
    void refreshParentCaptions();
    void updateKey(Node* node) const;
    bool lessThan(const Node* a, const Node* b, bool refreshKeys) const;
    bool passesFilter(int i, const QString& filter) const;
    // Whether online user i is listed, and under which parent row (null: at the top level).
    bool placeUser(int i, const QString& filter, const QString& current, bool events, bool groups, int groupCount,
                   Node*& parent, bool& inside) const;
    bool offlinePasses(const QString& login, const QString& filter) const;
    QString filterText() const;
    bool eventsWindowCurrent() const;
    bool insideCurrentChannel(int i) const;
    void setNodeExpanded(Node* node, bool expanded);
    void toggleParent(Node* node);
    void moveDropTarget(Node* node);
    void queueClickCommand(int code);
    void popupOptionsMenu(const QPoint& globalPos);
    void popupUserMenu(const QPoint& globalPos);
    void searchTextChange();
    void searchTimerTick();
    void createOptionsMenuItems();

    Node root_;
    std::unique_ptr<hvUsersListModel> model_;
    UserNameTable<Node> nameTable_;
    Node* pendingRepaint_ = nullptr;
    // The parent rows the last full build made (empty: none made yet, or the rows were dropped):
    // while they stay the same, a rebuild changes only the user rows that differ.
    std::vector<int> builtLayout_;
    quint32 buildEpoch_ = 0;
    int builtKeyGeneration_ = 0;   // the locale's generation of sort keys the rows were built with
    // The rows of the online users by their index at the last rebuild; a hint for the next one,
    // checked against the name before use (indices move when users leave).
    std::vector<Node*> byIndex_;
    // Marks of the current turn after its first, in order (true: entered the channel).
    std::vector<std::pair<QString, bool>> pendingMarks_;
    // A burst's first mark was applied and the burst's end is awaited.
    bool markTurnOpen_ = false;
    bool marksThisTurn_ = false;   // marks came since the event loop last came round
    QElapsedTimer burstClock_;     // since the burst's first mark
    static constexpr int kBurstLayoutMs = 250;
};

// Shared by both lists: the row under the last mouse press and the row under a drag.
extern hvUsersList::Node* PressedNode;
extern hvUsersList::Node* DropTargetNode;

extern hvUsersList UsersListMain;
extern hvUsersList UsersListStat;

// The eleven state images in their index order, taken from the skin's user-list icons of one size
// (0, 1, 2: 16, 24, 32 pixels).
std::vector<QPixmap> UserListStateImages(int sizeIndex);
