/*
 * Presents the nodes of an hvUsersList as a two-level list through a model, a view, a row delegate
 * and a header, all holding that list by reference. The view gives each shown row a flat position
 * counted from 0 and stores just the expanded top-level rows in spans_; flatRow and flatIndex
 * convert between model indexes and positions. Painting, hit testing, scrolling and selection then
 * work on position times one common row height. After rows or expansion change, relayout has to
 * run before positions are used again; the scroll range and repaint follow. Input events are
 * passed on to the list as well.
 */
#include "client/contacts/hvUsersTree.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QHoverEvent>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QUrl>

#include <algorithm>

#include "client/contacts/hvUsersList.h"
#include "client/contacts/hvUsersListModel.h"
#include "client/contacts/hvUsersTreeAccessible.h"
#include "platform/AccessibleRoles.h"
#include "platform/PlainText.h"

// ---- Model ----

hvUsersListModel::hvUsersListModel(hvUsersList& list) : list_(list) {}

// An invalid parent means the top level, whose nodes hang from root_. The created index carries
// the node's pointer, so it must not be used once that node is destroyed.
QModelIndex hvUsersListModel::index(int row, int column, const QModelIndex& parent) const
{
    if (row < 0 || column < 0 || column >= ColumnCount)
        return {};
    const hvUsersList::Node* holder = parent.isValid() ? list_.NodeOf(parent) : &list_.root_;
    // Children hang from column 0 alone, as rowCount also answers, so a parent index in another
    // column has none.
    if (parent.isValid() && parent.column() != 0)
        return {};
    if (!holder || row >= int(holder->Children.size()))
        return {};
    return createIndex(row, column, holder->Children[size_t(row)]);
}

// The parent index is rebuilt from the node's Parent and that parent's own row. A node with no
// Parent, or whose Parent has no row, gives an invalid index, which Qt reads as top level.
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

// Answers for the delegate and the view, including the model's own roles. An unknown node or role
// gives an empty QVariant, which callers take as "nothing special".
QVariant hvUsersListModel::data(const QModelIndex& index, int role) const
{
    const hvUsersList::Node* node = list_.NodeOf(index);
    if (!node)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return list_.GetText(node, index.column());
    case Qt::ToolTipRole:
        return node->IsParentRow ? QVariant() : QVariant(PlainHint(list_.GetHint(node)));
    case Qt::TextAlignmentRole:
        return int((index.column() == 1 || index.column() == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter);
    case Qt::ForegroundRole: {
        const QColor colour = node->IsParentRow ? QColor() : list_.RowFontColor(node);
        // An invalid colour is turned into an empty QVariant, because the delegate tests isValid()
        // on the variant to decide whether to fall back to the hot or the normal font colour.
        return colour.isValid() ? QVariant(colour) : QVariant();
    }
    case StateImageRole:
        // The state picture belongs to column 0; -1 makes the delegate draw none and start the
        // text at the cell's left edge.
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

// Opens a reordering of the nodes and must be paired with EndLayout. Persistent indexes hold row
// numbers that the reordering makes stale, so each one is remembered by node and column, which
// survive it. The nodes themselves must stay alive until EndLayout.
void hvUsersListModel::BeginLayout()
{
    emit layoutAboutToBeChanged();
    const QModelIndexList persistent = persistentIndexList();
    layoutNodes_.clear();
    layoutIndexes_ = persistent;
    for (const QModelIndex& index : persistent)
        layoutNodes_.push_back({list_.NodeOf(index), index.column()});
}

// Looks up where each remembered node sits now and moves the persistent indexes there in one step.
// The two lists match position by position, so the order filled in by BeginLayout must be kept.
void hvUsersListModel::EndLayout()
{
    QModelIndexList to;
    for (const auto& [node, column] : layoutNodes_)
        to << list_.IndexOf(node, column);
    changePersistentIndexList(layoutIndexes_, to);
    layoutNodes_.clear();
    layoutIndexes_.clear();
    // Emitted last, so that the tree's afterLayoutChanged finds its expanded_ indexes already
    // pointing at the new rows.
    emit layoutChanged();
}

// ---- Tree ----

namespace {
// A scroll bar that repaints on a range change only when what it draws changes. A list of
// thousands of rows changes its range with every join and leave while its slider stays put, and
// the bar's drawing would otherwise be most of what such an event costs.
class hvRowsScrollBar : public QScrollBar {
public:
    using QScrollBar::QScrollBar;

protected:
    // Everything that decides how the bar looks: the slider's rectangle, whether the value sits at
    // either end, and whether there is any range at all. Two equal values mean that a repaint
    // would draw the same thing.
    struct Look {
        QRect Slider;
        bool AtMinimum = false, AtMaximum = false, Empty = false;
        bool operator==(const Look&) const = default;
    };
    Look look() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                value() == minimum(), value() == maximum(), minimum() == maximum()};
    }
    void sliderChange(SliderChange change) override
    {
        // Without a paint to compare with, a range change always goes to the base class. Value,
        // step and orientation changes are passed on whatever the look.
        if (change == SliderRangeChange && painted_ && look() == drawn_)
            return;
        QScrollBar::sliderChange(change);
    }
    void paintEvent(QPaintEvent* e) override
    {
        QScrollBar::paintEvent(e);
        // Recorded at paint time rather than at the range change, so that the comparison is
        // against what is really on the screen.
        drawn_ = look();
        painted_ = true;
    }
    void resizeEvent(QResizeEvent* e) override
    {
        // The recorded look belongs to the old size; dropping it lets range changes through until
        // the bar has been painted again.
        painted_ = false;
        QScrollBar::resizeEvent(e);
    }

private:
    Look drawn_;
    bool painted_ = false;
};
}  // namespace

// A plain header is installed at once because most methods use header_ without a null check.
// Prepare later replaces it with the list's own header.
hvUsersTree::hvUsersTree(hvUsersList& list, QWidget* parent) : QAbstractItemView(parent), list_(list)
{
    setVerticalScrollBar(new hvRowsScrollBar(Qt::Vertical, this));
    setHeader(new QHeaderView(Qt::Horizontal, this));
    setVerticalScrollMode(ScrollPerPixel);
    setHorizontalScrollMode(ScrollPerPixel);
    InstallUsersTreeAccessibility();
}

void hvUsersTree::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QAbstractItemView::currentChanged(current, previous);
    NotifyUsersTreeCurrent(this, current);
}

hvUsersTree::~hvUsersTree()
{
    // The list is told only if it still points at this tree; when another tree has taken its
    // place, that one must stay attached.
    if (list_.Tree == this)
        list_.Detach();
}

// Turns the bare view into the user list's view. Replacing the header here creates new sections,
// so the column settings below have to come after it.
void hvUsersTree::Prepare()
{
    setHeader(new hvUsersHeaderView(list_, this));
    setItemDelegate(new hvUsersListDelegate(list_, this));
    setSelectionMode(QAbstractItemView::ExtendedSelection);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setFrameShape(QFrame::NoFrame);
    setDragDropMode(QAbstractItemView::DropOnly);
    setMouseTracking(true);
    // Hover events tell the view which row is under the mouse.
    viewport()->setAttribute(Qt::WA_Hover);
    viewport()->setAutoFillBackground(false);
    // The paint fills every pixel of the rows' area, so nothing beneath it is drawn first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    header_->setStretchLastSection(false);
    header_->setSectionsMovable(true);
    header_->setSectionsClickable(true);
    header_->setSortIndicatorShown(false);
    // setColumnHidden ignores a column beyond the header's count, so the model must already be set
    // for this to take effect.
    setColumnHidden(4, true);
}

// ---- Header and columns ----

void hvUsersTree::setHeader(QHeaderView* header)
{
    if (!header || header == header_)
        return;
    // The hidden state is read before the old header is deleted, so that swapping headers does not
    // make a hidden one appear.
    const bool hidden = header_ && header_->isHidden();
    delete header_;
    header_ = header;
    header_->setParent(this);
    // The new header starts without sections; giving it the view's current model creates them.
    // With no model yet it stays empty until setModel.
    header_->setModel(model());
    // Columns are often resized several in a row; the scroll range follows once they settle, so
    // a passing width never shows a scroll bar that changes the client width.
    connect(header_, &QHeaderView::sectionResized, this, [this] {
        viewport()->update();
        if (geometriesPending_)
            return;
        geometriesPending_ = true;
        // A zero timer fires after the current event has been handled, so three resizes in a row
        // cause three cheap update requests but one updateGeometries. With the tree as context
        // object, the call is dropped if the tree is destroyed first.
        QTimer::singleShot(0, this, [this] {
            geometriesPending_ = false;
            updateGeometries();
        });
    });
    connect(header_, &QHeaderView::sectionMoved, viewport(), qOverload<>(&QWidget::update));
    connect(header_, &QHeaderView::sectionCountChanged, this, &hvUsersTree::updateGeometries);
    connect(header_, &QHeaderView::geometriesChanged, this, &hvUsersTree::updateGeometries);
    header_->setHidden(hidden);
    updateGeometries();
}

bool hvUsersTree::isHeaderHidden() const { return header_->isHidden(); }

void hvUsersTree::setHeaderHidden(bool hide)
{
    header_->setHidden(hide);
    updateGeometries();
}

bool hvUsersTree::isColumnHidden(int column) const { return header_->isSectionHidden(column); }

void hvUsersTree::setColumnHidden(int column, bool hide)
{
    if (column < 0 || column >= header_->count() || header_->isSectionHidden(column) == hide)
        return;
    header_->setSectionHidden(column, hide);
    viewport()->update();
}

// ---- Layout ----

void hvUsersTree::setModel(QAbstractItemModel* model)
{
    // Just the connections made below are cut here; the base class looks after its own.
    for (const QMetaObject::Connection& c : std::as_const(modelConnections_))
        disconnect(c);
    modelConnections_.clear();
    // The stored indexes belong to the old model and would mean nothing in the new one.
    expanded_.clear();
    QAbstractItemView::setModel(model);
    header_->setModel(model);
    if (model) {
        // Connected after the base class has made its own connections, so these handlers run after
        // the base handlers for the same signal.
        modelConnections_ << connect(model, &QAbstractItemModel::rowsRemoved, this, &hvUsersTree::afterRowsRemoved);
        modelConnections_ << connect(model, &QAbstractItemModel::rowsAboutToBeMoved, this,
                                     [this](const QModelIndex& parent, int start) {
                                         // The position has to be taken before the move, while
                                         // spans_ and the model still agree; afterRowsMoved reads
                                         // it to know where the rows came from.
                                         removedFlat_ = flatRow(this->model()->index(start, 0, parent));
                                     });
        modelConnections_ << connect(model, &QAbstractItemModel::rowsMoved, this, &hvUsersTree::afterRowsMoved);
        modelConnections_ << connect(model, &QAbstractItemModel::layoutChanged, this, &hvUsersTree::afterLayoutChanged);
    }
    relayout();
    updateGeometries();
}

// The expanded top-level rows in row order, each with the child rows shown above it; rows that
// left the model drop out.
void hvUsersTree::relayout()
{
    spans_.clear();
    flatCount_ = 0;
    QAbstractItemModel* m = model();
    if (!m)
        return;
    // Persistent indexes follow their rows through inserts, removals and moves, so row() is
    // current here. Ones whose row was removed, or that are no longer top-level, are dropped.
    std::erase_if(expanded_, [this](const QPersistentModelIndex& p) { return !p.isValid() || p.parent() != rootIndex(); });
    for (const QPersistentModelIndex& p : expanded_)
        spans_.push_back({p.row(), m->rowCount(p), 0});
    // The lookups in spans_ are binary searches by row, and expanded_ is in the order of
    // unfolding, so the sort is required before Before can be summed up.
    std::sort(spans_.begin(), spans_.end(), [](const Span& a, const Span& b) { return a.Row < b.Row; });
    int before = 0;
    for (Span& s : spans_) {
        s.Before = before;
        before += s.Children;
    }
    // Example: of three top-level rows, row 0 is open with 3 children and row 2 with 2. The spans,
    // as row, children, before, are (0, 3, 0) and (2, 2, 3), and the count is 3 + 5 = 8.
    flatCount_ = m->rowCount(rootIndex()) + before;
}

const hvUsersTree::Span* hvUsersTree::spanOf(int topRow) const
{
    auto it = std::lower_bound(spans_.begin(), spans_.end(), topRow, [](const Span& s, int row) { return s.Row < row; });
    return it != spans_.end() && it->Row == topRow ? &*it : nullptr;
}

// Gives the position of the index's row among the shown rows; the column plays no part. The answer
// is -1 for an index of another model, a row under a folded parent, or one deeper than the second
// level.
int hvUsersTree::flatRow(const QModelIndex& index) const
{
    if (!index.isValid() || index.model() != model())
        return -1;
    const QModelIndex parent = index.parent();
    if (parent == rootIndex()) {
        const int row = index.row();
        // Finds the first span at or after the row, then steps back to the last open row strictly
        // above it. A row's own children come after it, so they must not count. With spans (0, 3,
        // 0) and (2, 2, 3), row 2 gives 2 + 0 + 3 = 5.
        auto it = std::lower_bound(spans_.begin(), spans_.end(), row, [](const Span& s, int r) { return s.Row < r; });
        if (it == spans_.begin())
            return row;
        --it;
        return row + it->Before + it->Children;
    }
    if (parent.parent() != rootIndex())
        return -1;
    const Span* s = spanOf(parent.row());
    // The parent stands at Row + Before and its children follow directly. With span (2, 2, 3),
    // child 1 is at 2 + 3 + 1 + 1 = 7.
    return s ? s->Row + s->Before + 1 + index.row() : -1;
}

// The inverse of flatRow, always answering in column 0. A position outside 0 to flatCount_ - 1
// gives an invalid index, so callers may step one past either end.
QModelIndex hvUsersTree::flatIndex(int flat) const
{
    QAbstractItemModel* m = model();
    if (!m || flat < 0 || flat >= flatCount_)
        return {};
    // The last expanded parent at or above the position.
    auto it = std::upper_bound(spans_.begin(), spans_.end(), flat,
                               [](int f, const Span& s) { return f < s.Row + s.Before; });
    if (it == spans_.begin())
        return m->index(flat, 0, rootIndex());
    --it;
    // With spans (0, 3, 0) and (2, 2, 3), the open rows stand at positions 0 and 5. Position 7
    // falls to the second span and is child 7 - 5 - 1 = 1. Position 4 falls to the first, lies
    // beyond its three children, and is top-level row 4 - 0 - 3 = 1.
    const int at = it->Row + it->Before;
    if (flat == at)
        return m->index(it->Row, 0, rootIndex());
    if (flat <= at + it->Children)
        return m->index(flat - at - 1, 0, m->index(it->Row, 0, rootIndex()));
    return m->index(flat - it->Before - it->Children, 0, rootIndex());
}

// A parent row is one cell over the full width of the columns; painting, hit testing and scrolling
// all ask here to treat it so.
bool hvUsersTree::spansColumns(const QModelIndex& index) const
{
    const hvUsersList::Node* node = list_.NodeOf(index);
    return node && node->IsParentRow;
}

// Tells whether the children of this row are shown. It reads spans_, so it answers for the layout
// of the last relayout, not for changes made since.
bool hvUsersTree::expandedTop(const QModelIndex& parent) const
{
    return parent.isValid() && parent.parent() == rootIndex() && spanOf(parent.row());
}

void hvUsersTree::doItemsLayout()
{
    // Qt asks for a full layout after every row move too; the rows' own handlers have repainted
    // what moved, so the whole area is repainted only when the layout itself changed.
    const int count = flatCount_, height = rowHeight_;
    // A copy is needed because relayout rebuilds spans_ in place. Comparing the spans also catches
    // changes that leave the total alone, such as one group folded and an equal one opened.
    const std::vector<Span> spans = spans_;
    relayout();
    // Not the base pass: it repaints the whole area every time.
    updateGeometries();
    if (count != flatCount_ || height != rowHeight_ || spans != spans_)
        viewport()->update();
}

void hvUsersTree::reset()
{
    expanded_.clear();
    QAbstractItemView::reset();
    relayout();
    // The range waits for the pass's end: a rebuild unfolds its groups again right after the
    // reset, and a range set in between would hide the scroll bar and bring it back.
    scheduleRowRange();
    viewport()->update();
}

void hvUsersTree::updateGeometries()
{
    if (!header_)
        return;
    const int headerHeight = header_->isHidden() ? 0 : header_->sizeHint().height();
    // The top margin makes room for the header above the viewport. It is set before the viewport's
    // geometry is read, as it changes that geometry.
    setViewportMargins(0, headerHeight, 0, 0);
    const QRect area = viewport()->geometry();
    header_->setGeometry(area.left(), area.top() - headerHeight, area.width(), headerHeight);
    header_->setOffset(horizontalScrollBar()->value());

    // Every row of a user list is the list's row height, whatever the item: the list's own delegate
    // is not asked to lay out a sample item's text for a height that does not depend on it.
    if (qobject_cast<hvUsersListDelegate*>(itemDelegate())) {
        rowHeight_ = std::max(1, list_.DefaultRowHeight);
    } else {
        QStyleOptionViewItem option;
        initViewItemOption(&option);
        const QModelIndex first = model() ? model()->index(0, 0, rootIndex()) : QModelIndex();
        // The height is kept at 1 or more because positions are found by dividing by it.
        rowHeight_ = std::max(1, itemDelegate() ? itemDelegate()->sizeHint(option, first).height() : fontMetrics().height());
    }

    QScrollBar* v = verticalScrollBar();
    // The range is brought up to date right here. A queued applyRowRange may still arrive; it
    // merely sets the same kind of range from the values of that moment.
    rangePending_ = false;
    v->setSingleStep(rowHeight_);
    v->setPageStep(std::max(1, area.height()));
    // Example: 20 shown rows of 18 pixels make 360; in an area 300 high the bar runs from 0 to 60.
    // When everything fits, the range is 0 to 0.
    v->setRange(0, std::max(0, flatCount_ * rowHeight_ - area.height()));
    QScrollBar* h = horizontalScrollBar();
    h->setSingleStep(20);
    h->setPageStep(std::max(1, area.width()));
    h->setRange(0, std::max(0, header_->length() - area.width()));
    QAbstractItemView::updateGeometries();
}

// ---- Expansion ----

bool hvUsersTree::isExpanded(const QModelIndex& index) const
{
    return index.isValid() && index.parent() == rootIndex() && spanOf(index.row());
}

void hvUsersTree::setExpanded(const QModelIndex& index, bool expand)
{
    // Only top-level rows open and fold. A call that would change nothing ends here, so expanded
    // and collapsed are emitted for real changes alone and a row never gets into expanded_ twice.
    if (!index.isValid() || index.model() != model() || index.parent() != rootIndex() || isExpanded(index) == expand)
        return;
    const QModelIndex row = index.siblingAtColumn(0);
    if (expand) {
        expanded_.push_back(QPersistentModelIndex(row));
    } else {
        std::erase(expanded_, QPersistentModelIndex(row));
        // The current row does not stay hidden under a folded parent.
        if (selectionModel() && currentIndex().parent() == row)
            selectionModel()->setCurrentIndex(row, QItemSelectionModel::NoUpdate);
    }
    // Has to precede the signals below, since isExpanded reads spans_ and a connected slot would
    // otherwise see the old state.
    relayout();
    scheduleRowRange();
    // Rows above the toggled one keep their place, so the repaint begins at the row itself and
    // runs to the bottom.
    updateFrom(flatRow(row));
    if (expand)
        emit expanded(row);
    else
        emit collapsed(row);
}

// ---- Rows ----

QModelIndex hvUsersTree::indexBelow(const QModelIndex& index) const
{
    const int flat = flatRow(index);
    return flat < 0 ? QModelIndex() : flatIndex(flat + 1);
}

QModelIndex hvUsersTree::indexAbove(const QModelIndex& index) const
{
    const int flat = flatRow(index);
    // Position 0 has nothing above it, and -1 means the row is not shown; both give an invalid
    // index.
    return flat < 1 ? QModelIndex() : flatIndex(flat - 1);
}

QRect hvUsersTree::rowRect(int flat) const
{
    return QRect(0, flat * rowHeight_ - verticalOffset(), viewport()->width(), rowHeight_);
}

// The result is in viewport coordinates and may lie outside the visible area. A row that is not
// shown or a cell in a hidden column gives an empty rectangle.
QRect hvUsersTree::visualRect(const QModelIndex& index) const
{
    const int flat = flatRow(index);
    if (flat < 0)
        return {};
    const int y = flat * rowHeight_ - verticalOffset();
    if (spansColumns(index))
        return QRect(-horizontalOffset(), y, header_->length(), rowHeight_);
    if (header_->isSectionHidden(index.column()))
        return {};
    return QRect(header_->sectionViewportPosition(index.column()), y, header_->sectionSize(index.column()), rowHeight_);
}

QModelIndex hvUsersTree::indexAt(const QPoint& point) const
{
    const int y = point.y() + verticalOffset();
    // Tested before dividing, because integer division rounds toward zero: -5 / 18 is 0 and would
    // wrongly hit the first row.
    if (y < 0)
        return {};
    const QModelIndex row = flatIndex(y / rowHeight_);
    const int column = header_->logicalIndexAt(point.x());
    if (!row.isValid() || column < 0)
        return {};
    // Any point on a parent row means its column 0 index. Points to the right of the last column
    // have already been answered with an invalid index, on parent rows too.
    return spansColumns(row) ? row : row.siblingAtColumn(column);
}

void hvUsersTree::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    const int flat = flatRow(index);
    // holdScroll_ is set while rows are being removed, when a change of current row must not move
    // the list.
    if (flat < 0 || holdScroll_)
        return;
    // A scroll bar clips values to its range. Right after an insert the range is still the old
    // one, so the end of the list could not be reached without applying the pending range first.
    if (rangePending_)
        applyRowRange();
    QScrollBar* v = verticalScrollBar();
    const int top = flat * rowHeight_;
    const int height = viewport()->height();
    switch (hint) {
    case PositionAtTop:
        v->setValue(top);
        break;
    case PositionAtBottom:
        v->setValue(top + rowHeight_ - height);
        break;
    case PositionAtCenter:
        v->setValue(top - (height - rowHeight_) / 2);
        break;
    case EnsureVisible:
        // Scrolls by the least amount. Row 20 of 18 pixels spans 360 to 378; with an area 300 high
        // and the bar at 0, the value becomes 378 - 300 = 78.
        if (top < v->value())
            v->setValue(top);
        else if (top + rowHeight_ > v->value() + height)
            v->setValue(top + rowHeight_ - height);
        break;
    }
    if (spansColumns(index) || header_->isSectionHidden(index.column()))
        return;
    QScrollBar* h = horizontalScrollBar();
    const int left = header_->sectionPosition(index.column());
    const int width = header_->sectionSize(index.column());
    if (left < h->value())
        h->setValue(left);
    else if (left + width > h->value() + viewport()->width())
        h->setValue(std::min(left, left + width - viewport()->width()));
}

// Works on flat positions, so the cursor passes from the last child of one group to the next
// parent row. Except for an empty list the answer is a shown row in column 0.
QModelIndex hvUsersTree::moveCursor(CursorAction action, Qt::KeyboardModifiers)
{
    const QModelIndex current = currentIndex();
    const int flat = flatRow(current);
    // There is no current row, or it is not shown: start at the top. In an empty list flatIndex(0)
    // is invalid.
    if (flat < 0)
        return flatIndex(0);
    const int last = flatCount_ - 1;
    // Whole rows that fit, so 300 / 18 gives 16. At least 1, or the page keys would not move in a
    // very low area.
    const int page = std::max(1, viewport()->height() / rowHeight_);
    const QModelIndex row = current.siblingAtColumn(0);
    const bool top = row.parent() == rootIndex();
    switch (action) {
    case MoveUp:
    case MovePrevious:
        return flatIndex(std::max(0, flat - 1));
    case MoveDown:
    case MoveNext:
        return flatIndex(std::min(last, flat + 1));
    case MovePageUp:
        return flatIndex(std::max(0, flat - page));
    case MovePageDown:
        return flatIndex(std::min(last, flat + page));
    case MoveHome:
        return flatIndex(0);
    case MoveEnd:
        return flatIndex(last);
    case MoveLeft:
        // Left folds an open parent, and from a child goes to its parent.
        if (top && isExpanded(row)) {
            collapse(row);
            return row;
        }
        return top ? row : row.parent();
    case MoveRight:
        // Right opens a closed parent, and from an open one goes to its first child.
        if (top && model()->rowCount(row) > 0) {
            if (!isExpanded(row)) {
                expand(row);
                return row;
            }
            return model()->index(0, 0, row);
        }
        return row;
    }
    return row;
}

int hvUsersTree::horizontalOffset() const { return horizontalScrollBar()->value(); }

int hvUsersTree::verticalOffset() const { return verticalScrollBar()->value(); }

bool hvUsersTree::isIndexHidden(const QModelIndex& index) const { return header_->isSectionHidden(index.column()); }

// Selects the rows the rectangle crosses.
void hvUsersTree::setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command)
{
    if (!model() || !selectionModel())
        return;
    // A selection dragged upward or leftward arrives with negative size; normalizing puts the top
    // above the bottom before the rows are counted.
    const QRect r = rect.normalized();
    const int first = std::max(0, (r.top() + verticalOffset()) / rowHeight_);
    // The bottom is held to the last row, so dragging into the empty area below selects up to the
    // end. In an empty list last becomes -1 and the loop in selectFlatRows does not run.
    const int last = std::min(flatCount_ - 1, (std::max(0, r.bottom() + verticalOffset())) / rowHeight_);
    selectFlatRows(first, last, command);
}

// Selects shown rows from first to last, as one range per run of siblings.
void hvUsersTree::selectFlatRows(int first, int last, QItemSelectionModel::SelectionFlags command)
{
    // A selection range must lie under one parent, while shown rows mix both levels. With rows 0
    // and 2 open as 3 and 2 children, positions 2 to 6 give three ranges: children 1 and 2 of row
    // 0, top-level rows 1 and 2, and child 0 of row 2.
    const int lastColumn = model()->columnCount(rootIndex()) - 1;
    QItemSelection selection;
    QModelIndex runFirst, runLast;
    auto flush = [&] {
        if (runFirst.isValid())
            selection.append(QItemSelectionRange(runFirst, runLast.siblingAtColumn(lastColumn)));
    };
    for (int flat = first; flat <= last; ++flat) {
        const QModelIndex index = flatIndex(flat);
        if (runFirst.isValid() && index.parent() == runFirst.parent() && index.row() == runLast.row() + 1) {
            runLast = index;
            continue;
        }
        flush();
        runFirst = runLast = index;
    }
    flush();
    // One call for all runs, so the selection changes once. It is made even when nothing was
    // collected, which lets a command that clears still clear.
    selectionModel()->select(selection, command);
}

// Ctrl+A: every shown row of both levels.
void hvUsersTree::selectAll()
{
    if (!model() || !selectionModel() || selectionMode() == SingleSelection || selectionMode() == NoSelection)
        return;
    // ClearAndSelect replaces whatever was selected, including rows under folded parents, which
    // are not shown and so are not taken in.
    selectFlatRows(0, flatCount_ - 1, QItemSelectionModel::ClearAndSelect);
}

// Typing goes to the first shown row whose name starts with what was typed, looking from the row
// after the current one; letters typed in quick succession add up.
void hvUsersTree::keyboardSearch(const QString& search)
{
    if (!model() || search.isEmpty() || flatCount_ == 0)
        return;
    // The text starts afresh for the first key and after a pause longer than the platform's typing
    // interval.
    if (!searchTyped_.isValid() || searchTyped_.elapsed() > QApplication::keyboardInputInterval())
        searchText_.clear();
    searchTyped_.start();
    // The same single letter typed again is not added, so "a", "a" steps through the names
    // starting with "a" instead of looking for "aa".
    const bool again = searchText_.size() == 1 && search == searchText_;
    if (!again)
        searchText_ += search;
    const int current = flatRow(currentIndex().siblingAtColumn(0));
    // A single letter looks beyond the current row; a longer text begins at the current row, so
    // "an" stays on a row already reached by "a" if it still matches.
    const int start = current < 0 ? 0 : searchText_.size() == 1 ? current + 1 : current;
    for (int k = 0; k < flatCount_; ++k) {
        // The search wraps around: with 8 rows and the last one current, start is 8 and the first
        // position tried is 8 % 8 = 0. The loop tries each row once.
        const QModelIndex index = flatIndex((start + k) % flatCount_);
        if (index.data().toString().startsWith(searchText_, Qt::CaseInsensitive)) {
            selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            return;
        }
    }
}

QRegion hvUsersTree::visualRegionForSelection(const QItemSelection& selection) const
{
    QRegion region;
    const QRect area = viewport()->rect();
    for (const QItemSelectionRange& range : selection) {
        if (!range.isValid())
            continue;
        // Ranges under a folded parent have no position and are skipped. For a top-level range,
        // the band from first to last also covers the children shown between them, which costs
        // some repainting but misses no selected row.
        const int top = flatRow(QModelIndex(range.topLeft()).siblingAtColumn(0));
        const int bottom = flatRow(QModelIndex(range.bottomRight()).siblingAtColumn(0));
        if (top < 0 || bottom < 0)
            continue;
        const QRect rows(0, top * rowHeight_ - verticalOffset(), area.width(), (bottom - top + 1) * rowHeight_);
        region += rows.intersected(area);
    }
    return region;
}

// ---- Model changes: only what moved is repainted ----

void hvUsersTree::updateFlatRows(int first, int last)
{
    // A position of -1 is accepted and does nothing, so callers pass the result of flatRow without
    // checking it.
    if (first < 0 || last < first)
        return;
    const QRect rows(0, first * rowHeight_ - verticalOffset(), viewport()->width(), (last - first + 1) * rowHeight_);
    const QRect shown = rows.intersected(viewport()->rect());
    if (!shown.isEmpty())
        viewport()->update(shown);
}

void hvUsersTree::updateFrom(int flat)
{
    if (flat < 0)
        return;
    const int top = flat * rowHeight_ - verticalOffset();
    const QRect area = viewport()->rect();
    if (top > area.bottom())
        return;
    // For changes that shift everything below a row. The rectangle may reach past the bottom; the
    // viewport clips it.
    viewport()->update(QRect(0, std::max(0, top), area.width(), area.height()));
}

// The scroll range follows the row count once per pass of the event loop: setting it lays out the
// scroll area's bars again, which a burst of joins and leaves need do only once.
void hvUsersTree::scheduleRowRange()
{
    if (rangePending_)
        return;
    rangePending_ = true;
    // Queued, so it runs when control returns to the event loop, after the whole burst of changes.
    // rangePending_ tells scrollTo in the meantime that the range is behind.
    QMetaObject::invokeMethod(this, &hvUsersTree::applyRowRange, Qt::QueuedConnection);
}

void hvUsersTree::applyRowRange()
{
    rangePending_ = false;
    verticalScrollBar()->setRange(0, std::max(0, flatCount_ * rowHeight_ - viewport()->height()));
}

void hvUsersTree::dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>&)
{
    // A change that does not name a range under one parent gives no band to work out, so
    // everything is repainted.
    if (!topLeft.isValid() || !bottomRight.isValid() || topLeft.parent() != bottomRight.parent()) {
        viewport()->update();
        return;
    }
    const QModelIndex parent = topLeft.parent();
    const int first = topLeft.row(), last = bottomRight.row();
    // Top-level rows of a range can lie far apart (the group rows with their users between);
    // each is repainted on its own. A long range is one band.
    if (parent == rootIndex() && !spans_.empty() && last - first < 64) {
        for (int row = first; row <= last; ++row) {
            const int flat = flatRow(model()->index(row, 0, parent));
            updateFlatRows(flat, flat);
        }
        return;
    }
    updateFlatRows(flatRow(topLeft.siblingAtColumn(0)), flatRow(bottomRight.siblingAtColumn(0)));
}

void hvUsersTree::rowsInserted(const QModelIndex& parent, int start, int end)
{
    QAbstractItemView::rowsInserted(parent, start, end);
    // Rows added under a folded parent are not shown, so neither positions nor range change.
    if (parent != rootIndex() && !expandedTop(parent))
        return;
    relayout();
    scheduleRowRange();
    // Asked after relayout, so this is the position the first new row has now; everything from
    // there down has shifted.
    updateFrom(flatRow(model()->index(start, 0, parent)));
    // The rows moved under a mouse that stood still and sends no event, so the row under it is
    // worked out again. A negative x means the mouse is not over the list.
    if (hoverPos_.x() >= 0)
        updateHover(hoverPos_);
}

void hvUsersTree::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    // When the current row goes, Qt makes a neighbour current; the list stays where it is until
    // the rows are gone.
    holdScroll_ = true;
    QAbstractItemView::rowsAboutToBeRemoved(parent, start, end);
    // Taken while the rows still exist, because they have no index afterwards. It stays -1 when
    // they are not shown, which makes the later updateFrom do nothing.
    removedFlat_ = parent == rootIndex() || expandedTop(parent) ? flatRow(model()->index(start, 0, parent)) : -1;
}

void hvUsersTree::afterRowsRemoved(const QModelIndex& parent, int, int)
{
    // Released before the early return, or removing rows under a folded parent would leave
    // scrolling blocked.
    holdScroll_ = false;
    if (parent != rootIndex() && !expandedTop(parent))
        return;
    relayout();
    scheduleRowRange();
    updateFrom(removedFlat_);
    removedFlat_ = -1;
    if (hoverPos_.x() >= 0)
        updateHover(hoverPos_);
}

void hvUsersTree::afterRowsMoved(const QModelIndex& from, int start, int end, const QModelIndex& to, int row)
{
    const int was = removedFlat_;
    removedFlat_ = -1;
    relayout();
    const int count = end - start + 1;
    // The target row is counted as before the move, so the moved rows have to be taken off when
    // they came from above under the same parent. Moving rows 1 and 2 to before row 5 puts the
    // first at 5 - 2 = 3.
    const int now = flatRow(model()->index(from == to && row > start ? row - count : row, 0, to));
    // Both places are hidden under folded parents, so there is nothing to repaint.
    if (was < 0 && now < 0) {
        scheduleRowRange();
        return;
    }
    if (was < 0 || now < 0) {
        scheduleRowRange();
        // One place is shown and the other not, so the number of shown rows changed. Both
        // arguments then name the shown position, and all from there down is repainted.
        updateFrom(std::max(0, std::min(was < 0 ? now : was, now < 0 ? was : now)));
        return;
    }
    // Shown rows changed places and the total stayed the same, so the scroll range is left alone.
    // With 2 rows moved from position 1 to 3, positions 1 to 4 are repainted.
    updateFlatRows(std::min(was, now), std::max(was, now) + count - 1);
}

void hvUsersTree::afterLayoutChanged()
{
    // After a sort the expanded rows have new numbers, and spans_ must be rebuilt from them before
    // geometry and painting use it.
    relayout();
    updateGeometries();
    viewport()->update();
}

// ---- Events ----

void hvUsersTree::updateHover(const QPoint& pos)
{
    // The point is kept, not just the row, so that the hovered row can be found again after
    // scrolling or row changes.
    hoverPos_ = pos;
    int flat = -1;
    if (viewport()->rect().contains(pos)) {
        flat = (pos.y() + verticalOffset()) / rowHeight_;
        if (flat >= flatCount_)
            flat = -1;
    }
    // Mouse moves within one row end here, so no repaint is requested for them.
    if (flat == hoverFlat_)
        return;
    updateFlatRows(hoverFlat_, hoverFlat_);
    updateFlatRows(flat, flat);
    hoverFlat_ = flat;
}

bool hvUsersTree::viewportEvent(QEvent* e)
{
    switch (e->type()) {
    case QEvent::HoverEnter:
    case QEvent::HoverMove:
        updateHover(static_cast<QHoverEvent*>(e)->position().toPoint());
        break;
    case QEvent::HoverLeave:
    case QEvent::Leave:
        // The point lies outside the viewport, so no row is hot, and its negative x keeps later
        // scrolls and row changes from bringing the highlight back.
        updateHover(QPoint(-1, -1));
        break;
    case QEvent::Resize: {
        // The base class passes the viewport's resize on to resizeEvent; the flag lets that
        // handler tell it from a resize of the tree itself.
        clientResize_ = true;
        const bool handled = QAbstractItemView::viewportEvent(e);
        clientResize_ = false;
        return handled;
    }
    default:
        break;
    }
    return QAbstractItemView::viewportEvent(e);
}

void hvUsersTree::changeEvent(QEvent* e)
{
    QAbstractItemView::changeEvent(e);
    if (e->type() == QEvent::FontChange || e->type() == QEvent::StyleChange) {
        doItemsLayout();
        // doItemsLayout repaints only on a changed layout, but a new font or style changes the
        // look even when the row height stays the same.
        viewport()->update();
    }
}

void hvUsersTree::mousePressEvent(QMouseEvent* e)
{
    const QPoint pos = e->position().toPoint();
    // The list hears of each press, including those that return early below and never reach the
    // base class, which is what would change the selection.
    hvUsersList::Node* node = list_.NodeAt(pos);
    list_.TreeMouseDown(e->button(), e->modifiers(), pos);
    // A right click on a selected row keeps the selection; a left click on a parent row toggles
    // it and selects nothing.
    if (e->button() == Qt::RightButton && node && list_.IsNodeSelected(node))
        return;
    if (e->button() == Qt::LeftButton && node && list_.IsParentNode(node)) {
        // Remembered until the button is released, so that mouseMoveEvent can hold back the drag
        // selection the base class would start.
        pressSwallowed_ = true;
        return;
    }
    QAbstractItemView::mousePressEvent(e);
}

void hvUsersTree::mouseReleaseEvent(QMouseEvent* e)
{
    pressSwallowed_ = false;
    QAbstractItemView::mouseReleaseEvent(e);
    // Called after the base class, which may still change the selection on release, so the list
    // sees the outcome.
    list_.TreeMouseUp(e->button(), e->modifiers(), e->position().toPoint());
}

void hvUsersTree::mouseDoubleClickEvent(QMouseEvent* e)
{
    // A double click is two clicks for the list (the second press arrives here).
    mousePressEvent(e);
}

void hvUsersTree::mouseMoveEvent(QMouseEvent* e)
{
    updateHover(e->position().toPoint());
    // Moving with the button held after a press on a group row selects nothing.
    if (pressSwallowed_ && (e->buttons() & Qt::LeftButton))
        return;
    QAbstractItemView::mouseMoveEvent(e);
}

QVariant hvUsersTree::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query != Qt::ImCursorRectangle)
        return QAbstractItemView::inputMethodQuery(query);
    // The rectangle follows the current row or, without one, the first selected index.
    QModelIndex row = currentIndex();
    if (!row.isValid() && selectionModel() && selectionModel()->hasSelection())
        row = selectionModel()->selectedIndexes().constFirst();
    const QRect rect = row.isValid() ? visualRect(row) : QRect();
    // visualRect answers in viewport coordinates, while the query is answered in the tree's own,
    // which start above the header.
    return rect.isValid() ? QRect(viewport()->mapTo(this, rect.topLeft()), rect.size()) : QRect();
}

void hvUsersTree::keyPressEvent(QKeyEvent* e)
{
    // The key ends here only if the list reports that it acted; otherwise it goes on to the
    // handling below.
    if (IsKeyboardMenuKey(e) && list_.TreeKeyAction(93))
        return;
    // Plus and minus open and fold the parent of the current row.
    if ((e->key() == Qt::Key_Plus || e->key() == Qt::Key_Minus) && currentIndex().isValid()) {
        QModelIndex row = currentIndex().siblingAtColumn(0);
        if (row.parent() != rootIndex())
            row = row.parent();
        // setExpanded ignores a row already in the wanted state. The key is accepted either way,
        // so plus and minus do not reach the base class and its type-ahead search.
        if (spansColumns(row))
            setExpanded(row, e->key() == Qt::Key_Plus);
        e->accept();
        return;
    }
    QAbstractItemView::keyPressEvent(e);
}

void hvUsersTree::focusInEvent(QFocusEvent* e)
{
    QAbstractItemView::focusInEvent(e);
    list_.TreeEnter();
}

void hvUsersTree::focusOutEvent(QFocusEvent* e)
{
    QAbstractItemView::focusOutEvent(e);
    // A menu opening over the list, or another window taking the focus, leaves the list's
    // selection for what follows (the menu's items act on it).
    if (e->reason() != Qt::PopupFocusReason && e->reason() != Qt::ActiveWindowFocusReason)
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
    const QPoint pos = e->position().toPoint();
    list_.TreeDragOver(list_.NodeAt(pos));
    e->acceptProposedAction();
    // Near the top or bottom edge the list scrolls to bring more users under the files.
    const int margin = autoScrollMargin();
    // With a margin of 16 and an area 300 high, scrolling starts at y below 16 or above 284.
    if (hasAutoScroll() && (pos.y() < margin || pos.y() > viewport()->height() - margin))
        startAutoScroll();
}

void hvUsersTree::dragLeaveEvent(QDragLeaveEvent* e)
{
    list_.TreeDragLeave();
    QAbstractItemView::dragLeaveEvent(e);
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
    QAbstractItemView::resizeEvent(e);
    // The client area's resizes come here too. A scroll bar coming or going changes only its
    // height, which the columns do not follow (refitting them could bring the bar back).
    const bool clientHeightOnly = clientResize_ && e->oldSize().width() == e->size().width();
    if (!clientHeightOnly)
        list_.FitAutoSizeColumn();
    list_.TreeResize();
}

void hvUsersTree::scrollContentsBy(int dx, int)
{
    if (dx != 0)
        header_->setOffset(horizontalScrollBar()->value());
    // Scrolling puts another row under a mouse that has not moved.
    if (hoverPos_.x() >= 0)
        updateHover(hoverPos_);
    list_.TreeScroll();
    // The tiled background moves with the rows; a fixed one needs the whole area again.
    viewport()->update();
}

void hvUsersTree::paintEvent(QPaintEvent* e)
{
    QPainter painter(viewport());
    const QImage& picture = list_.BackgroundPicture;
    const bool tiled = !picture.isNull() && picture.width() > 0 && picture.height() > 0 && !list_.StaticBackground;
    // Converting the image is costly, so the pixmap is kept and made again only when the picture's
    // cache key shows a different or modified image.
    if (tiled && tileKey_ != picture.cacheKey()) {
        tile_ = QPixmap::fromImage(picture);
        tileKey_ = picture.cacheKey();
    }
    // Each rectangle of the area on its own: two rows far apart do not repaint those between.
    for (const QRect& area : e->region()) {
        painter.setClipRect(area);
        // The viewport is marked as painting every pixel itself, so the base colour goes down
        // first; a picture may be transparent or not cover the area.
        painter.fillRect(area, palette().color(QPalette::Base));
        if (tiled)
            painter.drawTiledPixmap(viewport()->rect(), tile_, QPoint(-list_.BackgroundOffsetX, -list_.BackgroundOffsetY));
        else if (!picture.isNull() && picture.width() > 0 && picture.height() > 0)
            painter.drawImage(QPoint(list_.BackgroundOffsetX, list_.BackgroundOffsetY), picture);
        if (!model() || flatCount_ == 0)
            continue;
        // Only rows touching this rectangle are painted. With no scrolling and rows of 18, an area
        // from y 40 to 75 covers positions 2 to 4.
        const int first = std::max(0, (area.top() + verticalOffset()) / rowHeight_);
        const int last = std::min(flatCount_ - 1, (area.bottom() + verticalOffset()) / rowHeight_);
        for (int flat = first; flat <= last; ++flat)
            paintRow(painter, flat, area);
    }
}

void hvUsersTree::paintRow(QPainter& painter, int flat, const QRect& area)
{
    const QModelIndex row = flatIndex(flat);
    if (!row.isValid())
        return;
    QStyleOptionViewItem option;
    initViewItemOption(&option);
    // The base option describes the widget as a whole; these three states are decided here for
    // each row or cell.
    option.state &= ~(QStyle::State_Selected | QStyle::State_MouseOver | QStyle::State_HasFocus);
    if (!isEnabled())
        option.state &= ~QStyle::State_Enabled;
    if (flat == hoverFlat_)
        option.state |= QStyle::State_MouseOver;
    const QModelIndex current = currentIndex();
    // Compares row and parent but not column, so every cell of the current row carries the focus
    // state.
    if (hasFocus() && current.isValid() && current.row() == row.row() && current.parent() == row.parent())
        option.state |= QStyle::State_HasFocus;
    const int y = flat * rowHeight_ - verticalOffset();
    auto paintCell = [&](const QModelIndex& index, const QRect& rect) {
        QStyleOptionViewItem cell = option;
        cell.rect = rect;
        if (selectionModel() && selectionModel()->isSelected(index))
            cell.state |= QStyle::State_Selected;
        itemDelegateForIndex(index)->paint(&painter, cell, index);
    };
    if (spansColumns(row)) {
        paintCell(row, QRect(-horizontalOffset(), y, header_->length(), rowHeight_));
        return;
    }
    // Columns can be dragged into another order, so the walk goes by visual place and asks for the
    // logical column, which is what the model knows.
    for (int visual = 0; visual < header_->count(); ++visual) {
        const int column = header_->logicalIndex(visual);
        if (header_->isSectionHidden(column))
            continue;
        const QRect cell(header_->sectionViewportPosition(column), y, header_->sectionSize(column), rowHeight_);
        if (cell.right() < area.left() || cell.left() > area.right())
            continue;
        paintCell(row.siblingAtColumn(column), cell);
    }
}

// ---- Delegate ----

QString FitGroupRowText(const QString& text, const QFontMetrics& metrics, int width)
{
    // Shortens a group caption so that the name gives way and the bracketed count at the end stays
    // readable. If 100 pixels are available and " (12)" takes 30, the name is cut to 70.
    if (metrics.horizontalAdvance(text) <= width)
        return text;
    const int open = int(text.lastIndexOf(QStringLiteral(" (")));
    // Using the last " (" keeps brackets within the name: "A (b) (3)" splits into "A (b)" and "
    // (3)". Text without a closing bracket, or with nothing before the opening one, is cut as a
    // whole.
    if (open <= 0 || !text.endsWith(QLatin1Char(')')))
        return metrics.elidedText(text, Qt::ElideRight, width);
    const QString count = text.mid(open);
    const int room = width - metrics.horizontalAdvance(count);
    // Not even the count leaves room, so it is returned alone, without its leading space and
    // without being cut.
    if (room <= 0)
        return count.trimmed();
    return metrics.elidedText(text.left(open), Qt::ElideRight, room) + count;
}

hvUsersListDelegate::hvUsersListDelegate(hvUsersList& list, QObject* parent) : QStyledItemDelegate(parent), list_(list)
{
}

// Paints in layers: tint or cell fill, translucent selection, state picture, text, grid lines. The
// order matters, as a later layer covers an earlier one.
void hvUsersListDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    const hvUsersList::Node* node = list_.NodeOf(index);
    if (!node)
        return;
    const QRect r = option.rect;
    // The view uses one painter for every cell, so pen and font changes must not leak into the
    // next one.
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
        // The blend is held to 0 to 255 and used as opacity, so a rule's cell colour shows through
        // the selection below 255.
        selection.setAlpha(qBound(0, list_.SelectionBlend, 255));
        painter->fillRect(r, selection);
    }
    int x = r.left() + 1;
    const int image = index.data(hvUsersListModel::StateImageRole).toInt();
    if (image >= 0 && image < int(list_.StateImages.size())) {
        const QPixmap& pm = list_.StateImages[size_t(image)];
        painter->drawPixmap(x, r.top() + (r.height() - pm.height()) / 2, pm);
        // The text starts after the picture: with the cell at 0 and a picture 16 wide, x becomes 1
        // + 16 + 2 = 19.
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
    const QString shown = index.data(Qt::DisplayRole).toString();
    // Group rows keep their count when shortened; a user's text is simply cut at the right.
    const QString text = node->IsParentRow ? FitGroupRowText(shown, option.fontMetrics, textRect.width())
                                           : option.fontMetrics.elidedText(shown, Qt::ElideRight, textRect.width());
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
    // Must agree with updateGeometries, which reads the same value directly when this delegate is
    // in use.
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
    // The tree's updateGeometries takes the header's height, and so the viewport's top margin,
    // from here.
    size.setHeight(SkinHeight);
    return size;
}

void hvUsersHeaderView::mouseReleaseEvent(QMouseEvent* e)
{
    // A click with any button sorts; the header itself reports only left clicks.
    const Qt::MouseButton button = e->button();
    // The column is looked up before the base class handles the release, since that can finish
    // dragging a section and change what lies under the mouse.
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
    // Columns 1 and 2 are centred just as the model aligns their cells; the two places have to be
    // changed together.
    const Qt::Alignment align = (logicalIndex == 1 || logicalIndex == 2 ? Qt::AlignHCenter : Qt::AlignLeft) | Qt::AlignVCenter;
    painter->drawText(rect.adjusted(3, 0, -3, 0), int(align), caption);
    painter->restore();
}
