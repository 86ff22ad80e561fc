/*
 * Shows a scrollable document of text, pictures, controls, breaks and tables, measuring paragraphs
 * only when they are needed. FormatTail gives new paragraphs estimated heights; PrepareVisible
 * measures those on screen before a paint or hit test and corrects the scroll position.
 * doc.heights turns positions into paragraphs, so a newly measured height has to be written back
 * to it. Selection and hover count items from the current front, while laidOut, checkpoints and
 * revealItem hold absolute numbers that outlive a trim. Changing an item's text, style or picture
 * drops its paragraph's layout and lowers doc.formattedParas, where the next FormatTail resumes.
 */
#include "richview/RichView.h"
#include "richview/RVLayout.h"
#include "richview/RVTextFinder.h"
#include "richview/RVAccessible.h"
#include "platform/PlainText.h"

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <cctype>
#include <QDragEnterEvent>
#include <QMimeData>
#include <QPainter>
#include <QPaintEvent>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTimer>
#include <QToolTip>
#include <QUrl>
#include <cmath>

namespace {
// Tables with more rows than this measure their rows only where needed (see RVLayoutContext): a
// board section lists a thousand posts in one table, five text layouts a row.
constexpr int LazyTableRows = 64;

// Estimating, laying out, measuring rows and painting take their context from here, so they agree
// on which tables are lazy. NaturalWidth builds its own and leaves the row limit at its default.
RVLayoutContext ViewContext(const RVStyle* style, bool wordWrap)
{
    RVLayoutContext ctx{style, wordWrap};
    ctx.lazyTableRows = LazyTableRows;
    return ctx;
}

// A scroll bar that paints again only when what it shows changes. A chat window's range grows
// with every message while its thumb, at its smallest and at the bottom, stays where it was; the
// styled groove costs more to paint than the message.
class RVScrollBar : public QScrollBar {
public:
    explicit RVScrollBar(QWidget* parent) : QScrollBar(Qt::Vertical, parent) {}

protected:
    // A range and a value set one after the other pass through a state that is never shown, so
    // the look is compared once the event loop runs again.
    void sliderChange(SliderChange change) override
    {
        // Changes of orientation or step go to the base class, which repaints at once; only range
        // and value changes wait for the comparison.
        if (change != SliderRangeChange && change != SliderValueChange) {
            QScrollBar::sliderChange(change);
            return;
        }
        // One queued check covers all changes made before it runs: a hundred messages added in one
        // go cost a single comparison.
        if (checkPosted)
            return;
        checkPosted = true;
        // With this as the context object, Qt drops the queued call if the bar is destroyed before
        // it runs.
        QMetaObject::invokeMethod(
            this,
            [this] {
                checkPosted = false;
                // Before the first paint there is no remembered look to compare with, so the bar
                // repaints.
                if (!painted || Shown() != shown)
                    update();
            },
            Qt::QueuedConnection);
    }
    void paintEvent(QPaintEvent* event) override
    {
        QScrollBar::paintEvent(event);
        // The look is taken when the pixels are drawn, not when a value is set, so later checks
        // compare with what is really on screen.
        shown = Shown();
        painted = true;
    }

private:
    // The part of the bar's appearance that range and value decide. The two end flags are kept
    // beside the thumb because a style may draw the bar differently at an end while the thumb's
    // rectangle stays the same.
    struct Look {
        QRect thumb;
        bool atMinimum = false, atMaximum = false;
        bool operator==(const Look& o) const
        {
            return thumb == o.thumb && atMinimum == o.atMinimum && atMaximum == o.atMaximum;
        }
    };
    // Asks the current style for the thumb's rectangle, so rounding and minimum thumb size count
    // as they do in the painting: a range growing from 50000 to 50020 usually gives the same
    // rectangle.
    Look Shown() const
    {
        QStyleOptionSlider option;
        initStyleOption(&option);
        return {style()->subControlRect(QStyle::CC_ScrollBar, &option, QStyle::SC_ScrollBarSlider, this),
                value() == minimum(), value() == maximum()};
    }
    Look shown;
    bool painted = false;
    bool checkPosted = false;
};
} // namespace

RichView::RichView(QWidget* parent) : QAbstractScrollArea(parent)
{
    // Installed before anything else touches verticalScrollBar(), since Qt deletes the bar it
    // replaces and settings made on that one would be lost.
    setVerticalScrollBar(new RVScrollBar(this));
    // Short texts and tags share blocks instead of an allocation each.
    doc.packTexts = true;
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // Without tracking, move events come only while a button is held, and UpdateHover would not
    // see the mouse pass over a link.
    viewport()->setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    // Qt does not clear the viewport before a paint with this attribute; paintEvent therefore has
    // to cover it, which it does by filling it with the background colour first.
    viewport()->setAttribute(Qt::WA_OpaquePaintEvent);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    viewport()->setAcceptDrops(true);
    verticalScrollBar()->setSingleStep(1);
    RVInstallAccessibility();
    ownStyle = new RVStyle(this);
    // Comes last because SetStyle formats the document straight away and so needs the scroll bar
    // and the viewport set up.
    SetStyle(ownStyle);
}

RichView::~RichView()
{
    // paintEvent registers the viewport with the shared animator, so it is taken out here while
    // the viewport still exists.
    RVAnimator::Instance().Forget(viewport());
    // The view's own style sheet is a child and goes after the scroll bars; a shared one may go
    // at any time. Neither must lay out a view that is being taken apart.
    if (style)
        disconnect(style, nullptr, this, nullptr);
    if (ownStyle)
        disconnect(ownStyle, nullptr, this, nullptr);
}

// Switches to another style sheet and formats everything again. Null selects the view's own sheet,
// so the view is not left without one. A shared sheet stays owned by others: when it is destroyed,
// the view falls back to its own.
void RichView::SetStyle(RVStyle* s)
{
    // Drops the destroyed connection along with Changed. Otherwise the later death of a sheet no
    // longer in use would throw the view back to its own sheet.
    if (style)
        disconnect(style, nullptr, this, nullptr);
    style = s ? s : ownStyle;
    connect(style, &RVStyle::Changed, this, &RichView::StyleChanged);
    connect(style, &QObject::destroyed, this, [this] { SetStyle(ownStyle); });
    StyleChanged();
}

void RichView::StyleChanged()
{
    // Everything is measured again, but only what is on screen is laid out right away.
    Format();
}

// ---------------------------------------------------------------------------- adding

int RichView::AddText(const QString& text, int styleNo, int paraNo, const QString& tag)
{
    // Text in a Jump style stays one item, so hovering and the Jump signal refer to the whole link
    // by one number. Other text goes through AddTextSplit, and the returned number is that of the
    // last item in the document afterwards.
    if (style && style->TextStyle(styleNo).Jump) {
        doc.AddItem(RVMakeText(text, styleNo, tag), paraNo);
    } else {
        doc.AddTextSplit(text, styleNo, paraNo, tag);
    }
    return ItemCount() - 1;
}

int RichView::AddPicture(const QString& name, std::shared_ptr<RVGraphic> graphic, int paraNo, RVVAlign align,
                         const QString& tag)
{
    return doc.AddItem(RVMakePicture(name, std::move(graphic), false, align, tag), paraNo);
}

int RichView::AddHotPicture(const QString& name, std::shared_ptr<RVGraphic> graphic, int paraNo, RVVAlign align,
                            const QString& tag)
{
    return doc.AddItem(RVMakePicture(name, std::move(graphic), true, align, tag), paraNo);
}

int RichView::AddControl(const QString& name, QWidget* control, int paraNo, int widthPercent, const QString& tag)
{
    // The control has to live in the viewport because PlaceControls sets its geometry in viewport
    // coordinates. Qt hides a widget when its parent changes; PlaceControls shows it once its
    // paragraph is on screen.
    if (control)
        control->setParent(viewport());
    RVItem item = RVMakeControl(name, control, widthPercent, tag);
    return doc.AddItem(std::move(item), paraNo);
}

int RichView::AddBreak(int width, RVBreakStyle breakStyle, QColor color, const QString& tag)
{
    return doc.AddItem(RVMakeBreak(width, breakStyle, color, tag), 0);
}

int RichView::AddTable(std::unique_ptr<RVTable> table, const QString& tag)
{
    return doc.AddItem(RVMakeTable(std::move(table), tag), 0);
}

void RichView::AddCheckpoint()
{
    // Stores the absolute number of the item to be added next. With front at 100 and 20 items the
    // checkpoint is 120; once front has moved to 105, GetLastCheckpoint gives 15. It equals
    // ItemCount() while nothing has been added after it.
    doc.checkpoints.push_back(doc.front + ItemCount());
}

int RichView::GetLastCheckpoint() const
{
    if (doc.checkpoints.empty())
        return -1;
    return int(doc.checkpoints.back() - doc.front);
}

// ---------------------------------------------------------------------------- changing

void RichView::Clear()
{
    ++textGeneration;
    revealItem = -1;
    doc.Clear();
    laidOut.clear();
    // Positions, hover and the laid-out list name items that are gone. They are reset before
    // DocumentChanged, so what that reaches finds no stale item number.
    anchor = caret = Pos{};
    hasSelection = false;
    selecting = false;
    hoverItem = -1;
    shownControls.clear();
    RVAnimator::Instance().Forget(viewport());
    DocumentChanged();
    UpdateScrollRange();
    UpdateAll();
}

// Renumbers the selection after items were taken off the front. With 3 removed, item 5 becomes 2,
// while a position in item 1 moves to the very start. If both ends were in the removed part they
// meet there and the selection ends. Hover is dropped, and the next mouse move finds it again.
void RichView::ShiftAfterFrontDelete(int removed)
{
    auto shift = [&](Pos& p) {
        p.item -= removed;
        if (p.item < 0) {
            p.item = 0;
            p.offset = 0;
        }
    };
    shift(anchor);
    shift(caret);
    if (hasSelection && anchor == caret)
        hasSelection = false;
    hoverItem = -1;
}

void RichView::DeleteItems(int first, int count)
{
    first = std::max(0, first);
    // The count is cut to what exists after first: asking for 10 items from item 8 of 12 deletes
    // 4, and a first beyond the end gives a count of zero or less, which returns below.
    count = std::min(count, ItemCount() - first);
    if (count <= 0)
        return;
    // True when the cut starts at the front and ends on a paragraph boundary. Comparing with
    // ItemCount() first means that items[count] is read only when that item exists.
    const bool front = first == 0 && (count == ItemCount() || doc.items[size_t(count)].paraStart);
    ++textGeneration;
    revealItem = -1;
    doc.DeleteItems(first, count);
    if (front) {
        ShiftAfterFrontDelete(count);
    } else {
        // Positions after the gap move up; positions inside it land at its start.
        auto fix = [&](Pos& p) {
            if (p.item >= first + count)
                p.item -= count;
            else if (p.item >= first) {
                // Deleting items 4 to 6 of 7 leaves 4 items, so a position in the gap goes to item
                // 3, the last one left, and not to 4, which no longer exists.
                p.item = std::min(first, std::max(0, ItemCount() - 1));
                p.offset = 0;
            }
        };
        fix(anchor);
        fix(caret);
        hoverItem = -1;
        if (anchor == caret)
            hasSelection = false;
    }
    DocumentChanged();
}

int RichView::FirstParagraphItemCount() const
{
    if (ParaCount() == 0)
        return 0;
    // Item numbers start at 0 at the front, so the end of paragraph 0 is also its number of items.
    return doc.ParaEnd(0);
}

void RichView::DeleteFirstParagraph()
{
    if (!doc.paras.empty())
        RemoveFrontParas(1);
}

// Removes whole paragraphs from the front until at most maxItems are left, and returns how many
// items went. With paragraphs of 3, 4 and 5 items and a limit of 6, the first two go and 5 items
// stay: the result may fall below the limit because a paragraph is not cut.
int RichView::TrimTop(int maxItems)
{
    if (ItemCount() <= maxItems)
        return 0;
    int removed = 0;
    int paras = 0;
    while (paras < ParaCount() && ItemCount() - removed > maxItems) {
        removed = doc.ParaEnd(paras);
        ++paras;
    }
    return RemoveFrontParas(paras);
}

int RichView::RemoveFrontParas(int paras)
{
    QScrollBar* bar = verticalScrollBar();
    // The distance from the end is what survives a removal at the front. At 900 of 1000, removing
    // 200 pixels gives a maximum of 800 and a value of 700, which shows the same text.
    const int fromBottom = bar->maximum() - bar->value();
    const int oldValue = bar->value();
    // Both numbers are read before DeleteFrontParas, because afterwards the paragraphs and their
    // heights are gone from the index.
    const int removed = paras < ParaCount() ? doc.ParaFirst(paras) : ItemCount();
    const qint64 removedHeight = paras < ParaCount() ? ParaTop(paras) : doc.heights.Total();
    doc.DeleteFrontParas(paras);
    ShiftAfterFrontDelete(removed);
    DocumentChanged();
    // When the removed paragraphs were all above the view, the text on screen stays where it is
    // while the scroll position drops by their height: nothing needs painting.
    scrollMovesNothing = true;
    UpdateScrollRange();
    bar->setValue(bar->maximum() - fromBottom);
    scrollMovesNothing = false;
    // The pixels may stay only if the view's top was below the removed part and the bar moved by
    // exactly its height. Where the new range cut the value short, the comparison fails and the
    // view repaints.
    if (!CanBlit() || oldValue - DocTop() < removedHeight || bar->value() != oldValue - removedHeight)
        UpdateAll();
    return removed;
}

// Moves everything from the other view to the front of this one and leaves the other empty. This
// view's top row or paragraph keeps its place on screen, and its selection and hover follow their
// items. The same view, or an empty one, changes nothing.
void RichView::PrependFrom(RichView& older)
{
    if (&older == this || older.ItemCount() == 0)
        return;
    ++textGeneration;
    ++older.textGeneration;
    RVDocData& o = older.doc;
    const int n = o.ItemCount();
    const int np = o.ParaCount();
    QScrollBar* bar = verticalScrollBar();
    const bool wasEmpty = ItemCount() == 0;
    const qint64 y0 = std::max<qint64>(0, bar->value() - DocTop());
    const Anchor top = wasEmpty ? Anchor() : TopAnchor(y0);
    // How far the view's top reaches into the anchored paragraph or table row. It is added back at
    // the end, so a half-scrolled paragraph stays half scrolled.
    const qint64 into = y0 - top.top;
    // Items are numbered from 0 again: the older ones first, this view's after them. Everything
    // that names an item by its absolute number moves with it.
    const qint64 shift = n - doc.front;
    // With 50 items coming in and front at 30, shift is 20: this view's first item goes from
    // absolute number 30 to 50, right after the new ones. The list of layouts needs the same
    // shift, or ReleaseFarLayouts would look up the wrong paragraphs.
    for (RVPara& p : doc.paras)
        p.first += shift;
    for (qint64& c : doc.checkpoints)
        c += shift;
    for (qint64& l : laidOut)
        l += shift;
    if (revealItem >= 0)
        revealItem += shift;
    doc.front = 0;
    for (RVPara& p : o.paras)
        p.first -= o.front;
    // Collected before older.Clear(), which empties the other document, and reduced by its front
    // so that they count from 0 like the moved paragraphs.
    std::vector<qint64> checkpoints;
    for (const qint64 c : o.checkpoints)
        checkpoints.push_back(c - o.front);
    doc.items.insert(doc.items.begin(), std::make_move_iterator(o.items.begin()), std::make_move_iterator(o.items.end()));
    // Walked backwards because each push_front puts its paragraph before the last one pushed; the
    // moved paragraphs end up in their old order.
    for (auto it = o.paras.rbegin(); it != o.paras.rend(); ++it)
        doc.paras.push_front(std::move(*it));
    doc.checkpoints.insert(doc.checkpoints.begin(), checkpoints.begin(), checkpoints.end());
    older.Clear();
    // The controls were children of the other view's viewport. They need this one as parent to be
    // placed here and not to be deleted with the other view.
    for (int i = 0; i < n; ++i) {
        RVItem& it = doc.items[size_t(i)];
        if (it.data && it.data->control)
            it.data->control->setParent(viewport());
    }
    // The new paragraphs are estimated at this view's width, as added ones are; they are laid out
    // when they come into view.
    const int w = LayoutWidth();
    for (int p = 0; p < np; ++p) {
        RVPara& para = doc.paras[size_t(p)];
        // A layout made in the other view belongs to its width and style, so it is dropped and
        // replaced by an estimate.
        para.layout.reset();
        para.height = EstimateHeight(doc, p, w);
    }
    // formattedParas counts from the front, and the new paragraphs before the old ones all have
    // estimates now. Paragraphs still waiting at the end therefore stay waiting.
    doc.formattedParas += np;
    doc.heights.Rebuild(doc.paras);
    if (!wasEmpty) {
        anchor.item += n;
        caret.item += n;
    }
    if (hoverItem >= 0)
        hoverItem += n;
    DocumentChanged();
    // The paragraph at the top of the view keeps its place on screen.
    scrollMovesNothing = true;
    UpdateScrollRange();
    if (!wasEmpty) {
        // The same anchor under its new paragraph number. If the view showed a point 20 pixels
        // into its first paragraph and 3000 pixels came in above, the document position becomes
        // 3020, to which DocTop() is added.
        const Anchor moved{top.para + np, top.row, 0};
        bar->setValue(int(std::clamp<qint64>(AnchorTop(moved) + into + DocTop(), 0, INT_MAX)));
    }
    scrollMovesNothing = false;
    UpdateAll();
}

void RichView::SetItemText(int item, const QString& text)
{
    ++textGeneration;
    if (!ValidItem(item))
        return;
    doc.items[size_t(item)].text = text;
    doc.paras[size_t(doc.ParaOfItem(item))].layout.reset();
    // The next FormatTail starts at this paragraph and estimates it and all after it again. Taking
    // the minimum keeps an earlier change that is still waiting. Nothing is repainted here, so a
    // caller making many changes can format once at the end.
    doc.formattedParas = std::min(doc.formattedParas, doc.ParaOfItem(item));
}

void RichView::SetItemTag(int item, const QString& tag)
{
    // A tag has no part in measuring, so the layout is kept.
    if (ValidItem(item))
        doc.items[size_t(item)].tag = tag;
}

void RichView::SetItemStyle(int item, int styleNo)
{
    ++textGeneration;
    // Only text has a style number; pictures, controls and other items are left as they are.
    if (!ValidItem(item) || doc.items[size_t(item)].type != RVItemType::Text)
        return;
    doc.items[size_t(item)].style = styleNo;
    doc.paras[size_t(doc.ParaOfItem(item))].layout.reset();
    doc.formattedParas = std::min(doc.formattedParas, doc.ParaOfItem(item));
}

void RichView::SetItemParaStyle(int item, int paraNo)
{
    if (!ValidItem(item))
        return;
    const int p = doc.ParaOfItem(item);
    // The style is held twice, in the paragraph and as a qint16 in its first item. The clamp keeps
    // the two equal: 40000 becomes 32767 in both, where the cast alone would turn negative.
    doc.paras[size_t(p)].paraStyle = std::clamp(paraNo, 0, 32767);
    doc.items[size_t(doc.ParaFirst(p))].paraNo = qint16(doc.paras[size_t(p)].paraStyle);
    doc.paras[size_t(p)].layout.reset();
    doc.formattedParas = std::min(doc.formattedParas, p);
}

bool RichView::SetPicture(int item, std::shared_ptr<RVGraphic> graphic, const QString& tag)
{
    ++textGeneration;
    if (!ValidItem(item))
        return false;
    RVItem& it = doc.items[size_t(item)];
    if ((it.type != RVItemType::Picture && it.type != RVItemType::HotPicture) || !it.data)
        return false;
    RVDetachPicture(it);
    // Null becomes the placeholder, so the item still has a graphic to be measured and painted.
    it.data->graphic = graphic ? std::move(graphic) : RVGraphic::Placeholder();
    it.tag = tag;
    const int p = doc.ParaOfItem(item);
    doc.paras[size_t(p)].layout.reset();
    doc.formattedParas = std::min(doc.formattedParas, p);
    return true;
}

bool RichView::SetCellPicture(int tableItem, int row, int col, int cellItem, std::shared_ptr<RVGraphic> graphic,
                              const QString& tag)
{
    ++textGeneration;
    RVTable* table = GetTable(tableItem);
    if (!table || row < 0 || col < 0 || row >= table->RowCount() || col >= table->ColCount())
        return false;
    // cellItem counts within the cell's own document, unlike tableItem, which counts in this view;
    // the two may not be mixed.
    RVDocData& cell = table->Cell(row, col).doc;
    if (cellItem < 0 || cellItem >= cell.ItemCount())
        return false;
    RVItem& it = cell.items[size_t(cellItem)];
    if ((it.type != RVItemType::Picture && it.type != RVItemType::HotPicture) || !it.data)
        return false;
    RVDetachPicture(it);
    it.data->graphic = graphic ? std::move(graphic) : RVGraphic::Placeholder();
    it.tag = tag;
    // The cell and the table around it are measured again.
    cell.InvalidateLayouts();
    const int p = doc.ParaOfItem(tableItem);
    doc.paras[size_t(p)].layout.reset();
    doc.formattedParas = std::min(doc.formattedParas, p);
    return true;
}

// ---------------------------------------------------------------------------- inspecting

RVItemType RichView::GetItemType(int item) const
{
    return ValidItem(item) ? doc.items[size_t(item)].type : RVItemType::Text;
}

int RichView::GetItemStyle(int item) const
{
    if (!ValidItem(item))
        return -1;
    const RVItem& it = doc.items[size_t(item)];
    // Items that are not text report a negative number made from their type: a type with enum
    // value 3 gives -4. A number that is no item gives -1.
    return it.type == RVItemType::Text ? it.style : -1 - int(it.type);
}

bool RichView::IsParaStart(int item) const
{
    return ValidItem(item) && doc.items[size_t(item)].paraStart;
}

int RichView::GetItemParaStyle(int item) const
{
    return ValidItem(item) ? doc.paras[size_t(doc.ParaOfItem(item))].paraStyle : -1;
}

QString RichView::GetItemText(int item) const
{
    return ValidItem(item) ? doc.items[size_t(item)].text : QString();
}

QString RichView::GetItemTag(int item) const
{
    return ValidItem(item) ? doc.items[size_t(item)].tag : QString();
}

std::shared_ptr<RVGraphic> RichView::GetPicture(int item) const
{
    if (!ValidItem(item) || !doc.items[size_t(item)].data)
        return {};
    return doc.items[size_t(item)].data->graphic;
}

QWidget* RichView::GetControl(int item) const
{
    if (!ValidItem(item) || !doc.items[size_t(item)].data)
        return nullptr;
    return doc.items[size_t(item)].data->control;
}

RVTable* RichView::GetTable(int item) const
{
    if (!ValidItem(item) || !doc.items[size_t(item)].data)
        return nullptr;
    return doc.items[size_t(item)].data->table.get();
}

// An item that is not text counts as one character: offset 0 is before it and offset 1 after it.
// Selection, search and the paragraph positions all build on this.
int RichView::ItemLength(int item) const
{
    if (!ValidItem(item))
        return 0;
    const RVItem& it = doc.items[size_t(item)];
    return it.type == RVItemType::Text ? int(it.text.size()) : 1;
}

// Joins the text items, with a line break before each paragraph but the first. Pictures and tables
// add no text, though one that starts a paragraph still adds its line break.
QString RichView::GetPlainText() const
{
    QString out;
    for (int i = 0; i < ItemCount(); ++i) {
        const RVItem& it = doc.items[size_t(i)];
        if (it.paraStart && i > 0)
            out += QLatin1Char('\n');
        if (it.type == RVItemType::Text)
            out += it.text;
    }
    return out;
}

// ---------------------------------------------------------------------------- formatting

int RichView::LayoutWidth() const
{
    // Never less than 1, so a viewport narrower than its margins cannot give the layout code a
    // zero or negative width.
    return std::max(1, viewport()->width() - marginLeft - marginRight);
}

int RichView::EstimateHeight(RVDocData& d, int p, int width)
{
    // Noted only for the view's own document, since laidOut stores item numbers of that one; block
    // items have to be noted because their estimate leaves a layout behind that ReleaseFarLayouts
    // must find.
    const int h = RVEstimateParaHeight(d, p, width, ViewContext(style, wordWrap));
    // Block items are laid out for their estimate.
    if (&d == &doc && d.items[size_t(d.ParaFirst(p))].IsBlock())
        NoteLaidOut(p);
    return h;
}

// Gives each paragraph from doc.formattedParas on an estimated height, measures those about to be
// seen, and then sets the scroll range. Without waiting paragraphs it only refreshes the range
// and, when following, the position. Code that needs heights for all paragraphs calls this first.
void RichView::FormatTail()
{
    // Format sets laidOutWidth before it calls back here, so the nested call goes past this test
    // and the recursion ends after one step.
    if (laidOutWidth != LayoutWidth()) {
        const int added = doc.formattedParas;
        Format();
        if (AnnounceNewLines && added < ParaCount())
            RVAnnounceNewParagraphs(*this, added);
        return;
    }
    const int w = LayoutWidth();
    const int from = doc.formattedParas;
    // The view follows to the end only when it stands there now: a flag set at the last message
    // must not pull the view down once the user has scrolled up to read.
    QScrollBar* bar = verticalScrollBar();
    const bool follow = FollowEnd && bar->value() >= bar->maximum();
    for (int p = from; p < ParaCount(); ++p) {
        RVPara& para = doc.paras[size_t(p)];
        para.layout.reset();
        para.height = EstimateHeight(doc, p, w);
        // doc.heights has to hold the same number as para.height, because ParaTop and the search
        // by position read the index and not the paragraph.
        doc.heights.Set(p, para.height);
    }
    doc.formattedParas = ParaCount();
    // Runs before the range is set, so the range and the jump to the end already use the measured
    // heights. The saved from is needed because formattedParas has moved on.
    if (from < ParaCount())
        PrepareTail(from, follow);
    UpdateScrollRange();
    if (follow)
        bar->setValue(bar->maximum());
    if (AnnounceNewLines && from < ParaCount())
        RVAnnounceNewParagraphs(*this, from);
}

void RichView::PrepareTail(int from, bool follow)
{
    const int w = LayoutWidth();
    // What changed is painted from its top down; the rest of the screen stays (and moves when
    // following the end). The new paragraphs that will be in view are laid out first, so that
    // their real heights, not estimates, decide where the view scrolls to.
    UpdateFrom(from);
    // A hidden view, or one that defers its tail, keeps the estimates; PrepareVisible measures
    // what is needed when a paint comes.
    if (isVisible() && !DeferTailLayout) {
        const RVLayoutContext ctx = ViewContext(style, wordWrap);
        auto layOut = [&](int p) {
            RVPara& para = doc.paras[size_t(p)];
            // Block items may have been laid out for their estimate a moment ago at this same
            // width; they are not done twice.
            if (para.layout && para.layout->width == w)
                return;
            RVLayoutPara(doc, p, w, ctx);
            doc.heights.Set(p, para.height);
            NoteLaidOut(p);
        };
        const int vh = viewport()->height();
        // Walks up from the last paragraph until a screen is filled. With 5000 new paragraphs of
        // 40 pixels and a view 600 high, 15 are laid out.
        if (follow) {
            qint64 shown = 0;
            for (int p = ParaCount() - 1; p >= from && shown < vh; --p) {
                layOut(p);
                shown += doc.paras[size_t(p)].height;
            }
        } else {
            // The view stays where it is, so only new paragraphs starting above its lower edge
            // matter. ParaTop is asked again for each one, since every layout may move those
            // below.
            const qint64 bottom = qint64(verticalScrollBar()->value()) - DocTop() + vh;
            for (int p = from; p < ParaCount() && ParaTop(p) < bottom; ++p)
                layOut(p);
        }
    }
}

// Tells whether moving the screen's pixels gives the same picture as painting again. It does not
// when the background stands still behind the text, nor when the document may be centred, as its
// top then depends on its height.
bool RichView::CanBlit() const
{
    if (!redraw || docVAlign != RVDocVAlign::Top)
        return false;
    return backgroundImage.isNull() || backgroundStyle == RVBackgroundStyle::None
           || backgroundStyle == RVBackgroundStyle::TiledAndScrolled;
}

void RichView::UpdateFrom(int p)
{
    // A centred document may move as a whole when a height changes, and a change in the first
    // paragraph reaches everything below it, so both repaint the full view.
    if (docVAlign != RVDocVAlign::Top || p <= 0 || p >= ParaCount()) {
        UpdateAll();
        return;
    }
    const qint64 top = ParaTop(p) - verticalScrollBar()->value() + DocTop();
    const int vh = viewport()->height();
    // The change starts below the lower edge, so nothing on screen differs.
    if (top >= vh)
        return;
    const int y = int(std::max<qint64>(0, top));
    UpdateRect(QRect(0, y, viewport()->width(), vh - y));
}

void RichView::UpdateAll()
{
    // Until paintEvent clears the flag, UpdateRect and UpdateItems do nothing and scrolling moves
    // no pixels, since the whole view is painted anyway.
    fullUpdatePending = true;
    viewport()->update();
}

void RichView::UpdateRect(const QRect& rect)
{
    if (!fullUpdatePending)
        viewport()->update(rect);
}

void RichView::UpdateItems(int first, int last)
{
    if (fullUpdatePending || !ValidItem(first) || !ValidItem(last) || ParaCount() == 0)
        return;
    const int pa = doc.ParaOfItem(std::min(first, last));
    const int pb = doc.ParaOfItem(std::max(first, last));
    // Subtracting this from a position in the document gives the position in the viewport. It is
    // negative while the top margin is still in view.
    const qint64 scroll = qint64(verticalScrollBar()->value()) - DocTop();
    const qint64 top = ParaTop(pa) - scroll;
    const qint64 bottom = ParaTop(pb) + doc.paras[size_t(pb)].height - scroll;
    const int vh = viewport()->height();
    if (bottom <= 0 || top >= vh)
        return;
    const int y0 = int(std::max<qint64>(0, top));
    const int y1 = int(std::min<qint64>(vh, bottom));
    UpdateRect(QRect(0, y0, viewport()->width(), y1 - y0));
}

void RichView::NoteLaidOut(int p)
{
    // The absolute number of the first item stays right when paragraphs are trimmed from the
    // front, where a paragraph index would not. A paragraph may be noted more than once;
    // ReleaseFarLayouts removes the doubles.
    laidOut.push_back(doc.paras[size_t(p)].first);
    // A view that is not painted (a hidden chat window) releases its layouts soon all the same.
    if (laidOut.size() > 256 && !releasePosted) {
        // One timer at a time is enough. The release waits for the event loop, so layouts are not
        // taken from under the code that is just making them.
        releasePosted = true;
        QTimer::singleShot(0, this, [this] {
            releasePosted = false;
            ReleaseFarLayouts();
        });
    }
}

void RichView::ReleaseFarLayouts()
{
    if (ParaCount() == 0) {
        laidOut.clear();
        return;
    }
    const int vh = viewport()->height();
    const qint64 y0 = qint64(verticalScrollBar()->value()) - DocTop();
    // A layout holds its own formats and shaped glyphs, a few kilobytes a paragraph: a chat window
    // that kept a screen of them above and below what it shows held more for them than for all
    // the messages it keeps. A paragraph that scrolls back into view is laid out again when it is
    // painted; the eighth of a screen kept around spares that to small steps back and forth.
    const qint64 keepTop = y0 - vh / 8, keepBottom = y0 + vh + vh / 8;
    std::vector<qint64> keep;
    for (const qint64 first : laidOut) {
        // The items were trimmed or deleted after the layout was noted.
        if (first < doc.front || first - doc.front >= ItemCount())
            continue;
        const int p = doc.ParaOfItem(int(first - doc.front));
        RVPara& para = doc.paras[size_t(p)];
        // The number may by now lie inside a paragraph instead of starting one, or the layout may
        // have been reset already; there is nothing to release under this entry.
        if (para.first != first || !para.layout)
            continue;
        const qint64 top = ParaTop(p);
        if (para.layout->table && para.layout->table->lazy) {
            // A long table keeps its geometry and releases the rows far from the view.
            RVReleaseTableRows(doc, p, int(std::clamp<qint64>(keepTop - top, INT_MIN / 2, INT_MAX / 2)),
                               int(std::clamp<qint64>(keepBottom - top, INT_MIN / 2, INT_MAX / 2)));
            keep.push_back(first);
        } else if (top + para.height > keepTop && top < keepBottom)
            keep.push_back(first);
        else
            RVReleaseLayout(doc, p);
    }
    // std::unique removes only neighbours that are equal, so the list has to be sorted first.
    std::sort(keep.begin(), keep.end());
    keep.erase(std::unique(keep.begin(), keep.end()), keep.end());
    laidOut = std::move(keep);
}

void RichView::Format()
{
    // A row of a long table at the top stays at the top, as far into it, when everything is
    // estimated again (a new width, say); the paint measures what is around it.
    QScrollBar* bar = verticalScrollBar();
    const qint64 y0 = std::max<qint64>(0, bar->value() - DocTop());
    // Taken before the layouts are dropped, because the row under the top edge can only be found
    // in the table's layout. While paragraphs still wait for a height, the index does not match
    // the document and no anchor is taken.
    const Anchor anchor = doc.formattedParas == ParaCount() ? TopAnchor(y0) : Anchor();
    // Has to be set before FormatTail, whose width check would otherwise call Format again without
    // end.
    laidOutWidth = LayoutWidth();
    doc.InvalidateLayouts();
    laidOut.clear();
    FormatTail();
    // Only a row of a long table is put back; for ordinary paragraphs the row is negative and the
    // bar keeps its value. The table may have fewer rows now, hence the check below.
    if (anchor.row >= 0 && anchor.para < ParaCount()) {
        EnsureLaidOut(anchor.para);
        const RVPara& para = doc.paras[size_t(anchor.para)];
        if (para.layout && para.layout->table && anchor.row < int(para.layout->table->rowH.size()))
            bar->setValue(int(std::clamp<qint64>(AnchorTop(anchor) + (y0 - anchor.top) + DocTop(), 0, INT_MAX)));
    }
    UpdateAll();
}

// Makes sure that paragraph p has a layout at the current width, and that doc.heights knows its
// real height. It may format waiting paragraphs first, so tops read before the call can be out of
// date. A number outside the document does nothing.
void RichView::EnsureLaidOut(int p)
{
    if (p < 0 || p >= ParaCount())
        return;
    if (doc.formattedParas < ParaCount() || laidOutWidth != LayoutWidth())
        FormatTail();
    RVPara& para = doc.paras[size_t(p)];
    if (para.layout && para.layout->width == LayoutWidth())
        return;
    const RVLayoutContext ctx = ViewContext(style, wordWrap);
    const int before = para.height;
    RVLayoutPara(doc, p, LayoutWidth(), ctx);
    NoteLaidOut(p);
    // When the estimate was right nothing below has moved, and neither the index nor the screen
    // needs a change.
    if (para.height != before) {
        doc.heights.Set(p, para.height);
        UpdateFrom(p);
    }
}

qint64 RichView::ParaTop(int p)
{
    // Counted from the top of the first paragraph. The place in the viewport is this plus DocTop()
    // minus the scroll position.
    return doc.heights.Top(p);
}

// Measures the rows of a long table that fall between y0 and y1, given in document coordinates.
// True means that something changed and tops read earlier are out of date. Anything but a lazy
// table that has a layout gives false, so callers can pass all paragraphs through here.
bool RichView::LayOutRows(int p, qint64 y0, qint64 y1)
{
    RVPara& para = doc.paras[size_t(p)];
    if (!para.layout || !para.layout->table || !para.layout->table->lazy)
        return false;
    const qint64 top = ParaTop(p);
    // Half the range of int leaves room for the row code to add to these values without overflow,
    // even when the table lies far from the view.
    const auto clampInt = [](qint64 v) { return int(std::clamp<qint64>(v, INT_MIN / 2, INT_MAX / 2)); };
    if (!RVLayoutTableRows(doc, p, clampInt(y0 - top), clampInt(y1 - top), ViewContext(style, wordWrap)))
        return false;
    doc.heights.Set(p, para.height);
    UpdateFrom(p);
    return true;
}

void RichView::LayOutRowsAt(qint64 y)
{
    // Measuring the row under y may move y into the next row or paragraph: look again.
    for (int round = 0; round < 8 && ParaCount() > 0; ++round) {
        // Found anew in each round, because the rows just measured may have pushed y into another
        // paragraph. Eight rounds bound the work if the heights do not settle.
        const int p = doc.heights.Find(y);
        EnsureLaidOut(p);
        if (!LayOutRows(p, y, y + 1))
            break;
        UpdateScrollRange();
    }
}

// Remembers what lies at document position y, and where it starts. After heights have changed,
// AnchorTop of the same anchor minus the stored top is the distance it has moved.
RichView::Anchor RichView::TopAnchor(qint64 y) const
{
    Anchor a;
    if (ParaCount() == 0)
        return a;
    a.para = doc.heights.Find(y);
    const RVPara& para = doc.paras[size_t(a.para)];
    // A long table can change its height above the view's top row, so the paragraph's top alone
    // would not tell how far the visible text moved.
    if (para.layout && para.layout->table && para.layout->table->lazy)
        a.row = para.layout->table->RowAt(int(std::min<qint64>(y - doc.heights.Top(a.para), INT_MAX / 2)));
    a.top = AnchorTop(a);
    return a;
}

qint64 RichView::AnchorTop(const Anchor& a) const
{
    if (a.para < 0 || a.para >= ParaCount())
        return 0;
    qint64 top = doc.heights.Top(a.para);
    const RVPara& para = doc.paras[size_t(a.para)];
    // Without a layout, or with fewer rows than when the anchor was taken, the paragraph's own top
    // is the nearest answer.
    if (a.row >= 0 && para.layout && para.layout->table && a.row < int(para.layout->table->rowH.size()))
        top += para.layout->table->rowY[size_t(a.row)];
    return top;
}

int RichView::DocumentHeight()
{
    // Lays out every paragraph and measures every table row, so the cost grows with the whole
    // document. The total is read again for each table because the ones before may have made it
    // larger.
    for (int p = 0; p < ParaCount(); ++p) {
        EnsureLaidOut(p);
        LayOutRows(p, 0, doc.heights.Total());
    }
    UpdateScrollRange();
    return int(doc.heights.Total()) + marginTop + marginBottom;
}

int RichView::NaturalWidth()
{
    RVLayoutContext ctx{style, wordWrap};
    return RVNaturalDocWidth(doc, ctx) + marginLeft + marginRight;
}

void RichView::SetWordWrap(bool on)
{
    wordWrap = on;
    Format();
}

// ---------------------------------------------------------------------------- scrolling

void RichView::UpdateScrollRange()
{
    QScrollBar* bar = verticalScrollBar();
    const qint64 total = doc.heights.Total() + marginTop + marginBottom;
    const int vh = viewport()->height();
    // Only what does not fit can be scrolled: 5000 pixels in a view of 600 give a maximum of 4400,
    // and a short document gives 0. The sum is made in 64 bits and cut to the range of int that
    // the bar takes.
    bar->setRange(0, int(std::max<qint64>(0, std::min<qint64>(total - vh, INT_MAX))));
    bar->setPageStep(std::max(1, vh));
    bar->setSingleStep(1);
}

int RichView::VScrollPos() const { return verticalScrollBar()->value(); }
void RichView::SetVScrollPos(int y) { verticalScrollBar()->setValue(y); }
int RichView::VScrollMax() const { return verticalScrollBar()->maximum(); }

// Gives the scroll position with the rows of laid-out long tables above the view measured and no
// longer estimated. If 50 rows above were guessed at 20 pixels and are 22, the position rises by
// 100 and the same text stays in view.
int RichView::ExactVScrollPos()
{
    if (ParaCount() == 0)
        return VScrollPos();
    QScrollBar* bar = verticalScrollBar();
    const Anchor anchor = TopAnchor(std::max<qint64>(0, bar->value() - DocTop()));
    bool changed = false;
    for (int p = 0; p < ParaCount() && ParaTop(p) < anchor.top; ++p)
        changed |= LayOutRows(p, 0, anchor.top);
    if (changed) {
        // What is shown stays where it is; the position now counts measured rows above it.
        UpdateScrollRange();
        bar->setValue(int(std::clamp<qint64>(bar->value() + AnchorTop(anchor) - anchor.top, 0, INT_MAX)));
    }
    return bar->value();
}

// The counterpart of ExactVScrollPos: measures the long tables that have a layout down to y before
// scrolling there, so a position saved from that method finds the same text again.
void RichView::SetExactVScrollPos(int y)
{
    if (doc.formattedParas < ParaCount() || laidOutWidth != LayoutWidth())
        FormatTail();
    // Measuring a row may move the next one up to y: look again until nothing changes.
    const qint64 target = qint64(y) - DocTop();
    for (int round = 0; round < 8 && ParaCount() > 0; ++round) {
        bool changed = false;
        // The limit target + 1 takes in the row that holds the target itself.
        for (int p = 0; p < ParaCount() && ParaTop(p) <= target; ++p)
            changed |= LayOutRows(p, 0, target + 1);
        if (!changed)
            break;
    }
    UpdateScrollRange();
    // Set after the range, because the bar cuts a value to the maximum it has at that moment.
    verticalScrollBar()->setValue(y);
}

void RichView::ScrollToEnd()
{
    if (doc.formattedParas < ParaCount())
        FormatTail();
    UpdateScrollRange();
    // What comes into view at the end is measured, which may move the end again.
    QScrollBar* bar = verticalScrollBar();
    for (int round = 0; round < 4; ++round) {
        bar->setValue(bar->maximum());
        PrepareVisible();
        if (bar->value() == bar->maximum())
            break;
    }
    // The rounds may run out before the end stops moving; this leaves the view at the latest end
    // known.
    bar->setValue(bar->maximum());
}

void RichView::ScrollToTop() { verticalScrollBar()->setValue(0); }

void RichView::ScrollToItem(int item)
{
    RevealPos(Pos{item, 0});
}

void RichView::RevealPos(Pos target)
{
    if (!ValidItem(target.item))
        return;
    if (doc.formattedParas < ParaCount() || laidOutWidth != LayoutWidth())
        FormatTail();
    UpdateScrollRange();
    const int p = doc.ParaOfItem(target.item);
    const RVPara& para = doc.paras[size_t(p)];
    int lh = 0;
    qint64 in = 0;
    // A layout at the current width gives the exact line. Otherwise the place is estimated, which
    // spares laying out a paragraph that may turn out to be far from it; ResolveReveal corrects it
    // at the next paint.
    if (para.layout && para.layout->width == LayoutWidth())
        in = qint64(RVPosInPara(doc, p, target.item, target.offset, &lh).y());
    else
        in = EstimatePosTop(p, target, &lh);
    ScrollToShow(ParaTop(p) + in + DocTop(), lh);
    // Paragraphs laid out for the paint may differ from their estimates, this one and those above
    // it on screen alike: the paint looks again.
    revealItem = doc.front + target.item;
    revealOffset = target.offset;
}

void RichView::ScrollToShow(qint64 y, int lineHeight)
{
    QScrollBar* bar = verticalScrollBar();
    const int vh = viewport()->height();
    if (y < bar->value() || y + lineHeight > bar->value() + vh) {
        // While this is set, scrollContentsBy leaves a waiting reveal alone. Other scrolling
        // outside PrepareVisible cancels it, so the view does not jump back after the user has
        // moved on.
        revealing = true;
        bar->setValue(int(std::clamp<qint64>(y - vh / 3, 0, INT_MAX)));
        revealing = false;
    }
}

// Checks a revealed position once more with real heights. True means that the view had to scroll,
// and PrepareVisible then measures what came into view.
bool RichView::ResolveReveal()
{
    if (revealItem < 0)
        return false;
    const qint64 abs = revealItem;
    // Cleared before anything else, so a reveal is checked once and the second pass in
    // PrepareVisible finds nothing to do.
    revealItem = -1;
    if (abs < doc.front || abs - doc.front >= ItemCount())
        return false;
    const int item = int(abs - doc.front);
    const int p = doc.ParaOfItem(item);
    EnsureLaidOut(p);
    UpdateScrollRange();
    int lh = 0;
    const QPointF in = RVPosInPara(doc, p, item, revealOffset, &lh);
    const int before = verticalScrollBar()->value();
    ScrollToShow(ParaTop(p) + qint64(in.y()) + DocTop(), lh);
    return verticalScrollBar()->value() != before;
}

int RichView::EstimatePosTop(int p, Pos pos, int* lineHeight)
{
    const int first = doc.ParaFirst(p);
    const int end = std::min(doc.ParaEnd(p), pos.item + 1);
    const RVParaStyle& ps = style->ParaStyle(doc.paras[size_t(p)].paraStyle);
    const double avail = std::max(1, LayoutWidth() - ps.LeftIndent - ps.RightIndent);
    // As EstimateHeight counts: every line as high as the paragraph's highest text style.
    int lh = 0;
    for (int i = first; i < doc.ParaEnd(p); ++i) {
        const RVItem& it = doc.items[size_t(i)];
        if (it.type == RVItemType::Text)
            lh = std::max(lh, style->LineHeight(it.style));
    }
    if (lh == 0)
        lh = style->LineHeight(0);
    double advance = 0;
    for (int i = first; i < end; ++i) {
        const RVItem& it = doc.items[size_t(i)];
        if (it.type == RVItemType::Text)
            advance += (i == pos.item ? std::clamp<qsizetype>(pos.offset, 0, it.text.size()) : it.text.size())
                       * style->AverageCharWidth(it.style);
        else if (i < pos.item)
            advance += RVObjectSize(it, int(avail)).width();
    }
    const int line = wordWrap ? int(advance / avail) : 0;
    const int top = ps.BackgroundColor.isValid() ? ps.BorderTop : 0;
    if (lineHeight)
        *lineHeight = lh;
    // Never below the paragraph's estimated bottom.
    return std::max(0, std::min(top + line * lh, doc.paras[size_t(p)].height - lh));
}

void RichView::SetVScrollVisible(bool visible)
{
    setVerticalScrollBarPolicy(visible ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
}

void RichView::SetRedraw(bool on)
{
    redraw = on;
    viewport()->setUpdatesEnabled(on);
    // Updates asked for while painting was off have been dropped by Qt, so the whole view is
    // painted when it comes back on.
    if (on)
        UpdateAll();
}

void RichView::scrollContentsBy(int, int dy)
{
    // RemoveFrontParas and PrependFrom set this while they adjust the bar to keep the text in
    // place, and decide about repainting themselves.
    if (scrollMovesNothing)
        return;
    if (!revealing && !inPrepare)
        revealItem = -1;
    if (fullUpdatePending)
        return;
    // A scroll by the view's height or more keeps nothing of what is on screen. While lines are
    // laid out when painted (a burst of them between two paints), the screen is painted whole
    // once instead of moved once per line. Measured (bench_channelbursts, 5,000 joins, optimised
    // build): moving the screen's pixels per line had taken a sixth of the client's time.
    if (!CanBlit() || inPaint || DeferTailLayout || std::abs(dy) >= viewport()->height()) {
        UpdateAll();
        return;
    }
    // What stays on screen moves; only the strip that comes into view is painted. Its paragraphs
    // are laid out when it is painted; a height that then differs from its estimate repaints what
    // it shifts.
    viewport()->scroll(0, dy);
}

// ---------------------------------------------------------------------------- look

void RichView::SetMargins(int left, int top, int right, int bottom)
{
    marginLeft = left;
    marginTop = top;
    marginRight = right;
    marginBottom = bottom;
    // The left and right margins change the layout width, so everything has to be measured again.
    Format();
}

void RichView::SetBackgroundColor(const QColor& color)
{
    background = color;
    UpdateAll();
}

void RichView::SetBackgroundImage(const QPixmap& pixmap, RVBackgroundStyle drawStyle)
{
    backgroundImage = pixmap;
    backgroundStyle = drawStyle;
    UpdateAll();
}

int RichView::DocTop() const
{
    // A short document centred in the view starts lower down.
    if (docVAlign == RVDocVAlign::Center) {
        // Margins count as part of the height: a total of 200 in a view of 600 starts 200 pixels
        // further down than marginTop. Once the document fills the view, it starts at the top like
        // others.
        const qint64 total = doc.heights.Total() + marginTop + marginBottom;
        if (total < viewport()->height())
            return marginTop + int((viewport()->height() - total) / 2);
    }
    return marginTop;
}

void RichView::SetDocVAlign(RVDocVAlign align)
{
    docVAlign = align;
    UpdateAll();
}

// ---------------------------------------------------------------------------- painting

void RichView::PrepareVisible()
{
    // The scrolling and formatting done below can lead back here; the nested call leaves the work
    // to the one that is running.
    if (inPrepare)
        return;
    inPrepare = true;
    if (laidOutWidth != LayoutWidth() || doc.formattedParas < ParaCount())
        FormatTail();
    QScrollBar* bar = verticalScrollBar();
    // Laying out the visible paragraphs corrects their estimated heights; the view keeps its
    // top (or its end, when it follows the end) and looks again until nothing changes.
    // A position revealed before its paragraph was laid out is checked once what is on screen is
    // laid out; when it is not in view after all, the view scrolls to it and lays out again.
    for (int pass = 0; pass < 2; ++pass) {
        for (int round = 0; round < 6 && ParaCount() > 0; ++round) {
            // Read in each round before heights change, since afterwards the old value may no
            // longer be the maximum of a grown range.
            const bool wasAtEnd = bar->value() >= bar->maximum();
            const qint64 y0 = std::max<qint64>(0, bar->value() - DocTop());
            const int vh = viewport()->height();
            const qint64 y1 = y0 + vh;
            const Anchor anchor = TopAnchor(y0);
            bool changed = false;
            // ParaTop is asked anew for each paragraph: one that turns out shorter than its
            // estimate brings more of them into view.
            for (int p = doc.heights.Find(y0); p < ParaCount() && ParaTop(p) < y1; ++p) {
                RVPara& para = doc.paras[size_t(p)];
                if (para.layout && para.layout->width == LayoutWidth())
                    continue;
                const int before = para.height;
                EnsureLaidOut(p);
                changed |= para.height != before;
            }
            // Rows of long tables are measured on screen and a screen's height above and below
            // it, so that a small scroll finds them measured and nothing moves under the user.
            const qint64 m0 = std::max<qint64>(0, y0 - vh);
            for (int p = doc.heights.Find(m0); p < ParaCount() && ParaTop(p) < y1 + vh; ++p)
                changed |= LayOutRows(p, m0, y1 + vh);
            if (!changed)
                break;
            // The range comes first, so the bar accepts a value beyond the old maximum. A
            // following view at its end goes to the new end; otherwise the bar moves as far as the
            // anchor did, so rows above that grew by 30 pixels add 30.
            UpdateScrollRange();
            if (wasAtEnd && FollowEnd) {
                bar->setValue(bar->maximum());
            } else if (const qint64 moved = AnchorTop(anchor) - anchor.top) {
                // The row at the top stays where it was on screen when rows above it change.
                bar->setValue(int(std::clamp<qint64>(bar->value() + moved, 0, INT_MAX)));
            }
        }
        if (!ResolveReveal())
            break;
    }
    inPrepare = false;
}

// Fills rect with the tile in bands of at most 64 rows. A rect 150 high gives bands of 64, 64 and
// 22, and the offset advances with them so that the pattern runs on without a seam.
void DrawTiledOnThisThread(QPainter& painter, const QRect& rect, const QPixmap& tile, QPoint offset)
{
    // The toolkit cuts a fill into pieces of 64 rows and hands them out only when there are two or
    // more: a band of 64 rows is one piece, filled where it is drawn.
    constexpr int kBandRows = 64;
    for (int top = rect.top(); top <= rect.bottom(); top += kBandRows) {
        const QRect band(rect.left(), top, rect.width(), std::min(kBandRows, rect.bottom() - top + 1));
        painter.drawTiledPixmap(band, tile, offset + QPoint(0, top - rect.top()));
    }
}

void RichView::paintEvent(QPaintEvent* event)
{
    // Tells scrollContentsBy not to move pixels when PrepareVisible scrolls, because this paint is
    // already drawing the new state.
    inPaint = true;
    // Cleared before PrepareVisible, so a height that changes there can ask for another paint.
    // Clearing it afterwards would lose the record of that request.
    fullUpdatePending = false;
    // Has to come before the scroll position is read, since measuring the visible paragraphs may
    // still change it.
    PrepareVisible();
    QPainter painter(viewport());
    const QRect vr = viewport()->rect();
    painter.fillRect(vr, background);
    const int scroll = verticalScrollBar()->value();
    if (!backgroundImage.isNull()) {
        switch (backgroundStyle) {
        case RVBackgroundStyle::Stretched: painter.drawPixmap(vr, backgroundImage); break;
        case RVBackgroundStyle::Tiled: DrawTiledOnThisThread(painter, vr, backgroundImage); break;
        case RVBackgroundStyle::TiledAndScrolled:
            // The pattern moves with the text: at scroll 250 a tile 100 high starts 50 rows into
            // itself. The lower limit of 1 keeps the remainder from dividing by zero.
            DrawTiledOnThisThread(painter, vr, backgroundImage, QPoint(0, scroll % std::max(1, backgroundImage.height())));
            break;
        case RVBackgroundStyle::Centered:
            painter.drawPixmap((vr.width() - backgroundImage.width()) / 2, (vr.height() - backgroundImage.height()) / 2,
                               backgroundImage);
            break;
        case RVBackgroundStyle::TopLeft: painter.drawPixmap(0, 0, backgroundImage); break;
        case RVBackgroundStyle::TopRight: painter.drawPixmap(vr.width() - backgroundImage.width(), 0, backgroundImage); break;
        case RVBackgroundStyle::None: break;
        }
    }
    std::vector<RVAnimator::Visible> animated;
    if (ParaCount() > 0) {
        const RVLayoutContext ctx = ViewContext(style, wordWrap);
        RVPaintState state;
        if (hasSelection) {
            const Pos s = SelStart(), e = SelEnd();
            state.selStartItem = s.item;
            state.selStartOffset = s.offset;
            state.selEndItem = e.item;
            state.selEndOffset = e.offset;
        }
        state.hoverItem = hoverItem;
        state.selectionColor = palette().color(QPalette::Highlight);
        state.selectionText = palette().color(QPalette::HighlightedText);
        state.misspelt = [this](int item, std::vector<std::pair<int, int>>& ranges) { MisspeltRanges(item, ranges); };
        // The extra distance by which a centred document is moved down; 0 for one that starts at
        // the top.
        const int vOffset = DocTop() - marginTop;
        const qint64 y0 = std::max<qint64>(0, scroll - marginTop - vOffset);
        const qint64 y1 = y0 + vr.height();
        const int width = LayoutWidth();
        // Only paragraphs in the part to paint are painted (after a scroll, a strip); the others
        // on screen still report their animated pictures.
        const QRect dirty = event->rect();
        for (int p = doc.heights.Find(y0); p < ParaCount(); ++p) {
            const qint64 top = ParaTop(p);
            if (top >= y1)
                break;
            EnsureLaidOut(p);
            const QPointF origin(marginLeft, double(top - scroll + marginTop + vOffset));
            // QRect's bottom is the last row inside it, hence the + 1 to compare it with a
            // coordinate.
            if (origin.y() < dirty.bottom() + 1 && origin.y() + doc.paras[size_t(p)].height > dirty.top())
                RVPaintPara(painter, doc, p, origin, width, ctx, &state, animated, QTransform(), QRectF(dirty));
            else
                RVCollectAnimated(doc, p, origin, QTransform(), animated);
        }
    }
    if (ShowCaret())
        PaintCaret(painter);
    if (isVisible())
        RVAnimator::Instance().SetVisible(viewport(), std::move(animated));
    // Follows the painting because it takes the controls' places from layouts, which the visible
    // paragraphs have by then.
    PlaceControls();
    inPaint = false;
    // Comes last: paragraphs that have scrolled away lose their layouts only after painting and
    // control placement have used what they need.
    ReleaseFarLayouts();
}

// Moves the controls of the paragraphs on screen to their places and hides those that have left.
// It runs at each paint, which also corrects controls after a scroll that only asked for a
// repaint.
void RichView::PlaceControls()
{
    std::vector<std::pair<QWidget*, QRect>> controls;
    const int scroll = verticalScrollBar()->value();
    const qint64 y0 = std::max<qint64>(0, scroll - DocTop());
    const qint64 y1 = y0 + viewport()->height();
    if (ParaCount() > 0)
        for (int p = doc.heights.Find(y0); p < ParaCount() && ParaTop(p) < y1; ++p)
            if (doc.paras[size_t(p)].layout)
                RVCollectControls(doc, p, QPointF(marginLeft, double(ParaTop(p) - scroll + DocTop())), controls);
    std::vector<QPointer<QWidget>> now;
    for (auto& [w, r] : controls) {
        if (w->parentWidget() != viewport())
            w->setParent(viewport());
        // Setting an unchanged geometry or showing a visible widget again is skipped, so a plain
        // repaint does not disturb the controls.
        if (w->geometry() != r)
            w->setGeometry(r);
        if (!w->isVisible())
            w->show();
        now.emplace_back(w);
    }
    // The pointers are guarded and become null when a control is deleted elsewhere, so such an
    // entry is passed over.
    for (auto& old : shownControls)
        if (old && std::find(now.begin(), now.end(), old) == now.end())
            old->hide();
    shownControls = std::move(now);
}

void RichView::resizeEvent(QResizeEvent* event)
{
    QAbstractScrollArea::resizeEvent(event);
    // Read before Format changes the range, because a narrower view makes the document longer and
    // the old value would no longer count as the end.
    const bool wasAtEnd = verticalScrollBar()->value() >= verticalScrollBar()->maximum();
    if (laidOutWidth != LayoutWidth())
        Format();
    UpdateScrollRange();
    if (wasAtEnd && FollowEnd)
        verticalScrollBar()->setValue(verticalScrollBar()->maximum());
    emit Resized();
}

void RichView::hideEvent(QHideEvent* event)
{
    // A hidden view does not need its animations driven; the next paint registers those on screen
    // again.
    RVAnimator::Instance().Forget(viewport());
    QAbstractScrollArea::hideEvent(event);
}

// ---------------------------------------------------------------------------- hit test

RVHitResult RichView::HitTest(const QPoint& pos)
{
    RVHitResult r;
    PrepareVisible();
    if (ParaCount() == 0)
        return r;
    const qint64 y = qint64(pos.y()) + verticalScrollBar()->value() - DocTop();
    // Points above or below the document give the result as constructed. NearestPosAt, by
    // contrast, turns them into the nearest end.
    if (y < 0 || y >= doc.heights.Total())
        return r;
    LayOutRowsAt(y);
    // Asked again because measuring the row under the point may have made the document shorter.
    if (y >= doc.heights.Total())
        return r;
    const int p = doc.heights.Find(y);
    EnsureLaidOut(p);
    const RVParaHit h = RVHitPara(doc, p, QPointF(pos.x() - marginLeft, double(y - ParaTop(p))), true);
    r.item = h.item;
    r.offset = h.offset;
    r.row = h.row;
    r.col = h.col;
    r.cellItem = h.cellItem;
    r.cellOffset = h.cellOffset;
    return r;
}

// Gives the position in viewport coordinates, which lies outside the viewport when the item is
// scrolled away. The item's paragraph is laid out if needed. For a number that is no item, the
// start of the document and the height of style 0 are returned.
QPoint RichView::ItemPosition(int item, int offset, int* lineHeight)
{
    if (!ValidItem(item)) {
        if (lineHeight)
            *lineHeight = style->LineHeight(0);
        return QPoint(marginLeft, DocTop() - verticalScrollBar()->value());
    }
    const int p = doc.ParaOfItem(item);
    EnsureLaidOut(p);
    const QPointF in = RVPosInPara(doc, p, item, offset, lineHeight);
    return QPoint(int(in.x()) + marginLeft, int(ParaTop(p) + qint64(in.y()) + DocTop() - verticalScrollBar()->value()));
}

RichView::Pos RichView::NearestPosAt(const QPoint& pos)
{
    Pos out;
    PrepareVisible();
    if (doc.ParaCount() == 0)
        return out;
    const qint64 y = qint64(pos.y()) + verticalScrollBar()->value() - DocTop();
    if (y < 0)
        return out;
    // Below the last paragraph the position is the end of the last item, so a drag into the empty
    // space selects through to the end.
    if (y >= doc.heights.Total()) {
        out.item = doc.ItemCount() - 1;
        out.offset = ItemLength(out.item);
        return out;
    }
    LayOutRowsAt(y);
    if (y >= doc.heights.Total()) {
        out.item = doc.ItemCount() - 1;
        out.offset = ItemLength(out.item);
        return out;
    }
    const int p = doc.heights.Find(y);
    EnsureLaidOut(p);
    const RVParaHit h = RVHitPara(doc, p, QPointF(pos.x() - marginLeft, double(y - doc.heights.Top(p))), false);
    out.item = std::max(0, h.item);
    out.offset = h.offset;
    return out;
}

int RichView::ParaLayoutPos(Pos p, int* para) const
{
    if (!ValidItem(p.item)) {
        if (para)
            *para = 0;
        return 0;
    }
    const int pa = doc.ParaOfItem(p.item);
    if (para)
        *para = pa;
    int lp = 0;
    // Adds up the items before this one, with pictures counting 1. After a text of 5 characters
    // and a picture, offset 3 in the next text is position 9.
    for (int i = doc.ParaFirst(pa); i < p.item; ++i)
        lp += ItemLength(i);
    return lp + std::clamp(p.offset, 0, ItemLength(p.item));
}

RichView::Pos RichView::PosFromPara(int para, int layoutPos, bool preferLeft) const
{
    if (para < 0 || para >= ParaCount())
        return {};
    const int first = doc.ParaFirst(para);
    const int end = doc.ParaEnd(para);
    int start = 0;
    for (int i = first; i < end; ++i) {
        const int len = ItemLength(i);
        const bool last = i + 1 == end;
        // A position between two items belongs to both. After a first item of 5 characters,
        // position 5 is the end of that item with preferLeft and the start of the next one
        // without; in the last item it is the end either way.
        if (layoutPos < start + len || (layoutPos == start + len && (preferLeft || last)))
            return Pos{i, std::clamp(layoutPos - start, 0, len)};
        start += len;
    }
    // Reached when the position lies beyond the paragraph, which then gives the end of its last
    // item.
    return Pos{end - 1, ItemLength(end - 1)};
}

// ---------------------------------------------------------------------------- mouse and keys

void RichView::mousePressEvent(QMouseEvent* event)
{
    const RVHitResult hit = HitTest(event->position().toPoint());
    if (event->button() == Qt::LeftButton) {
        // The signal below reports only what is really under the mouse, while a selection needs a
        // position even beside the text; hence two lookups.
        const Pos p = NearestPosAt(event->position().toPoint());
        // With Shift only the caret moves, and the selection runs from where the anchor was left
        // before.
        if (event->modifiers() & Qt::ShiftModifier) {
            caret = p;
            hasSelection = anchor != caret;
        } else {
            anchor = caret = p;
            hasSelection = false;
        }
        selecting = true;
        UpdateAll();
        emit SelectionChanged();
    }
    emit RVMouseDown(event->button(), event->position().toPoint(), hit.item, hit.offset);
}

void RichView::mouseMoveEvent(QMouseEvent* event)
{
    if (selecting && (event->buttons() & Qt::LeftButton)) {
        const Pos p = NearestPosAt(event->position().toPoint());
        // Moves within one character change nothing and cost no repaint.
        if (p != caret) {
            caret = p;
            hasSelection = anchor != caret;
            UpdateAll();
            emit SelectionChanged();
        }
        // Dragging past the edges scrolls.
        if (event->position().y() < 0)
            verticalScrollBar()->setValue(VScrollPos() - 10);
        else if (event->position().y() > viewport()->height())
            verticalScrollBar()->setValue(VScrollPos() + 10);
        return;
    }
    UpdateHover(event->position().toPoint());
}

void RichView::UpdateHover(const QPoint& pos)
{
    const RVHitResult hit = HitTest(pos);
    int hot = -1;
    if (ValidItem(hit.item)) {
        const RVItem& it = doc.items[size_t(hit.item)];
        if (it.type == RVItemType::HotPicture || (it.type == RVItemType::Text && style->TextStyle(it.style).Jump))
            hot = hit.item;
    }
    // The hovered item is painted differently through state.hoverItem, so the view repaints only
    // when another link, or none, is under the mouse.
    if (hot != hoverItem) {
        hoverItem = hot;
        viewport()->setCursor(hot >= 0 ? Qt::PointingHandCursor : Qt::IBeamCursor);
        UpdateAll();
    }
}

void RichView::leaveEvent(QEvent* event)
{
    if (hoverItem >= 0) {
        hoverItem = -1;
        UpdateAll();
    }
    QAbstractScrollArea::leaveEvent(event);
}

void RichView::mouseReleaseEvent(QMouseEvent* event)
{
    const RVHitResult hit = HitTest(event->position().toPoint());
    const bool wasSelecting = selecting;
    selecting = false;
    // A link is followed only if the press began in this view and no text was selected on the way.
    // The release has to be over an item that is a link, but it need not be the one pressed.
    if (event->button() == Qt::LeftButton && wasSelecting && !hasSelection && ValidItem(hit.item)) {
        const RVItem& it = doc.items[size_t(hit.item)];
        if (it.type == RVItemType::HotPicture || (it.type == RVItemType::Text && style->TextStyle(it.style).Jump))
            emit Jump(hit.item);
    }
    emit RVMouseUp(event->button(), event->position().toPoint(), hit.item, hit.offset);
}

void RichView::mouseDoubleClickEvent(QMouseEvent* event)
{
    const RVHitResult hit = HitTest(event->position().toPoint());
    if (event->button() != Qt::LeftButton || !ValidItem(hit.item))
        return;
    const RVItem& it = doc.items[size_t(hit.item)];
    if (it.type != RVItemType::Text) {
        SelectItem(hit.item);
        return;
    }
    auto isWord = [](QChar c) { return c.isLetterOrNumber() || c == QLatin1Char('_'); };
    // Grows from the clicked offset in both directions while letters, digits or underscores
    // follow. In "foo bar_1, x" offset 6 gives 4 to 9, which is bar_1. The word ends at the item's
    // edge even if the next item goes on with letters.
    int a = std::clamp(hit.offset, 0, int(it.text.size()));
    int b = a;
    while (a > 0 && isWord(it.text[a - 1]))
        --a;
    while (b < it.text.size() && isWord(it.text[b]))
        ++b;
    // Between words nothing has grown, so the single character at the offset is selected.
    if (a == b && b < it.text.size())
        ++b;
    SetSelectionBounds(hit.item, a, hit.item, b);
}

void RichView::wheelEvent(QWheelEvent* event)
{
    const int notches = event->angleDelta().y();
    const int step = WheelStep > 0 ? WheelStep : 3 * style->LineHeight(0);
    // Qt reports 120 for one notch. With lines of 16 pixels the default step is 48, and a fine
    // wheel sending 60 scrolls 24. Multiplying before dividing keeps such part notches from being
    // lost.
    verticalScrollBar()->setValue(VScrollPos() - notches * step / 120);
    event->accept();
}

void RichView::keyPressEvent(QKeyEvent* event)
{
    // Sent before the view handles the key itself, so listeners also see the keys used here for
    // copying and scrolling.
    emit KeyDown(event);
    if (event->matches(QKeySequence::SelectAll)) {
        SelectAll();
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        CopyDef();
        return;
    }
    QScrollBar* bar = verticalScrollBar();
    switch (event->key()) {
    case Qt::Key_Up: bar->setValue(bar->value() - style->LineHeight(0)); return;
    case Qt::Key_Down: bar->setValue(bar->value() + style->LineHeight(0)); return;
    case Qt::Key_PageUp: bar->setValue(bar->value() - bar->pageStep()); return;
    case Qt::Key_PageDown: bar->setValue(bar->value() + bar->pageStep()); return;
    case Qt::Key_Home: if (event->modifiers() & Qt::ControlModifier) ScrollToTop(); return;
    case Qt::Key_End: if (event->modifiers() & Qt::ControlModifier) ScrollToEnd(); return;
    default: QAbstractScrollArea::keyPressEvent(event);
    }
}

QVariant RichView::inputMethodQuery(Qt::InputMethodQuery query) const
{
    if (query != Qt::ImCursorRectangle || !ValidItem(caret.item))
        return QAbstractScrollArea::inputMethodQuery(query);
    int lineHeight = 0;
    // The cast is needed because finding the position may lay out the caret's paragraph, which
    // changes the view. The result is in viewport coordinates and is mapped to the widget, as the
    // input method expects.
    const QPoint at = const_cast<RichView*>(this)->ItemPosition(caret.item, caret.offset, &lineHeight);
    return QRect(viewport()->mapTo(this, at), QSize(1, std::max(1, lineHeight)));
}

void RichView::focusOutEvent(QFocusEvent* event)
{
    QAbstractScrollArea::focusOutEvent(event);
    emit Exit();
}

bool RichView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* he = static_cast<QHelpEvent*>(event);
        const RVHitResult hit = HitTest(he->pos());
        const QString hint = OnItemHint && ValidItem(hit.item) ? OnItemHint(hit.item) : QString();
        // An empty hint takes away a tip left from the item the mouse was over before.
        if (hint.isEmpty())
            QToolTip::hideText();
        else
            QToolTip::showText(he->globalPos(), PlainHint(hint), viewport());
        return true;
    }
    return QAbstractScrollArea::viewportEvent(event);
}

void RichView::dragEnterEvent(QDragEnterEvent* event)
{
    if (AcceptFileDrops && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void RichView::dragMoveEvent(QDragMoveEvent* event)
{
    // Asked again while the drag moves, with the same test as on entering, so both give the same
    // answer.
    if (AcceptFileDrops && event->mimeData()->hasUrls())
        event->acceptProposedAction();
    else
        event->ignore();
}

void RichView::dropEvent(QDropEvent* event)
{
    if (!AcceptFileDrops || !event->mimeData()->hasUrls()) {
        event->ignore();
        return;
    }
    QStringList files;
    // Web addresses among the dropped links are passed over. If no local file is left, the drop is
    // accepted but no signal is sent.
    for (const QUrl& url : event->mimeData()->urls())
        if (url.isLocalFile())
            files << url.toLocalFile();
    event->acceptProposedAction();
    if (!files.isEmpty())
        emit FilesDropped(files);
}

// ---------------------------------------------------------------------------- selection

bool RichView::SelectionExists() const { return hasSelection && anchor != caret; }

void RichView::GetSelectionBounds(int& startItem, int& startOffset, int& endItem, int& endOffset) const
{
    if (!SelectionExists()) {
        // Without a selection the items are -1, which no item has, so a caller can tell it from
        // one at the very start.
        startItem = endItem = -1;
        startOffset = endOffset = 0;
        return;
    }
    const Pos s = SelStart(), e = SelEnd();
    startItem = s.item;
    startOffset = s.offset;
    endItem = e.item;
    endOffset = e.offset;
}

void RichView::SetSelectionBounds(int startItem, int startOffset, int endItem, int endOffset)
{
    if (!ValidItem(startItem) || !ValidItem(endItem)) {
        Deselect();
        return;
    }
    // The ends are kept as given, start as anchor and end as caret, so a selection may run
    // backwards; SelStart and SelEnd are read where order matters. Offsets beyond an item are cut
    // to its length.
    anchor = Pos{startItem, std::clamp(startOffset, 0, ItemLength(startItem))};
    caret = Pos{endItem, std::clamp(endOffset, 0, ItemLength(endItem))};
    hasSelection = anchor != caret;
    UpdateAll();
    emit SelectionChanged();
}

void RichView::SelectItem(int item)
{
    if (ValidItem(item))
        SetSelectionBounds(item, 0, item, ItemLength(item));
}

void RichView::SelectAll()
{
    if (ItemCount() == 0)
        return;
    SetSelectionBounds(0, 0, ItemCount() - 1, ItemLength(ItemCount() - 1));
}

void RichView::Deselect()
{
    if (!hasSelection)
        return;
    hasSelection = false;
    // The next click with Shift then extends from the caret and not from the old anchor.
    anchor = caret;
    UpdateAll();
    emit SelectionChanged();
}

bool RichView::SelectionContainsItem(int item) const
{
    if (!SelectionExists() || !ValidItem(item))
        return false;
    const Pos s = SelStart(), e = SelEnd();
    const int len = ItemLength(item);
    if (item < s.item || item > e.item)
        return false;
    // A selection that only touches an item's edge does not contain it: one starting at offset 5
    // of 5 leaves that item out. Empty items have no such edge and count as contained.
    if (item == s.item && len > 0 && s.offset >= len)
        return false;
    if (item == e.item && len > 0 && e.offset <= 0)
        return false;
    return true;
}

bool RichView::SelectionContainsPoint(int item, int offset) const
{
    if (!SelectionExists() || !ValidItem(item))
        return false;
    const Pos p{item, offset};
    // The start belongs to the selection and the end does not, so for 2 to 5 in one item offsets
    // 2, 3 and 4 are inside.
    return !(p < SelStart()) && p < SelEnd();
}

QString RichView::ItemTextForCopy(int item, RVSaveFormat format) const
{
    const RVItem& it = doc.items[size_t(item)];
    QString text;
    // The handler comes first and can replace the text of whatever item it is asked about, tables
    // included. Without it, items other than tables give an empty text.
    if (OnSaveItemToFile && OnSaveItemToFile(item, format, text))
        return text;
    if (it.type == RVItemType::Table && it.data && it.data->table) {
        // A table copies as its cells' text, a row per line, cells separated by tabs.
        RVTable& t = *it.data->table;
        QString out;
        for (int r = 0; r < t.RowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < t.ColCount(); ++c) {
                const RVTableCell& cell = t.Cell(r, c);
                // A covered cell adds neither text nor tab, so a row holding a cell two columns
                // wide has one tab fewer.
                if (cell.Covered)
                    continue;
                QString s;
                for (int i = 0; i < cell.doc.ItemCount(); ++i) {
                    const RVItem& ci = cell.doc.items[size_t(i)];
                    // Paragraphs within a cell are joined by a space, since a line break would
                    // look like a new table row.
                    if (ci.paraStart && i > 0)
                        s += QLatin1Char(' ');
                    if (ci.type == RVItemType::Text)
                        s += ci.text;
                }
                cells << s;
            }
            out += cells.join(QLatin1Char('\t'));
            if (r + 1 < t.RowCount())
                out += QLatin1Char('\n');
        }
        return out;
    }
    return {};
}

QString RichView::GetSelectedText() const
{
    if (!SelectionExists())
        return {};
    const Pos s = SelStart(), e = SelEnd();
    QString out;
    for (int i = s.item; i <= e.item; ++i) {
        const RVItem& it = doc.items[size_t(i)];
        if (i > s.item && it.paraStart)
            out += QLatin1Char('\n');
        if (it.type == RVItemType::Text) {
            // Only the first and last items are cut; those between go out whole. If both ends lie
            // in one item, both cuts apply to it.
            const int a = i == s.item ? s.offset : 0;
            const int b = i == e.item ? e.offset : int(it.text.size());
            if (b > a)
                out += it.text.mid(a, b - a);
        } else if (SelectionContainsItem(i)) {
            out += ItemTextForCopy(i, RVSaveFormat::Text);
        }
    }
    return out;
}

void RichView::CopyDef()
{
    if (!SelectionExists())
        return;
    // The clipboard takes ownership of this object in setMimeData, so it is not deleted here.
    auto* mime = new QMimeData;
    mime->setText(GetSelectedText());
    const Pos s = SelStart(), e = SelEnd();
    // A selection that is one picture also goes out as that picture.
    if (s.item == e.item && ValidItem(s.item)) {
        const RVItem& it = doc.items[size_t(s.item)];
        if ((it.type == RVItemType::Picture || it.type == RVItemType::HotPicture) && it.data && it.data->graphic)
            mime->setImageData(it.data->graphic->CurrentImage());
    }
    // The same selection goes out in several formats: plain text, the view's own runs, and RTF
    // under two type names, as programs differ in which one they ask for.
    mime->setData(RichMimeType(), EncodeRich(SelectedRuns()));
    const QByteArray rtf = SaveRTFToBytes(true);
    mime->setData(QStringLiteral("text/rtf"), rtf);
    mime->setData(QStringLiteral("application/rtf"), rtf);
    QApplication::clipboard()->setMimeData(mime);
}

// ---------------------------------------------------------------------------- find

namespace {
// Whether any text inside a table (nested tables included) holds the text.
bool TableContains(const RVTable& t, const QString& text, Qt::CaseSensitivity cs)
{
    for (int r = 0; r < t.RowCount(); ++r)
        for (int c = 0; c < t.ColCount(); ++c)
            for (const RVItem& it : t.Cell(r, c).doc.items) {
                if (it.type == RVItemType::Text && it.text.contains(text, cs))
                    return true;
                if (it.type == RVItemType::Table && it.data && it.data->table && TableContains(*it.data->table, text, cs))
                    return true;
            }
    return false;
}
} // namespace

void RichView::SelectAndReveal(Pos s, Pos e)
{
    const bool had = SelectionExists();
    // Read before the ends are replaced, because the old selection's area has to be painted
    // without its highlight.
    const Pos oldStart = SelStart(), oldEnd = SelEnd();
    anchor = s;
    caret = e;
    hasSelection = anchor != caret;
    RevealPos(s);
    // After the scroll: what it moved into view is painted already, the rest where it now is.
    if (had)
        UpdateItems(oldStart.item, oldEnd.item);
    UpdateItems(s.item, e.item);
    emit SelectionChanged();
}

bool RichView::SearchText(const QString& text, bool down, bool matchCase)
{
    if (text.isEmpty() || ItemCount() == 0)
        return false;
    const Qt::CaseSensitivity cs = matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    // Starting behind the selection when going down, and before it when going up, makes a repeated
    // search move on from the last hit. Without a selection, an upward search starts at the end of
    // the document.
    const Pos from = hasSelection ? (down ? SelEnd() : SelStart()) : (down ? caret : Pos{ItemCount() - 1, ItemLength(ItemCount() - 1)});
    if (down) {
        // Downwards is how a long history is searched: the finder skips to the units a hit can
        // begin with.
        const RVTextFinder finder(text, cs);
        // A table just found is selected up to offset 1, so the next search starts there and
        // passes it; at offset 0 it is still searched.
        for (int i = std::max(0, from.item); i < ItemCount(); ++i) {
            const RVItem& it = doc.items[size_t(i)];
            // A match inside a table selects the whole table.
            if (it.type == RVItemType::Table && (i != from.item || from.offset == 0) && it.data && it.data->table
                && TableContains(*it.data->table, text, cs)) {
                SelectAndReveal(Pos{i, 0}, Pos{i, ItemLength(i)});
                return true;
            }
            if (it.type != RVItemType::Text)
                continue;
            const int start = i == from.item ? from.offset : 0;
            const int at = int(finder.IndexIn(it.text, start));
            if (at >= 0) {
                SelectAndReveal(Pos{i, at}, Pos{i, at + int(text.size())});
                return true;
            }
        }
    } else {
        for (int i = std::min(from.item, ItemCount() - 1); i >= 0; --i) {
            const RVItem& it = doc.items[size_t(i)];
            if (it.type == RVItemType::Table && (i != from.item || from.offset > 0) && it.data && it.data->table
                && TableContains(*it.data->table, text, cs)) {
                SelectAndReveal(Pos{i, 0}, Pos{i, ItemLength(i)});
                return true;
            }
            if (it.type != RVItemType::Text)
                continue;
            // The last place where a match may begin. With the search starting at offset 10 and a
            // text of 4 characters it is 6, so the match ends before the old one starts.
            const int limit = i == from.item ? from.offset - int(text.size()) : int(it.text.size());
            // lastIndexOf counts a negative start from the end of the text, which would find the
            // old match again, so the item is passed over.
            if (limit < 0)
                continue;
            const int at = int(it.text.lastIndexOf(text, limit, cs));
            if (at >= 0) {
                SelectAndReveal(Pos{i, at}, Pos{i, at + int(text.size())});
                return true;
            }
        }
    }
    // The search stops at the document's edge and does not start over from the other side.
    return false;
}

// ---------------------------------------------------------------------------- rich clipboard

std::vector<RichView::Run> RichView::SelectedRuns() const
{
    std::vector<Run> runs;
    if (!SelectionExists())
        return runs;
    const Pos s = SelStart(), e = SelEnd();
    for (int i = s.item; i <= e.item; ++i) {
        const RVItem& it = doc.items[size_t(i)];
        Run run;
        run.paraStart = i > s.item && it.paraStart;
        if (it.type == RVItemType::Text) {
            const int a = i == s.item ? s.offset : 0;
            const int b = i == e.item ? e.offset : int(it.text.size());
            run.style = it.style;
            run.text = it.text.mid(a, std::max(0, b - a));
            // An empty piece is dropped unless it begins a paragraph, because then it still
            // carries the line break.
            if (run.text.isEmpty() && !run.paraStart)
                continue;
        } else if (SelectionContainsItem(i)) {
            run.picture = it.type == RVItemType::Picture || it.type == RVItemType::HotPicture;
            run.text = ItemTextForCopy(i, RVSaveFormat::Text);
        } else {
            continue;
        }
        runs.push_back(std::move(run));
    }
    return runs;
}

QByteArray RichView::EncodeRich(const std::vector<Run>& runs)
{
    QByteArray out;
    QDataStream ds(&out, QIODevice::WriteOnly);
    ds << quint32(runs.size());
    // DecodeRich reads the fields in exactly this order, so a change here has to be made there
    // too. The count goes first and tells it how many runs follow.
    for (const Run& r : runs)
        ds << qint32(r.style) << r.text << r.paraStart << r.picture;
    return out;
}

std::vector<RichView::Run> RichView::DecodeRich(const QByteArray& bytes)
{
    // The clipboard is outside input: counts are checked against what the bytes can hold.
    std::vector<Run> runs;
    QDataStream ds(bytes);
    quint32 n = 0;
    ds >> n;
    // A run takes at least 10 bytes: 4 for the style, 4 for the text's length and 1 for each flag.
    // So 100 bytes can hold at most 10 runs, and a larger count is refused before the loop begins.
    if (ds.status() != QDataStream::Ok || n > quint32(bytes.size()) / 10)
        return runs;
    for (quint32 i = 0; i < n; ++i) {
        Run r;
        qint32 style = 0;
        ds >> style >> r.text >> r.paraStart >> r.picture;
        // If the data ends early, the runs read so far are dropped as well, and the result is
        // empty instead of half a paste.
        if (ds.status() != QDataStream::Ok)
            return {};
        r.style = style;
        runs.push_back(std::move(r));
    }
    return runs;
}

// Takes the readable text out of RTF in one pass: braces track the group depth, control words
// become line breaks, tabs or characters, and groups such as font tables are left out. Styles and
// pictures are not kept.
QString RichView::RtfToText(const QByteArray& rtf)
{
    QString out;
    int depth = 0;
    std::vector<int> hiddenAt;   // depths of groups whose text is not shown
    int skip = 0;                // characters to skip after \uN
    const int n = int(rtf.size());
    for (int i = 0; i < n; ++i) {
        const char c = rtf[i];
        const bool hidden = !hiddenAt.empty();
        if (c == '{') {
            ++depth;
            continue;
        }
        if (c == '}') {
            // The comparison uses the depth of the group now closing, so it has to come before the
            // depth is lowered. Text shows again once the group that hid it ends.
            if (!hiddenAt.empty() && hiddenAt.back() == depth)
                hiddenAt.pop_back();
            --depth;
            continue;
        }
        if (c == '\\') {
            if (i + 1 >= n)
                break;
            const char d = rtf[i + 1];
            if (d == '\\' || d == '{' || d == '}') {
                if (!hidden)
                    out += QLatin1Char(d);
                ++i;
                continue;
            }
            // The mark stands for a group that a reader may ignore if it does not know it; here
            // the whole group is left out.
            if (d == '*') {
                hiddenAt.push_back(depth);
                ++i;
                continue;
            }
            if (d == '\'') {
                if (i + 3 < n && !hidden && skip == 0)
                    out += QChar(QByteArray(rtf.constData() + i + 2, 2).toInt(nullptr, 16));
                if (skip > 0)
                    --skip;
                // Moves to the second digit; the loop's own step goes past it.
                i += 3;
                continue;
            }
            // A control word is letters, then an optional number with a sign, then at most one
            // space that belongs to the word. In "\par next" the space is swallowed and the text
            // goes on with "next".
            int j = i + 1;
            while (j < n && std::isalpha(static_cast<unsigned char>(rtf[j])))
                ++j;
            const QByteArray word = rtf.mid(i + 1, j - i - 1);
            int k = j;
            if (k < n && (rtf[k] == '-' || std::isdigit(static_cast<unsigned char>(rtf[k]))))
                ++k;
            while (k < n && std::isdigit(static_cast<unsigned char>(rtf[k])))
                ++k;
            const QByteArray number = rtf.mid(j, k - j);
            if (k < n && rtf[k] == ' ')
                ++k;
            // One less than the next character's place, since the loop adds 1.
            i = k - 1;
            if (word == "fonttbl" || word == "colortbl" || word == "stylesheet" || word == "pict" || word == "info")
                hiddenAt.push_back(depth);
            else if (hidden)
                continue;
            else if (word == "par" || word == "line" || word == "row")
                out += QLatin1Char('\n');
            else if (word == "tab" || word == "cell")
                out += QLatin1Char('\t');
            else if (word == "u") {
                out += QChar(ushort(short(number.toInt())));
                skip = 1;
            }
            continue;
        }
        // Line breaks in the RTF source only wrap it; real ones come from the control words above.
        if (c == '\r' || c == '\n' || hidden)
            continue;
        if (skip > 0) {
            --skip;
            continue;
        }
        out += QLatin1Char(c);
    }
    return out;
}
