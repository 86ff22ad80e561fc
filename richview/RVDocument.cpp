/*
 * Keeps a rich view's or table cell's document as a flat sequence of items, with a parallel
 * sequence of paragraphs that each record the absolute number of their first item. AddItem extends
 * both, and deleting at the front only raises front, so the paragraphs that stay keep their
 * numbers. Deleting elsewhere goes through RebuildParas, which derives the paragraphs anew from
 * the items' paraStart flags. Where indexHeights is on, each change to the paragraph list is
 * repeated in a Fenwick tree of heights, and the two must stay in step. The RVMake functions build
 * items ready for AddItem.
 */
#include "richview/RVDocument.h"

#include <cstring>

#include <algorithm>
#include <atomic>
#include <new>

#include <sys/mman.h>

// Runs when the last item sharing this data lets go of it. It is defined here because destroying
// the table member needs RVTable's full definition, which the header gives only further down.
RVItemData::~RVItemData()
{
    // The QPointer is null if the widget has already been destroyed, for instance by its parent.
    // Deferred deletion lets a control whose own signal led here finish its handler first.
    if (control)
        control->deleteLater();
}

// ---- RVSeq's large blocks ----

namespace {
std::atomic<std::size_t> largeBlocksMapped{0};
}

// Takes whole pages straight from the system and counts them. The same byte count must come back
// to RVFreeLargeBlock, for both munmap and the total.
void* RVAllocateLargeBlock(std::size_t bytes)
{
    void* const block = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    // mmap reports failure as MAP_FAILED, not as null.
    if (block == MAP_FAILED)
        throw std::bad_alloc();
    // Relaxed order is enough: the total is a plain count and publishes no other data.
    largeBlocksMapped.fetch_add(bytes, std::memory_order_relaxed);
    return block;
}

void RVFreeLargeBlock(void* block, std::size_t bytes)
{
    munmap(block, bytes);
    largeBlocksMapped.fetch_sub(bytes, std::memory_order_relaxed);
}

std::size_t RVLargeBlocksMapped()
{
    return largeBlocksMapped.load(std::memory_order_relaxed);
}

// ---- RVHeightIndex ----

void RVHeightIndex::Add(int i, qint64 delta)
{
    std::vector<qint64>& tree = s_->tree;
    // Adding the lowest set bit climbs to the next node that covers slot i: in a tree of eight
    // slots, a change at 3 touches 3, 4 and 8.
    for (; i < int(tree.size()); i += i & -i)
        tree[size_t(i)] += delta;
}

qint64 RVHeightIndex::Prefix(int n) const
{
    if (!s_)
        return 0;
    const std::vector<qint64>& tree = s_->tree;
    qint64 s = 0;
    // Each node holds the sum of a run ending at n, and clearing the lowest set bit jumps before
    // that run: Prefix(6) adds node 6 (slots 5 and 6) and node 4 (slots 1 to 4).
    for (; n > 0; n -= n & -n)
        s += tree[size_t(n)];
    return s;
}

void RVHeightIndex::Append(int h)
{
    if (!s_)
        s_ = std::make_unique<Store>();
    std::vector<qint64>& tree = s_->tree;
    if (tree.empty())
        tree.push_back(0);
    const int i = int(tree.size());
    // A new Fenwick node covers (i - lowbit(i), i]: its own height plus the slots before it.
    const qint64 node = h + Prefix(i - 1) - Prefix(i - (i & -i));
    // Heights 10, 20, 30, 40 give nodes 10, 30, 30, 100: the fourth is 40 + Prefix(3) - Prefix(0)
    // = 40 + 60.
    tree.push_back(node);
    s_->heights.push_back(h);
    ++s_->count;
}

// Changes a live paragraph's height by adding the difference to the tree, in log time. The
// paragraph must already have been appended, as there is no store before that.
void RVHeightIndex::Set(int p, int h)
{
    const int slot = s_->dead + p;
    const int old = s_->heights[size_t(slot)];
    if (old == h)
        return;
    s_->heights[size_t(slot)] = h;
    // Slots count from 0 and tree nodes from 1, hence the + 1.
    Add(slot + 1, qint64(h) - old);
}

void RVHeightIndex::PopFront(int)
{
    // Must come before dead grows, since Set finds paragraph 0 at slot dead. With the slot at
    // zero, prefix sums run over dead slots without counting them.
    Set(0, 0);
    ++s_->dead;
    --s_->count;
}

qint64 RVHeightIndex::Top(int p) const
{
    return s_ ? Prefix(s_->dead + p) : 0;
}

// Descends the tree by halving steps instead of searching over prefix sums. With heights 10, 20,
// 30, 40 and y = 35, node 4 (100) is too big, node 2 (30) fits and leaves 5, and node 3 (30) does
// not fit, so the answer is paragraph 2, which spans 30 to 60.
int RVHeightIndex::Find(qint64 y) const
{
    if (!s_ || s_->count <= 0)
        return 0;
    const std::vector<qint64>& tree = s_->tree;
    // Largest n with Prefix(n) <= y: the slot n (0-based) contains y.
    int pos = 0;
    qint64 rest = y;
    int step = 1;
    while (step * 2 < int(tree.size()))
        step *= 2;
    for (; step > 0; step /= 2) {
        const int next = pos + step;
        if (next < int(tree.size()) && tree[size_t(next)] <= rest) {
            pos = next;
            rest -= tree[size_t(next)];
        }
    }
    // The position counts dead slots too, so they are taken off. The clamp sends a negative y to
    // the first paragraph and one past the end to the last.
    return std::clamp(pos - s_->dead, 0, s_->count - 1);
}

void RVHeightIndex::Rebuild(const RVSeq<RVPara>& paras, size_t room)
{
    // A fresh store: the old vectors keep the room of every slot they ever had.
    s_ = std::make_unique<Store>();
    s_->tree.reserve(paras.size() + room + 1);
    s_->heights.reserve(paras.size() + room);
    s_->tree.assign(1, 0);
    for (const auto& p : paras)
        Append(p.height);
}

// ---- RVDocData ----

int RVDocData::ParaOfItem(int item) const
{
    if (paras.empty())
        return -1;
    const qint64 abs = item + front;
    // Finds the first paragraph starting after the item; the one before it holds the item. With
    // front 100 and paragraphs starting at 100, 103 and 107, item 4 is absolute 104 and falls in
    // paragraph 1.
    auto it = std::upper_bound(paras.begin(), paras.end(), abs, [](qint64 v, const RVPara& p) { return v < p.first; });
    if (it == paras.begin())
        return 0;
    return int(it - paras.begin()) - 1;
}

int RVDocData::AddItem(RVItem item, int paraNo)
{
    const bool prevBlock = !items.empty() && items.back().IsBlock();
    if (items.empty() || paraNo >= 0 || item.IsBlock() || prevBlock) {
        item.paraStart = true;
        RVPara para;
        // The item is not pushed yet, so the size is the index it will get.
        para.first = front + qint64(items.size());
        para.paraStyle = paraNo >= 0 ? paraNo : (paras.empty() ? 0 : paras.back().paraStyle);
        // The item keeps its own copy of the style because RebuildParas has nothing else to
        // restore it from.
        item.paraNo = qint16(std::clamp(para.paraStyle, 0, 32767));
        paras.push_back(std::move(para));
        if (indexHeights)
            heights.Append(0);
    } else {
        item.paraStart = false;
        // The paragraph grows: its layout and its known height are stale.
        RVPara& last = paras.back();
        last.layout.reset();
        if (formattedParas >= ParaCount())
            formattedParas = ParaCount() - 1;
    }
    if (packTexts) {
        pack(item.text);
        pack(item.tag);
    }
    sharePicture(item);
    items.push_back(std::move(item));
    return ItemCount() - 1;
}

// Swaps the item's data for that of a recent picture with the same graphic and alignment. Data
// shared this way must go through RVDetachPicture before it is changed, or the other items showing
// it change too.
void RVDocData::sharePicture(RVItem& item)
{
    if ((item.type != RVItemType::Picture && item.type != RVItemType::HotPicture) || !item.data)
        return;
    if (!sharing_)
        sharing_ = std::make_unique<Sharing>();
    Sharing& s = *sharing_;
    for (const auto& recent : s.recentPictures)
        if (recent && recent->graphic == item.data->graphic && recent->valign == item.data->valign) {
            item.data = recent;
            return;
        }
    s.recentPictures[s.recentNext] = item.data;
    // The slots are a ring: a ninth different picture replaces the first. A match does not move
    // its entry, so age counts from when it was added.
    s.recentNext = (s.recentNext + 1) % int(std::size(s.recentPictures));
}

void RVDetachPicture(RVItem& item)
{
    // The list of recent pictures holds a reference as well, so even a picture shown by one item
    // may be copied here.
    if (!item.data || item.data->ref.loadRelaxed() == 1)
        return;
    auto* own = new RVItemData;
    own->graphic = item.data->graphic;
    own->valign = item.data->valign;
    item.data.reset(own);
}

void RVTextPacker::Pack(QString& text)
{
    // A block lives as long as any text in it: a trimmed chat window carries a partly dead block
    // at its oldest end and a partly filled one at its newest, so blocks are kept small.
    constexpr qsizetype kBlockChars = 2048;
    constexpr qsizetype kLongest = 512;
    const qsizetype n = text.size();
    // Empty and null strings keep what they are, and so do long ones and static texts.
    if (n == 0 || n > kLongest || !text.data_ptr().d_ptr())
        return;
    if (block_.isNull() || used_ + n + 1 > kBlockChars) {
        // Drops only the packer's own reference; the old block lives on while texts still point
        // into it.
        block_ = QString();
        block_.reserve(kBlockChars);
        used_ = 0;
    }
    QString::DataPointer& block = block_.data_ptr();
    // Writes through the raw pointer, because QString's own editing calls would detach the shared
    // block. Earlier texts are not disturbed, as only characters from used_ on are written.
    char16_t* at = block.data() + used_;
    std::memcpy(at, text.utf16(), size_t(n) * sizeof(char16_t));
    at[n] = u'\0';   // strings with data of their own end with a terminator
    used_ += n + 1;
    // The DataPointer built next adopts a reference without adding one. Without this call the
    // block would be freed while texts still lie in it.
    block.d_ptr()->ref();
    text = QString(QString::DataPointer(block.d_ptr(), at, n));
}

void RVDocData::pack(QString& text)
{
    if (!sharing_)
        sharing_ = std::make_unique<Sharing>();
    sharing_->texts.Pack(text);
}

void RVDocData::AddTextSplit(const QString& text, int style, int paraNo, const QString& tag, int otherParaNo)
{
    int start = 0;
    int para = paraNo;
    const int n = int(text.size());
    // Runs one step past the last character so that the final line is added too: an empty text
    // gives one empty item, and "a" with a line break after it gives "a" and an empty paragraph.
    for (int i = 0; i <= n; ++i) {
        const bool end = i == n;
        if (!end && text[i] != QLatin1Char('\n') && text[i] != QLatin1Char('\r'))
            continue;
        RVItem item;
        item.text = text.mid(start, i - start);
        item.tag = tag;
        item.style = style;
        AddItem(std::move(item), para);
        if (end)
            break;
        if (text[i] == QLatin1Char('\r') && i + 1 < n && text[i + 1] == QLatin1Char('\n'))
            ++i;
        start = i + 1;
        // A style of 0 or more makes AddItem start a new paragraph; passing -1 on would join this
        // line to the one above.
        para = otherParaNo >= 0 ? otherParaNo : (paras.empty() ? 0 : paras.back().paraStyle);
    }
}

void RVDocData::Clear()
{
    items.clear();
    paras.clear();
    checkpoints.clear();
    heights.Clear();
    // Absolute numbers start over from 0, which is why the checkpoints had to go as well.
    front = 0;
    formattedParas = 0;
    sharing_.reset();
}

void RVDocData::DeleteFrontParas(int count)
{
    count = std::min(count, ParaCount());
    if (count <= 0)
        return;
    // Read before the loop pops the paragraphs. With front 100, paragraphs at 100, 103 and 107 and
    // a count of 2, the new front is 107 and seven items go.
    const qint64 newFront = count < ParaCount() ? paras[size_t(count)].first : front + ItemCount();
    const qint64 removed = newFront - front;
    for (int i = 0; i < count; ++i) {
        if (indexHeights)
            heights.PopFront(paras.front().height);
        paras.pop_front();
    }
    items.erase(items.begin(), items.begin() + removed);
    front = newFront;
    formattedParas = std::max(0, formattedParas - count);
    // A checkpoint equal to the new front stays, since it stands before the first item left.
    checkpoints.erase(std::remove_if(checkpoints.begin(), checkpoints.end(), [&](qint64 c) { return c < front; }),
                      checkpoints.end());
    // The index never shrinks on its own; rebuild it once the dead slots outweigh the live ones
    // (a chat window trimmed after every message would otherwise carry thousands of them).
    // There is room for as many paragraphs again: a document trimmed as it grows reallocates
    // nothing before the next rebuild.
    if (indexHeights && heights.Dead() > std::max(ParaCount(), 64))
        heights.Rebuild(paras, paras.size() + 64);
}

void RVDocData::DeleteItems(int first, int count)
{
    first = std::max(0, first);
    count = std::min(count, ItemCount() - first);
    if (count <= 0)
        return;
    // Whole paragraphs at the front take the cheap path.
    if (first == 0 && (count == ItemCount() || items[size_t(count)].paraStart)) {
        // The item after the range starts a paragraph, so its paragraph number is also the number
        // of paragraphs to remove.
        const int p = count == ItemCount() ? ParaCount() : ParaOfItem(count);
        DeleteFrontParas(p);
        return;
    }
    const qint64 absFirst = first + front;
    const bool startsPara = items[size_t(first)].paraStart;
    items.erase(items.begin() + first, items.begin() + first + count);
    // Without the flag, the rest would flow into the paragraph before the gap.
    if (first < ItemCount() && startsPara && !items[size_t(first)].paraStart)
        items[size_t(first)].paraStart = true;   // the rest of a cut paragraph keeps a paragraph
    if (!items.empty())
        items.front().paraStart = true;
    // Checkpoints inside the range go; later ones move up with their items.
    std::vector<qint64> kept;
    // Deleting absolute items 10 to 12 keeps a checkpoint at 10, drops 11 and 12 and moves 13 to
    // 10, so the ascending order holds.
    for (qint64 c : checkpoints) {
        if (c < absFirst)
            kept.push_back(c);
        else if (c >= absFirst + count)
            kept.push_back(c - count);
        else if (c == absFirst)
            kept.push_back(c);
    }
    checkpoints = std::move(kept);
    RebuildParas();
}

// Walks the whole document and drops all layouts and known heights: the new paragraphs start at
// height 0 and the index is refilled to match.
void RVDocData::RebuildParas()
{
    // Paragraph styles live on the items that start paragraphs.
    paras.clear();
    if (!items.empty())
        items.front().paraStart = true;
    for (int i = 0; i < ItemCount(); ++i) {
        RVItem& item = items[size_t(i)];
        // A block item stands alone: whatever follows it starts a paragraph of its own.
        if (i > 0 && (item.IsBlock() || items[size_t(i - 1)].IsBlock()))
            item.paraStart = true;
        if (!item.paraStart)
            continue;
        RVPara p;
        p.first = i + front;
        p.paraStyle = item.paraNo;
        paras.push_back(std::move(p));
    }
    formattedParas = 0;
    if (indexHeights)
        heights.Rebuild(paras);
}

// Paragraph heights and the index stay as they are, so positions can still be looked up until the
// paragraphs are formatted again.
void RVDocData::InvalidateLayouts()
{
    for (auto& p : paras)
        p.layout.reset();
    formattedParas = 0;
}

// ---- RVTable ----

RVTable::RVTable(int r, int c) : rows(std::max(1, r)), cols(std::max(1, c)), cells(size_t(rows * cols)) {}

bool RVTable::MergeCells(int row, int col, int rowSpan, int colSpan)
{
    if (row < 0 || col < 0 || rowSpan < 1 || colSpan < 1 || row + rowSpan > rows || col + colSpan > cols)
        return false;
    // Checks the whole rectangle before marking anything, so a refused merge leaves the table
    // unchanged. After a merge of one row by two columns at the top left, asking for two by two
    // there fails, because its second cell is already covered.
    for (int r = row; r < row + rowSpan; ++r)
        for (int c = col; c < col + colSpan; ++c) {
            const RVTableCell& cell = Cell(r, c);
            if (cell.Covered || ((r != row || c != col) && (cell.RowSpan > 1 || cell.ColSpan > 1)))
                return false;
        }
    for (int r = row; r < row + rowSpan; ++r)
        for (int c = col; c < col + colSpan; ++c)
            if (r != row || c != col)
                Cell(r, c).Covered = true;
    Cell(row, col).RowSpan = rowSpan;
    Cell(row, col).ColSpan = colSpan;
    return true;
}

RVItem RVMakeText(const QString& text, int styleNo, const QString& tag)
{
    RVItem item;
    item.text = text;
    item.style = styleNo;
    item.tag = tag;
    return item;
}

RVItem RVMakePicture(const QString& name, std::shared_ptr<RVGraphic> graphic, bool hot, RVVAlign align,
                     const QString& tag)
{
    RVItem item;
    item.type = hot ? RVItemType::HotPicture : RVItemType::Picture;
    item.text = name;
    item.tag = tag;
    item.data.reset(new RVItemData);
    // A picture item made here is given the placeholder when the caller has no graphic.
    item.data->graphic = graphic ? std::move(graphic) : RVGraphic::Placeholder();
    item.data->valign = align;
    return item;
}

// The item's data takes over the control: it is deleted along with the last copy of the item.
RVItem RVMakeControl(const QString& name, QWidget* control, int widthPercent, const QString& tag)
{
    RVItem item;
    item.type = RVItemType::Control;
    item.text = name;
    item.tag = tag;
    item.data.reset(new RVItemData);
    item.data->control = control;
    item.data->controlWidthPercent = widthPercent;
    item.data->valign = RVVAlign::AbsMiddle;
    if (control)
        control->hide();
    return item;
}

RVItem RVMakeBreak(int width, RVBreakStyle breakStyle, QColor color, const QString& tag)
{
    RVItem item;
    item.type = RVItemType::Break;
    item.tag = tag;
    item.data.reset(new RVItemData);
    item.data->breakWidth = std::clamp(width, 0, 100);
    item.data->breakStyle = breakStyle;
    item.data->breakColor = color;
    return item;
}

RVItem RVMakeTable(std::unique_ptr<RVTable> table, const QString& tag)
{
    RVItem item;
    item.type = RVItemType::Table;
    item.tag = tag;
    item.data.reset(new RVItemData);
    // A null table becomes a single empty cell, so the item has a table either way.
    item.data->table = table ? std::move(table) : std::make_unique<RVTable>(1, 1);
    return item;
}
