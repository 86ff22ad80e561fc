#pragma once
#include <QHeaderView>
#include <QStyledItemDelegate>
#include <QTreeView>

class hvUsersList;

// The tree control of a user list: a tree view whose mouse, keyboard, focus, drag-and-drop,
// resize and scroll events go to the list's handlers, with the list's background under the rows.
class hvUsersTree : public QTreeView {
    Q_OBJECT
public:
    explicit hvUsersTree(hvUsersList& list, QWidget* parent = nullptr);
    // The list lets go of its controls when its tree goes with the owner window.
    ~hvUsersTree() override;
    hvUsersList& List() const { return list_; }
    // Sets up what the list's look needs: no root decoration, no indentation, the delegate and
    // the skinned header.
    void Prepare();

protected:
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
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
    void drawBranches(QPainter*, const QRect&, const QModelIndex&) const override {}

private:
    hvUsersList& list_;
};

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
