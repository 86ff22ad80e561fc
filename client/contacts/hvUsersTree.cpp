#include "client/contacts/hvUsersTree.h"

#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QUrl>

#include "client/contacts/hvUsersList.h"
#include "client/contacts/hvUsersListModel.h"

// ---- Model ----

hvUsersListModel::hvUsersListModel(hvUsersList& list) : list_(list) {}

QModelIndex hvUsersListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    const hvUsersList::Node* holder = parent.isValid() ? list_.NodeOf(parent) : &list_.root_;
    if (parent.isValid() && parent.column() != 0)
        return {};
    if (!holder || row >= int(holder->Children.size()))
        return {};
    return createIndex(row, column, holder->Children[size_t(row)]);
}

QModelIndex hvUsersListModel::parent(const QModelIndex& child) const
{
    const hvUsersList::Node* node = list_.NodeOf(child);
    if (!node || !node->Parent)
        return {};
    const int row = list_.RowOf(node->Parent);
    return row < 0 ? QModelIndex() : createIndex(row, 0, node->Parent);
}

int hvUsersListModel::rowCount(const QModelIndex& parent) const
{
    if (!parent.isValid())
        return int(list_.root_.Children.size());
    if (parent.column() != 0)
        return 0;
    return int(list_.NodeOf(parent)->Children.size());
}

int hvUsersListModel::columnCount(const QModelIndex&) const { return ColumnCount; }

QVariant hvUsersListModel::data(const QModelIndex& index, int role) const
{
    const hvUsersList::Node* node = list_.NodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return list_.GetText(node, index.column());
    case Qt::ToolTipRole:
        return node->IsParentRow ? QVariant() : QVariant(list_.GetHint(node));
    case Qt::TextAlignmentRole:
        return int((index.column() == 1 || index.column() == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::ForegroundRole: {
        const QColor colour = node->IsParentRow ? QColor() : list_.RowFontColor(node);
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    case StateImageRole:
        return index.column() == 0 ? list_.GetImageIndex(node) : -1;
    case IsParentRole:
        return list_.IsParentNode(node);
    case PlaceRole:
        return node->Data.Place;
    case CellFillRole: {
        const QColor colour = node->IsParentRow ? QColor() : list_.RowBackgroundColor(node);
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    default:
        return {};
    }
}

QVariant hvUsersListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    return hvUsersList::ColumnCaption(section);
}

Qt::ItemFlags hvUsersListModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

void hvUsersListModel::BeginLayout()
{
    emit layoutAboutToBeChanged();
    const QModelIndexList persistent = persistentIndexList();
    layoutNodes_.clear();
    layoutIndexes_ = persistent;
    for (const QModelIndex& index : persistent)
        layoutNodes_.push_back({list_.NodeOf(index), index.column()});
}

void hvUsersListModel::EndLayout()
{
    QModelIndexList to;
    for (const auto& [node, column] : layoutNodes_)
        to << list_.IndexOf(node, column);
    changePersistentIndexList(layoutIndexes_, to);
    layoutNodes_.clear();
    layoutIndexes_.clear();
    emit layoutChanged();
}

// ---- Tree ----

hvUsersTree::hvUsersTree(hvUsersList& list, QWidget* parent) : QTreeView(parent), list_(list) {}

hvUsersTree::~hvUsersTree()
{
    if (list_.Tree == this)
        list_.Detach();
}

void hvUsersTree::Prepare()
{
    setHeader(new hvUsersHeaderView(list_, this));
    setItemDelegate(new hvUsersListDelegate(list_, this));
    setRootIsDecorated(false);
    setIndentation(0);
    setUniformRowHeights(true);
    setExpandsOnDoubleClick(false);
    setItemsExpandable(true);
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setFrameShape(QFrame::NoFrame);
    setDragDropMode(QAbstractItemView::DropOnly);
    setMouseTracking(true);
    // Hover events tell the view which row is under the mouse.
    viewport()->setAttribute(Qt::WA_Hover);
    setAllColumnsShowFocus(true);
    viewport()->setAutoFillBackground(false);
    header()->setStretchLastSection(false);
    header()->setSectionsMovable(true);
    header()->setSectionsClickable(true);
    header()->setSortIndicatorShown(false);
    setColumnHidden(4, true);
}

void hvUsersTree::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    hvUsersList::Node* node = list_.NodeAt(pos);
    list_.TreeMouseDown(e->button(), e->modifiers(), pos);
    // A right click on a selected row keeps the selection; a left click on a parent row toggles
    // it and selects nothing.
    if (e->button() == Qt::RightButton && node && list_.IsNodeSelected(node))
        return;
    if (e->button() == Qt::LeftButton && node && list_.IsParentNode(node))
        return;
    QTreeView::mousePressEvent(e);
}

void hvUsersTree::mouseReleaseEvent(QMouseEvent* e)
{
    QTreeView::mouseReleaseEvent(e);
    list_.TreeMouseUp(e->button(), e->modifiers(), e->position().toPoint());
}

void hvUsersTree::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A double click is two clicks for the list (the second press arrives here).
    mousePressEvent(e);
}

void hvUsersTree::keyPressEvent(QKeyEvent* e)
{
    if (e->key() == Qt::Key_Menu && list_.TreeKeyAction(93))
        return;
    QTreeView::keyPressEvent(e);
}

void hvUsersTree::focusInEvent(QFocusEvent* e)
{
    QTreeView::focusInEvent(e);
    list_.TreeEnter();
}

void hvUsersTree::focusOutEvent(QFocusEvent* e)
{
    QTreeView::focusOutEvent(e);
    list_.TreeExit();
}

void hvUsersTree::dragEnterEvent(QDragEnterEvent* e)
{
    if (e->mimeData()->hasUrls())
        e->acceptProposedAction();
    else
        e->ignore();
}

void hvUsersTree::dragMoveEvent(QDragMoveEvent* e)
{
    if (!e->mimeData()->hasUrls()) {
        e->ignore();
        return;
    }
    list_.TreeDragOver(list_.NodeAt(e->position().toPoint()));
    e->acceptProposedAction();
}

void hvUsersTree::dragLeaveEvent(QDragLeaveEvent* e)
{
    list_.TreeDragLeave();
    QTreeView::dragLeaveEvent(e);
}

void hvUsersTree::dropEvent(QDropEvent* e)
{
    QStringList paths;
    for (const QUrl& url : e->mimeData()->urls())
        if (url.isLocalFile())
            paths << url.toLocalFile();
    list_.TreeDropFiles(e->position().toPoint(), paths);
    e->acceptProposedAction();
}

void hvUsersTree::resizeEvent(QResizeEvent* e)
{
    QTreeView::resizeEvent(e);
    list_.FitAutoSizeColumn();
    list_.TreeResize();
}

void hvUsersTree::scrollContentsBy(int dx, int dy)
{
    QTreeView::scrollContentsBy(dx, dy);
    list_.TreeScroll();
    // The tiled background moves with the rows; a fixed one needs the whole area again.
    viewport()->update();
}

void hvUsersTree::paintEvent(QPaintEvent* e)
{
    QPainter painter(viewport());
    painter.fillRect(viewport()->rect(), palette().color(QPalette::Base));
    const QImage& picture = list_.BackgroundPicture;
    if (!picture.isNull() && picture.width() > 0 && picture.height() > 0) {
        if (list_.StaticBackground) {
            painter.drawImage(QPoint(list_.BackgroundOffsetX, list_.BackgroundOffsetY), picture);
        } else {
            painter.drawTiledPixmap(viewport()->rect(), QPixmap::fromImage(picture),
                                    QPoint(-list_.BackgroundOffsetX, -list_.BackgroundOffsetY));
        }
    }
    painter.end();
    QTreeView::paintEvent(e);
}

// ---- Delegate ----

hvUsersListDelegate::hvUsersListDelegate(hvUsersList& list, QObject* parent) : QStyledItemDelegate(parent), list_(list)
{
}

void hvUsersListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const hvUsersList::Node* node = list_.NodeOf(index);
    if (!node)
        return;
    const QRect r = option.rect;
    painter->save();
    if (node->IsParentRow) {
        // The tint: every pixel moves toward the group colour by GroupBlend / 255.
        const int alpha = qBound(0, int(list_.GroupBlend), 255);
        if (alpha > 0) {
            QColor tint = list_.GroupColor;
            tint.setAlpha(alpha);
            painter->fillRect(r, tint);
        }
    } else {
        const QVariant fill = index.data(hvUsersListModel::CellFillRole);
        if (fill.isValid())
            painter->fillRect(r, fill.value<QColor>());
    }
    if ((option.state & QStyle::State_Selected) && !list_.AlwaysHideSelection && !list_.DisableDrawSelection) {
        QColor selection = list_.SelectionColor;
        selection.setAlpha(qBound(0, list_.SelectionBlend, 255));
        painter->fillRect(r, selection);
    }
    int x = r.left() + 1;
    const int image = index.data(hvUsersListModel::StateImageRole).toInt();
    if (image >= 0 && image < int(list_.StateImages.size())) {
        const QPixmap& pm = list_.StateImages[size_t(image)];
        painter->drawPixmap(x, r.top() + (r.height() - pm.height()) / 2, pm);
        x += pm.width() + 2;
    }
    // The row under the mouse takes the hot colour; a per-user rule's or the offline colour
    // still wins over it.
    const QVariant foreground = index.data(Qt::ForegroundRole);
    const bool hot = (option.state & QStyle::State_MouseOver) != 0;
    painter->setPen(foreground.isValid() ? foreground.value<QColor>() : hot ? list_.HotColor : list_.FontColor);
    painter->setFont(option.font);
    const QRect textRect(x, r.top(), r.right() - x, r.height());
    const int align = index.data(Qt::TextAlignmentRole).toInt();
    const QString text = option.fontMetrics.elidedText(index.data(Qt::DisplayRole).toString(), Qt::ElideRight,
                                                       textRect.width());
    painter->drawText(textRect, align, text);
    if (list_.Options.GridHoriz == 1 || list_.Options.GridVert == 1) {
        painter->setPen(list_.GridLineColor);
        if (list_.Options.GridHoriz == 1)
            painter->drawLine(r.left(), r.bottom(), r.right(), r.bottom());
        if (list_.Options.GridVert == 1 && !node->IsParentRow)
            painter->drawLine(r.right(), r.top(), r.right(), r.bottom());
    }
    painter->restore();
}

QSize hvUsersListDelegate::sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QSize size = QStyledItemDelegate::sizeHint(option, index);
    size.setHeight(list_.DefaultRowHeight);
    return size;
}

// ---- Header ----

hvUsersHeaderView::hvUsersHeaderView(hvUsersList& list, QWidget* parent) : QHeaderView(Qt::Horizontal, parent), list_(list)
{
}

QSize hvUsersHeaderView::sizeHint() const
{
    QSize size = QHeaderView::sizeHint();
    size.setHeight(SkinHeight);
    return size;
}

void hvUsersHeaderView::mouseReleaseEvent(QMouseEvent* e)
{
    // A click with any button sorts; the header itself reports only left clicks.
    const Qt::MouseButton button = e->button();
    const int column = logicalIndexAt(e->position().toPoint());
    QHeaderView::mouseReleaseEvent(e);
    if (button != Qt::LeftButton && column >= 0)
        list_.HeaderClicked(column);
}

void hvUsersHeaderView::paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const
{
    painter->save();
    list_.PaintHeaderCell(*painter, rect);
    painter->setPen(list_.HeaderFontColor);
    painter->setFont(font());
    const QString caption = model() ? model()->headerData(logicalIndex, Qt::Horizontal).toString() : QString();
    const Qt::Alignment align = (logicalIndex == 1 || logicalIndex == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
    painter->drawText(rect.adjusted(3, 0, -3, 0), int(align), caption);
    painter->restore();
}
