#include "richview/RVAccessible.h"
#include "richview/RichView.h"
#include "richview/RichViewEdit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QFontMetrics>
#include <QTextBoundaryFinder>
#include <QtGlobal>

#include <algorithm>
#include <vector>

namespace {

// The text of a table cell's document (or any document without a view): its paragraphs joined
// by spaces, pictures by their names.
QString DocumentText(const RVDocData& d);

QString TableText(const RVTable& table)
{
    QString out;
    for (int r = 0; r < table.RowCount(); ++r) {
        if (r > 0)
            out += QLatin1Char('\n');
        bool firstCell = true;
        for (int c = 0; c < table.ColCount(); ++c) {
            const RVTableCell& cell = table.Cell(r, c);
            if (cell.Covered)
                continue;
            if (!firstCell)
                out += QLatin1Char('\t');
            firstCell = false;
            out += DocumentText(cell.doc);
        }
    }
    return out;
}

QString DocumentText(const RVDocData& d)
{
    QString out;
    for (int i = 0; i < d.ItemCount(); ++i) {
        const RVItem& it = d.items[size_t(i)];
        if (it.paraStart && i > 0 && !out.isEmpty() && !out.endsWith(QLatin1Char(' ')))
            out += QLatin1Char(' ');
        if (it.type == RVItemType::Table && it.data && it.data->table)
            out += TableText(*it.data->table);
        else if (it.type != RVItemType::Break)
            out += it.text;
    }
    return out;
}

}  // namespace

// The accessible interface of one rich view. It keeps where each paragraph starts in the view's
// text (its paragraphs separated by line breaks); a paragraph's text itself is made only when it
// is read. The starts stay valid while the view only adds at its end and trims whole paragraphs
// from its top; any other change (RichView::TextGeneration) makes them again on the next read.
class RichViewAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit RichViewAccessible(RichView* view)
        : QAccessibleWidget(view, QAccessible::EditableText), editor_(qobject_cast<RichViewEdit*>(view) != nullptr)
    {
    }

    RichView* View() const { return static_cast<RichView*>(object()); }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        const auto* edit = qobject_cast<const RichViewEdit*>(View());
        const bool editable = edit && !edit->ReadOnly();
        s.multiLine = true;
        s.readOnly = !editable;
        s.editable = editable;
        s.selectableText = true;
        return s;
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Name) {
            const QString name = View()->accessibleName();
            return name;
        }
        return QAccessibleWidget::text(t);
    }

    // ---- the text model ----

    // What one item reads as.
    QString ItemText(int item) const
    {
        const RichView& v = *View();
        if (v.OnItemAccessibleText) {
            const QString own = v.OnItemAccessibleText(item);
            if (!own.isNull())
                return own;
        }
        const RVItem& it = v.Doc().items[size_t(item)];
        switch (it.type) {
        case RVItemType::Text: return it.text;
        case RVItemType::Picture:
        case RVItemType::HotPicture: return it.text;
        case RVItemType::Control: {
            const QWidget* control = it.data ? it.data->control.data() : nullptr;
            if (control && !control->accessibleName().isEmpty())
                return control->accessibleName();
            return it.text;
        }
        case RVItemType::Break: return QString();
        case RVItemType::Table: return it.data && it.data->table ? TableText(*it.data->table) : QString();
        }
        return QString();
    }

    // A paragraph's text, without the line break that ends it.
    QString ParaText(int p) const
    {
        const RVDocData& d = View()->Doc();
        QString out;
        for (int i = d.ParaFirst(p), end = d.ParaEnd(p); i < end; ++i)
            out += ItemText(i);
        return out;
    }

    // Brings the paragraph starts up to the document.
    void Sync() const
    {
        const RichView& v = *View();
        const RVDocData& d = v.Doc();
        // An editor's text changes anywhere and is short: its starts are made for every read.
        const bool keep = generation_ == v.TextGeneration() && !editor_;
        if (!keep || d.ParaCount() == 0) {
            starts_.clear();
            head_ = 0;
            generation_ = v.TextGeneration();
            lastLength_ = {};
        }
        if (d.ParaCount() == 0)
            return;
        // Paragraphs trimmed from the top leave their starts behind.
        const qint64 first = d.paras[0].first;
        while (head_ < starts_.size() && starts_[head_].first < first)
            ++head_;
        size_t cached = starts_.size() - head_;
        if (cached > 0
            && (starts_[head_].first != first || cached > size_t(d.ParaCount())
                || starts_.back().first != d.paras[cached - 1].first)) {
            starts_.clear();
            head_ = 0;
        }
        if (head_ > 1024 && head_ * 2 > starts_.size()) {
            starts_.erase(starts_.begin(), starts_.begin() + ptrdiff_t(head_));
            head_ = 0;
        }
        cached = starts_.size() - head_;
        if (cached == 0) {
            starts_.push_back({first, 0});
            cached = 1;
        }
        // The last paragraph known may have grown since; the new ones follow it.
        for (int p = int(cached); p < d.ParaCount(); ++p)
            starts_.push_back({d.paras[size_t(p)].first, starts_.back().start + ParaLength(p - 1) + 1});
    }

    // A paragraph's length in the text. The one told last (a chat's newest line) is remembered
    // while it keeps its items: the next line starts after it.
    qint64 ParaLength(int p) const
    {
        const RVDocData& d = View()->Doc();
        const qint64 first = d.paras[size_t(p)].first;
        const int items = d.ParaEnd(p) - d.ParaFirst(p);
        if (lastLength_.first == first && lastLength_.items == items)
            return lastLength_.length;
        return ParaText(p).size();
    }
    void RememberLength(int p, qint64 length) const
    {
        const RVDocData& d = View()->Doc();
        lastLength_ = {d.paras[size_t(p)].first, d.ParaEnd(p) - d.ParaFirst(p), length};
    }

    int ParaCount() const { return View()->Doc().ParaCount(); }
    // Where paragraph p starts in the text (Sync first).
    int ParaStart(int p) const { return int(starts_[head_ + size_t(p)].start - starts_[head_].start); }
    // The paragraph holding offset (Sync first; the document is not empty).
    int ParaAt(int offset) const
    {
        const qint64 at = starts_[head_].start + offset;
        const auto it = std::upper_bound(starts_.begin() + ptrdiff_t(head_), starts_.end(), at,
                                         [](qint64 o, const Start& s) { return o < s.start; });
        return std::max(0, int(it - starts_.begin() - ptrdiff_t(head_)) - 1);
    }

    int Count() const
    {
        Sync();
        const int n = ParaCount();
        return n == 0 ? 0 : ParaStart(n - 1) + int(ParaText(n - 1).size());
    }

    // A position of the view as an offset of the text.
    int OffsetOf(RichView::Pos pos) const
    {
        const RichView& v = *View();
        if (!v.ValidItem(pos.item))
            return 0;
        Sync();
        const RVDocData& d = v.Doc();
        const int p = d.ParaOfItem(pos.item);
        int offset = ParaStart(p);
        for (int i = d.ParaFirst(p); i < pos.item; ++i)
            offset += int(ItemText(i).size());
        const QString own = ItemText(pos.item);
        const RVItem& it = d.items[size_t(pos.item)];
        if (it.type == RVItemType::Text && own == it.text)
            offset += std::clamp(pos.offset, 0, int(own.size()));
        else if (pos.offset > 0)
            offset += int(own.size());
        return offset;
    }

    // An offset of the text as a position of the view.
    RichView::Pos PosOf(int offset) const
    {
        const RichView& v = *View();
        const RVDocData& d = v.Doc();
        Sync();
        if (d.ParaCount() == 0)
            return {};
        offset = std::clamp(offset, 0, Count());
        const int p = ParaAt(offset);
        int within = offset - ParaStart(p);
        const int end = d.ParaEnd(p);
        for (int i = d.ParaFirst(p); i < end; ++i) {
            const QString own = ItemText(i);
            const int len = int(own.size());
            if (within < len || i + 1 == end) {
                const RVItem& it = d.items[size_t(i)];
                if (it.type == RVItemType::Text && own == it.text)
                    return {i, std::clamp(within, 0, len)};
                return {i, within > 0 ? v.ItemLength(i) : 0};
            }
            within -= len;
        }
        return {end - 1, v.ItemLength(end - 1)};
    }

    // ---- QAccessibleTextInterface ----

    void selection(int selectionIndex, int* startOffset, int* endOffset) const override
    {
        *startOffset = *endOffset = 0;
        const RichView& v = *View();
        if (selectionIndex != 0 || !v.SelectionExists())
            return;
        *startOffset = OffsetOf(v.SelStart());
        *endOffset = OffsetOf(v.SelEnd());
    }
    int selectionCount() const override { return View()->SelectionExists() ? 1 : 0; }
    void addSelection(int startOffset, int endOffset) override { setSelection(0, startOffset, endOffset); }
    void removeSelection(int selectionIndex) override
    {
        if (selectionIndex == 0)
            View()->Deselect();
    }
    void setSelection(int selectionIndex, int startOffset, int endOffset) override
    {
        if (selectionIndex != 0)
            return;
        const RichView::Pos s = PosOf(startOffset), e = PosOf(endOffset);
        View()->SetSelectionBounds(s.item, s.offset, e.item, e.offset);
    }
    int cursorPosition() const override { return OffsetOf(View()->caret); }
    void setCursorPosition(int position) override
    {
        const RichView::Pos p = PosOf(position);
        if (auto* edit = qobject_cast<RichViewEdit*>(View()))
            edit->SetCaret(p.item, p.offset);
        else
            View()->SetSelectionBounds(p.item, p.offset, p.item, p.offset);
    }

    QString text(int startOffset, int endOffset) const override
    {
        Sync();
        const int n = ParaCount();
        if (n == 0)
            return QString();
        const int total = Count();
        startOffset = std::clamp(startOffset, 0, total);
        endOffset = std::clamp(endOffset, startOffset, total);
        QString out;
        for (int p = ParaAt(startOffset); p < n && ParaStart(p) < endOffset; ++p) {
            QString line = ParaText(p);
            if (p + 1 < n)
                line += QLatin1Char('\n');
            const int from = std::max(0, startOffset - ParaStart(p));
            const int to = std::min(int(line.size()), endOffset - ParaStart(p));
            if (to > from)
                out += line.mid(from, to - from);
        }
        return out;
    }

    // The span [start, end) of the boundary unit holding offset.
    bool Unit(int offset, QAccessible::TextBoundaryType boundary, int* start, int* end) const
    {
        Sync();
        const int total = Count();
        if (ParaCount() == 0 || offset < 0 || offset > total) {
            *start = *end = -1;
            return false;
        }
        if (boundary == QAccessible::NoBoundary) {
            *start = 0;
            *end = total;
            return true;
        }
        if (boundary == QAccessible::CharBoundary) {
            if (offset >= total) {
                *start = *end = total;
                return false;
            }
            *start = offset;
            *end = offset + 1;
            return true;
        }
        // Every other unit lies within one paragraph; its line break goes with its last line.
        const int p = ParaAt(offset);
        const int paraStart = ParaStart(p);
        QString line = ParaText(p);
        if (p + 1 < ParaCount())
            line += QLatin1Char('\n');
        const int within = std::min(offset - paraStart, int(line.size()));
        if (boundary == QAccessible::LineBoundary || boundary == QAccessible::ParagraphBoundary) {
            int from = 0, to = int(line.size());
            if (boundary == QAccessible::LineBoundary) {
                // A table's rows are lines of their own inside their paragraph.
                const int before = within > 0 ? int(line.lastIndexOf(QLatin1Char('\n'), within - 1)) : -1;
                from = before + 1;
                const int after = int(line.indexOf(QLatin1Char('\n'), within));
                to = after < 0 ? int(line.size()) : after + 1;
            }
            *start = paraStart + from;
            *end = paraStart + to;
            return true;
        }
        const QTextBoundaryFinder::BoundaryType type =
            boundary == QAccessible::WordBoundary ? QTextBoundaryFinder::Word : QTextBoundaryFinder::Sentence;
        QTextBoundaryFinder finder(type, line);
        finder.setPosition(within);
        int from = finder.isAtBoundary() ? within : int(finder.toPreviousBoundary());
        if (from < 0)
            from = 0;
        finder.setPosition(within);
        int to = int(finder.toNextBoundary());
        if (to < 0 || to <= from)
            to = int(line.size());
        *start = paraStart + from;
        *end = paraStart + to;
        return true;
    }

    QString textAtOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                         int* endOffset) const override
    {
        if (!Unit(offset, boundary, startOffset, endOffset))
            return QString();
        return text(*startOffset, *endOffset);
    }
    QString textBeforeOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                             int* endOffset) const override
    {
        int s = 0, e = 0;
        if (!Unit(offset, boundary, &s, &e) && !(offset == Count() && Unit(offset - 1, boundary, &s, &e))) {
            *startOffset = *endOffset = -1;
            return QString();
        }
        if (offset == Count() && boundary == QAccessible::CharBoundary)
            s = offset;
        if (s <= 0 || !Unit(s - 1, boundary, startOffset, endOffset)) {
            *startOffset = *endOffset = -1;
            return QString();
        }
        return text(*startOffset, *endOffset);
    }
    QString textAfterOffset(int offset, QAccessible::TextBoundaryType boundary, int* startOffset,
                            int* endOffset) const override
    {
        int s = 0, e = 0;
        if (!Unit(offset, boundary, &s, &e) || e >= Count() || !Unit(e, boundary, startOffset, endOffset)) {
            *startOffset = *endOffset = -1;
            return QString();
        }
        return text(*startOffset, *endOffset);
    }

    int characterCount() const override { return Count(); }

    QRect characterRect(int offset) const override
    {
        RichView& v = *View();
        if (v.ItemCount() == 0)
            return QRect();
        const RichView::Pos p = PosOf(offset);
        int lineHeight = 0;
        const QPoint at = v.ItemPosition(p.item, p.offset, &lineHeight);
        int width = 1;
        if (p.offset < v.ItemLength(p.item)) {
            const QPoint next = v.ItemPosition(p.item, p.offset + 1, nullptr);
            if (next.y() == at.y() && next.x() > at.x())
                width = next.x() - at.x();
        }
        return QRect(v.viewport()->mapToGlobal(at), QSize(width, std::max(1, lineHeight)));
    }

    int offsetAtPoint(const QPoint& point) const override
    {
        RichView& v = *View();
        const QPoint local = v.viewport()->mapFromGlobal(point);
        if (!v.viewport()->rect().contains(local))
            return -1;
        return OffsetOf(v.NearestPosAt(local));
    }

    void scrollToSubstring(int startIndex, int endIndex) override
    {
        (void)endIndex;
        const RichView::Pos p = PosOf(startIndex);
        View()->ScrollToItem(p.item);
    }

    QString attributes(int offset, int* startOffset, int* endOffset) const override
    {
        // One run without attributes: the styles are the skin's look, not the text's meaning.
        const int total = Count();
        if (offset < 0 || offset > total) {
            *startOffset = *endOffset = -1;
            return QString();
        }
        *startOffset = 0;
        *endOffset = total;
        return QString();
    }

    // Announces paragraphs [from, end) just added.
    void Announce(int from)
    {
        Sync();
        const int n = ParaCount();
        if (from < 0 || from >= n)
            return;
        QString added;
        for (int p = from; p < n; ++p) {
            if (p > 0)
                added += QLatin1Char('\n');
            const QString line = ParaText(p);
            added += line;
            if (p + 1 == n)
                RememberLength(p, line.size());
        }
        // The line break that ends the paragraph before is new too.
        const int position = from > 0 ? ParaStart(from) - 1 : 0;
        RichView* v = View();
        QAccessibleTextInsertEvent insert(v, position, added);
        RVNotifyAccessibility(&insert);
#if QT_VERSION >= QT_VERSION_CHECK(6, 8, 0)
        QAccessibleAnnouncementEvent announcement(v, added.trimmed());
        announcement.setPoliteness(QAccessible::AnnouncementPoliteness::Polite);
        RVNotifyAccessibility(&announcement);
#endif
    }

private:
    struct Start {
        qint64 first;   // the paragraph's first item (absolute number)
        qint64 start;   // where it starts in the text, counted from the first paragraph ever kept
    };
    mutable std::vector<Start> starts_;
    mutable size_t head_ = 0;   // starts_[head_] is the view's first paragraph
    mutable quint64 generation_ = ~quint64(0);
    const bool editor_;
    struct Length {
        qint64 first = -1;   // the paragraph's first item (absolute number)
        int items = 0;
        qint64 length = 0;
    };
    mutable Length lastLength_;
};

namespace {

std::function<void(QAccessibleEvent*)>& Listener()
{
    static std::function<void(QAccessibleEvent*)> listener;
    return listener;
}

QAccessibleInterface* RichViewFactory(const QString& className, QObject* object)
{
    (void)className;
    auto* view = qobject_cast<RichView*>(object);
    if (!view)
        return nullptr;
    // The caret and the selection are told as they move.
    QObject::connect(view, &RichView::SelectionChanged, view, [view] {
        if (!RVAccessibilityActive())
            return;
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(view);
        QAccessibleTextInterface* textIface = iface ? iface->textInterface() : nullptr;
        if (!textIface)
            return;
        QAccessibleTextCursorEvent cursor(view, textIface->cursorPosition());
        RVNotifyAccessibility(&cursor);
        int s = 0, e = 0;
        textIface->selection(0, &s, &e);
        QAccessibleTextSelectionEvent selection(view, s, e);
        RVNotifyAccessibility(&selection);
    });
    return new RichViewAccessible(view);
}

}  // namespace

void RVInstallAccessibility()
{
    static const bool installed = [] {
        QAccessible::installFactory(&RichViewFactory);
        return true;
    }();
    (void)installed;
}

void RVAnnounceNewParagraphs(RichView& view, int fromPara)
{
    if (!RVAccessibilityActive() || !view.isVisible() || !view.window()->isActiveWindow())
        return;
    auto* iface = dynamic_cast<RichViewAccessible*>(QAccessible::queryAccessibleInterface(&view));
    if (iface)
        iface->Announce(fromPara);
}

bool RVAccessibilityActive()
{
    return Listener() ? true : QAccessible::isActive();
}

void RVNotifyAccessibility(QAccessibleEvent* event)
{
    if (Listener())
        Listener()(event);
    else
        QAccessible::updateAccessibility(event);
}

void RVSetAccessibilityListener(std::function<void(QAccessibleEvent*)> listener)
{
    Listener() = std::move(listener);
}
