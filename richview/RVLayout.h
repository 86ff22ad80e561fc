#pragma once
#include "richview/RVDocument.h"
#include "richview/RVStyle.h"

#include <QPainter>
#include <functional>

// Laying out and painting paragraphs; shared by the view and table cells.
struct RVLayoutContext {
    const RVStyle* style = nullptr;
    bool wordWrap = true;
    // Tables with more rows than this are laid out lazily: rows get estimated heights and are
    // measured for real by RVLayoutTableRows. 0: every table is laid out whole (tables in cells).
    int lazyTableRows = 0;
};

// Lays out paragraph p for the given width; stores the layout and its height in the paragraph.
void RVLayoutPara(RVDocData& d, int p, int width, const RVLayoutContext& ctx);
// Lays out every paragraph of a (cell) document; returns its height.
int RVLayoutDoc(RVDocData& d, int width, const RVLayoutContext& ctx);
// A paragraph's height from its styles' average character widths and line heights, without
// laying it out; block items (breaks, tables) are laid out, as they are cheap to measure or
// cannot be guessed.
int RVEstimateParaHeight(RVDocData& d, int p, int width, const RVLayoutContext& ctx);
int RVEstimateDocHeight(RVDocData& d, int width, const RVLayoutContext& ctx);
// Measures for real the rows of a lazily laid-out table paragraph that meet [y0, y1) (relative
// to the paragraph's top) and lays out their cells; the paragraph's height follows. True when
// any height changed. Anything but such a table: nothing happens.
bool RVLayoutTableRows(RVDocData& d, int p, int y0, int y1, const RVLayoutContext& ctx);
// Releases the cell layouts of a lazily laid-out table's rows outside [y0, y1); their heights stay.
void RVReleaseTableRows(RVDocData& d, int p, int y0, int y1);
// The widest paragraph of a document with nothing wrapped.
int RVNaturalDocWidth(RVDocData& d, const RVLayoutContext& ctx);
// The size a non-text inline item takes.
QSize RVObjectSize(const RVItem& item, int width);

// Selection and hover as the painter needs them, in item positions of the painted document.
struct RVPaintState {
    int selStartItem = -1, selStartOffset = 0, selEndItem = -1, selEndOffset = 0;
    int hoverItem = -1;
    QColor selectionColor;
    QColor selectionText;
    std::function<void(int item, std::vector<std::pair<int, int>>& ranges)> misspelt;
};

// clip (painter coordinates; invalid: none) lets the painter skip lines that are not shown.
void RVPaintPara(QPainter& painter, RVDocData& d, int p, QPointF topLeft, int width, const RVLayoutContext& ctx,
                 const RVPaintState* state, std::vector<RVAnimator::Visible>& animated, const QTransform& toWidget,
                 const QRectF& clip = QRectF());
// The animated pictures of a laid-out paragraph (and its cells) as painting it would report them.
void RVCollectAnimated(RVDocData& d, int p, QPointF topLeft, const QTransform& toWidget,
                       std::vector<RVAnimator::Visible>& animated);
// Paints a whole (cell) document with its top-left at topLeft.
void RVPaintDoc(QPainter& painter, RVDocData& d, QPointF topLeft, int width, const RVLayoutContext& ctx,
                std::vector<RVAnimator::Visible>& animated, const QTransform& toWidget);

// Hit test inside a laid-out paragraph; point relative to its top-left. exact: only a point on an
// item gives an item (-1 otherwise); else the nearest position.
struct RVParaHit {
    int item = -1;      // document item number
    int offset = 0;
    int row = -1, col = -1;
    int cellItem = -1, cellOffset = 0;
};
RVParaHit RVHitPara(RVDocData& d, int p, QPointF point, bool exact);
// The top-left of a position inside a laid-out paragraph, and the line's height.
QPointF RVPosInPara(RVDocData& d, int p, int item, int offset, int* lineHeight);
// Releases the layouts of a paragraph and of the table cells in it; its height stays. A lazily
// laid-out table keeps its rows' geometry (what is exact stays exact).
void RVReleaseLayout(RVDocData& d, int p);
// Control widgets of a laid-out paragraph (and its cells) with their rectangles relative to it.
void RVCollectControls(RVDocData& d, int p, QPointF topLeft, std::vector<std::pair<QWidget*, QRect>>& out);
