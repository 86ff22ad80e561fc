#pragma once
#include "richview/RVDocument.h"
#include "richview/RVStyle.h"

#include <QAbstractScrollArea>
#include <QPixmap>
#include <QPointer>
#include <functional>

class QPainter;

// Where a point of the view falls: the top-level item and the character offset in it; for a
// point inside a table cell also the cell and the item and offset inside the cell.
struct RVHitResult {
    int item = -1;
    int offset = 0;
    int row = -1, col = -1;      // cell of the table item, or -1
    int cellItem = -1;
    int cellOffset = 0;
};

enum class RVSaveFormat { Text, RTF, HTML };
enum class RVDocVAlign { Top, Center };
enum class RVBackgroundStyle { None, Stretched, Tiled, TiledAndScrolled, Centered, TopLeft, TopRight };

// The tile over rect, the tile's point offset at rect's top left, as QPainter::drawTiledPixmap
// draws it, drawn on the calling thread. The toolkit hands a tiled fill taller than about a hundred
// rows to a pool of threads and blocks until they finish; for a view's background, starting and waking
// those threads costs more than the fill itself, so the rect is filled in bands below that height.
void DrawTiledOnThisThread(QPainter& painter, const QRect& rect, const QPixmap& tile, QPoint offset = QPoint());

// The rich view: numbered items in paragraphs, text styles by number from a shared style sheet,
// hidden tags, checkpoints, pictures, hot pictures, controls, breaks and tables.
// Paragraphs are laid out only when they are shown (or hit, or measured); until then their height
// is estimated. A sum tree of heights maps a scroll position to its paragraph without a walk, and
// removing paragraphs from the top leaves the rest as they are. Layouts of paragraphs that are far
// from the view again are released (their heights stay), and scrolling moves what is already on
// screen and paints only the strip that comes into view. The rows of a long table are treated
// alike: estimated until they come near the view (or are hit, or the exact height is asked for).
class RichView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit RichView(QWidget* parent = nullptr);
    ~RichView() override;

    // ---- style ----
    void SetStyle(RVStyle* style);
    RVStyle* Style() const { return style; }

    // ---- adding (paraNo: >= 0 starts a paragraph in that style, -1 continues) ----
    // A run in a link style is one item, line breaks included; other runs are split at line
    // breaks, later lines going into new paragraphs of the same paragraph style. An empty text
    // is one empty item (it carries its tag all the same). Returns the last item's number.
    int AddText(const QString& text, int styleNo, int paraNo, const QString& tag = {});
    int AddPicture(const QString& name, std::shared_ptr<RVGraphic> graphic, int paraNo,
                   RVVAlign align = RVVAlign::Baseline, const QString& tag = {});
    int AddHotPicture(const QString& name, std::shared_ptr<RVGraphic> graphic, int paraNo,
                      RVVAlign align = RVVAlign::Baseline, const QString& tag = {});
    // The view takes the widget over. widthPercent > 0 makes its width follow the view's.
    int AddControl(const QString& name, QWidget* control, int paraNo, int widthPercent = 0,
                   const QString& tag = {});
    int AddBreak(int width = 1, RVBreakStyle breakStyle = RVBreakStyle::Line, QColor color = {},
                 const QString& tag = {});
    int AddTable(std::unique_ptr<RVTable> table, const QString& tag = {});
    // A checkpoint stands before the next item added.
    void AddCheckpoint();
    // The item number the last checkpoint stands before (ItemCount() when nothing followed it
    // yet); -1 when there is none.
    int GetLastCheckpoint() const;
    int CheckpointCount() const { return int(doc.checkpoints.size()); }

    // ---- changing ----
    void Clear();
    void DeleteItems(int first, int count);
    // The number of items in the first paragraph: up to the next item that starts one.
    int FirstParagraphItemCount() const;
    // Deletes it as TrimTop deletes paragraphs: the distance of the text from the bottom is kept.
    void DeleteFirstParagraph();
    // Trims whole paragraphs from the top until at most maxItems remain; returns the number of
    // items removed. The distance of the visible text from the bottom is kept.
    int TrimTop(int maxItems);
    // Moves every item of `older` (a view on the same style sheet) in front of the first item;
    // `older` is left empty. What is on screen stays where it is, and the selection, the caret
    // and the checkpoints stay with their items.
    void PrependFrom(RichView& older);
    void SetItemText(int item, const QString& text);
    void SetItemTag(int item, const QString& tag);
    void SetItemStyle(int item, int styleNo);
    // Moves the item's paragraph into another paragraph style.
    void SetItemParaStyle(int item, int paraNo);
    // Replaces a picture item's picture and tag in place (a placeholder filled later).
    bool SetPicture(int item, std::shared_ptr<RVGraphic> graphic, const QString& tag);
    // The same for a picture inside a table cell (tableItem: the top-level table item).
    bool SetCellPicture(int tableItem, int row, int col, int cellItem, std::shared_ptr<RVGraphic> graphic,
                        const QString& tag);

    // ---- inspecting ----
    int ItemCount() const { return doc.ItemCount(); }
    int ParaCount() const { return doc.ParaCount(); }
    RVItemType GetItemType(int item) const;
    // The text style of a text item; non-text items give a negative number (-1 - their type).
    int GetItemStyle(int item) const;
    bool IsParaStart(int item) const;
    int GetItemParaStyle(int item) const;
    QString GetItemText(int item) const;
    QString GetItemTag(int item) const;
    std::shared_ptr<RVGraphic> GetPicture(int item) const;
    QWidget* GetControl(int item) const;
    RVTable* GetTable(int item) const;
    bool ValidItem(int item) const { return item >= 0 && item < ItemCount(); }
    // The document's plain text: paragraphs end with a line break, pictures add nothing.
    QString GetPlainText() const;

    // ---- formatting ----
    // Formats everything again (after style, font or width changes).
    void Format();
    // Takes in the items added since the last format.
    void FormatTail();
    // The exact height of the document: lays out every paragraph and every row of a long table.
    // Until then what is not laid out has an estimated height, and the scroll range (VScrollMax)
    // is the sum of what is exact and what is estimated; it becomes exact as the user scrolls
    // through the document. When estimates above the view are replaced, the scroll position
    // moves with them, so the top row shown stays where it is on screen.
    int DocumentHeight();
    // The widest line with word wrap off.
    int NaturalWidth();
    void SetWordWrap(bool on);
    bool WordWrap() const { return wordWrap; }

    // ---- scrolling ----
    int VScrollPos() const;
    void SetVScrollPos(int y);
    // Positions that mean the same place in any layout of the document, to keep one while the
    // document is built again: the rows of long tables above the position are measured first.
    int ExactVScrollPos();
    void SetExactVScrollPos(int y);
    int VScrollMax() const;
    void ScrollToEnd();
    void ScrollToTop();
    void ScrollToItem(int item);
    bool FollowEnd = false;      // formatting scrolls to the end (callers set it while the view is at the bottom)
    // New paragraphs are measured by estimate only and laid out when painted, not when formatted
    // (callers set it while they add and reveal many times between two paints); a scroll
    // meanwhile repaints the screen when it is next painted rather than moving its pixels.
    bool DeferTailLayout = false;
    int WheelStep = 30;          // px per wheel notch; 0 = three lines
    void SetVScrollVisible(bool visible);
    // Painting off while many changes run, on again afterwards.
    void SetRedraw(bool on);

    // ---- look ----
    void SetMargins(int left, int top, int right, int bottom);
    void SetBackgroundColor(const QColor& color);
    void SetBackgroundImage(const QPixmap& pixmap, RVBackgroundStyle drawStyle);
    void SetDocVAlign(RVDocVAlign align);

    // ---- hit test, selection, copy, find ----
    RVHitResult HitTest(const QPoint& viewportPos);
    bool SelectionExists() const;
    // Where the caret stands (the start of a search down when nothing is selected).
    void GetCaret(int& item, int& offset) const { item = caret.item; offset = caret.offset; }
    // What a menu asked for from the keyboard acts on, as a right click there would: the start of
    // the selection while something is selected, else the caret; item -1 in an empty view.
    void GetKeyboardMenuPlace(int& item, int& offset) const
    {
        const Pos at = SelectionExists() ? SelStart() : caret;
        item = ValidItem(at.item) ? at.item : -1;
        offset = item < 0 ? 0 : at.offset;
    }
    // The caret's place (ImCursorRectangle), in the view's own coordinates: where a menu asked
    // for from the keyboard opens, and what a magnifier follows.
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override;
    void GetSelectionBounds(int& startItem, int& startOffset, int& endItem, int& endOffset) const;
    void SetSelectionBounds(int startItem, int startOffset, int endItem, int endOffset);
    void SelectItem(int item);
    void SelectAll();
    void Deselect();
    bool SelectionContainsItem(int item) const;
    bool SelectionContainsPoint(int item, int offset) const;
    QString GetSelectedText() const;
    // Unicode text, the picture of a lone selected picture, and RTF.
    void CopyDef();
    // Selects the next match and scrolls to it; false (nothing changes) when there is none.
    bool SearchText(const QString& text, bool down, bool matchCase);

    // ---- writers ----
    QString SaveTextToString(int lineWidth = 70);
    bool SaveText(const QString& path, int lineWidth = 70);     // ANSI code page
    QByteArray SaveRTFToBytes(bool selectionOnly = false);
    // False when the disk did not take the file (the one there is left whole), with the reason in
    // *errorString when given.
    bool SaveRTF(const QString& path, bool selectionOnly = false, QString* errorString = nullptr);
    QString SaveHTMLToString(const QString& title, const QString& imagePrefix, const QString& imageFolder);
    bool SaveHTML(const QString& path, const QString& title, const QString& imagePrefix = QStringLiteral("img"));

    // ---- hooks ----
    // A non-text item written as text: return true with the replacement text, false for the
    // default output.
    std::function<bool(int item, RVSaveFormat format, QString& text)> OnSaveItemToFile;
    // The hint for an item (multi-line allowed); empty for none.
    std::function<QString(int item)> OnItemHint;
    bool AcceptFileDrops = false;

    // ---- accessibility (RVAccessible.h) ----
    // What a screen reader reads for an item: a null string for the default (a text run's text, a
    // picture's name, a control's accessible name). A view sets it to describe its pictures and to
    // add a link's target to the link's text.
    std::function<QString(int item)> OnItemAccessibleText;
    // Paragraphs formatted at the end are announced to assistive technology while the view's
    // window is the active one (the chat views, not a history being filled).
    bool AnnounceNewLines = false;
    // Changes with every change of the document other than adding at the end or removing whole
    // paragraphs from the top; the accessible text keeps its paragraph offsets while it stays.
    quint64 TextGeneration() const { return textGeneration; }

    // A position: an item and a character offset in it (0 or 1 for non-text items).
    struct Pos {
        int item = 0;
        int offset = 0;
        bool operator<(const Pos& o) const { return item != o.item ? item < o.item : offset < o.offset; }
        bool operator==(const Pos& o) const { return item == o.item && offset == o.offset; }
        bool operator!=(const Pos& o) const { return !(*this == o); }
    };

    // The rich clipboard content copying writes beside plain text and RTF: text runs with their
    // style numbers, paragraph starts and picture markers.
    static QString RichMimeType() { return QStringLiteral("application/x-halvenor-richview"); }
    struct Run {
        int style = 0;
        QString text;
        bool paraStart = false;
        bool picture = false;
    };
    static std::vector<Run> DecodeRich(const QByteArray& bytes);
    static QByteArray EncodeRich(const std::vector<Run>& runs);
    std::vector<Run> SelectedRuns() const;
    // The text of RTF (control words and hidden groups dropped), for pasting foreign RTF.
    static QString RtfToText(const QByteArray& rtf);

    // Internal access for the editor and the writers.
    RVDocData& Doc() { return doc; }
    const RVDocData& Doc() const { return doc; }
    int LayoutWidth() const;
    void EnsureLaidOut(int para);
    qint64 ParaTop(int para);

signals:
    void RVMouseDown(Qt::MouseButton button, const QPoint& pos, int item, int offset);
    void RVMouseUp(Qt::MouseButton button, const QPoint& pos, int item, int offset);
    void Jump(int item);
    void KeyDown(QKeyEvent* event);
    void Exit();
    void Resized();
    void FilesDropped(const QStringList& paths);
    void SelectionChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool viewportEvent(QEvent* event) override;

    // The selection (anchor to caret) as the painter and the editor see it.
    Pos anchor, caret;
    bool hasSelection = false;
    Pos SelStart() const { return caret < anchor ? caret : anchor; }
    Pos SelEnd() const { return caret < anchor ? anchor : caret; }
    int ItemLength(int item) const;
    // Called whenever the document changed in a way that may move items.
    virtual void DocumentChanged() {}
    void UpdateScrollRange();
    void PrepareVisible();
    virtual bool ShowCaret() const { return false; }
    virtual void PaintCaret(QPainter&) {}
    QPoint ItemPosition(int item, int offset, int* lineHeight = nullptr);
    // The position nearest to a point of the viewport.
    Pos NearestPosAt(const QPoint& pos);
    // Positions as a paragraph and a character position in it (items' lengths added up).
    int ParaLayoutPos(Pos p, int* para) const;
    Pos PosFromPara(int para, int layoutPos, bool preferLeft) const;
    // Misspelt ranges of a text item (offset, length); empty in a plain view.
    virtual void MisspeltRanges(int item, std::vector<std::pair<int, int>>& ranges) { (void)item; (void)ranges; }
    bool selecting = false;
    RVDocData doc;

private:
    friend class RVWriter;
    friend class RichViewAccessible;
    quint64 textGeneration = 0;
    void StyleChanged();
    int EstimateHeight(RVDocData& d, int para, int width);
    void ShiftAfterFrontDelete(int removedItems);
    // Removes the first paras paragraphs keeping the distance of the text from the bottom (the text
    // on screen stays where it is when they were all above it); returns the number of items removed.
    int RemoveFrontParas(int paras);
    // Measures the rows of a long table in paragraph p that meet [y0, y1) (document coordinates
    // without margins); true when the paragraph's height changed.
    bool LayOutRows(int p, qint64 y0, qint64 y1);
    // Lays out what is at y (document coordinates without margins), table rows included.
    void LayOutRowsAt(qint64 y);
    // What stays put on screen when estimated heights are replaced: the top paragraph and, in a
    // long table, the top row.
    struct Anchor {
        int para = -1;
        int row = -1;
        qint64 top = 0;
    };
    Anchor TopAnchor(qint64 y) const;
    qint64 AnchorTop(const Anchor& anchor) const;
    void PaintDoc(QPainter& painter, RVDocData& d, QPointF origin, qint64 top, qint64 bottom, int width,
                  bool topLevel, std::vector<RVAnimator::Visible>& animated);
    void PlaceControls();
    // Whether what is on screen can be moved by a scroll instead of painted again: not under a
    // background that stays put, nor in a document centred in the view.
    bool CanBlit() const;
    // A paragraph's height changed or it is new: everything from its top down is painted again.
    void UpdateFrom(int para);
    void NoteLaidOut(int para);
    // Paints from paragraph from down and lays out the new paragraphs that will be in view.
    void PrepareTail(int from, bool follow);
    // Releases the layouts of paragraphs more than an eighth of the view's height above or below it.
    void ReleaseFarLayouts();
    // Asks for the whole viewport, or a part of it, to be painted. Once the whole is asked for,
    // later parts and scrolls until the paint add nothing: a dirty region that piles up rectangles
    // (many steps without a paint between them) costs more with every one.
    void UpdateAll();
    void UpdateRect(const QRect& rect);
    // Paints again the paragraphs from the one of item first to the one of item last, where shown.
    void UpdateItems(int first, int last);
    // Scrolls a position into view. A paragraph that is not laid out is not laid out for it: the
    // position is estimated, and the paint that lays the paragraph out checks it again (a find
    // steps through thousands of hits, and only the last one is painted).
    void RevealPos(Pos target);
    // Scrolls so that a line from y (document coordinates, margins included) of height lineHeight
    // is in view: a third of the way down when it is not.
    void ScrollToShow(qint64 y, int lineHeight);
    // Checks the position last revealed against its laid-out paragraph; true when it scrolled.
    bool ResolveReveal();
    // The top of a position's line in a paragraph that is not laid out, from the styles' average
    // character widths, and the line's height.
    int EstimatePosTop(int para, Pos pos, int* lineHeight);
    // Selects [s, e) and scrolls it into view, painting again only what changed.
    void SelectAndReveal(Pos s, Pos e);
    int DocTop() const;
    void UpdateHover(const QPoint& pos);
    QString ItemTextForCopy(int item, RVSaveFormat format) const;
    QPointer<RVStyle> style;
    RVStyle* ownStyle = nullptr;
    bool wordWrap = true;
    bool redraw = true;
    int marginLeft = 0, marginTop = 0, marginRight = 0, marginBottom = 0;
    QColor background = Qt::white;
    QPixmap backgroundImage;
    RVBackgroundStyle backgroundStyle = RVBackgroundStyle::None;
    RVDocVAlign docVAlign = RVDocVAlign::Top;
    int hoverItem = -1;
    int laidOutWidth = -1;
    quint64 styleGeneration = 0;
    std::vector<QPointer<QWidget>> shownControls;
    bool inPrepare = false;
    bool inPaint = false;
    bool releasePosted = false;
    // A trim that moves nothing on screen changes the scroll position without moving the text.
    bool scrollMovesNothing = false;
    // Paragraphs (by the absolute number of their first item) laid out since the last release.
    std::vector<qint64> laidOut;
    bool atEnd = true;
    // The whole viewport is to be painted; cleared when a paint starts.
    bool fullUpdatePending = false;
    // A scroll made by RevealPos; any other scroll forgets the position revealed.
    bool revealing = false;
    // The position last revealed before its paragraph was painted: the absolute number of its item
    // (-1: none) and the offset.
    qint64 revealItem = -1;
    int revealOffset = 0;
};
