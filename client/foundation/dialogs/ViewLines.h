#pragma once
#include <QStyledItemDelegate>

class QAbstractItemView;
class QTreeView;

// The lines a report-style list or a folder tree draws between its items.

// Draws each cell as usual, then its bottom and right edges in the palette's light mid tone: the
// list's horizontal and vertical grid lines.
class GridLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// Gives a list grid lines between its rows and columns.
void ShowGridLines(QAbstractItemView* view);

// Gives a tree dotted lines from each item to its parent and its siblings, with the boxed plus or
// minus of a folder, whatever the desktop's style draws for branches.
void ShowTreeLines(QTreeView* tree);
