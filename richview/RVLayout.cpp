/*
 * Lays out, measures, paints and hit-tests documents whose paragraphs hold text with inline
 * objects, a break, or a table with a document in each cell. RVLayoutPara stores a layout in the
 * paragraph, and painting, hit testing and caret placement read it, so it has to exist first. Item
 * positions count the items' own characters, layout positions also count the zero-width spaces put
 * into long runs; ToLayout and FromLayout convert between them. Long tables start from estimated
 * row heights, which RVLayoutTableRows replaces with measured ones for a given range.
 */
#include "richview/RVLayout.h"

#include <QFontMetricsF>
#include <QTextOption>
#include <cmath>

namespace {

// Pixels above and below the line of a break. The layout reserves them and the painter skips them,
// so both have to use the same value.
constexpr int BreakPadding = 4;
// The longest run laid out without a break opportunity. Wrapping looks for a word's end before it
// breaks anywhere, which costs the square of the word's length: a million characters without a
// space froze the window for a minute. Shorter runs (long links, say) wrap as before.
constexpr int LongRun = 256;
constexpr QChar ZeroWidthSpace(0x200B);

bool IsBreakOpportunity(QChar c)
{
    // isSpace() is false for U+200B, which Unicode classes as a format character, so it is tested
    // apart.
    return c.isSpace() || c == ZeroWidthSpace;
}

// Puts a zero-width space into every stretch of more than LongRun characters without a break
// opportunity; the format ranges move along. Never splits a surrogate pair or a mark from its base.
void BreakLongRuns(QString& text, QList<QTextLayout::FormatRange>& formats, RVParaLayout& L)
{
    // Taken before anything is inserted, so textLength is an item position. RVPaintPara uses it as
    // the end of a selection that runs past the paragraph.
    L.textLength = int(text.size());
    if (text.size() <= LongRun)
        return;
    int run = 0;
    for (int i = 0; i < int(text.size()); ++i) {
        const QChar c = text[i];
        if (IsBreakOpportunity(c)) {
            run = 0;
            continue;
        }
        // The breaks are positions in the text as it was. 600 letters without a space get breaks
        // at 256 and 512, and the text grows to 602 characters. When the limit falls on a low
        // surrogate or a mark, the break waits for the next character that may follow one.
        if (run >= LongRun && !c.isLowSurrogate() && !c.isMark()) {
            L.breaks.push_back(i);
            run = 0;
        }
        ++run;
    }
    if (L.breaks.empty())
        return;
    QString broken;
    broken.reserve(text.size() + qsizetype(L.breaks.size()));
    int from = 0;
    for (int b : L.breaks) {
        broken.append(QStringView(text).mid(from, b - from));
        broken.append(ZeroWidthSpace);
        from = b;
    }
    broken.append(QStringView(text).mid(from));
    text = std::move(broken);
    // Both ends are mapped, not the length, so a range with a break inside it grows along with the
    // text. The end has to be worked out first, because it needs the old start.
    for (auto& f : formats) {
        const int end = L.ToLayout(f.start + f.length);
        f.start = L.ToLayout(f.start);
        f.length = end - f.start;
    }
}

// Declared ahead because the two lead into each other: a paragraph may hold a table, and the
// table's cells hold paragraphs.
int LayoutTableItem(RVTable& t, RVTableLayout& out, int avail, const RVLayoutContext& ctx);

// Length in item positions: a text item counts its characters, any other item counts 1 for the
// placeholder character that RVLayoutPara adds for it.
int ItemLayoutLength(const RVItem& item)
{
    return item.type == RVItemType::Text ? int(item.text.size()) : 1;
}

} // namespace

// Size of an inline object in pixels. The width passed in is the room inside the paragraph's
// indents and matters only for controls sized in percent.
QSize RVObjectSize(const RVItem& item, int width)
{
    if (!item.data)
        return {};
    switch (item.type) {
    case RVItemType::Picture:
    case RVItemType::HotPicture:
        return item.data->graphic ? item.data->graphic->Size() : QSize(16, 16);
    case RVItemType::Control: {
        QWidget* w = item.data->control;
        if (!w)
            return QSize(1, 1);
        QSize s = w->size();
        // Until a widget has been given a size, size() holds only a default, so the hint is used.
        // A widget without a hint reports an invalid size, which expandedTo raises to 1 by 1.
        if (!w->testAttribute(Qt::WA_Resized))
            s = w->sizeHint().expandedTo(QSize(1, 1));
        // Two pixels are kept free: 50 percent of 500 gives 248. The result never drops below 1.
        if (item.data->controlWidthPercent > 0)
            s.setWidth(std::max(1, width * item.data->controlWidthPercent / 100 - 2));
        return s;
    }
    default:
        return {};
    }
}

// Lays out paragraph p and replaces its stored layout and height. The width includes the indents
// and is kept in the layout, which is how RVLayoutDoc sees whether the layout still fits. The new
// layout is built aside and moved into the paragraph as the last step.
void RVLayoutPara(RVDocData& d, int p, int width, const RVLayoutContext& ctx)
{
    RVPara& para = d.paras[size_t(p)];
    auto L = std::make_unique<RVParaLayout>();
    L->width = width;
    const RVParaStyle& ps = ctx.style->ParaStyle(para.paraStyle);
    const int first = d.ParaFirst(p);
    const int end = d.ParaEnd(p);
    const int avail = std::max(1, width - ps.LeftIndent - ps.RightIndent);
    // The space above and below counts only when the paragraph has a background colour.
    // RVPaintPara applies the same rule for the top, and the two have to agree.
    const int top = ps.BackgroundColor.isValid() ? ps.BorderTop : 0;
    const int bottom = ps.BackgroundColor.isValid() ? ps.BorderBottom : 0;

    RVItem& firstItem = d.items[size_t(first)];
    // A block alone in its paragraph gets no text lines, so code that reads lines has to expect a
    // line count of 0 for it.
    if (end - first == 1 && firstItem.IsBlock()) {
        L->itemStart.push_back(0);
        if (firstItem.type == RVItemType::Table && firstItem.data && firstItem.data->table) {
            L->table = std::make_unique<RVTableLayout>();
            // Tables stand at the paragraph's top-left: no indents, no background offsets.
            L->height = LayoutTableItem(*firstItem.data->table, *L->table, width, ctx);
            L->naturalWidth = L->table->size.width();
        } else {
            // A break of width 2 without a background takes 2 + 2 * 4 = 10 pixels. Its natural
            // width is 0 because it fills whatever room there is and must not widen a table
            // column.
            const int w = firstItem.data ? std::max(1, firstItem.data->breakWidth) : 1;
            L->height = w + 2 * BreakPadding + top + bottom;
            L->naturalWidth = 0;
        }
        para.height = L->height;
        para.layout = std::move(L);
        return;
    }

    // One layout per paragraph: text runs as they are, every inline object as one placeholder
    // character whose letter spacing makes it exactly as wide as the object.
    QString text;
    QList<QTextLayout::FormatRange> formats;
    L->itemStart.reserve(size_t(end - first));
    int baseStyle = -1;
    for (int i = first; i < end; ++i) {
        const RVItem& item = d.items[size_t(i)];
        // There is one entry per item, empty text items included, so that i - first can index the
        // list. The values are item positions and stay so after BreakLongRuns; readers pass them
        // through ToLayout when they need a place in the layout.
        L->itemStart.push_back(int(text.size()));
        if (item.type == RVItemType::Text) {
            if (baseStyle < 0)
                baseStyle = item.style;
            if (item.text.isEmpty())
                continue;
            QString run = item.text;
            // QTextLayout breaks lines at U+2028 and not at a line feed. Each replacement is one
            // character for one, so offsets into item.text stay valid in the layout.
            for (QChar& c : run)
                if (c == QLatin1Char('\n') || c == QLatin1Char('\r'))
                    c = QChar(QChar::LineSeparator);
                else if (c == QChar(0xFFFC))
                    c = QLatin1Char(' ');
            formats.append({int(text.size()), int(run.size()), ctx.style->CharFormat(item.style)});
            text += run;
        } else {
            const QSize s = RVObjectSize(item, avail);
            // An object takes the style of the paragraph's first text item. One that stands before
            // any text takes style 0.
            const int styleForObject = baseStyle >= 0 ? baseStyle : 0;
            formats.append({int(text.size()), 1, ctx.style->ObjectFormat(styleForObject, s.width())});
            text += RVObjectChar;
            L->objects.push_back({i - first, QRectF(QPointF(0, 0), QSizeF(s))});
        }
    }
    if (baseStyle < 0)
        baseStyle = 0;
    // Has to run after the last format was added and before setText, since it changes the text and
    // moves the formats with it.
    BreakLongRuns(text, formats, *L);
    // The layout keeps the text and the formats as long as it lives: without the room they grew by.
    text.squeeze();
    formats.squeeze();
    L->objects.shrink_to_fit();
    L->layout.setText(text);
    L->layout.setFont(ctx.style->CachedFont(baseStyle));
    L->layout.setFormats(formats);
    QTextOption option;
    option.setAlignment(ps.Alignment == RVAlignment::Center ? Qt::AlignHCenter
                        : ps.Alignment == RVAlignment::Right ? Qt::AlignRight
                                                             : Qt::AlignLeft);
    option.setWrapMode(ctx.wordWrap ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    L->layout.setTextOption(option);
    // Without the cache the shaped text would be freed at endLayout, and drawing or hit testing
    // would have to shape it again.
    L->layout.setCacheEnabled(true);

    double y = top;
    size_t obj = 0;
    L->layout.beginLayout();
    for (;;) {
        QTextLine line = L->layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(avail);
        const int le = line.textStart() + line.textLength();
        double asc = line.ascent();
        double desc = line.descent();
        // Objects on this line: baseline ones raise the ascent, centred ones widen both sides.
        size_t o = obj;
        // The objects are in text order, and obj is the first one not placed yet. The loop stops
        // at the first object beyond the line's end, so [obj, o) are this line's objects and the
        // next line goes on from o.
        for (; o < L->objects.size(); ++o) {
            const RVItem& item = d.items[size_t(first + L->objects[o].item)];
            const int pos = L->ToLayout(L->itemStart[size_t(L->objects[o].item)]);
            if (pos >= le)
                break;
            const double h = L->objects[o].rect.height();
            const bool middle = item.data && item.data->valign == RVVAlign::AbsMiddle;
            if (!middle)
                asc = std::max(asc, h);
        }
        // Centred objects come in a second pass because they are compared with the ascent that the
        // baseline objects have already raised. With ascent 12 and descent 4, a centred object 30
        // high adds 7 to each side, giving 19 and 11.
        for (size_t k = obj; k < o; ++k) {
            const RVItem& item = d.items[size_t(first + L->objects[k].item)];
            const double h = L->objects[k].rect.height();
            if (item.data && item.data->valign == RVVAlign::AbsMiddle && h > asc + desc) {
                const double extra = (h - asc - desc) / 2;
                asc += extra;
                desc += extra;
            }
        }
        // setPosition takes the top of the text line, while the baseline has to land at y + asc.
        // With asc raised to 30 over the line's own ascent of 12, the text moves down by 18.
        line.setPosition(QPointF(ps.LeftIndent, y + asc - line.ascent()));
        for (size_t k = obj; k < o; ++k) {
            const RVItem& item = d.items[size_t(first + L->objects[k].item)];
            const int pos = L->ToLayout(L->itemStart[size_t(L->objects[k].item)]);
            const double h = L->objects[k].rect.height();
            const double x = ps.LeftIndent + line.cursorToX(pos);
            const bool middle = item.data && item.data->valign == RVVAlign::AbsMiddle;
            const double ty = middle ? y + (asc + desc - h) / 2 : y + asc - h;
            L->objects[k].rect.moveTopLeft(QPointF(x, ty));
        }
        obj = o;
        // The widest line plus the indents. RVNaturalDocWidth reads this to size table columns by
        // their content.
        L->naturalWidth = std::max(L->naturalWidth, line.naturalTextWidth() + ps.LeftIndent + ps.RightIndent);
        // Rounded up, so each line starts on a whole pixel.
        y += std::ceil(asc + desc);
    }
    L->layout.endLayout();
    L->height = int(std::ceil(y)) + bottom;
    para.height = L->height;
    para.layout = std::move(L);
}

// Lays out the paragraphs that have no layout for this width and returns the height of them all.
// Only the width is compared: after a change to items, styles or wrapping the old layout has to be
// dropped, or it is used again.
int RVLayoutDoc(RVDocData& d, int width, const RVLayoutContext& ctx)
{
    int h = 0;
    for (int p = 0; p < d.ParaCount(); ++p) {
        RVPara& para = d.paras[size_t(p)];
        if (!para.layout || para.layout->width != width)
            RVLayoutPara(d, p, width, ctx);
        h += para.height;
    }
    return h;
}

// Estimates a paragraph's height without shaping its text, from the average character width of
// each style. The result is only returned and para.height stays as it was, except for a block,
// which is laid out for real here.
int RVEstimateParaHeight(RVDocData& d, int p, int width, const RVLayoutContext& ctx)
{
    const int first = d.ParaFirst(p);
    const int end = d.ParaEnd(p);
    const RVItem& f = d.items[size_t(first)];
    if (f.IsBlock()) {
        RVLayoutPara(d, p, width, ctx);
        return d.paras[size_t(p)].height;
    }
    const RVStyle& style = *ctx.style;
    const RVParaStyle& ps = style.ParaStyle(d.paras[size_t(p)].paraStyle);
    const double avail = std::max(1, width - ps.LeftIndent - ps.RightIndent);
    double advance = 0;
    int lineHeight = 0;
    int objectHeight = 0;
    for (int i = first; i < end; ++i) {
        const RVItem& it = d.items[size_t(i)];
        if (it.type == RVItemType::Text) {
            advance += it.text.size() * style.AverageCharWidth(it.style);
            lineHeight = std::max(lineHeight, style.LineHeight(it.style));
        } else {
            const QSize s = RVObjectSize(it, int(avail));
            advance += s.width();
            objectHeight = std::max(objectHeight, s.height());
        }
    }
    // A paragraph without text takes the line height of style 0.
    if (lineHeight == 0)
        lineHeight = style.LineHeight(0);
    // 1000 characters of 7 pixels in a room of 500 make 7000 / 500 = 14 lines. The minimum of one
    // line keeps an empty paragraph from having no height.
    const int lines = ctx.wordWrap ? std::max(1, int(std::ceil(advance / avail))) : 1;
    // Only one line is raised, by what the tallest object exceeds the line height: two lines of 16
    // with an object 50 high give 32 + 34 = 66.
    int h = lines * lineHeight + std::max(0, objectHeight - lineHeight);
    if (ps.BackgroundColor.isValid())
        h += ps.BorderTop + ps.BorderBottom;
    return h;
}

int RVEstimateDocHeight(RVDocData& d, int width, const RVLayoutContext& ctx)
{
    int h = 0;
    for (int p = 0; p < d.ParaCount(); ++p)
        h += RVEstimateParaHeight(d, p, width, ctx);
    return h;
}

// Lays out each paragraph without wrapping and returns the widest one's width, rounded up. Any
// layout a paragraph had is lost, and para.height keeps the unwrapped height until the document is
// laid out again at its real width.
int RVNaturalDocWidth(RVDocData& d, const RVLayoutContext& ctx)
{
    RVLayoutContext wide = ctx;
    wide.wordWrap = false;
    double w = 0;
    for (int p = 0; p < d.ParaCount(); ++p) {
        RVLayoutPara(d, p, 100000, wide);
        w = std::max(w, d.paras[size_t(p)].layout->naturalWidth);
        // The layout served only for measuring, so its memory is given back before the next
        // paragraph is laid out.
        d.paras[size_t(p)].layout.reset();
    }
    return int(std::ceil(w));
}

namespace {

// Cells are laid out with a context of their own: only the view's own tables are measured lazily.
RVLayoutContext CellContext(const RVLayoutContext& ctx)
{
    RVLayoutContext inner = ctx;
    // With 0 the test in LayoutTableItem never makes a table lazy, so a table inside a cell has
    // all its rows measured at once.
    inner.lazyTableRows = 0;
    return inner;
}

// What padding and border take from a cell on both sides together, the same across and down.
// Negative settings count as 0; padding 3 and border 1 give 8.
int CellChrome(const RVTable& t)
{
    return 2 * std::max(0, t.CellPadding) + 2 * std::max(0, t.CellBorderWidth);
}

// Width of the columns c to c + span - 1 with the gaps between them. colX of the next column
// includes the gap before it, so one gap is taken off: with colX 2, 52, 102 and spacing 2, a span
// of 2 from column 0 is 102 - 2 - 2 = 98. c + span must not exceed the column count.
int SpanWidth(const RVTable& t, const RVTableLayout& out, int c, int span)
{
    return out.colX[size_t(c + span)] - t.ColSpacing() - out.colX[size_t(c)];
}

// Heights of the rows of one group [g0, g1]: cells of one row first, then merged cells stretch
// their last row. exact: the cells are laid out; otherwise their heights are estimated.
void MeasureRows(RVTable& t, RVTableLayout& out, int g0, int g1, const RVLayoutContext& ctx, bool exact)
{
    const int cols = t.ColCount();
    const int spacing = t.RowSpacing();
    const int chrome = CellChrome(t);
    const RVLayoutContext inner = CellContext(ctx);
    // The height each cell needs is kept for the second pass, because a merged cell can be judged
    // only when the single cells have settled the rows it covers.
    std::vector<int> contentH(size_t((g1 - g0 + 1) * cols), 0);
    for (int r = g0; r <= g1; ++r) {
        out.rowH[size_t(r)] = 0;
        for (int c = 0; c < cols; ++c) {
            RVTableCell& cell = t.Cell(r, c);
            if (cell.Covered)
                continue;
            const int w = std::max(1, SpanWidth(t, out, c, cell.ColSpan) - chrome);
            const int docH = exact ? RVLayoutDoc(cell.doc, w, inner) : RVEstimateDocHeight(cell.doc, w, inner);
            // A cell without paragraphs counts as 4 pixels of content, so its row does not
            // collapse to padding and border.
            const int h = std::max(docH, cell.doc.ParaCount() ? 0 : 4) + chrome;
            contentH[size_t((r - g0) * cols + c)] = h;
            if (cell.RowSpan == 1)
                out.rowH[size_t(r)] = std::max(out.rowH[size_t(r)], h);
        }
    }
    // Two rows of 20 with spacing 2 offer a merged cell 42 pixels; if it needs 60, the last row
    // grows by 18 to 38. Going from top to bottom, merged cells starting further down already see
    // that growth.
    for (int r = g0; r <= g1; ++r)
        for (int c = 0; c < cols; ++c) {
            const RVTableCell& cell = t.Cell(r, c);
            if (cell.Covered || cell.RowSpan == 1)
                continue;
            const int last = std::min(t.RowCount() - 1, r + cell.RowSpan - 1);
            int have = (last - r) * spacing;
            for (int k = r; k <= last; ++k)
                have += out.rowH[size_t(k)];
            const int need = contentH[size_t((r - g0) * cols + c)];
            if (need > have)
                out.rowH[size_t(last)] += need - have;
        }
    for (int r = g0; r <= g1; ++r) {
        // estimatedRows is the number of rows with rowExact 0. It moves only when a row changes
        // state, so measuring a row twice does not count it twice.
        if (out.rowExact[size_t(r)] != char(exact))
            out.estimatedRows += exact ? -1 : 1;
        out.rowExact[size_t(r)] = exact;
    }
}

// Row tops, cell rectangles and the table's size from the rows' heights.
void PlaceRows(const RVTable& t, RVTableLayout& out)
{
    const int rows = t.RowCount();
    const int cols = t.ColCount();
    const int spacing = t.RowSpacing();
    const int border = std::max(0, t.BorderWidth);
    // One entry more than there are rows: the last is where a further row would start. Spans that
    // reach the bottom and the table's size can then use the same sums as the rest.
    out.rowY.assign(size_t(rows) + 1, 0);
    out.rowY[0] = border + t.BorderVSpacing + spacing;
    for (int r = 0; r < rows; ++r)
        out.rowY[size_t(r) + 1] = out.rowY[size_t(r)] + out.rowH[size_t(r)] + spacing;
    // Covered cells keep a null rectangle, by which RVHitPara skips them.
    out.cellRects.assign(size_t(rows * cols), QRect());
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            const RVTableCell& cell = t.Cell(r, c);
            if (cell.Covered)
                continue;
            // A span reaching below the table is cut at the last row. With row tops 4 and 26, end
            // 48 and spacing 2, a cell over both rows is 48 - 2 - 4 = 42 high.
            const int last = std::min(rows, r + cell.RowSpan);
            out.cellRects[size_t(r * cols + c)] = QRect(out.colX[size_t(c)], out.rowY[size_t(r)],
                                                        SpanWidth(t, out, c, cell.ColSpan),
                                                        out.rowY[size_t(last)] - spacing - out.rowY[size_t(r)]);
        }
    out.size = QSize(out.colX[size_t(cols)] + border + t.BorderHSpacing,
                     out.rowY[size_t(rows)] + border + t.BorderVSpacing);
}

// Lays out a table within avail pixels and returns its height. The order is fixed: column widths
// first, because row heights depend on how the cells wrap, then the row groups, then the heights,
// and the rectangles last.
int LayoutTableItem(RVTable& t, RVTableLayout& out, int avail, const RVLayoutContext& ctx)
{
    const int rows = t.RowCount();
    const int cols = t.ColCount();
    const int spacing = t.ColSpacing();
    const int border = std::max(0, t.BorderWidth);
    const int chrome = CellChrome(t);
    // All the width that is not column: the border and outer space on both sides, and a gap
    // before, between and after the columns.
    const int outer = 2 * border + 2 * t.BorderHSpacing + (cols + 1) * spacing;
    const RVLayoutContext inner = CellContext(ctx);

    // A positive BestWidth is in pixels and limited to avail, a negative one is a percentage of
    // avail, and 0 sizes the table by its content: -50 in a room of 600 gives 300.
    int tableWidth;
    if (t.BestWidth > 0)
        tableWidth = std::min(avail, t.BestWidth);
    else if (t.BestWidth < 0)
        tableWidth = std::max(1, avail * std::min(100, -t.BestWidth) / 100);
    else
        tableWidth = -1;   // from the content

    // Column widths: fixed cell widths first, the rest shared by the other columns.
    std::vector<int> fixed(size_t(cols), 0);
    std::vector<int> natural(size_t(cols), 0);
    for (int r = 0; r < rows; ++r)
        for (int c = 0; c < cols; ++c) {
            RVTableCell& cell = t.Cell(r, c);
            // A cell over several columns sets no width, since its need belongs to no single
            // column. It takes what its columns get.
            if (cell.Covered || cell.ColSpan != 1)
                continue;
            // The widest cell decides for its column. A percentage needs a known table width, so
            // in a table sized by its content it has no effect.
            if (cell.BestWidth > 0)
                fixed[size_t(c)] = std::max(fixed[size_t(c)], cell.BestWidth);
            else if (cell.BestWidth < 0 && tableWidth > 0)
                fixed[size_t(c)] = std::max(fixed[size_t(c)], tableWidth * std::min(100, -cell.BestWidth) / 100);
            if (tableWidth < 0)
                natural[size_t(c)] = std::max(natural[size_t(c)], RVNaturalDocWidth(cell.doc, inner) + chrome);
        }
    // Fixed columns ask for their width, the others for their natural width but at least 8 pixels
    // beside padding and border. When the sum exceeds avail, the cells wrap.
    if (tableWidth < 0) {
        int sum = outer;
        for (int c = 0; c < cols; ++c)
            sum += fixed[size_t(c)] > 0 ? fixed[size_t(c)] : std::max(natural[size_t(c)], chrome + 8);
        tableWidth = std::min(avail, sum);
    }
    std::vector<int> colW(size_t(cols), 0);
    // At least one pixel per column, even when borders and gaps use up the whole width.
    int innerWidth = std::max(cols, tableWidth - outer);
    int fixedSum = 0, freeCols = 0, naturalFree = 0;
    for (int c = 0; c < cols; ++c) {
        if (fixed[size_t(c)] > 0)
            fixedSum += fixed[size_t(c)];
        else {
            ++freeCols;
            naturalFree += std::max(natural[size_t(c)], 1);
        }
    }
    const int rest = std::max(0, innerWidth - fixedSum);
    for (int c = 0; c < cols; ++c) {
        // When all columns are fixed they are scaled to fill the table: 100 and 200 in 600 become
        // 200 and 400. Beside a free column, a fixed one keeps its width. In a table sized by
        // content, free columns share the rest by natural width, so 300 between needs of 100 and
        // 50 gives 200 and 100; otherwise they share it equally.
        if (fixed[size_t(c)] > 0)
            colW[size_t(c)] = freeCols == 0 && fixedSum > 0 ? fixed[size_t(c)] * innerWidth / fixedSum : fixed[size_t(c)];
        else if (naturalFree > freeCols && t.BestWidth == 0)
            colW[size_t(c)] = rest * std::max(natural[size_t(c)], 1) / naturalFree;
        else
            colW[size_t(c)] = rest / std::max(1, freeCols);
        // This minimum and the rounding above can make the columns differ from tableWidth in sum,
        // so PlaceRows takes the table's width from colX.
        colW[size_t(c)] = std::max(colW[size_t(c)], 1);
    }
    out.colX.assign(size_t(cols) + 1, 0);
    out.colX[0] = border + t.BorderHSpacing + spacing;
    for (int c = 0; c < cols; ++c)
        out.colX[size_t(c) + 1] = out.colX[size_t(c)] + colW[size_t(c)] + spacing;

    // Groups of rows that merged cells tie together.
    out.groupEnd.assign(size_t(rows), -1);
    // The bound of the k loop grows while it runs. If row 0 has a cell over 2 rows and row 1 one
    // over 3, last goes from 0 to 1 and then to 3, making one group of rows 0 to 3. groupEnd is
    // set only at a group's first row; the others keep -1, which GroupStart looks for.
    for (int r = 0; r < rows;) {
        int last = r;
        for (int k = r; k <= last; ++k)
            for (int c = 0; c < cols; ++c) {
                const RVTableCell& cell = t.Cell(k, c);
                if (!cell.Covered)
                    last = std::max(last, std::min(rows - 1, k + std::max(1, cell.RowSpan) - 1));
            }
        out.groupEnd[size_t(r)] = last;
        r = last + 1;
    }

    // These are reset before the loop because MeasureRows counts estimatedRows down from the old
    // state in rowExact. After an exact pass over all rows it is 0.
    out.rowH.assign(size_t(rows), 0);
    out.rowExact.assign(size_t(rows), 0);
    out.estimatedRows = rows;
    out.lazy = ctx.lazyTableRows > 0 && rows > ctx.lazyTableRows;
    for (int r = 0; r < rows; r = out.groupEnd[size_t(r)] + 1)
        MeasureRows(t, out, r, out.groupEnd[size_t(r)], ctx, !out.lazy);
    PlaceRows(t, out);
    return out.size.height();
}

// The pen is centred on its path, so the rectangle shrinks by half the width and the border stays
// inside r. A width of 3 moves each side in by 1.5.
void DrawBorder(QPainter& painter, const QRectF& r, int width, RVBreakStyle style, const QColor& color)
{
    if (width <= 0)
        return;
    QPen pen(color, width);
    if (style == RVBreakStyle::Dotted)
        pen.setStyle(Qt::DotLine);
    pen.setJoinStyle(Qt::MiterJoin);
    painter.setPen(pen);
    painter.setBrush(Qt::NoBrush);
    const double h = width / 2.0;
    painter.drawRect(r.adjusted(h, h, -h, -h));
}

// Where a cell's first paragraph starts. Painting, hit testing and both collecting functions use
// it, so what is clicked matches what is drawn. A centred cell ignores the vertical inset: content
// 20 high in a cell of 40 starts 10 below its top.
QPointF CellContentOrigin(const RVTable& t, const RVTableCell& cell, const QRect& rect, int contentHeight)
{
    const int inset = std::max(0, t.CellPadding) + std::max(0, t.CellBorderWidth);
    double y = rect.top() + inset;
    if (cell.VCenter)
        y = rect.top() + (rect.height() - contentHeight) / 2.0;
    return QPointF(rect.left() + inset, y);
}

// Sums the stored heights, not the layouts, so it still holds after the layouts were released.
int DocHeight(const RVDocData& d)
{
    int h = 0;
    for (const auto& p : d.paras)
        h += p.height;
    return h;
}

} // namespace

// Gives -1 only for a table without rows; otherwise the row is clamped to the table. With row tops
// 4 and 26, y 0 gives row 0 and y 500 gives row 1. A y in the gap between two rows belongs to the
// upper one.
int RVTableLayout::RowAt(int y) const
{
    const int rows = int(rowH.size());
    if (rows == 0)
        return -1;
    // The last row top at or above y.
    const auto it = std::upper_bound(rowY.begin(), rowY.begin() + rows, y);
    return std::clamp(int(it - rowY.begin()) - 1, 0, rows - 1);
}

namespace {

// Finds the table and its layout for paragraph p. Without both it returns null and leaves *layout
// unwritten, so callers test the result before using either.
RVTable* TableOfPara(RVDocData& d, int p, RVTableLayout** layout)
{
    RVParaLayout* L = d.paras[size_t(p)].layout.get();
    if (!L || !L->table)
        return nullptr;
    RVItem& item = d.items[size_t(d.ParaFirst(p))];
    if (item.type != RVItemType::Table || !item.data || !item.data->table)
        return nullptr;
    *layout = L->table.get();
    return item.data->table.get();
}

// The first row of the group that holds row r.
int GroupStart(const RVTableLayout& out, int r)
{
    // Rows inside a group hold -1. Row 0 starts a group in every table with rows, so the walk ends
    // there at the latest.
    while (r > 0 && out.groupEnd[size_t(r)] < 0)
        --r;
    return r;
}

} // namespace

// Makes the rows between y0 and y1, counted from the table's top, ready for painting. The rows are
// picked by the heights known before the call. True means that a height changed: what lies below
// has moved, and the range may now cover other rows.
bool RVLayoutTableRows(RVDocData& d, int p, int y0, int y1, const RVLayoutContext& ctx)
{
    RVTableLayout* out = nullptr;
    RVTable* t = TableOfPara(d, p, &out);
    if (!t || !out->lazy || t->RowCount() == 0)
        return false;
    const RVLayoutContext inner = CellContext(ctx);
    const int chrome = CellChrome(*t);
    bool changed = false;
    // y1 is exclusive. An empty range still covers the row at y0.
    const int last = out->RowAt(std::max(y0, y1 - 1));
    for (int r = GroupStart(*out, out->RowAt(y0)); r <= last; r = out->groupEnd[size_t(r)] + 1) {
        const int g1 = out->groupEnd[size_t(r)];
        if (!out->rowExact[size_t(r)]) {
            // MeasureRows changes no heights outside the group it is given, so comparing these
            // rows is enough.
            std::vector<int> before(out->rowH.begin() + r, out->rowH.begin() + g1 + 1);
            MeasureRows(*t, *out, r, g1, ctx, true);
            changed |= !std::equal(before.begin(), before.end(), out->rowH.begin() + r);
            continue;
        }
        // Measured before and released since: the cells are laid out again at the same widths,
        // so their heights are the ones measured.
        for (int k = r; k <= g1; ++k)
            for (int c = 0; c < t->ColCount(); ++c) {
                RVTableCell& cell = t->Cell(k, c);
                // Cells that still have a layout for this width are not laid out again.
                if (!cell.Covered)
                    RVLayoutDoc(cell.doc, std::max(1, SpanWidth(*t, *out, c, cell.ColSpan) - chrome), inner);
            }
    }
    if (changed) {
        // rowY and the cell rectangles still follow the old heights. The table's height is also
        // kept in the paragraph and its layout, and both copies have to follow.
        PlaceRows(*t, *out);
        RVParaLayout& L = *d.paras[size_t(p)].layout;
        L.height = out->size.height();
        d.paras[size_t(p)].height = L.height;
    }
    return changed;
}

// Frees the cell layouts of row groups lying wholly outside y0 to y1. Row heights and rowExact
// stay, so nothing moves and RVLayoutTableRows can rebuild the layouts later.
void RVReleaseTableRows(RVDocData& d, int p, int y0, int y1)
{
    RVTableLayout* out = nullptr;
    RVTable* t = TableOfPara(d, p, &out);
    if (!t || !out->lazy)
        return;
    for (int r = 0; r < t->RowCount(); r = out->groupEnd[size_t(r)] + 1) {
        const int g1 = out->groupEnd[size_t(r)];
        // A group is kept or released as a whole, since a merged cell in its first row may reach
        // into view from above.
        if (out->rowY[size_t(g1) + 1] > y0 && out->rowY[size_t(r)] < y1)
            continue;
        for (int k = r; k <= g1; ++k)
            for (int c = 0; c < t->ColCount(); ++c)
                for (auto& cp : t->Cell(k, c).doc.paras)
                    cp.layout.reset();
    }
}

// Paints a cell's document from top to bottom, laying out paragraphs that lack a layout for this
// width. No state is passed on, so selection, hover colour and spelling marks are not drawn inside
// cells.
void RVPaintDoc(QPainter& painter, RVDocData& d, QPointF topLeft, int width, const RVLayoutContext& ctx,
                std::vector<RVAnimator::Visible>& animated, const QTransform& toWidget)
{
    double y = topLeft.y();
    for (int p = 0; p < d.ParaCount(); ++p) {
        if (!d.paras[size_t(p)].layout || d.paras[size_t(p)].layout->width != width)
            RVLayoutPara(d, p, width, ctx);
        RVPaintPara(painter, d, p, QPointF(topLeft.x(), y), width, ctx, nullptr, animated, toWidget);
        y += d.paras[size_t(p)].height;
    }
}

// Paints paragraph p from its stored layout and does nothing without one. The background comes
// first, then the text, then the objects with their selection tint. Animated pictures are added to
// the list with their rectangles mapped through toWidget, in the form RVAnimator::SetVisible
// takes.
void RVPaintPara(QPainter& painter, RVDocData& d, int p, QPointF topLeft, int width, const RVLayoutContext& ctx,
                 const RVPaintState* state, std::vector<RVAnimator::Visible>& animated, const QTransform& toWidget,
                 const QRectF& clip)
{
    RVPara& para = d.paras[size_t(p)];
    RVParaLayout* L = para.layout.get();
    if (!L)
        return;
    const RVParaStyle& ps = ctx.style->ParaStyle(para.paraStyle);
    const int first = d.ParaFirst(p);
    const int end = d.ParaEnd(p);
    if (ps.BackgroundColor.isValid()) {
        QRectF bg(topLeft.x() + ps.LeftIndent - ps.BorderLeft, topLeft.y(),
                  width - ps.LeftIndent - ps.RightIndent + ps.BorderLeft + ps.BorderRight, L->height);
        painter.fillRect(bg, ps.BackgroundColor);
    }
    const int top = ps.BackgroundColor.isValid() ? ps.BorderTop : 0;
    // A block has no positions inside it. It counts as selected when the selection starts at its
    // item or before and ends in a later item.
    const bool selectedWhole = state && state->selStartItem >= 0 && state->selStartItem <= first
                               && state->selEndItem > first;

    RVItem& firstItem = d.items[size_t(first)];
    if (L->table && firstItem.data && firstItem.data->table) {
        RVTable& t = *firstItem.data->table;
        const QPointF o = topLeft;
        const QRectF outer(o, QSizeF(L->table->size));
        const RVTableLayout& tl = *L->table;
        // Only what the clip shows is painted: a long table has thousands of cells.
        const QRectF shown = clip.isValid() ? clip.intersected(outer) : outer;
        if (t.Color.isValid())
            painter.fillRect(shown, t.Color);
        DrawBorder(painter, outer, t.BorderWidth, RVBreakStyle::Line, t.BorderColor);
        const RVLayoutContext inner = CellContext(ctx);
        const QColor ruleColor = t.VRuleColor.isValid() ? t.VRuleColor : t.CellBorderColor;
        const int hs = t.ColSpacing();
        // Merged cells reach down from their group's first row.
        const int firstRow = GroupStart(tl, tl.RowAt(int(std::floor(shown.top() - o.y()))));
        const int lastRow = tl.RowAt(int(std::ceil(shown.bottom() - o.y())));
        for (int r = firstRow; r <= lastRow; ++r)
            for (int c = 0; c < t.ColCount(); ++c) {
                RVTableCell& cell = t.Cell(r, c);
                if (cell.Covered)
                    continue;
                const QRectF cr = QRectF(tl.cellRects[size_t(r * t.ColCount() + c)]).translated(o);
                if (!cr.intersects(shown))
                    continue;
                if (cell.Color.isValid())
                    painter.fillRect(cr, cell.Color);
                DrawBorder(painter, cr, t.CellBorderWidth, t.CellBorderStyle, t.CellBorderColor);
                // The rule stands in the middle of the gap between two columns (on the cell's
                // first pixels when there is no gap).
                if (t.VRules && c > 0 && t.CellBorderWidth == 0)
                    painter.fillRect(QRectF(cr.left() - (hs + 1) / 2, cr.top(), 1, cr.height()), ruleColor);
                // A row still estimated shows its colours only; the view measures what it shows
                // before it paints.
                if (!tl.rowExact[size_t(r)])
                    continue;
                // The width has to equal the one MeasureRows used, so that RVLayoutDoc finds the
                // stored layouts fitting and lays out only what was released.
                const int inset = 2 * (std::max(0, t.CellPadding) + std::max(0, t.CellBorderWidth));
                const int w = std::max(1, int(cr.width()) - inset);
                RVLayoutDoc(cell.doc, w, inner);
                const QPointF co = CellContentOrigin(t, cell, cr.toRect(), DocHeight(cell.doc));
                RVPaintDoc(painter, cell.doc, co, w, inner, animated, toWidget);
            }
        // Painted last and half transparent, so the selected cells stay readable underneath.
        if (selectedWhole)
            painter.fillRect(outer, QColor(state->selectionColor.red(), state->selectionColor.green(),
                                           state->selectionColor.blue(), 90));
        return;
    }
    if (L->table || firstItem.type == RVItemType::Break) {
        const int w = firstItem.data ? std::max(1, firstItem.data->breakWidth) : 1;
        const QColor color = firstItem.data && firstItem.data->breakColor.isValid() ? firstItem.data->breakColor
                                                                                    : QColor(Qt::gray);
        const double y = topLeft.y() + top + BreakPadding;
        const double x0 = topLeft.x() + ps.LeftIndent;
        const double x1 = topLeft.x() + width - ps.RightIndent;
        const RVBreakStyle bs = firstItem.data ? firstItem.data->breakStyle : RVBreakStyle::Line;
        if (bs == RVBreakStyle::ThreeD) {
            // The upper part is darker and the lower one lighter; a width of 3 splits into 1 and
            // 2.
            painter.fillRect(QRectF(x0, y, x1 - x0, std::max(1, w / 2)), color.darker(130));
            painter.fillRect(QRectF(x0, y + std::max(1, w / 2), x1 - x0, std::max(1, w - w / 2)), color.lighter(130));
        } else {
            QPen pen(color, w);
            pen.setStyle(bs == RVBreakStyle::Dotted ? Qt::DotLine : Qt::SolidLine);
            painter.setPen(pen);
            painter.drawLine(QPointF(x0, y + w / 2.0), QPointF(x1, y + w / 2.0));
        }
        if (selectedWhole)
            painter.fillRect(QRectF(x0, topLeft.y(), x1 - x0, L->height), state->selectionColor);
        return;
    }

    // Ranges drawn over the paragraph's own formats. They are collected in item positions and
    // turned into layout positions together, after the last one was added.
    QList<QTextLayout::FormatRange> extra;
    if (state && state->hoverItem >= first && state->hoverItem < end) {
        const RVItem& item = d.items[size_t(state->hoverItem)];
        if (item.type == RVItemType::Text) {
            const RVTextStyle& ts = ctx.style->TextStyle(item.style);
            if (ts.HoverColor.isValid()) {
                QTextCharFormat f;
                f.setForeground(ts.HoverColor);
                extra.append({L->itemStart[size_t(state->hoverItem - first)], int(item.text.size()), f});
            }
        }
    }
    std::vector<int> selectedObjects;
    if (state && state->selStartItem >= 0) {
        // Positions of the selection clipped to this paragraph.
        auto layoutPos = [&](int item, int offset) {
            if (item < first)
                return 0;
            if (item >= end)
                return L->textLength;
            const RVItem& it = d.items[size_t(item)];
            return L->itemStart[size_t(item - first)] + std::clamp(offset, 0, ItemLayoutLength(it));
        };
        const int a = layoutPos(state->selStartItem, state->selStartOffset);
        const int b = layoutPos(state->selEndItem, state->selEndOffset);
        // Both ends become 0 for a selection before this paragraph and textLength for one after
        // it, so b > a holds only when part of the paragraph is selected.
        if (b > a) {
            QTextCharFormat f;
            f.setBackground(state->selectionColor);
            f.setForeground(state->selectionText);
            extra.append({a, b - a, f});
            // Objects are noted here and tinted after they are drawn, because a picture would
            // cover the selection's background.
            for (const auto& o : L->objects) {
                const int pos = L->itemStart[size_t(o.item)];
                if (pos >= a && pos < b)
                    selectedObjects.push_back(o.item);
            }
        }
    }
    if (state && state->misspelt) {
        std::vector<std::pair<int, int>> ranges;
        for (int i = first; i < end; ++i) {
            if (d.items[size_t(i)].type != RVItemType::Text)
                continue;
            // The list is reused, so it is emptied before each call. The callback gets the item's
            // index in the document and gives offsets from the item's first character.
            ranges.clear();
            state->misspelt(i, ranges);
            for (auto [offset, length] : ranges) {
                QTextCharFormat f;
                f.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
                f.setUnderlineColor(Qt::red);
                extra.append({L->itemStart[size_t(i - first)] + offset, length, f});
            }
        }
    }
    // Object placeholders must stay invisible even inside the selection.
    for (const auto& o : L->objects) {
        QTextCharFormat f;
        f.setForeground(Qt::transparent);
        extra.append({L->itemStart[size_t(o.item)], 1, f});
    }
    if (!L->breaks.empty())
        for (auto& f : extra) {
            // Mapped before the start is overwritten, as in BreakLongRuns.
            const int e = L->ToLayout(f.start + f.length);
            f.start = L->ToLayout(f.start);
            f.length = e - f.start;
        }
    // Lines wholly outside the clip are skipped.
    L->layout.draw(&painter, topLeft, extra, clip);

    for (const auto& o : L->objects) {
        const RVItem& item = d.items[size_t(first + o.item)];
        const QRectF r = o.rect.translated(topLeft);
        // Controls are not painted here: they are widgets of their own, and RVCollectControls
        // tells where they belong.
        if ((item.type == RVItemType::Picture || item.type == RVItemType::HotPicture) && item.data && item.data->graphic) {
            const auto& g = item.data->graphic;
            painter.drawPixmap(r.topLeft(), g->CurrentPixmap());
            if (g->IsAnimated())
                animated.push_back({g, toWidget.mapRect(r).toAlignedRect()});
        }
        if (std::find(selectedObjects.begin(), selectedObjects.end(), o.item) != selectedObjects.end()) {
            QColor c = state->selectionColor;
            c.setAlpha(110);
            painter.fillRect(r, c);
        }
    }
}

// Finds the item and offset at a point relative to the paragraph's top left. With exact, text
// gives item -1 unless the point is on a character; without it the nearest position is returned. A
// block is reported with offset 0 in both cases, and a table adds the cell and the position in it.
RVParaHit RVHitPara(RVDocData& d, int p, QPointF point, bool exact)
{
    RVParaHit hit;
    RVPara& para = d.paras[size_t(p)];
    RVParaLayout* L = para.layout.get();
    if (!L)
        return hit;
    const int first = d.ParaFirst(p);
    const int end = d.ParaEnd(p);
    RVItem& firstItem = d.items[size_t(first)];
    if (firstItem.IsBlock()) {
        hit.item = first;
        hit.offset = 0;
        if (L->table && firstItem.data && firstItem.data->table) {
            RVTable& t = *firstItem.data->table;
            // The table's origin inside the paragraph: recompute as the painter does.
            for (int r = 0; r < t.RowCount(); ++r)
                for (int c = 0; c < t.ColCount(); ++c) {
                    const QRect cr = L->table->cellRects[size_t(r * t.ColCount() + c)];
                    if (cr.isNull())
                        continue;
                    QRectF rr(cr);
                    // Callers pass points relative to the table's origin for tables.
                    if (!rr.contains(point))
                        continue;
                    RVTableCell& cell = t.Cell(r, c);
                    hit.row = r;
                    hit.col = c;
                    const QPointF co = CellContentOrigin(t, cell, cr, DocHeight(cell.doc));
                    double y = co.y();
                    for (int cp = 0; cp < cell.doc.ParaCount(); ++cp) {
                        const int h = cell.doc.paras[size_t(cp)].height;
                        // The last paragraph takes points below the content, the first those above
                        // it, so a click in the empty part of a cell still finds a position.
                        if (point.y() < y + h || cp == cell.doc.ParaCount() - 1) {
                            const RVParaHit inner = RVHitPara(cell.doc, cp, point - QPointF(co.x(), y), exact);
                            // Only item and offset are taken over. For a table inside the cell,
                            // its item is reported but not the row and column within it.
                            hit.cellItem = inner.item;
                            hit.cellOffset = inner.offset;
                            break;
                        }
                        y += h;
                    }
                    return hit;
                }
        }
        return hit;
    }
    for (const auto& o : L->objects)
        if (o.rect.contains(point)) {
            hit.item = first + o.item;
            // The left half means before the object, the right half after it.
            hit.offset = point.x() < o.rect.center().x() ? 0 : 1;
            return hit;
        }
    const int lines = L->layout.lineCount();
    if (lines == 0) {
        hit.item = exact ? -1 : first;
        return hit;
    }
    QTextLine line = L->layout.lineAt(lines - 1);
    for (int i = 0; i < lines; ++i) {
        QTextLine l = L->layout.lineAt(i);
        // A line reaches down to the next one's y and the last has no lower limit. Points above
        // the first line belong to the first.
        const double bottom = i + 1 < lines ? L->layout.lineAt(i + 1).y() : 1e18;
        if (point.y() < bottom) {
            line = l;
            break;
        }
    }
    // One is the nearest gap between characters, the other the character under the point: on the
    // right half of character 4, between is 5 and on is 4. The item is found with on in exact
    // mode, and the offset comes from between.
    const int between = L->FromLayout(line.xToCursor(point.x(), QTextLine::CursorBetweenCharacters));
    const int on = L->FromLayout(line.xToCursor(point.x(), QTextLine::CursorOnCharacter));
    const bool inside = point.x() >= line.x() + line.cursorToX(line.textStart())
                        && point.x() < line.x() + line.cursorToX(line.textStart() + line.textLength())
                        && point.y() >= line.y() && point.y() < line.y() + line.height();
    // The item whose characters hold the position (empty items hold none).
    auto itemAt = [&](int pos, bool preferNext) {
        int found = -1;
        for (int i = first; i < end; ++i) {
            const int s = L->itemStart[size_t(i - first)];
            const int len = ItemLayoutLength(d.items[size_t(i)]);
            if (len == 0)
                continue;
            // After "abc" and "de", position 3 belongs to the second item. Position 5 belongs to
            // none with preferNext, and to the second item without it.
            if (pos >= s && (pos < s + len || (!preferNext && pos == s + len)))
                found = i;
            if (pos < s)
                break;
        }
        return found;
    };
    if (exact) {
        hit.item = inside ? itemAt(on, true) : -1;
        if (hit.item >= 0)
            hit.offset = std::clamp(between - L->itemStart[size_t(hit.item - first)], 0,
                                    ItemLayoutLength(d.items[size_t(hit.item)]));
        return hit;
    }
    int item = itemAt(between, true);
    // The end of the last item belongs to no following item, so the search is repeated with item
    // ends allowed.
    if (item < 0)
        item = itemAt(between, false);
    // Reached when no item holds the position, for instance when all are empty text; the caret
    // then goes to the first item.
    if (item < 0)
        item = first;
    hit.item = item;
    hit.offset = std::clamp(between - L->itemStart[size_t(item - first)], 0, ItemLayoutLength(d.items[size_t(item)]));
    return hit;
}

// Finds where the caret for an offset in an item belongs within the paragraph. A table, a break or
// a missing layout has no lines: the result is then the origin, with the whole paragraph height as
// line height, or 0 without a layout.
QPointF RVPosInPara(RVDocData& d, int p, int item, int offset, int* lineHeight)
{
    RVParaLayout* L = d.paras[size_t(p)].layout.get();
    if (!L || L->table || L->layout.lineCount() == 0) {
        if (lineHeight)
            *lineHeight = L ? L->height : 0;
        return {};
    }
    const int first = d.ParaFirst(p);
    // The item is kept within this paragraph and the position within its text, so that neither
    // index runs past the end.
    const int pos = L->ToLayout(std::min(
        L->itemStart[size_t(std::clamp(item - first, 0, int(L->itemStart.size()) - 1))] + offset, L->textLength));
    QTextLine line = L->layout.lineForTextPosition(std::min(pos, int(L->layout.text().size())));
    if (!line.isValid())
        line = L->layout.lineAt(L->layout.lineCount() - 1);
    if (lineHeight)
        *lineHeight = int(std::ceil(line.height()));
    return QPointF(line.x() + line.cursorToX(pos), line.y());
}

// Lists the controls of paragraph p with their rectangles, going into table cells by recursion
// with topLeft moved along. A paragraph without a layout adds none.
void RVCollectControls(RVDocData& d, int p, QPointF topLeft, std::vector<std::pair<QWidget*, QRect>>& out)
{
    RVParaLayout* L = d.paras[size_t(p)].layout.get();
    if (!L)
        return;
    const int first = d.ParaFirst(p);
    for (const auto& o : L->objects) {
        const RVItem& item = d.items[size_t(first + o.item)];
        if (item.type == RVItemType::Control && item.data && item.data->control)
            out.push_back({item.data->control, o.rect.translated(topLeft).toAlignedRect()});
    }
    RVItem& firstItem = d.items[size_t(first)];
    if (L->table && firstItem.data && firstItem.data->table) {
        RVTable& t = *firstItem.data->table;
        for (int r = 0; r < t.RowCount(); ++r)
            for (int c = 0; c < t.ColCount(); ++c) {
                RVTableCell& cell = t.Cell(r, c);
                if (cell.Covered)
                    continue;
                const QRect cr = L->table->cellRects[size_t(r * t.ColCount() + c)];
                const QPointF co = CellContentOrigin(t, cell, cr, DocHeight(cell.doc)) + topLeft;
                double y = co.y();
                for (int cp = 0; cp < cell.doc.ParaCount(); ++cp) {
                    RVCollectControls(cell.doc, cp, QPointF(co.x(), y), out);
                    // The stored height counts even when the paragraph has no layout, so those
                    // after it keep their places.
                    y += cell.doc.paras[size_t(cp)].height;
                }
            }
    }
}

// Finds the animated pictures without painting, by the same walk as RVCollectControls. It does not
// test what is visible: pictures are listed wherever they lie in the paragraph.
void RVCollectAnimated(RVDocData& d, int p, QPointF topLeft, const QTransform& toWidget,
                       std::vector<RVAnimator::Visible>& animated)
{
    RVParaLayout* L = d.paras[size_t(p)].layout.get();
    if (!L)
        return;
    const int first = d.ParaFirst(p);
    for (const auto& o : L->objects) {
        const RVItem& item = d.items[size_t(first + o.item)];
        if ((item.type == RVItemType::Picture || item.type == RVItemType::HotPicture) && item.data
            && item.data->graphic && item.data->graphic->IsAnimated())
            animated.push_back({item.data->graphic, toWidget.mapRect(o.rect.translated(topLeft)).toAlignedRect()});
    }
    RVItem& firstItem = d.items[size_t(first)];
    if (L->table && firstItem.data && firstItem.data->table) {
        RVTable& t = *firstItem.data->table;
        for (int r = 0; r < t.RowCount(); ++r)
            for (int c = 0; c < t.ColCount(); ++c) {
                RVTableCell& cell = t.Cell(r, c);
                if (cell.Covered)
                    continue;
                // Moved first and rounded afterwards, as in RVPaintPara, so the rectangles match
                // the painted ones when topLeft has a fraction.
                const QRect cr = QRectF(L->table->cellRects[size_t(r * t.ColCount() + c)]).translated(topLeft).toRect();
                const QPointF co = CellContentOrigin(t, cell, cr, DocHeight(cell.doc));
                double y = co.y();
                for (int cp = 0; cp < cell.doc.ParaCount(); ++cp) {
                    RVCollectAnimated(cell.doc, cp, QPointF(co.x(), y), toWidget, animated);
                    y += cell.doc.paras[size_t(cp)].height;
                }
            }
    }
}

// Frees the layouts of paragraph p but leaves para.height, so the paragraphs below keep their
// places.
void RVReleaseLayout(RVDocData& d, int p)
{
    RVPara& para = d.paras[size_t(p)];
    if (!para.layout)
        return;
    const int first = d.ParaFirst(p);
    RVItem& firstItem = d.items[size_t(first)];
    if (para.layout->table && firstItem.data && firstItem.data->table) {
        RVTable& t = *firstItem.data->table;
        // The layouts of the cells belong to the cells' own documents. Dropping the table's layout
        // alone would leave them in memory.
        for (int r = 0; r < t.RowCount(); ++r)
            for (int c = 0; c < t.ColCount(); ++c)
                for (auto& cp : t.Cell(r, c).doc.paras)
                    cp.layout.reset();
        // Laid out again, a long table would start from estimates: the rows measured would
        // change height once more.
        if (para.layout->table->lazy)
            return;
    }
    para.layout.reset();
}
