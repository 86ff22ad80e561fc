/*
 * Holds a two-level tree of groups and users with check marks for a Qt view, and draws some of
 * those marks as radio buttons. Nodes sit in one flat list and are named by their position in it;
 * roots and Children hold these ids in display order, and each QModelIndex carries the id of its
 * own node. A build runs from BeginBuild through the adding, checking and sorting calls to
 * EndBuild, and the view sees an empty model meanwhile. After that, a user's click arrives in
 * setData, which runs the hooks around SetCheck.
 */
#include "client/messages/SendMesUsersModel.h"

#include <QApplication>
#include <QPainter>

#include <QPixmap>

#include <algorithm>

SendMesUsersModel::SendMesUsersModel(QObject* parent) : QAbstractItemModel(parent) {}

void SendMesUsersModel::BeginBuild()
{
    // Opens the reset that EndBuild closes, so the two must be paired. It comes before the lists
    // are emptied, and node ids from an earlier build mean nothing afterwards.
    beginResetModel();
    building = true;
    nodes.clear();
    roots.clear();
}

int SendMesUsersModel::AddRoot(quint8 kind, const QString& name, quint8 image, Qt::CheckState check, bool checkable)
{
    sNode n;
    n.Kind = kind;
    n.Name = name;
    n.Image = image;
    n.Check = check;
    n.Checkable = checkable;
    // Row is the place among the roots, while the returned value is the node id. After one root
    // with two children, the next root gets id 3 but Row 1.
    n.Row = int(roots.size());
    nodes.push_back(std::move(n));
    roots.push_back(int(nodes.size()) - 1);
    return int(nodes.size()) - 1;
}

int SendMesUsersModel::AddChild(int parent, const QString& name, quint8 image, Qt::CheckState check, bool checkable)
{
    sNode n;
    n.Kind = UserNode;
    n.Name = name;
    n.Image = image;
    n.Check = check;
    n.Checkable = checkable;
    n.Parent = parent;
    // Taken before the child is added, so the first child gets row 0. The parent id is not checked
    // and must come from an earlier add call in this build.
    n.Row = int(nodes[size_t(parent)].Children.size());
    nodes.push_back(std::move(n));
    const int id = int(nodes.size()) - 1;
    nodes[size_t(parent)].Children.push_back(id);
    return id;
}

void SendMesUsersModel::RemoveLastRoot()
{
    if (roots.empty())
        return;
    // Only an empty group is removed, and it is the last node made.
    const int last = roots.back();
    roots.pop_back();
    // Dropping a node from the tail leaves the other ids unchanged; taking one from the middle
    // would shift every id after it.
    if (last == int(nodes.size()) - 1 && nodes.back().Children.empty())
        nodes.pop_back();
}

// Sends no signal, which suits the build; once the view is live, SetCheck is the one that tells
// it.
void SendMesUsersModel::SetNodeCheck(int node, Qt::CheckState check) { nodes[size_t(node)].Check = check; }

void SendMesUsersModel::SortChildren(int parent, const std::function<bool(const QString&, const QString&)>& less)
{
    std::vector<int>& c = nodes[size_t(parent)].Children;
    // Only the ids are reordered and the nodes stay put, so ids already handed out remain good.
    // Children 1 "b" and 2 "a" become the order 2, 1. Equal names keep the order they were added
    // in.
    std::stable_sort(c.begin(), c.end(), [&](int a, int b) { return less(nodes[size_t(a)].Name, nodes[size_t(b)].Name); });
    // IndexOf builds its index from Row, so the rows must be renumbered to match the new order.
    for (size_t i = 0; i < c.size(); ++i)
        nodes[size_t(c[i])].Row = int(i);
}

void SendMesUsersModel::SortRoots(const std::function<bool(const QString&, const QString&)>& less)
{
    std::stable_sort(roots.begin(), roots.end(),
                     [&](int a, int b) { return less(nodes[size_t(a)].Name, nodes[size_t(b)].Name); });
    // Same renumbering as for children; no layout signal is sent, so sorting has to happen inside
    // a build.
    for (size_t i = 0; i < roots.size(); ++i)
        nodes[size_t(roots[i])].Row = int(i);
}

void SendMesUsersModel::EndBuild()
{
    // Cleared before the reset ends, because views ask for rows as soon as they are told; with the
    // flag still set they would see none.
    building = false;
    endResetModel();
}

int SendMesUsersModel::NodeOf(const QModelIndex& index) const
{
    if (!index.isValid() || building)
        return -1;
    const auto n = qint64(index.internalId());
    // -1 is the common answer for "no node"; callers test for it before indexing the list.
    return n >= 0 && n < qint64(nodes.size()) ? int(n) : -1;
}

QModelIndex SendMesUsersModel::IndexOf(int node) const
{
    if (node < 0 || node >= int(nodes.size()))
        return {};
    return createIndex(nodes[size_t(node)].Row, 0, quintptr(node));
}

void SendMesUsersModel::SetCheck(int node, Qt::CheckState check)
{
    // An unchanged state sends no signal. The BeforeCheck and AfterCheck hooks are not run here,
    // so code may set marks from within them without calling them again.
    if (node < 0 || node >= int(nodes.size()) || nodes[size_t(node)].Check == check)
        return;
    nodes[size_t(node)].Check = check;
    const QModelIndex i = IndexOf(node);
    emit dataChanged(i, i, {Qt::CheckStateRole});
}

QModelIndex SendMesUsersModel::index(int row, int column, const QModelIndex& parent) const
{
    if (column != 0 || row < 0 || building)
        return {};
    // An invalid parent is Qt's way of asking for the top level, which comes from roots.
    if (!parent.isValid())
        return row < int(roots.size()) ? createIndex(row, 0, quintptr(roots[size_t(row)])) : QModelIndex();
    const int p = NodeOf(parent);
    if (p < 0 || row >= int(nodes[size_t(p)].Children.size()))
        return {};
    // The index holds the child's own id, not its parent's; parent() finds the way back through
    // the node's Parent.
    return createIndex(row, 0, quintptr(nodes[size_t(p)].Children[size_t(row)]));
}

QModelIndex SendMesUsersModel::parent(const QModelIndex& child) const
{
    const int n = NodeOf(child);
    // A negative Parent marks a root, whose parent index is the invalid one.
    if (n < 0 || nodes[size_t(n)].Parent < 0)
        return {};
    return IndexOf(nodes[size_t(n)].Parent);
}

int SendMesUsersModel::rowCount(const QModelIndex& parent) const
{
    if (building)
        return 0;
    if (!parent.isValid())
        return int(roots.size());
    const int n = NodeOf(parent);
    return n < 0 ? 0 : int(nodes[size_t(n)].Children.size());
}

int SendMesUsersModel::columnCount(const QModelIndex&) const { return 1; }

QVariant SendMesUsersModel::data(const QModelIndex& index, int role) const
{
    const int id = NodeOf(index);
    if (id < 0)
        return {};
    const sNode& n = nodes[size_t(id)];
    switch (role) {
    case Qt::DisplayRole:
        return n.Kind == GroupNode || n.Kind == UserNode ? n.Name : NoKindText;
    case Qt::DecorationRole:
        // An image number of 10 or more, one beyond the list, or an empty image leaves the row
        // without an icon.
        if (n.Image < 10 && n.Image < Images.size() && !Images[n.Image].isNull())
            return QPixmap::fromImage(Images[n.Image]);
        return {};
    case Qt::CheckStateRole:
        // An invalid value makes the view draw no check box at all, and the delegate relies on the
        // same test to leave the row alone.
        return n.Checkable ? QVariant(int(n.Check)) : QVariant();
    case CheckTypeRole:
        // Groups keep check boxes even when RadioChecks is on; only users change to radio buttons.
        return int(RadioChecks && n.Kind == UserNode ? Radio : CheckBox);
    default:
        return {};
    }
}

bool SendMesUsersModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const int id = NodeOf(index);
    if (id < 0 || role != Qt::CheckStateRole || !nodes[size_t(id)].Checkable)
        return false;
    const auto check = Qt::CheckState(value.toInt());
    // Runs while the node still has its old state, and is told the node id and whether it is about
    // to be checked.
    if (BeforeCheck)
        BeforeCheck(id, check == Qt::Checked);
    SetCheck(id, check);
    // Runs after every accepted request, even when SetCheck found the state unchanged.
    if (AfterCheck)
        AfterCheck();
    return true;
}

Qt::ItemFlags SendMesUsersModel::flags(const QModelIndex& index) const
{
    const int id = NodeOf(index);
    if (id < 0)
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (nodes[size_t(id)].Checkable)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

void SendMesUsersDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    if (index.data(SendMesUsersModel::CheckTypeRole).toInt() != SendMesUsersModel::Radio ||
        !index.data(Qt::CheckStateRole).isValid())
        return;
    // The row is drawn as usual; its check box is then covered by a radio button in its place.
    QStyleOptionViewItem item = option;
    // Fills in the check state and the other item data from the index; the style needs them to
    // work out where the check box was drawn.
    initStyleOption(&item, index);
    const QWidget* widget = item.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    QStyleOptionButton radio;
    radio.rect = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &item, widget);
    radio.state = (item.state & QStyle::State_Enabled) | (item.checkState == Qt::Checked ? QStyle::State_On : QStyle::State_Off);
    radio.palette = item.palette;
    const bool selected = item.state & QStyle::State_Selected;
    // Wipes the check box first, since a round button would leave its corners showing. The brush
    // follows the selection so that the patch blends into the row.
    painter->fillRect(radio.rect, item.palette.brush(selected ? QPalette::Highlight : QPalette::Base));
    style->drawPrimitive(QStyle::PE_IndicatorRadioButton, &radio, painter, widget);
}
