// What a user list shows and how it answers the mouse: state images, cell texts and colours,
// hints, the columns and the header, clicks, expansion, the selection queries and dropped files.
#include <QCursor>
#include "client/foundation/text/LatinText.h"
#include <QFileInfo>
#include <QHeaderView>
#include <QMenu>
#include <QScrollBar>

#include <algorithm>
#include <cmath>

#include "client/accounts/hvAccounts.h"
#include "client/parts/ChatLines.h"
#include "client/model/hvChatUsers.h"
#include "client/contacts/ContactStores.h"
#include "client/contacts/UserMenu.h"
#include "client/contacts/hvUsersList.h"
#include "client/contacts/hvUsersListModel.h"
#include "client/contacts/hvUsersTree.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/parts/FormFacts.h"
#include "client/parts/ChatLines.h"
#include "client/parts/UserListOptions.h"
#include "client/language/LangString.h"
#include "client/parts/MainForm.h"
#include "client/parts/MediaLines.h"
#include "client/parts/MessageWindows.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettingsAccess.h"
#include "client/parts/TransferWindow.h"
#include "client/foundation/wire/BitHelpers.h"
#include "client/foundation/wire/Ipv4.h"
#include "platform/AccessibleRoles.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/shell/hvGraphics.h"
#include "client/transfer/TfChoseFiles.h"
#include "client/transfer/TfFilesTransfer.h"
#include "platform/TickCount.h"

namespace {


QString Lang(const char* section, int index)
{
    return MainFormWindow() ? LangString(S(section), index) : QString();
}

// A colour value as the settings files keep it: red in the low byte.
QColor FromColourValue(qint32 value)
{
    return QColor(value & 0xFF, (value >> 8) & 0xFF, (value >> 16) & 0xFF);
}

// Index of each state image among the skin's user-list icons (which the skin keeps in its own
// order: man_0, man_1, man_0a, man_1a, woman_0, woman_1, woman_0a, woman_1a, offline, groups_0,
// groups_1).
const int kSkinSlotOfState[11] = {1, 0, 5, 4, 3, 2, 7, 6, 9, 10, 8};

}  // namespace

std::vector<QPixmap> UserListStateImages(int sizeIndex)
{
    const int px = sizeIndex == 0 ? 16 : sizeIndex == 2 ? 32 : 24;
    std::vector<QPixmap> images;
    for (int state = 0; state < 11; ++state) {
        const QImage& icon = MainGraphics.userListIcons[kSkinSlotOfState[state]][sizeIndex];
        if (icon.isNull()) {
            QPixmap empty(px, px);
            empty.fill(Qt::transparent);
            images.push_back(empty);
        } else {
            images.push_back(QPixmap::fromImage(icon.size() == QSize(px, px)
                                                    ? icon
                                                    : icon.scaled(px, px, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)));
        }
    }
    return images;
}

// ---- State images and rows ----

void hvUsersList::BuildStateImages()
{
    StateImages.clear();
    int size = MainFormWindow() ? CurrentMainSettings().UserListItemSize : 1;
    if (size > 2) {
        size = 1;
        if (MainFormWindow())
            CurrentMainSettingsStore().Set(&sMainSettingsRecord::UserListItemSize, 1);
    }
    const int px = size == 0 ? 16 : size == 1 ? 24 : 32;
    const double d = CurrentScreenScale();
    if (px < 32 && d < 2.0)
        DefaultRowHeight = px + 2;
    else if (d < 3.0)
        DefaultRowHeight = px + 4;
    else
        DefaultRowHeight = px + 6;
    const double t = d >= 1.0 ? (d - 1.0) * 0.5 + 1.0 : 1.0;
    const int fontSize = int(std::trunc(px * 0.5 / t + 0.5));
    StateImageSide = px;
    StateImages = UserListStateImages(size);
    if (Tree) {
        QFont font = Tree->font();
        font.setPointSize(fontSize);
        Tree->setFont(font);
        Tree->setIconSize(QSize(px, px));
        Tree->doItemsLayout();
    }
}

int hvUsersList::GetImageIndex(const Node* node) const
{
    if (!node || (Tree && !Tree->isEnabled()))
        return -1;
    if (node->IsParentRow) {
        if (Options.GroupsCustom == 1) {
            const int g = GroupIndexOfNode(node);
            if (g >= 0)
                return Options.CollapsedGroups.contains(UserGroups.Group(g).Name, Qt::CaseInsensitive) ? 9 : 8;
            return Options.ExpandedOutside == 1 ? 8 : 9;
        }
        if (node == InChannelNode)
            return Options.ExpandedInside == 1 ? 8 : 9;
        if (node == OutOfChannelNode)
            return Options.ExpandedOutside == 1 ? 8 : 9;
        return Options.ExpandedOffline == 1 ? 8 : 9;
    }
    if (node->Data.Place == 2)
        return 10;
    const int base = node->Data.AppActive + 2 * node->Data.Female;
    return node->Data.Place == 0 ? base + 4 : base;
}

QString hvUsersList::ColumnCaption(int column)
{
    switch (column) {
    case 0:
        return Lang("UserList", 32);
    case 1:
        return Lang("General", 3);
    case 2:
        return Lang("General", 46);
    case 3:
        return Lang("General", 47);
    default:
        return {};
    }
}

QString hvUsersList::GetText(const Node* node, int column) const
{
    if (!node)
        return {};
    if (node->IsParentRow) {
        if (column != 0)
            return {};
        const QString users = QString::number(node->Children.size());
        if (Options.GroupsCustom == 1) {
            const int g = GroupIndexOfNode(node);
            if (g >= 0)
                return UserGroups.Group(g).Name + S(" (") + QString::number(CountOnlineChildren(node)) + QLatin1Char('/') +
                       QString::number(UserGroups.Group(g).Members.size()) + QLatin1Char(')');
            return ReplaceFirst(Lang("UserList", UserGroups.Count() > 0 ? 30 : 31), S("%USERS%"), users);
        }
        if (node == InChannelNode) {
            if (eventsWindowCurrent())
                return ReplaceFirst(Lang("UserList", 31), S("%USERS%"), users);
            // The window's caption: a private chat shows the partner's name without its mark.
            const QString current = links_ ? ChatLinesOf(*links_).CurrentChatWindowName() : QString();
            const QString caption = links_ ? ChatLinesOf(*links_).ChatWindowCaption(current) : current;
            return ReplaceFirst(ReplaceFirst(Lang("UserList", 33), S("%USERS%"), users), S("%CHAN%"), caption);
        }
        if (node == OutOfChannelNode)
            return ReplaceFirst(Lang("UserList", 34), S("%USERS%"), users);
        return ReplaceFirst(Lang("UserList", 36), S("%USERS%"), users);
    }
    const sUserNode& d = node->Data;
    switch (column) {
    case 0:
        return d.StateText.isEmpty() ? d.Name : d.Name + S(" [") + d.StateText + QLatin1Char(']');
    case 1:
        return Options.IPVisible == 1 ? d.Address : QString();
    case 2:
        return Options.ITVisible == 1 ? (d.IdleText.isEmpty() ? S("N/A") : d.IdleText) : QString();
    case 3:
        return Options.AWVisible == 1 ? (d.ActivityText.isEmpty() ? S("N/A") : d.ActivityText) : QString();
    default:
        return {};
    }
}

QColor hvUsersList::RowFontColor(const Node* node) const
{
    const qint32 rule = IgnoreList.FindUserListFontColor(node->Data.Name, node->Data.Address);
    if (rule != -1)
        return FromColourValue(rule);
    if (node->Data.Place == 2 && OfflineColor != FontColor)
        return OfflineColor;
    return {};
}

QColor hvUsersList::RowBackgroundColor(const Node* node) const
{
    if (node == DropTargetNode)
        return SelectionColor;
    const qint32 rule = IgnoreList.FindUserListBackgroundColor(node->Data.Name, node->Data.Address);
    return rule == -1 ? QColor() : FromColourValue(rule);
}

QString hvUsersList::GetHint(const Node* node) const
{
    if (!node || node->IsParentRow)
        return {};
    const int i = ChatUsers.FindByName(node->Data.Name);
    QString hint;
    if (i < 0) {
        hint = node->Data.Name;
    } else {
        const hvChatUsers::sUsers* user = ChatUsers.At(i);
        hint = user->Name;
        if (!user->StateText.isEmpty())
            hint += S(" [") + user->StateText + QLatin1Char(']');
        const int g = UserGroups.FindGroupOfMember(user->Name);
        if (g >= 0)
            hint += QLatin1Char('\n') + UserGroups.Group(g).Name;
        if (user->Address != S("N/A"))
            hint += QLatin1Char('\n') + user->Address;
        bool gap = false;
        const QString idle = ChatUsers.FormatIdleTime(i);
        if (idle != S("N/A")) {
            hint += QLatin1Char('\n');
            gap = true;
            hint += QLatin1Char('\n') + idle;
        }
        const QString activity = FormatActivity(user->ActiveProgram);
        if (activity != S("N/A")) {
            if (!gap)
                hint += QLatin1Char('\n');
            hint += QLatin1Char('\n') + activity;
        }
    }
    hint.replace(QLatin1Char('|'), QLatin1Char('/'));
    return hint;
}

// ---- Columns ----

bool hvUsersList::AnyExtraColumnVisible() const
{
    return Options.IPVisible == 1 || Options.ITVisible == 1 || Options.AWVisible == 1;
}

namespace {
bool LayingOutColumns = false;
}

void hvUsersList::UpdateAutoSizeColumn()
{
    if (!Tree)
        return;
    const int positions[4] = {Options.NickPosition, Options.IPPosition, Options.ITPosition, Options.AWPosition};
    const quint8 visible[4] = {1, Options.IPVisible, Options.ITVisible, Options.AWVisible};
    int chosen = -1;
    for (int p = 3; p >= 0 && chosen < 0; --p)
        for (int c = 0; c < 4; ++c)
            if (positions[c] == p && visible[c] == 1) {
                chosen = c;
                break;
            }
    if (chosen < 0)
        return;
    AutoSizeIndex = chosen;
    FitAutoSizeColumn();
}

void hvUsersList::SetColumnMinWidth(int column, int width)
{
    if (column >= 0 && column < 4)
        ColumnMinWidth[column] = std::max(0, width);
}

void hvUsersList::FitAutoSizeColumn()
{
    if (!Tree || AutoSizeIndex < 0 || AutoSizeIndex > 3)
        return;
    QHeaderView* header = Tree->header();
    if (header->count() <= AutoSizeIndex || header->isSectionHidden(AutoSizeIndex))
        return;
    int others = 0;
    for (int c = 0; c < header->count(); ++c)
        if (c != AutoSizeIndex && !header->isSectionHidden(c))
            others += header->sectionSize(c);
    const int width = std::max(ColumnMinWidth[AutoSizeIndex], Tree->viewport()->width() - others);
    if (header->sectionSize(AutoSizeIndex) != width)
        header->resizeSection(AutoSizeIndex, width);
}

void hvUsersList::LayoutColumns()
{
    if (!Tree)
        return;
    QHeaderView* header = Tree->header();
    const bool was = LayingOutColumns;
    LayingOutColumns = true;
    // The stored widths are set as they are, below the minimums too.
    header->setMinimumSectionSize(0);
    for (int c = 0; c < 4; ++c) {
        SetColumnMinWidth(c, 0);
        header->setSectionResizeMode(c, QHeaderView::Interactive);
    }
    UpdateAutoSizeColumn();
    header->resizeSection(0, Options.NickWidth);
    header->resizeSection(1, Options.IPWidth);
    header->resizeSection(2, Options.ITWidth);
    Tree->setHeaderHidden(!AnyExtraColumnVisible());
    Tree->setColumnHidden(1, Options.IPVisible != 1);
    Tree->setColumnHidden(2, Options.ITVisible != 1);
    Tree->setColumnHidden(3, Options.AWVisible != 1);
    Tree->setColumnHidden(4, true);
    const int positions[4] = {Options.NickPosition, Options.IPPosition, Options.ITPosition, Options.AWPosition};
    for (int p = 0; p < 4; ++p)
        for (int c = 0; c < 4; ++c)
            if (positions[c] == p) {
                header->moveSection(header->visualIndex(c), p);
                break;
            }
    // The auto-size column takes what the others leave of the client width now that they are
    // shown, sized and placed.
    UpdateAutoSizeColumn();
    const int minimums[4] = {50, 50, 50, 60};
    for (int c = 0; c < 4; ++c)
        SetColumnMinWidth(c, minimums[c]);
    LayingOutColumns = was;
    Tree->viewport()->update();
}

void hvUsersList::HeaderColumnResized(int column, int size)
{
    if (LayingOutColumns || !Tree)
        return;
    {
        // The header knows one minimum for all sections; each column's own is kept here. The
        // corrections below come back through this handler, which then only records the widths.
        const bool was = LayingOutColumns;
        LayingOutColumns = true;
        if (column >= 0 && column < 4 && size < ColumnMinWidth[column])
            Tree->header()->resizeSection(column, ColumnMinWidth[column]);
        if (column != AutoSizeIndex)
            FitAutoSizeColumn();
        LayingOutColumns = was;
    }
    // A hidden column keeps its width for when it is shown again (the header reports it as 0).
    QHeaderView* header = Tree->header();
    int* widths[3] = {&Options.NickWidth, &Options.IPWidth, &Options.ITWidth};
    for (int c = 0; c < 3; ++c)
        if (!header->isSectionHidden(c))
            *widths[c] = header->sectionSize(c);
    SaveSettings();
}

void hvUsersList::HeaderDragged()
{
    if (LayingOutColumns || !Tree)
        return;
    QHeaderView* header = Tree->header();
    Options.NickPosition = header->visualIndex(0);
    Options.IPPosition = header->visualIndex(1);
    Options.ITPosition = header->visualIndex(2);
    Options.AWPosition = header->visualIndex(3);
    SaveSettings();
    UpdateAutoSizeColumn();
}

void hvUsersList::HeaderClicked(int column)
{
    if ((column == 0 || column == 1) && SortColumn != column) {
        SortColumn = column;
        SortTree();
        SaveSettings();
    }
}

// ---- Mouse, keyboard and expansion ----

hvUsersList::Node* hvUsersList::NodeAt(const QPoint& viewportPos) const
{
    return Tree ? NodeOf(Tree->indexAt(viewportPos)) : nullptr;
}

namespace {
// Whether the press of the current right click selects the row under it.
bool RightClickSelect = true;
}

void hvUsersList::toggleParent(Node* node)
{
    auto flip = [&](quint8& flag) {
        flag = flag == 1 ? 0 : 1;
        setNodeExpanded(node, flag == 1);
        SaveSettings();
    };
    if (Options.GroupsCustom == 1) {
        const int g = GroupIndexOfNode(node);
        if (g >= 0) {
            const QString name = UserGroups.Group(g).Name;
            if (IsGroupExpanded(name)) {
                Options.CollapsedGroups << name;
                setNodeExpanded(node, false);
            } else {
                Options.CollapsedGroups.removeAll(name);
                for (int k = int(Options.CollapsedGroups.size()) - 1; k >= 0; --k)
                    if (Options.CollapsedGroups[k].compare(name, Qt::CaseInsensitive) == 0)
                        Options.CollapsedGroups.removeAt(k);
                setNodeExpanded(node, true);
            }
            SaveSettings();
            return;
        }
        flip(Options.ExpandedOutside);
        return;
    }
    if (node == InChannelNode)
        flip(Options.ExpandedInside);
    else if (node == OutOfChannelNode)
        flip(Options.ExpandedOutside);
    else if (node == OfflineNode)
        flip(Options.ExpandedOffline);
}

void hvUsersList::TreeMouseDown(Qt::MouseButton button, Qt::KeyboardModifiers, const QPoint& pos)
{
    Node* node = NodeAt(pos);
    PressedNode = node;
    if (IsParentNode(node)) {
        if (button == Qt::RightButton) {
            AlwaysHideSelection = false;
        } else if (Tree) {
            Tree->clearSelection();
            AlwaysHideSelection = true;
            Tree->viewport()->update();
        }
    } else {
        AlwaysHideSelection = false;
    }
    if (button == Qt::RightButton) {
        RightClickSelect = !(node && IsNodeSelected(node));
        return;
    }
    if (button == Qt::LeftButton && IsParentNode(node))
        toggleParent(node);
}

void hvUsersList::queueClickCommand(int code)
{
    QByteArray data;
    data += char(1);
    data += char(0);
    data += char(0);
    data += PackStringW8(GetFirstSelectedUserName());
    data += PackStringA8(QByteArray());
    if (links_)
        UserListsOf(*links_).QueueUserListCommand(code, data);
}

void hvUsersList::popupOptionsMenu(const QPoint& globalPos)
{
    if (OptionsMenu)
        OptionsMenu->popup(globalPos);
}

void hvUsersList::popupUserMenu(const QPoint& globalPos)
{
    if (!links_)
        return;
    sUserMenuTargets targets;
    GetSelectedUserNames(targets.Names);
    targets.Address = GetSelectedUserAddress();
    targets.Group = GetSelectedGroupName();
    UserListsOf(*links_).ShowUserMenu(OwnerKind, targets, globalPos);
}

void hvUsersList::TreeMouseUp(Qt::MouseButton button, Qt::KeyboardModifiers mods, const QPoint& pos)
{
    if (mods & (Qt::ControlModifier | Qt::ShiftModifier)) {
        PressedNode = nullptr;
        return;
    }
    Node* node = NodeAt(pos);
    const bool same = node == PressedNode;
    PressedNode = nullptr;
    if (same && button == Qt::RightButton && IsParentNode(node) && IsNodeSelected(node) && Tree) {
        AlwaysHideSelection = false;
        QItemSelectionModel* selection = Tree->selectionModel();
        if (RightClickSelect)
            selection->clearSelection();
        const QModelIndex index = IndexOf(node);
        selection->select(index, QItemSelectionModel::Select | QItemSelectionModel::Rows);
        if (!node->Children.empty()) {
            const QModelIndex first = Model()->index(0, 0, index);
            const QModelIndex last = Model()->index(int(node->Children.size()) - 1, 0, index);
            selection->select(QItemSelection(first, last), QItemSelectionModel::Select | QItemSelectionModel::Rows);
        }
        Tree->viewport()->update();
    }
    const int n = CountSelectedUsers();
    if (button == Qt::RightButton) {
        if (same) {
            if (n == 0)
                popupOptionsMenu(QCursor::pos());
            else
                popupUserMenu(QCursor::pos());
        }
        return;
    }
    if ((button == Qt::LeftButton || button == Qt::MiddleButton) && n == 1 && same) {
        if (button == Qt::MiddleButton)
            queueClickCommand(29);
        else if (links_ && MainSettingsOf(*links_).Values().DefaultPrivate)
            queueClickCommand(6);
        else if (links_ && MessageWindowsOf(*links_).CanStartMessage())
            queueClickCommand(0);
    }
}

bool hvUsersList::TreeKeyAction(int key)
{
    if (key != 93 || !Tree)
        return false;
    // At the focused row, not at the tree's corner: a keyboard user's eye is on the row.
    const QPoint at = KeyboardMenuPoint(Tree);
    if (CountSelectedUsers() == 0)
        popupOptionsMenu(at);
    else
        popupUserMenu(at);
    return true;
}

void hvUsersList::TreeEnter() { LastFocusTick = GetTickCount(); }

void hvUsersList::TreeExit()
{
    if (Tree)
        Tree->clearSelection();
}

void hvUsersList::TreeExpanding(Node* node) { RecordBranchExpansion(node, true); }

void hvUsersList::TreeCollapsing(Node* node) { RecordBranchExpansion(node, false); }

// A contact group remembers its collapsed state by name; the fixed branches keep one flag each.
void hvUsersList::RecordBranchExpansion(Node* node, bool expanded)
{
    if (!node || !node->IsParentRow)
        return;
    if (Options.GroupsCustom == 1) {
        const int g = GroupIndexOfNode(node);
        if (g >= 0) {
            const QString name = UserGroups.Group(g).Name;
            if (expanded && !IsGroupExpanded(name)) {
                for (int k = int(Options.CollapsedGroups.size()) - 1; k >= 0; --k)
                    if (Options.CollapsedGroups[k].compare(name, Qt::CaseInsensitive) == 0)
                        Options.CollapsedGroups.removeAt(k);
            } else if (!expanded && IsGroupExpanded(name)) {
                Options.CollapsedGroups << name;
            }
            SaveSettings();
            return;
        }
    }
    quint8* flag = Options.GroupsCustom == 1  ? &Options.ExpandedOutside
                   : node == InChannelNode    ? &Options.ExpandedInside
                   : node == OutOfChannelNode ? &Options.ExpandedOutside
                   : node == OfflineNode      ? &Options.ExpandedOffline
                                              : nullptr;
    const quint8 value = expanded ? 1 : 0;
    if (flag && *flag != value) {
        *flag = value;
        SaveSettings();
    }
}

void hvUsersList::TreeDragOver(Node* node)
{
    if (!DisableDrawSelection && Tree) {
        DisableDrawSelection = true;
        Tree->viewport()->update();
    }
    moveDropTarget(node);
}

void hvUsersList::moveDropTarget(Node* node)
{
    Node* previous = DropTargetNode;
    if (previous == node)
        return;
    DropTargetNode = node;
    if (previous)
        repaintRow(previous);
    if (node)
        repaintRow(node);
}

void hvUsersList::TreeDragLeave() { moveDropTarget(nullptr); }

void hvUsersList::TreeDropFiles(const QPoint& pos, const QStringList& paths)
{
    // Without the server's leave for file transfers a drop does nothing.
    if (!(sServerOptions.Flags & 0x02))
        return;
    DisableDrawSelection = false;
    moveDropTarget(nullptr);
    if (Tree)
        Tree->viewport()->update();
    Node* node = NodeAt(pos);
    if (!node || node->IsParentRow || !links_)
        return;
    const int i = ChatUsers.FindByName(node->Data.Name);
    const hvChatUsers::sUsers* user = ChatUsers.At(i);
    if (!user || TransferWindowOf(*links_).FileTransferRunning() || (user->Restrictions & 0x04))
        return;
    if (!EqualBits6To7(FormFactsOf(*links_).OwnUserFlags, user->UserFlags)) {
        QString text = Lang("MainWindow", 63);
        text.replace(S("%NAME%"), user->Name);
        ShowMessageBox(text, mbIconInformation, mbButtonsOK);
        return;
    }
    if (!fFilesTransfer.Get() || !fChoseFiles.Get())
        return;
    fFilesTransfer->PrepareSending(user->Name);
    fFilesTransfer->StartNotifier(false);
    fFilesTransfer->ShowChooseFiles();
    fChoseFiles->OfferDroppedPaths(paths);
    MediaLinesOf(*links_).UpdateKeepAwake();
}

// ---- Selection ----

namespace {

template <class F>
void ForEachSelectedRow(const hvUsersList& list, F&& f)
{
    if (!list.Tree || !list.Tree->selectionModel())
        return;
    const QItemSelectionModel* selection = list.Tree->selectionModel();
    const hvUsersListModel* model = list.Model();
    for (int r = 0; r < model->rowCount(); ++r) {
        const QModelIndex top = model->index(r, 0);
        hvUsersList::Node* node = list.NodeOf(top);
        if (selection->isSelected(top))
            f(node);
        for (int c = 0; c < int(node->Children.size()); ++c) {
            const QModelIndex child = model->index(c, 0, top);
            if (selection->isSelected(child))
                f(node->Children[size_t(c)]);
        }
    }
}

}  // namespace

int hvUsersList::CountSelectedUsers() const
{
    if (&UsersListMain == this && ConferencePanelVisible)
        return 1;
    int n = 0;
    ForEachSelectedRow(*this, [&](Node* node) {
        if (!IsParentNode(node) && !node->IsParentRow)
            ++n;
    });
    return n;
}

void hvUsersList::GetSelectedUserNames(QStringList& names) const
{
    names.clear();
    if (&UsersListMain == this && ConferencePanelVisible) {
        names << ConferenceUserName;
        return;
    }
    ForEachSelectedRow(*this, [&](Node* node) {
        if (!node->IsParentRow)
            names << node->Data.Name;
    });
}

QString hvUsersList::GetFirstSelectedUserName() const
{
    QStringList names;
    GetSelectedUserNames(names);
    return names.isEmpty() ? QString() : names.first();
}

QByteArray hvUsersList::GetSelectedUserAddress() const
{
    QStringList names;
    GetSelectedUserNames(names);
    if (names.size() != 1)
        return {};
    const hvChatUsers::sUsers* user = ChatUsers.At(ChatUsers.FindByName(names.first()));
    return user ? IPv4ToBin(user->Address) : QByteArray();
}

QString hvUsersList::GetSelectedGroupName() const
{
    if (Options.GroupsCustom != 1)
        return {};
    std::vector<Node*> selected;
    ForEachSelectedRow(*this, [&](Node* node) { selected.push_back(node); });
    if (selected.empty() || !selected.front()->IsParentRow)
        return {};
    Node* parent = selected.front();
    const int g = GroupIndexOfNode(parent);
    if (g < 0)
        return {};
    for (size_t k = 1; k < selected.size(); ++k)
        if (selected[k]->IsParentRow || selected[k]->Parent != parent)
            return {};
    if (int(selected.size()) - 1 != int(UserGroups.Group(g).Members.size()))
        return {};
    return UserGroups.Group(g).Name;
}

bool hvUsersList::IsNodeSelected(const Node* node) const
{
    if (!node || !Tree || !Tree->selectionModel())
        return false;
    return Tree->selectionModel()->isSelected(IndexOf(node));
}
