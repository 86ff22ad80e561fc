#pragma once
#include "richview/RVGraphic.h"
#include "richview/RVSeq.h"

#include <QColor>
#include <QPointer>
#include <QRectF>
#include <QSharedData>
#include <QString>
#include <QTextLayout>
#include <QWidget>
#include <algorithm>
#include <deque>
#include <memory>
#include <vector>

enum class RVItemType : quint8 { Text, Picture, HotPicture, Control, Break, Table };
enum class RVVAlign : quint8 { Baseline, AbsMiddle };
enum class RVBreakStyle : quint8 { Line, ThreeD, Dotted };

class RVTable;

// What a non-text item carries besides its name and tag. Copies of an item share it.
struct RVItemData : QSharedData {
    std::shared_ptr<RVGraphic> graphic;
    RVVAlign valign = RVVAlign::Baseline;
    QPointer<QWidget> control;
    int controlWidthPercent = 0;     // >0: the control's width follows the view's width
    int breakWidth = 1;
    RVBreakStyle breakStyle = RVBreakStyle::Line;
    QColor breakColor;
    std::unique_ptr<RVTable> table;
    ~RVItemData();
};

// One item. A text item's text is its run; a picture's text is its name (read back for hints and
// text output). Tags are hidden strings the caller packs bytes into.
struct RVItem {
    QString text;
    QString tag;
    // A pointer's width, not a shared_ptr's two: a long history holds millions of items.
    QExplicitlySharedDataPointer<RVItemData> data;
    int style = 0;          // text style of a text item
    RVItemType type = RVItemType::Text;
    bool paraStart = false;
    qint16 paraNo = 0;      // the paragraph style, when the item starts a paragraph
    bool IsBlock() const { return type == RVItemType::Break || type == RVItemType::Table; }
};

struct RVTableLayout;

// The laid-out form of one paragraph; built when the paragraph first needs to be shown or hit.
struct RVParaLayout {
    QTextLayout layout;
    std::vector<int> itemStart;      // each item's first position in the layout's text
    struct Object {
        int item;                    // index within the paragraph
        QRectF rect;                 // relative to the paragraph's top-left
    };
    std::vector<Object> objects;
    std::unique_ptr<RVTableLayout> table;
    int height = 0;
    double naturalWidth = 0;
    int width = -1;                  // the width it was laid out for
    // A run with no break opportunity lays out in time that grows with the square of its length,
    // so long runs get a zero-width space every so often. The items' positions (as itemStart
    // gives them) leave those out; breaks holds, in ascending order, each item position an
    // inserted space stands before.
    std::vector<int> breaks;
    int textLength = 0;              // the items' characters, inserted spaces left out
    // An item position as a position in the layout's text, and back.
    int ToLayout(int pos) const
    {
        return pos + int(std::upper_bound(breaks.begin(), breaks.end(), pos) - breaks.begin());
    }
    int FromLayout(int layoutPos) const
    {
        // The k-th inserted space stands at breaks[k] + k in the layout's text.
        int lo = 0, hi = int(breaks.size());
        while (lo < hi) {
            const int mid = (lo + hi) / 2;
            if (breaks[size_t(mid)] + mid < layoutPos)
                lo = mid + 1;
            else
                hi = mid;
        }
        return layoutPos - lo;
    }
};

struct RVPara {
    qint64 first = 0;                // absolute number of its first item (see RVDocData::front)
    int paraStyle = 0;
    int height = 0;                  // laid out, or estimated until then
    std::unique_ptr<RVParaLayout> layout;
};

// Sums of paragraph heights, so that a vertical position finds its paragraph in log time.
// Paragraphs removed from the front only zero their slot, so nothing after them moves.
// Its slots are kept apart from it and made with the first paragraph: only a view's own document
// uses one, and every table cell's document carries one unused (a board list of 65,535 posts has
// a quarter of a million cells).
class RVHeightIndex {
public:
    void Clear() { s_.reset(); }
    void Append(int h);
    void Set(int p, int h);          // p: live paragraph index
    void PopFront(int h);            // the first live paragraph with height h
    qint64 Top(int p) const;         // sum of heights before p
    qint64 Total() const { return s_ ? Prefix(s_->dead + s_->count) : 0; }
    int Find(qint64 y) const;        // paragraph containing y (clamped to 0..count-1)
    int Dead() const { return s_ ? s_->dead : 0; }
    // The slots the index has room for: what it takes in memory.
    size_t Slots() const { return s_ ? s_->tree.capacity() : 0; }
    // room: slots to keep free for paragraphs still to come.
    void Rebuild(const RVSeq<RVPara>& paras, size_t room = 0);

private:
    qint64 Prefix(int n) const;
    void Add(int i, qint64 delta);
    struct Store {
        std::vector<qint64> tree;    // 1-based Fenwick tree (slot 0 unused)
        std::vector<int> heights;    // slot heights, for Set
        int dead = 0;                // slots of paragraphs removed from the front
        int count = 0;               // live paragraphs
    };
    std::unique_ptr<Store> s_;       // none until the first paragraph
};

// The checkpoints of a document: like a vector of absolute item numbers, but a pointer's width
// until the first one is added (only a view's own document has any).
class RVCheckpoints {
public:
    RVCheckpoints() = default;
    RVCheckpoints(RVCheckpoints&&) noexcept = default;
    RVCheckpoints& operator=(RVCheckpoints&&) noexcept = default;
    RVCheckpoints& operator=(std::vector<qint64>&& from)
    {
        if (from.empty())
            v_.reset();
        else
            v_ = std::make_unique<std::vector<qint64>>(std::move(from));
        return *this;
    }
    bool empty() const { return !v_ || v_->empty(); }
    size_t size() const { return v_ ? v_->size() : 0; }
    qint64 back() const { return v_->back(); }
    qint64* begin() { return v_ ? v_->data() : nullptr; }
    qint64* end() { return v_ ? v_->data() + v_->size() : nullptr; }
    const qint64* begin() const { return v_ ? v_->data() : nullptr; }
    const qint64* end() const { return v_ ? v_->data() + v_->size() : nullptr; }
    void push_back(qint64 c) { own().push_back(c); }
    template <class It>
    void insert(const qint64* at, It from, It to)
    {
        if (from == to)
            return;
        const ptrdiff_t k = at - begin();
        std::vector<qint64>& v = own();
        v.insert(v.begin() + k, from, to);
    }
    void erase(const qint64* from, const qint64* to)
    {
        if (from == to)
            return;
        const qint64* const b = begin();
        v_->erase(v_->begin() + (from - b), v_->begin() + (to - b));
    }
    void clear() { v_.reset(); }

private:
    std::vector<qint64>& own()
    {
        if (!v_)
            v_ = std::make_unique<std::vector<qint64>>();
        return *v_;
    }
    std::unique_ptr<std::vector<qint64>> v_;
};

// Copies short texts into shared blocks instead of each keeping an allocation of its own (a
// string's header and the allocator's rounding outweigh a short run's characters). The blocks are
// reference counted like any string data, so a text outlives its block only as long as something
// still holds it, and changing it copies it out as usual. One packer may serve many documents (the
// cells of a table).
class RVTextPacker {
public:
    void Pack(QString& text);

private:
    QString block_;                  // the block short strings are copied into
    qsizetype used_ = 0;
};

// A sequence of items grouped into paragraphs: the document of a view or of one table cell.
class RVDocData {
public:
    RVSeq<RVItem> items;
    RVSeq<RVPara> paras;
    qint64 front = 0;                // items removed from the front: item number = absolute - front
    RVHeightIndex heights;
    RVCheckpoints checkpoints;       // absolute number of the item each checkpoint stands before
    int formattedParas = 0;          // paragraphs whose height is known (estimated or laid out)
    // Short item texts and tags are packed (RVTextPacker) as they are added.
    bool packTexts = false;
    // Whether `heights` follows the paragraphs: a view's own document finds its paragraphs by
    // their heights; a table cell's is walked whole and keeps no index (a board list of 65,535
    // posts has a quarter of a million cells).
    bool indexHeights = true;

    int ItemCount() const { return int(items.size()); }
    int ParaCount() const { return int(paras.size()); }
    int ParaFirst(int p) const { return int(paras[size_t(p)].first - front); }
    int ParaEnd(int p) const { return p + 1 < ParaCount() ? ParaFirst(p + 1) : ItemCount(); }
    int ParaOfItem(int item) const;

    // Adds one item; paraNo >= 0 starts a new paragraph in that style, -1 continues the current
    // one. A block item (break, table) always stands in a paragraph of its own.
    int AddItem(RVItem item, int paraNo);
    // Adds a text run split at line breaks (CR LF, LF or CR): further lines go into new
    // paragraphs of otherParaNo (-1: the same style as the first line's paragraph).
    void AddTextSplit(const QString& text, int style, int paraNo, const QString& tag, int otherParaNo = -1);

    void Clear();
    // Deletes items [first, first+count); paragraphs are rebuilt around the gap.
    void DeleteItems(int first, int count);
    // Deletes whole paragraphs from the front: nothing after them is touched.
    void DeleteFrontParas(int count);
    void RebuildParas();
    void InvalidateLayouts();

private:
    void pack(QString& text);
    void sharePicture(RVItem& item);
    // What a document keeps for sharing among its items, made with its first picture or packed
    // text: a table cell shows neither, and a board list has a quarter of a million cells.
    struct Sharing {
        // Pictures added lately: a new item showing one of them the same way shares its data (a
        // chat shows the same few emoticons over and over). Changing a picture gives the item its
        // own.
        QExplicitlySharedDataPointer<RVItemData> recentPictures[8];
        int recentNext = 0;
        RVTextPacker texts;
    };
    std::unique_ptr<Sharing> sharing_;
};

// A cell's colour: a QColor's 16 bytes in 8 (a board list of 65,535 posts has a quarter of a
// million cells). It takes and gives QColor; what it keeps is the colour's 8-bit RGBA.
class RVCellColor {
public:
    RVCellColor() = default;
    RVCellColor(const QColor& c) : rgba_(c.isValid() ? c.rgba() : 0), valid_(c.isValid()) {}
    RVCellColor(Qt::GlobalColor c) : RVCellColor(QColor(c)) {}
    operator QColor() const { return valid_ ? QColor::fromRgba(rgba_) : QColor(); }
    bool isValid() const { return valid_; }
    QString name() const { return QColor(*this).name(); }
    friend bool operator==(const RVCellColor& a, const RVCellColor& b)
    {
        return a.valid_ == b.valid_ && a.rgba_ == b.rgba_;
    }
    friend bool operator==(const RVCellColor& a, const QColor& b) { return QColor(a) == b; }

private:
    QRgb rgba_ = 0;
    bool valid_ = false;
};

// 128 bytes where it took 208 (its document's height index and checkpoints a pointer each, its
// colour in 8 bytes): the longest board post list's quarter of a million cells took 54 MB of the
// list's 130 MB and take 34 MB, the list 109 MB (bench_messages, BM_BoardListOf65535Posts).
struct RVTableCell {
    RVTableCell() { doc.indexHeights = false; }
    RVDocData doc;
    int BestWidth = 0;               // 0 auto, >0 px, <0 percent of the table
    int RowSpan = 1, ColSpan = 1;
    RVCellColor Color;               // invalid: the table's colour
    bool VCenter = false;
    bool Covered = false;            // inside another cell's merged area
};

// A table item. Cells hold documents of their own (text, pictures, controls, nested tables).
class RVTable {
public:
    RVTable(int rows, int cols);
    int RowCount() const { return rows; }
    int ColCount() const { return cols; }
    RVTableCell& Cell(int row, int col) { return cells[size_t(row * cols + col)]; }
    const RVTableCell& Cell(int row, int col) const { return cells[size_t(row * cols + col)]; }
    // Merges a rectangle into its top-left cell; false when it leaves the table or overlaps
    // an existing merge.
    bool MergeCells(int row, int col, int rowSpan, int colSpan);

    QColor Color;                    // invalid: transparent
    int BestWidth = 0;               // 0 auto, >0 px, <0 percent (-100 = the full width)
    int BorderWidth = 0;
    QColor BorderColor = Qt::gray;
    int BorderVSpacing = 0, BorderHSpacing = 0;
    int CellBorderWidth = 0;
    RVBreakStyle CellBorderStyle = RVBreakStyle::Line;
    QColor CellBorderColor = Qt::gray;
    int CellPadding = 2;
    int CellSpacing = -1;            // -1: cells share borders
    // Between columns, when it differs from the spacing between rows (-1: CellSpacing both ways).
    int CellHSpacing = -1;
    bool VRules = false;             // vertical rules between columns, 1 px wide
    QColor VRuleColor;               // invalid: CellBorderColor
    // The spacing between columns and between rows as the layout uses them.
    int ColSpacing() const { return std::max(0, CellHSpacing >= 0 ? CellHSpacing : CellSpacing); }
    int RowSpacing() const { return std::max(0, CellSpacing); }

private:
    int rows, cols;
    std::vector<RVTableCell> cells;
};

// The geometry of a laid-out table. A long table measures its rows for real only where they are
// needed (on screen, under a hit test, or when the whole height is asked for); until then a row's
// height is estimated from its cells' text, as a paragraph's is, and its cells have no layouts.
// Rows tied together by merged cells are measured as one group.
struct RVTableLayout {
    std::vector<QRect> cellRects;    // per cell (rows*cols), empty for covered cells
    QSize size;
    std::vector<int> colX;           // each column's left, then the right end past the last column
    std::vector<int> rowY;           // each row's top, then the bottom past the last row
    std::vector<int> rowH;
    std::vector<int> groupEnd;       // for the first row of a group its last row; -1 inside a group
    std::vector<char> rowExact;      // measured for real (its cells may have released their layouts)
    int estimatedRows = 0;
    bool lazy = false;               // built with estimated rows: releasing keeps the geometry
    // The row whose band (its top down to the next row's top) holds y; clamped to the rows.
    int RowAt(int y) const;
};

// Ready-made items for RVDocData::AddItem (top-level documents and table cells alike).
RVItem RVMakeText(const QString& text, int styleNo, const QString& tag = {});
RVItem RVMakePicture(const QString& name, std::shared_ptr<RVGraphic> graphic, bool hot, RVVAlign align,
                     const QString& tag = {});
RVItem RVMakeControl(const QString& name, QWidget* control, int widthPercent, const QString& tag = {});
RVItem RVMakeBreak(int width, RVBreakStyle breakStyle, QColor color, const QString& tag = {});
RVItem RVMakeTable(std::unique_ptr<RVTable> table, const QString& tag = {});
// Gives a picture item data of its own (not shared with other items) before it is changed.
void RVDetachPicture(RVItem& item);
