/*
 * Turns the view into an editor: it moves a caret, changes the flat list doc.items, keeps undo
 * snapshots, and handles keys, input methods, the clipboard, drops and spelling. A position is an
 * item index plus an offset in that item, and a paragraph is a run of items whose first has
 * paraStart set. A user edit calls SaveUndo, then changes the items through InsertItemAt,
 * SplitParagraphAt, InsertTextAt or DeleteRange, which return the position to go on from, and ends
 * with Edited. Those four leave the paragraph table and the layout stale, so code that needs
 * either, such as Step or LineStep, must run before the change or after Edited.
 */
#include "richview/RichViewEdit.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QMimeData>
#include <QPainter>
#include <QScrollBar>

namespace {
// Every snapshot holds a copy of the item list, so the depth of the undo history is bounded.
constexpr size_t MaxUndo = 100;
}

RichViewEdit::RichViewEdit(QWidget* parent) : RichView(parent)
{
    // Qt delivers input method events only to widgets that carry this attribute; inputMethodEvent
    // depends on it.
    setAttribute(Qt::WA_InputMethodEnabled);
    viewport()->setCursor(Qt::IBeamCursor);
    FollowEnd = false;
}

// ---------------------------------------------------------------------------- caret

RichView::Pos RichViewEdit::Normalise(Pos p) const
{
    // With no items the upper bound below would be -1, and std::clamp is undefined when the upper
    // bound is under the lower one.
    if (ItemCount() == 0)
        return {};
    // The item is settled first because the limit for the offset is that item's length. With three
    // items, the last being "abc", Pos{5, 9} becomes Pos{2, 3}.
    p.item = std::clamp(p.item, 0, ItemCount() - 1);
    p.offset = std::clamp(p.offset, 0, ItemLength(p.item));
    return p;
}

void RichViewEdit::SetCaret(int item, int offset)
{
    MoveCaret(Normalise(Pos{item, offset}), false);
}

// Every caret move ends here, including the one that closes an edit. With extend the anchor stays
// where it was and the selection spans from it to the new caret; without it the anchor follows and
// the selection is gone. Extending back onto the anchor leaves no selection.
void RichViewEdit::MoveCaret(Pos p, bool extend)
{
    p = Normalise(p);
    if (!extend) {
        anchor = p;
        hasSelection = false;
    }
    caret = p;
    if (extend)
        hasSelection = anchor != caret;
    // Typing goes on in the style of the text the caret stands in. Beside a picture or another
    // object the last text style stays in force.
    if (ValidItem(caret.item) && doc.items[size_t(caret.item)].type == RVItemType::Text)
        CurTextStyleNo = doc.items[size_t(caret.item)].style;
    // Scrolls just far enough to show the caret's line. With a viewport 600 high, a caret at y 590
    // and a line height of 20, the bottom is at 610 and the bar moves on by 10.
    if (ValidItem(caret.item)) {
        int lh = 0;
        const QPoint at = ItemPosition(caret.item, caret.offset, &lh);
        QScrollBar* bar = verticalScrollBar();
        if (at.y() < 0)
            bar->setValue(bar->value() + at.y());
        else if (at.y() + lh > viewport()->height())
            bar->setValue(bar->value() + at.y() + lh - viewport()->height());
    }
    viewport()->update();
    emit SelectionChanged();
}

// Counts in offsets over the whole paragraph, so the border between two items costs no extra step:
// with "ab" and "cd" in one paragraph, the end of "ab" is offset 2 and a step right goes to 3,
// after the "c". Past either end of the paragraph the caret goes to the neighbouring one.
RichView::Pos RichViewEdit::Step(Pos p, int direction) const
{
    if (ItemCount() == 0)
        return {};
    int para = 0;
    const int lp = ParaLayoutPos(p, &para);
    int paraLen = 0;
    for (int i = doc.ParaFirst(para); i < doc.ParaEnd(para); ++i)
        paraLen += ItemLength(i);
    if (direction < 0) {
        if (lp > 0)
            return PosFromPara(para, lp - 1, true);
        if (para > 0) {
            int prevLen = 0;
            for (int i = doc.ParaFirst(para - 1); i < doc.ParaEnd(para - 1); ++i)
                prevLen += ItemLength(i);
            return PosFromPara(para - 1, prevLen, true);
        }
        return PosFromPara(0, 0, true);
    }
    if (lp < paraLen)
        return PosFromPara(para, lp + 1, true);
    if (para + 1 < ParaCount())
        return PosFromPara(para + 1, 0, false);
    // At the end of the document the position comes back unchanged; the Delete key compares it
    // with the caret to see that there is nothing to remove.
    return p;
}

RichView::Pos RichViewEdit::LineStep(Pos p, int direction)
{
    int lh = 0;
    const QPoint at = ItemPosition(p.item, p.offset, &lh);
    // Aims one pixel outside the current line at the same x. For a line at y 40 with height 18,
    // down looks at y 59 and up at y 39, and NearestPosAt picks the position there.
    const QPoint target(at.x(), direction > 0 ? at.y() + lh + 1 : at.y() - 1);
    if (target.y() < 0 && verticalScrollBar()->value() == 0)
        return PosFromPara(0, 0, false);
    return NearestPosAt(target);
}

RichView::Pos RichViewEdit::LineEdge(Pos p, bool end)
{
    int lh = 0;
    const QPoint at = ItemPosition(p.item, p.offset, &lh);
    // The x lies well outside the viewport on the wanted side, so the nearest position is the
    // line's edge; the y is the middle of the line, which keeps the search on this line rather
    // than a neighbour.
    return NearestPosAt(QPoint(end ? viewport()->width() + 1000 : -1000, at.y() + lh / 2));
}

// ---------------------------------------------------------------------------- edits

void RichViewEdit::SaveUndo()
{
    // Must run before the first change of an edit, since it stores the items, caret and selection
    // as they are now. Once the list holds more than MaxUndo entries the oldest is dropped.
    undo.push_back(Snapshot{doc.items, anchor, caret, hasSelection});
    if (undo.size() > MaxUndo)
        undo.pop_front();
}

// Puts back the newest snapshot and returns false if there is none or the editor is read-only. The
// undone state is not kept, so there is no redo. The typing style is not part of a snapshot; it is
// picked up again by MoveCaret from the item at the restored caret.
bool RichViewEdit::Undo()
{
    if (undo.empty() || readOnly)
        return false;
    Snapshot s = std::move(undo.back());
    undo.pop_back();
    doc.items = std::move(s.items);
    anchor = s.anchor;
    caret = s.caret;
    hasSelection = s.hasSelection;
    Edited();
    return true;
}

// Closes every edit, and the order matters: the paragraphs are rebuilt from the items, then anchor
// and caret are brought into range, then the text is laid out, and only then can MoveCaret ask for
// the caret's place on screen. Changed goes out last, when document and caret agree again.
void RichViewEdit::Edited()
{
    doc.checkpoints.clear();
    doc.RebuildParas();
    anchor = Normalise(anchor);
    caret = Normalise(caret);
    if (anchor == caret)
        hasSelection = false;
    Format();
    // Passing hasSelection as extend keeps the anchor of a selection that outlives the edit;
    // otherwise the anchor is set to the caret.
    MoveCaret(caret, hasSelection);
    emit Changed();
}

// Puts one item into the list, splitting a text item if the position is inside it, and returns the
// position just after the new item. Inserting into the middle of "abcd" at offset 2 gives "ab",
// the new item, "cd".
RichView::Pos RichViewEdit::InsertItemAt(Pos at, RVItem item)
{
    if (ItemCount() == 0) {
        item.paraStart = true;
        item.paraNo = 0;
        doc.items.push_back(std::move(item));
        return Pos{0, ItemLength(0)};
    }
    at = Normalise(at);
    RVItem& cur = doc.items[size_t(at.item)];
    const int len = ItemLength(at.item);
    int index;
    bool atParaStart = false;
    if (at.offset == 0) {
        index = at.item;
        atParaStart = cur.paraStart;
    } else if (at.offset >= len) {
        index = at.item + 1;
    } else {
        // Split the text item: the second half goes on after the new item.
        RVItem tail = cur;
        tail.text = cur.text.mid(at.offset);
        tail.paraStart = false;
        cur.text.truncate(at.offset);
        doc.items.insert(doc.items.begin() + at.item + 1, std::move(tail));
        index = at.item + 1;
    }
    // The new item becomes the first of the paragraph, so it takes over the start flag and the
    // paragraph style, and the old first item gives up its flag. Otherwise one paragraph would
    // turn into two.
    if (atParaStart) {
        RVItem& old = doc.items[size_t(index)];
        item.paraStart = true;
        item.paraNo = old.paraNo;
        old.paraStart = false;
        // An empty placeholder at the start of the paragraph gives way to the new item.
        if (old.type == RVItemType::Text && old.text.isEmpty() && old.tag.isEmpty()) {
            doc.items.erase(doc.items.begin() + index);
        }
    } else {
        item.paraStart = false;
    }
    // The length is read before the item is moved into the list. Anything that is not text counts
    // as one position, so the caret after a picture has offset 1.
    const int newLen = item.type == RVItemType::Text ? int(item.text.size()) : 1;
    doc.items.insert(doc.items.begin() + index, std::move(item));
    return Pos{index, newLen};
}

// Breaks the paragraph at the position and returns the start of the second part, which keeps the
// style of the paragraph it came from. A paragraph needs at least one item, so where a side would
// have none an empty text item is put in.
RichView::Pos RichViewEdit::SplitParagraphAt(Pos at)
{
    // The paragraph table is rebuilt only once an edit is done: read the style off the items.
    int paraStyle = 0;
    for (int i = std::min(at.item, ItemCount() - 1); i >= 0; --i)
        if (doc.items[size_t(i)].paraStart) {
            paraStyle = doc.items[size_t(i)].paraNo;
            break;
        }
    RVItem empty = RVMakeText(QString(), CurTextStyleNo);
    if (ItemCount() == 0) {
        // Passes a copy, because the same empty item is used again further down.
        InsertItemAt(Pos{}, empty);
    }
    at = Normalise(at);
    RVItem& cur = doc.items[size_t(at.item)];
    const int len = ItemLength(at.item);
    int index;
    if (at.offset == 0 && cur.paraStart) {
        // An empty paragraph before this one.
        empty.paraStart = true;
        empty.paraNo = qint16(paraStyle);
        doc.items.insert(doc.items.begin() + at.item, std::move(empty));
        return Pos{at.item + 1, 0};
    }
    if (at.offset == 0)
        index = at.item;
    else if (at.offset >= len) {
        index = at.item + 1;
        // At the end of a paragraph there is no item that could carry the start flag. With "abc"
        // as the sole item and the caret at offset 3, an empty text item goes in at index 1 and
        // the caret moves to Pos{1, 0}.
        const bool lastOfPara = index >= ItemCount() || doc.items[size_t(index)].paraStart;
        if (lastOfPara) {
            empty.paraStart = true;
            empty.paraNo = qint16(paraStyle);
            doc.items.insert(doc.items.begin() + index, std::move(empty));
            return Pos{index, 0};
        }
    } else {
        RVItem tail = cur;
        tail.text = cur.text.mid(at.offset);
        cur.text.truncate(at.offset);
        doc.items.insert(doc.items.begin() + at.item + 1, std::move(tail));
        index = at.item + 1;
    }
    // The item at index opens the new paragraph. A tail split off above was copied with its old
    // flag and style, and both are overwritten here.
    doc.items[size_t(index)].paraStart = true;
    doc.items[size_t(index)].paraNo = qint16(paraStyle);
    return Pos{index, 0};
}

// Inserts text that may hold line breaks, each of which splits the paragraph. Text joins an
// existing item of the same style where it can, so that typing does not leave one item per
// character. Returns the position after the last piece.
RichView::Pos RichViewEdit::InsertTextAt(Pos at, const QString& text, int styleNo)
{
    // The pair "\r\n" must be replaced before the single "\r", or it would count as two breaks.
    // "a\r\nb\rc" gives the three lines a, b and c.
    const QStringList lines = QString(text).replace(QStringLiteral("\r\n"), QStringLiteral("\n"))
                                  .replace(QLatin1Char('\r'), QLatin1Char('\n'))
                                  .split(QLatin1Char('\n'));
    for (int l = 0; l < lines.size(); ++l) {
        if (l > 0)
            at = SplitParagraphAt(at);
        const QString& piece = lines[l];
        if (piece.isEmpty())
            continue;
        if (ItemCount() > 0) {
            at = Normalise(at);
            RVItem& cur = doc.items[size_t(at.item)];
            // An empty text item is a mere placeholder, so it takes the new style along with the
            // text.
            if (cur.type == RVItemType::Text && (cur.style == styleNo || cur.text.isEmpty())) {
                cur.style = styleNo;
                cur.text.insert(at.offset, piece);
                at.offset += int(piece.size());
                continue;
            }
            // At the start of an item, the same style just before takes the text.
            if (at.offset == 0 && at.item > 0 && !cur.paraStart) {
                RVItem& prev = doc.items[size_t(at.item - 1)];
                if (prev.type == RVItemType::Text && prev.style == styleNo) {
                    prev.text += piece;
                    at = Pos{at.item - 1, int(prev.text.size())};
                    continue;
                }
            }
        }
        at = InsertItemAt(at, RVMakeText(piece, styleNo));
    }
    return at;
}

// Removes everything between two positions, given in either order, and returns where the caret
// belongs. It records no undo and does no layout; the caller does both. Across items, deleting
// from offset 1 of "abc" to offset 2 of "def" leaves "a" and "f" and the caret at offset 1 of the
// first.
RichView::Pos RichViewEdit::DeleteRange(Pos a, Pos b)
{
    a = Normalise(a);
    b = Normalise(b);
    if (b < a)
        std::swap(a, b);
    if (a == b || ItemCount() == 0)
        return a;
    if (a.item == b.item) {
        RVItem& it = doc.items[size_t(a.item)];
        if (it.type == RVItemType::Text) {
            it.text.remove(a.offset, b.offset - a.offset);
            return a;
        }
        // The whole object goes; an emptied paragraph keeps an empty text item.
        const bool start = it.paraStart;
        const bool alone = start && (a.item + 1 >= ItemCount() || doc.items[size_t(a.item + 1)].paraStart);
        if (alone) {
            RVItem empty = RVMakeText(QString(), CurTextStyleNo);
            empty.paraStart = true;
            empty.paraNo = it.paraNo;
            it = std::move(empty);
            return Pos{a.item, 0};
        }
        // Kept aside because the item is gone after the erase; if it began the paragraph, the item
        // that moves into its place takes over the flag and this style.
        const qint16 paraNo = it.paraNo;
        doc.items.erase(doc.items.begin() + a.item);
        if (start) {
            doc.items[size_t(a.item)].paraStart = true;
            doc.items[size_t(a.item)].paraNo = paraNo;
            return Pos{a.item, 0};
        }
        // This item did not start its paragraph, so there is one before it, and the caret goes to
        // that item's end.
        return Pos{a.item - 1, ItemLength(a.item - 1)};
    }
    RVItem& first = doc.items[size_t(a.item)];
    RVItem& last = doc.items[size_t(b.item)];
    const bool firstStarts = first.paraStart;
    const qint16 firstParaNo = first.paraNo;
    // Text at either edge is cut but kept, even when nothing is left of it. An object has no
    // inside: the first goes if the range begins before it, the last goes if the range ends after
    // it.
    bool keepFirst = true, keepLast = true;
    if (first.type == RVItemType::Text)
        first.text.truncate(a.offset);
    else
        keepFirst = a.offset > 0;
    if (last.type == RVItemType::Text)
        last.text.remove(0, b.offset);
    else
        keepLast = b.offset == 0;
    last.paraStart = false;   // the rest of the last paragraph joins the first
    RVSeq<RVItem> kept;
    for (int i = 0; i < ItemCount(); ++i) {
        if (i > a.item && i < b.item)
            continue;
        if ((i == a.item && !keepFirst) || (i == b.item && !keepLast))
            continue;
        kept.push_back(std::move(doc.items[size_t(i)]));
    }
    doc.items = std::move(kept);
    Pos out{a.item, keepFirst ? a.offset : 0};
    if (!keepFirst && firstStarts) {
        if (a.item < ItemCount()) {
            doc.items[size_t(a.item)].paraStart = true;
            doc.items[size_t(a.item)].paraNo = firstParaNo;
        }
    } else if (!keepFirst && a.item > 0) {
        out = Pos{a.item - 1, ItemLength(a.item - 1)};
    }
    if (ItemCount() == 0)
        return {};
    return Normalise(out);
}

// Leaves document and undo history untouched when nothing is selected.
void RichViewEdit::DeleteSelection()
{
    if (readOnly || !SelectionExists())
        return;
    SaveUndo();
    caret = DeleteRange(SelStart(), SelEnd());
    anchor = caret;
    hasSelection = false;
    Edited();
}

// Replaces the selection, if there is one, and types in the current style. Deletion and insertion
// share one snapshot, so a single undo restores both. Empty text returns early and does not delete
// the selection.
void RichViewEdit::InsertText(const QString& text)
{
    if (readOnly || text.isEmpty())
        return;
    SaveUndo();
    if (SelectionExists())
        caret = DeleteRange(SelStart(), SelEnd());
    caret = InsertTextAt(caret, text, CurTextStyleNo);
    anchor = caret;
    hasSelection = false;
    Edited();
}

void RichViewEdit::InsertPicture(const QString& name, std::shared_ptr<RVGraphic> graphic, RVVAlign align,
                                 const QString& tag)
{
    if (readOnly)
        return;
    SaveUndo();
    if (SelectionExists())
        caret = DeleteRange(SelStart(), SelEnd());
    caret = InsertItemAt(caret, RVMakePicture(name, std::move(graphic), false, align, tag));
    anchor = caret;
    hasSelection = false;
    Edited();
}

// Puts one text on each side of the selection and leaves the original content selected, without
// the two added texts.
void RichViewEdit::InsertAroundSelection(const QString& before, const QString& after)
{
    if (readOnly)
        return;
    if (!SelectionExists()) {
        // Nothing selected: the pair goes in at the caret, which stays between the two, ready
        // for the text they are to wrap.
        SaveUndo();
        const Pos between = InsertTextAt(caret, before, CurTextStyleNo);
        InsertTextAt(between, after, CurTextStyleNo);
        caret = anchor = between;
        hasSelection = false;
        Edited();
        return;
    }
    SaveUndo();
    Pos s = SelStart();
    Pos e = SelEnd();
    // Each added text takes the style of the text at its own end, so it can merge into that item.
    const int endStyle = doc.items[size_t(e.item)].type == RVItemType::Text ? doc.items[size_t(e.item)].style : CurTextStyleNo;
    const int startStyle = doc.items[size_t(s.item)].type == RVItemType::Text ? doc.items[size_t(s.item)].style : CurTextStyleNo;
    // The end first, so that the start's position stays valid.
    const Pos endAfter = InsertTextAt(e, after, endStyle);
    const int countBeforeStart = ItemCount();
    const Pos startAfter = InsertTextAt(s, before, startStyle);
    Pos newEnd = endAfter;
    // Inserting at the start moves the end. In "abc" with "b" selected, adding "]" gives an end at
    // offset 3; adding "[" before it moves that to 4, and taking off the length of "]" leaves 3.
    // The selection then runs from 2 to 3 in "a[b]c", which is "b". If the end is in a later item,
    // its index shifts by the number of items added instead.
    if (endAfter.item == s.item)
        newEnd.offset += int(before.size());
    else
        newEnd.item += ItemCount() - countBeforeStart;
    anchor = startAfter;
    caret = Pos{newEnd.item, newEnd.offset - int(after.size())};
    hasSelection = anchor != caret;
    Edited();
}

// Flattens a table into ordinary items in its place. A table of two rows with A, B and C, D
// becomes the two lines "A  |  B" and "C  |  D".
void RichViewEdit::ReplaceTableWithText(int item)
{
    RVTable* table = GetTable(item);
    if (readOnly || !table)
        return;
    SaveUndo();
    const qint16 paraNo = doc.items[size_t(item)].paraNo;
    // The cells' content as it is (text in its styles, pictures, breaks), row by row: each row
    // a line of its own, its cells joined by a separator; a cell that begins with an item that
    // fills a line (a break, a table) begins on a line of its own.
    std::vector<RVItem> lines;
    // A line begun here takes the table's paragraph style; a cell's own further paragraphs keep
    // theirs.
    auto add = [&](RVItem it, bool newLine) {
        // Read before the flag is overwritten on the next line: it decides whether the item keeps
        // its own paragraph style or takes the table's.
        const bool ownParagraph = it.paraStart;
        it.paraStart = newLine || lines.empty();
        if (!ownParagraph)
            it.paraNo = paraNo;
        lines.push_back(std::move(it));
    };
    for (int r = 0; r < table->RowCount(); ++r) {
        bool rowStarted = false;
        for (int c = 0; c < table->ColCount(); ++c) {
            const RVTableCell& cell = table->Cell(r, c);
            if (cell.Covered)
                continue;
            // If the cells before this one were covered, nothing has been written for the row yet,
            // and the separator itself has to open the line.
            if (c > 0)
                add(RVMakeText(QStringLiteral("  |  "), CurTextStyleNo), !rowStarted);
            // A cell holds at least one (empty) line, as the editor shows it.
            std::vector<RVItem> content(cell.doc.items.begin(), cell.doc.items.end());
            if (content.empty())
                content.push_back(RVMakeText(QString(), CurTextStyleNo));
            const bool firstOnNewLine = (c == 0 && r > 0) || content.front().IsBlock();
            for (size_t i = 0; i < content.size(); ++i) {
                const bool newLine = i == 0 ? firstOnNewLine : content[i].paraStart;
                if (i == 0)
                    content[i].paraStart = false;   // its paragraph is the line it joins
                add(std::move(content[i]), newLine);
            }
            rowStarted = true;
        }
    }
    // The cells' items were copied into lines, so the table's item can be taken out before they go
    // in.
    doc.items.erase(doc.items.begin() + item);
    doc.items.insert(doc.items.begin() + item, lines.begin(), lines.end());
    const int last = item + int(lines.size()) - 1;
    caret = anchor = Pos{last, ItemLength(last)};
    hasSelection = false;
    Edited();
}

// Replaces the whole document and empties the undo history, so the previous content cannot be
// brought back. It works in a read-only editor too.
void RichViewEdit::SetPlainText(const QString& text, int styleNo)
{
    Clear();
    undo.clear();
    CurTextStyleNo = styleNo;
    caret = InsertTextAt(Pos{}, text, styleNo);
    anchor = caret;
    Edited();
}

void RichViewEdit::CutDef()
{
    if (readOnly || !SelectionExists())
        return;
    CopyDef();
    DeleteSelection();
}

// Inserts the runs one after another at the caret, each going on where the last one ended. The
// caller saves the undo state before and calls Edited afterwards.
void RichViewEdit::InsertRuns(const std::vector<Run>& runs)
{
    for (const Run& run : runs) {
        if (run.paraStart)
            caret = SplitParagraphAt(caret);
        // Pictures are not pasted; text runs keep their text styles.
        if (run.picture || run.text.isEmpty())
            continue;
        // A style number from the clipboard may not exist in this document's style table; such a
        // run takes the current style.
        const int styleNo = run.style >= 0 && run.style < Style()->TextStyleCount() ? run.style : CurTextStyleNo;
        caret = InsertTextAt(caret, run.text, styleNo);
    }
}

// Tries the sources from richest to plainest: the OnPasteContent handler, the editor's own format,
// plain text, and RTF reduced to text. Nothing is saved or deleted until there is something to
// insert, so a paste without usable content keeps the selection and adds no undo step.
void RichViewEdit::Paste()
{
    if (readOnly)
        return;
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    if (!mime)
        return;
    if (OnPasteContent && OnPasteContent(mime))
        return;
    std::vector<Run> runs;
    if (mime->hasFormat(RichMimeType()))
        runs = DecodeRich(mime->data(RichMimeType()));
    if (runs.empty()) {
        QString text = mime->text();
        if (text.isEmpty() && mime->hasFormat(QStringLiteral("text/rtf")))
            text = RtfToText(mime->data(QStringLiteral("text/rtf")));
        if (text.isEmpty())
            return;
        runs.push_back(Run{CurTextStyleNo, text, false, false});
    }
    SaveUndo();
    if (SelectionExists())
        caret = DeleteRange(SelStart(), SelEnd());
    // New paragraphs take the current paragraph's style, not the copied one.
    InsertRuns(runs);
    anchor = caret;
    hasSelection = false;
    Edited();
}

// ---------------------------------------------------------------------------- document facts

int RichViewEdit::FirstPictureItem() const
{
    for (int i = 0; i < ItemCount(); ++i)
        if (doc.items[size_t(i)].type == RVItemType::Picture || doc.items[size_t(i)].type == RVItemType::HotPicture)
            return i;
    return -1;
}

// Counts characters as in a plain text where paragraphs are joined by one line break and objects
// take no room, unlike caret offsets, where an object counts as one. For "Hello", a picture and
// then "World" in a new paragraph, the offset before item 2 is 5 + 0 + 1 = 6.
int RichViewEdit::TextOffsetBeforeItem(int item) const
{
    int n = 0;
    for (int i = 0; i < std::min(item, ItemCount()); ++i) {
        const RVItem& it = doc.items[size_t(i)];
        if (i > 0 && it.paraStart)
            ++n;   // the line break between paragraphs
        if (it.type == RVItemType::Text)
            n += int(it.text.size());
    }
    if (ValidItem(item) && item > 0 && doc.items[size_t(item)].paraStart)
        ++n;
    return n;
}

bool RichViewEdit::IsSingleLineStartingWithPicture()
{
    if (ParaCount() != 1 || ItemCount() == 0)
        return false;
    const RVItemType t = doc.items.front().type;
    if (t != RVItemType::Picture && t != RVItemType::HotPicture)
        return false;
    // The number of lines is known only after layout, which has to be made sure of for this
    // paragraph before it is read.
    EnsureLaidOut(0);
    const RVParaLayout* L = doc.paras.front().layout.get();
    return L && L->layout.lineCount() == 1;
}

// ---------------------------------------------------------------------------- spelling

bool RichViewEdit::IsMisspelt(const QString& word)
{
    if (!OnSpellCheck || word.isEmpty())
        return false;
    // The handler's answer, true for a correct word, is stored inverted, so each word is asked
    // about once while it stays in the cache. A cache grown past 20000 words is emptied as a
    // whole.
    auto it = spellCache.constFind(word);
    if (it != spellCache.constEnd())
        return *it;
    const bool bad = !OnSpellCheck(word);
    if (spellCache.size() > 20000)
        spellCache.clear();
    spellCache.insert(word, bad);
    return bad;
}

// Appends the start and length of each misspelt word in the item; it does not clear the list,
// which is up to the caller. A word starts with a letter and may go on with apostrophes, so
// "don't" is checked as one word, with start 0 and length 5.
void RichViewEdit::MisspeltRanges(int item, std::vector<std::pair<int, int>>& ranges)
{
    if (!OnSpellCheck || !ValidItem(item))
        return;
    const QString& text = doc.items[size_t(item)].text;
    int i = 0;
    const int n = int(text.size());
    while (i < n) {
        while (i < n && !text[i].isLetter())
            ++i;
        int j = i;
        while (j < n && (text[j].isLetter() || text[j] == QLatin1Char('\'')))
            ++j;
        if (j > i && IsMisspelt(text.mid(i, j - i)))
            ranges.emplace_back(i, j - i);
        i = j;
    }
}

std::vector<RichViewEdit::Misspelling> RichViewEdit::Misspellings()
{
    std::vector<Misspelling> out;
    std::vector<std::pair<int, int>> ranges;
    for (int i = 0; i < ItemCount(); ++i) {
        if (doc.items[size_t(i)].type != RVItemType::Text)
            continue;
        ranges.clear();
        MisspeltRanges(i, ranges);
        for (auto [o, l] : ranges)
            out.push_back({i, o, l});
    }
    return out;
}

// Widens the position to the letters on both sides of it, so a caret right at the end of a word
// still finds it: in "red fox", offset 3 gives "red" with start 0. Between two non-letters the
// result is empty.
QString RichViewEdit::WordAt(int item, int offset, int* start) const
{
    if (!ValidItem(item) || doc.items[size_t(item)].type != RVItemType::Text)
        return {};
    const QString& text = doc.items[size_t(item)].text;
    int a = std::clamp(offset, 0, int(text.size()));
    int b = a;
    while (a > 0 && text[a - 1].isLetter())
        --a;
    while (b < text.size() && text[b].isLetter())
        ++b;
    if (start)
        *start = a;
    return text.mid(a, b - a);
}

void RichViewEdit::contextMenuEvent(QContextMenuEvent* event)
{
    const RVHitResult hit = HitTest(event->pos());
    int start = 0;
    const QString word = WordAt(hit.item, hit.offset, &start);
    QMenu menu(this);
    if (!readOnly && !word.isEmpty() && IsMisspelt(word) && OnSpellSuggest) {
        const QStringList suggestions = OnSpellSuggest(word);
        const int item = hit.item;
        for (const QString& s : suggestions)
            menu.addAction(s, this, [this, item, start, word, s] {
                // Selecting the word first makes InsertText replace it, and the whole correction
                // is one undo step.
                SetSelectionBounds(item, start, item, start + int(word.size()));
                InsertText(s);
            });
        if (!suggestions.isEmpty())
            menu.addSeparator();
    }
    menu.addAction(tr("Undo"), this, [this] { Undo(); })->setEnabled(CanUndo() && !readOnly);
    menu.addAction(tr("Cut"), this, [this] { CutDef(); })->setEnabled(SelectionExists() && !readOnly);
    menu.addAction(tr("Copy"), this, [this] { CopyDef(); })->setEnabled(SelectionExists());
    menu.addAction(tr("Paste"), this, [this] { Paste(); })->setEnabled(!readOnly);
    menu.addAction(tr("Select all"), this, [this] { SelectAll(); });
    menu.exec(event->globalPos());
}

// ---------------------------------------------------------------------------- input

void RichViewEdit::mousePressEvent(QMouseEvent* event)
{
    // The base class handles the click first, so the style is read at the caret as it stands
    // afterwards.
    RichView::mousePressEvent(event);
    if (event->button() == Qt::LeftButton && ValidItem(caret.item)
        && doc.items[size_t(caret.item)].type == RVItemType::Text)
        CurTextStyleNo = doc.items[size_t(caret.item)].style;
}

void RichViewEdit::keyPressEvent(QKeyEvent* event)
{
    // Listeners hear of each key before it is acted on, including keys that turn out to do
    // nothing.
    emit KeyDown(event);
    const bool shift = event->modifiers() & Qt::ShiftModifier;
    if (event->matches(QKeySequence::SelectAll)) { SelectAll(); return; }
    if (event->matches(QKeySequence::Copy)) { CopyDef(); return; }
    if (event->matches(QKeySequence::Cut)) { CutDef(); return; }
    if (event->matches(QKeySequence::Paste)) { Paste(); return; }
    if (event->matches(QKeySequence::Undo)) { Undo(); return; }
    switch (event->key()) {
    case Qt::Key_Left: MoveCaret(Step(caret, -1), shift); return;
    case Qt::Key_Right: MoveCaret(Step(caret, 1), shift); return;
    case Qt::Key_Up: MoveCaret(LineStep(caret, -1), shift); return;
    case Qt::Key_Down: MoveCaret(LineStep(caret, 1), shift); return;
    case Qt::Key_Home:
        MoveCaret(event->modifiers() & Qt::ControlModifier ? Pos{} : LineEdge(caret, false), shift);
        return;
    case Qt::Key_End:
        MoveCaret(event->modifiers() & Qt::ControlModifier ? Pos{ItemCount() - 1, ItemLength(ItemCount() - 1)}
                                                           : LineEdge(caret, true),
                  shift);
        return;
    case Qt::Key_Backspace:
    case Qt::Key_Delete:
        if (readOnly)
            return;
        if (SelectionExists()) {
            DeleteSelection();
        } else {
            // With no selection the range to delete is one caret step, so Backspace at the start
            // of a paragraph joins it to the one before. The step is worked out before the items
            // change, while the paragraph table still matches them.
            const Pos other = Step(caret, event->key() == Qt::Key_Backspace ? -1 : 1);
            if (other == caret)
                return;
            SaveUndo();
            caret = DeleteRange(other < caret ? other : caret, other < caret ? caret : other);
            anchor = caret;
            Edited();
        }
        return;
    case Qt::Key_Return:
    case Qt::Key_Enter:
        InsertText(QStringLiteral("\n"));
        return;
    default:
        break;
    }
    const QString text = event->text();
    // Keys such as Escape can bring a control character as their text, which is not printable and
    // must not be inserted. Each key press makes its own InsertText call and so its own undo step.
    if (!text.isEmpty() && text[0].isPrint() && !(event->modifiers() & Qt::ControlModifier)) {
        InsertText(text);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

// Only finished text is inserted; text still being composed is not shown in the document.
void RichViewEdit::inputMethodEvent(QInputMethodEvent* event)
{
    if (!event->commitString().isEmpty())
        InsertText(event->commitString());
    event->accept();
}

void RichViewEdit::PaintCaret(QPainter& painter)
{
    if (hasSelection)
        return;
    int lh = 0;
    const QPoint at = ItemPosition(caret.item, caret.offset, &lh);
    // The line height can be small or zero, so the caret is drawn at least 8 pixels high to stay
    // visible.
    painter.fillRect(QRect(at.x(), at.y(), 1, std::max(lh, 8)), palette().color(QPalette::Text));
}

// Accepts what dropEvent can use. Files depend on AcceptFileDrops alone and are taken even when
// read-only; an image needs the OnPasteContent handler, since nothing else here can insert one.
void RichViewEdit::dragEnterEvent(QDragEnterEvent* event)
{
    const QMimeData* m = event->mimeData();
    if ((AcceptFileDrops && m->hasUrls()) || (!readOnly && (m->hasText() || m->hasFormat(RichMimeType())
                                                            || m->hasFormat(QStringLiteral("text/rtf"))))
        || (!readOnly && OnPasteContent && m->hasImage()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void RichViewEdit::dragMoveEvent(QDragMoveEvent* event)
{
    dragEnterEvent(reinterpret_cast<QDragEnterEvent*>(event));
}

// Follows the same order of sources as Paste, but files go to the base class first, before the
// read-only check.
void RichViewEdit::dropEvent(QDropEvent* event)
{
    const QMimeData* m = event->mimeData();
    if (AcceptFileDrops && m->hasUrls()) {
        RichView::dropEvent(event);
        return;
    }
    if (readOnly) {
        event->ignore();
        return;
    }
    if (OnPasteContent && OnPasteContent(m)) {
        event->acceptProposedAction();
        return;
    }
    std::vector<Run> runs;
    if (m->hasFormat(RichMimeType()))
        runs = DecodeRich(m->data(RichMimeType()));
    if (runs.empty()) {
        QString text = m->text();
        if (text.isEmpty() && m->hasFormat(QStringLiteral("text/rtf")))
            text = RtfToText(m->data(QStringLiteral("text/rtf")));
        if (text.isEmpty()) {
            event->ignore();
            return;
        }
        runs.push_back(Run{CurTextStyleNo, text, false, false});
    }
    // Saved before the caret moves to the drop point, so undo also brings back the earlier caret
    // and selection. Unlike Paste, a drop does not delete the selected text; it only ends the
    // selection.
    SaveUndo();
    caret = NearestPosAt(event->position().toPoint());
    InsertRuns(runs);
    anchor = caret;
    hasSelection = false;
    event->acceptProposedAction();
    Edited();
}
