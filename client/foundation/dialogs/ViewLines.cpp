/*
 * Two ways to make item views draw separating lines, each installed by one call on a finished
 * view. List lines come from an item delegate that paints over each cell; tree lines come from a
 * style that takes over branch drawing alone. Both helper objects are parented to their view,
 * which neither setter does by itself.
 */
#include "client/foundation/dialogs/ViewLines.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QPainter>
#include <QProxyStyle>
#include <QStyleFactory>
#include <QTreeView>

#include <memory>

void GridLineDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    QStyledItemDelegate::paint(painter, option, index);
    painter->save();
    // The edges are drawn after the cell, so a selection background cannot cover them.
    painter->setPen(option.palette.color(QPalette::Midlight));
    const QRect r = option.rect;
    painter->drawLine(r.bottomLeft(), r.bottomRight());
    painter->drawLine(r.topRight(), r.bottomRight());
    painter->restore();
}

void ShowGridLines(QAbstractItemView* view)
{
    view->setItemDelegate(new GridLineDelegate(view));
}

namespace {

// The desktop's style for everything but a tree's branches, which the classic style draws with
// its dotted lines and boxed signs.
class TreeLinesStyle : public QProxyStyle {
public:
    // The base is a fresh instance made by name, because QProxyStyle takes ownership of the style
    // it is given and must not take the application's own.
    TreeLinesStyle()
        : QProxyStyle(QStyleFactory::create(QApplication::style()->name())),
          lines_(QStyleFactory::create(QStringLiteral("Windows")))
    {
    }
    void drawPrimitive(PrimitiveElement element, const QStyleOption* option, QPainter* painter,
                       const QWidget* widget) const override
    {
        // Without the classic style, branches fall through to the desktop's drawing.
        if (element == PE_IndicatorBranch && lines_) {
            lines_->drawPrimitive(element, option, painter, widget);
            return;
        }
        QProxyStyle::drawPrimitive(element, option, painter, widget);
    }

private:
    std::unique_ptr<QStyle> lines_;
};

}  // namespace

void ShowTreeLines(QTreeView* tree)
{
    auto* style = new TreeLinesStyle;
    style->setParent(tree);
    tree->setStyle(style);
}
