#pragma once
#include "richview/RichView.h"

#include <QHash>
#include <deque>
#include <functional>

class QMimeData;

// The editor on the same item model: a caret as item and offset, typing, inserting text and
// pictures, undo, cut/copy/paste (text styles kept; paragraph styles and pictures of pasted rich
// content dropped), a read-only switch, text and file drops and a spell-check hook.
class RichViewEdit : public RichView {
    Q_OBJECT
public:
    explicit RichViewEdit(QWidget* parent = nullptr);

    // ---- caret ----
    int GetCurrentItemNo() const { return caret.item; }
    int GetOffsetInCurrentItem() const { return caret.offset; }
    void SetCaret(int item, int offset);
    // The text style new typing takes (the caret item's style after a caret move).
    int CurTextStyleNo = 0;

    // ---- editing ----
    void InsertText(const QString& text);
    void InsertPicture(const QString& name, std::shared_ptr<RVGraphic> graphic, RVVAlign align = RVVAlign::Baseline,
                       const QString& tag = {});
    // Wraps the selection: `before` at its start, `after` at its end, each in the style of the
    // text it joins. With nothing selected both go in at the caret, which ends between them.
    void InsertAroundSelection(const QString& before, const QString& after);
    // A table item replaced by its cells' text, one line per row.
    void ReplaceTableWithText(int item);
    void DeleteSelection();
    bool Undo();
    bool CanUndo() const { return !undo.empty(); }
    void CutDef();
    void Paste();
    // Offered every paste and every dropped content first; returns true when it took the
    // content itself (a picture the owner wants as a picture item, say).
    std::function<bool(const QMimeData* mime)> OnPasteContent;
    void SetReadOnly(bool on) { readOnly = on; }
    bool ReadOnly() const { return readOnly; }
    // Loads plain text, replacing everything (no undo step).
    void SetPlainText(const QString& text, int styleNo = 0);

    // ---- what the forms ask of the document ----
    // The first picture item, -1 when there is none.
    int FirstPictureItem() const;
    // The number of plain-text characters before an item (pictures count none).
    int TextOffsetBeforeItem(int item) const;
    // True when the document is exactly one line whose first item is a picture.
    bool IsSingleLineStartingWithPicture();

    // ---- spell checking ----
    // Returns false for a misspelt word; such words get a wavy underline, and the context menu
    // offers OnSpellSuggest's words.
    std::function<bool(const QString& word)> OnSpellCheck;
    std::function<QStringList(const QString& word)> OnSpellSuggest;
    void RecheckSpelling() { spellCache.clear(); viewport()->update(); }
    // Misspelt words as (item, offset, length), for the visible and invisible text alike.
    struct Misspelling {
        int item, offset, length;
    };
    std::vector<Misspelling> Misspellings();

signals:
    void Changed();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    bool ShowCaret() const override { return hasFocus() && !readOnly; }
    void PaintCaret(QPainter& painter) override;

private:
    struct Snapshot {
        RVSeq<RVItem> items;
        Pos anchor, caret;
        bool hasSelection;
    };
    void SaveUndo();
    void Edited();
    void InsertRuns(const std::vector<Run>& runs);
    Pos InsertTextAt(Pos at, const QString& text, int styleNo);
    Pos InsertItemAt(Pos at, RVItem item);
    Pos SplitParagraphAt(Pos at);
    Pos DeleteRange(Pos a, Pos b);
    Pos Normalise(Pos p) const;
    Pos Step(Pos p, int direction) const;
    Pos LineStep(Pos p, int direction);
    Pos LineEdge(Pos p, bool end);
    void MoveCaret(Pos p, bool extend);
    QString WordAt(int item, int offset, int* start) const;
    bool IsMisspelt(const QString& word);
    void MisspeltRanges(int item, std::vector<std::pair<int, int>>& ranges) override;

    bool readOnly = false;
    std::deque<Snapshot> undo;
    QHash<QString, bool> spellCache;
};
