#pragma once
#include <QAbstractItemView>
#include <QHeaderView>
#include <QElapsedTimer>
#include <QPersistentModelIndex>
#include <QPixmap>
#include <QStyledItemDelegate>

#include <vector>

class hvUsersList;

// The tree control of a user list. Its rows are the list's two levels: the top-level rows and the
// children of the expanded ones, all one height. The layout is kept as the expanded top-level rows
// with their child counts, so a row inserted, removed or changed costs the view a step per
// expanded parent and a repaint of the rows that really moved, never a pass over every row.
// Mouse, keyboard, focus, drag-and-drop, resize and scroll events go to the list's handlers, with
// the list's background under the rows; parent rows span every column.
class hvUsersTree : public QAbstractItemView {
    Q_OBJECT
public:
    explicit hvUsersTree(hvUsersList& list, QWidget* parent = nullptr);
    // The list lets go of its controls when its tree goes with the owner window.
    ~hvUsersTree() override;
    hvUsersList& List() const { return list_; }
    // Sets up what the list's look needs: the delegate, the skinned header and the selection.
    void Prepare();

    // ---- Header and columns ----
    QHeaderView* header() const { return header_; }
    void setHeader(QHeaderView* header);
    bool isHeaderHidden() const;
    void setHeaderHidden(bool hide);
    bool isColumnHidden(int column) const;
    void setColumnHidden(int column, bool hide);

    // ---- Expansion (top-level rows only: the list has two levels) ----
    bool isExpanded(const QModelIndex& index) const;
    void setExpanded(const QModelIndex& index, bool expand);
    void expand(const QModelIndex& index) { setExpanded(index, true); }
    void collapse(const QModelIndex& index) { setExpanded(index, false); }

    // ---- Rows ----
    QModelIndex indexBelow(const QModelIndex& index) const;
    QModelIndex indexAbove(const QModelIndex& index) const;
    int rowHeight() const { return rowHeight_; }

    // ---- QAbstractItemView ----
    void setModel(QAbstractItemModel* model) override;
    QRect visualRect(const QModelIndex& index) const override;
    // The current row (else the first selected one), in the tree's own coordinates, as the cursor
    // rectangle: where a menu asked for from the keyboard opens.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;
    QModelIndex indexAt(const QPoint& point) const override;
    void doItemsLayout() override;
    void reset() override;
    void selectAll() override;
    void keyboardSearch(const QString& search) override;

signals:
    void expanded(const QModelIndex& index);
    void collapsed(const QModelIndex& index);

protected:
    QModelIndex moveCursor(CursorAction action, Qt::KeyboardModifiers modifiers) override;
    int horizontalOffset() const override;
    int verticalOffset() const override;
    bool isIndexHidden(const QModelIndex& index) const override;
    void setSelection(const QRect& rect, QItemSelectionModel::SelectionFlags command) override;
    QRegion visualRegionForSelection(const QItemSelection& selection) const override;
    void updateGeometries() override;
    void dataChanged(const QModelIndex& topLeft, const QModelIndex& bottomRight,
                     const QList<int>& roles = QList<int>()) override;
    void rowsInserted(const QModelIndex& parent, int start, int end) override;
    void rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end) override;
    bool viewportEvent(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    // Assistive technology hears of the current row as it moves.
    void currentChanged(const QModelIndex& current, const QModelIndex& previous) override;

    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dragMoveEvent(QDragMoveEvent* e) override;
    void dragLeaveEvent(QDragLeaveEvent* e) override;
    void dropEvent(QDropEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void scrollContentsBy(int dx, int dy) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // An expanded top-level row: its row, its child count and the child rows shown above it.
    struct Span {
        int Row = 0;
        int Children = 0;
        int Before = 0;
        bool operator==(const Span&) const = default;
    };
    // The flat position of a shown row, or -1 for a row under a collapsed parent or deeper.
    int flatRow(const QModelIndex& index) const;
    // The index of column 0 at a flat position (invalid past the last row).
    QModelIndex flatIndex(int flat) const;
    int flatCount() const { return flatCount_; }
    const Span* spanOf(int topRow) const;
    bool spansColumns(const QModelIndex& index) const;
    void relayout();
    bool expandedTop(const QModelIndex& parent) const;
    // Repaints the rows from a flat position down to the bottom of the viewport.
    void updateFrom(int flat);
    void updateFlatRows(int first, int last);
    void selectFlatRows(int first, int last, QItemSelectionModel::SelectionFlags command);
    void updateHover(const QPoint& pos);
    void scheduleRowRange();
    void applyRowRange();
    void afterRowsRemoved(const QModelIndex& parent, int start, int end);
    void afterRowsMoved(const QModelIndex& from, int start, int end, const QModelIndex& to, int row);
    void afterLayoutChanged();
    QRect rowRect(int flat) const;
    void paintRow(QPainter& painter, int flat, const QRect& area);

    hvUsersList& list_;
    QHeaderView* header_ = nullptr;
    std::vector<QPersistentModelIndex> expanded_;
    std::vector<Span> spans_;
    int flatCount_ = 0;
    int rowHeight_ = 18;
    int hoverFlat_ = -1;
    QPoint hoverPos_{-1, -1};
    int removedFlat_ = -1;
    bool geometriesPending_ = false;
    bool clientResize_ = false;
    bool rangePending_ = false;
    bool holdScroll_ = false;
    bool pressSwallowed_ = false;
    QPixmap tile_;
    qint64 tileKey_ = 0;
    QList<QMetaObject::Connection> modelConnections_;
    QString searchText_;
    QElapsedTimer searchTyped_;
};

// The text of a parent row ("In main (4)") as it fits into width: whole when it fits; otherwise
// the name part shortened with an ellipsis and the count in brackets at its end kept whole, since
// the count is what the row tells. A text without such a count is shortened at its end.
QString FitGroupRowText(const QString& text, const QFontMetrics& metrics, int width);

// Draws a user list's rows: the state image, the texts in their colours, the per-user and
// drop-target fills, the tint of the parent rows and the blended selection.
class hvUsersListDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    explicit hvUsersListDelegate(hvUsersList& list, QObject* parent = nullptr);
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    hvUsersList& list_;
};

// The header of a user list, painted from the skin's nine header pieces with the caption on top.
class hvUsersHeaderView : public QHeaderView {
    Q_OBJECT
public:
    explicit hvUsersHeaderView(hvUsersList& list, QWidget* parent = nullptr);
    int SkinHeight = 17;
    QSize sizeHint() const override;

protected:
    void paintSection(QPainter* painter, const QRect& rect, int logicalIndex) const override;
    void mouseReleaseEvent(QMouseEvent* e) override;

private:
    hvUsersList& list_;
};
