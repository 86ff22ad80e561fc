#include "richview/RichViewEdit.h"
#include "tests/richview/RichViewFixtures.h"

#include <QClipboard>
#include <QMimeData>
#include <QSignalSpy>
#include <QTest>
#include <QUrl>
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

// Qt hands drop events only to the target of a running drag; the test calls the handlers itself.
struct TestEdit : RichViewEdit {
    using RichViewEdit::dragEnterEvent;
    using RichViewEdit::dropEvent;
};

struct EditTest : ::testing::Test {
    RVStyle style;
    TestEdit edit;
    EditTest()
    {
        FillTestStyle(style);
        edit.SetStyle(&style);
        edit.resize(300, 120);
        edit.show();
        edit.setFocus();
    }
};

TEST_F(EditTest, TypingAndCaretAsItemAndOffset)
{
    QTest::keyClicks(&edit, QStringLiteral("hello"));
    EXPECT_EQ(edit.GetPlainText(), QStringLiteral("hello"));
    EXPECT_EQ(edit.GetCurrentItemNo(), 0);
    EXPECT_EQ(edit.GetOffsetInCurrentItem(), 5);
    edit.SetCaret(0, 2);
    edit.CurTextStyleNo = 3;
    edit.InsertText(QStringLiteral("XY"));
    // A different style splits the run into three items.
    ASSERT_EQ(edit.ItemCount(), 3);
    EXPECT_EQ(edit.GetItemText(0), QStringLiteral("he"));
    EXPECT_EQ(edit.GetItemText(1), QStringLiteral("XY"));
    EXPECT_EQ(edit.GetItemStyle(1), 3);
    EXPECT_EQ(edit.GetItemText(2), QStringLiteral("llo"));
    EXPECT_EQ(edit.GetCurrentItemNo(), 1);
    EXPECT_EQ(edit.GetOffsetInCurrentItem(), 2);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    QTest::keyClick(&edit, Qt::Key_Left);
    QTest::keyClick(&edit, Qt::Key_Delete);
    EXPECT_EQ(edit.GetPlainText(), QStringLiteral("hello"));
    QTest::keyClick(&edit, Qt::Key_End);
    QTest::keyClick(&edit, Qt::Key_Return);
    QTest::keyClicks(&edit, QStringLiteral("second"));
    EXPECT_EQ(edit.GetPlainText(), QStringLiteral("hello\nsecond"));
    EXPECT_EQ(edit.ParaCount(), 2);
    // Backspace at the start of a paragraph joins it to the one before.
    edit.SetCaret(edit.ItemCount() - 1, 0);
    QTest::keyClick(&edit, Qt::Key_Backspace);
    EXPECT_EQ(edit.GetPlainText(), QStringLiteral("hellosecond"));
    EXPECT_EQ(edit.ParaCount(), 1);
}

TEST_F(EditTest, PicturesInsertAtTheCaretAndAddNoText)
{
    edit.SetPlainText(QStringLiteral("ab"));
    edit.SetCaret(0, 1);
    edit.InsertPicture(QStringLiteral(":-)"), RVGraphic::FromBytes(PictureBytes({14, 14}, Qt::red)));
    ASSERT_EQ(edit.ItemCount(), 3);
    EXPECT_EQ(edit.GetItemType(1), RVItemType::Picture);
    EXPECT_EQ(edit.GetPlainText(), QStringLiteral("ab"));
    EXPECT_EQ(edit.FirstPictureItem(), 1);
    EXPECT_EQ(edit.TextOffsetBeforeItem(1), 1);
    EXPECT_FALSE(edit.IsSingleLineStartingWithPicture());
    edit.SetPlainText(QString());
    edit.InsertPicture(QStringLiteral("img"), RVGraphic::FromBytes(PictureBytes({20, 20}, Qt::blue)));
    edit.InsertText(QStringLiteral(" caption"));
    EXPECT_TRUE(edit.IsSingleLineStartingWithPicture());
    edit.InsertText(QStringLiteral("\nmore"));
    EXPECT_FALSE(edit.IsSingleLineStartingWithPicture());
}

TEST_F(EditTest, UndoRestoresEachStep)
{
    edit.InsertText(QStringLiteral("one"));
    edit.InsertText(QStringLiteral(" two"));
    edit.SelectAll();
    edit.DeleteSelection();
    EXPECT_EQ(edit.GetPlainText(), QString());
    EXPECT_TRUE(edit.Undo());
    EXPECT_EQ(edit.GetPlainText(), QStringLiteral("one two"));
    EXPECT_TRUE(edit.Undo());
    EXPECT_EQ(edit.GetPlainText(), QStringLiteral("one"));
    QTest::keyClick(&edit, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(edit.GetPlainText(), QString());
    EXPECT_FALSE(edit.Undo());
}

TEST_F(EditTest, PasteKeepsTextStylesAndDropsParagraphStylesAndPictures)
{
    // Copy from a view with a bold run, a centred paragraph and a picture.
    RichView source;
    source.SetStyle(&style);
    source.AddText(QStringLiteral("plain "), 0, 0);
    source.AddText(QStringLiteral("bold"), 3, -1);
    source.AddPicture(QStringLiteral(":-)"), RVGraphic::FromBytes(PictureBytes({10, 10}, Qt::red)), -1);
    source.AddText(QStringLiteral("centred"), 0, 1);
    source.SelectAll();
    source.CopyDef();
    edit.SetPlainText(QStringLiteral("x"));
    edit.SetCaret(0, 1);
    edit.Paste();
    EXPECT_EQ(edit.GetPlainText(), QStringLiteral("xplain bold\ncentred"));
    bool boldKept = false;
    for (int i = 0; i < edit.ItemCount(); ++i) {
        EXPECT_NE(edit.GetItemType(i), RVItemType::Picture);
        if (edit.GetItemText(i) == QStringLiteral("bold"))
            boldKept = edit.GetItemStyle(i) == 3;
        EXPECT_EQ(edit.GetItemParaStyle(i), 0);
    }
    EXPECT_TRUE(boldKept);
    // Plain text from elsewhere takes the current style.
    QApplication::clipboard()->setText(QStringLiteral("!"));
    edit.Paste();
    EXPECT_TRUE(edit.GetPlainText().endsWith(QStringLiteral("centred!")));
    // Foreign RTF without a plain-text twin comes in as its text.
    auto* mime = new QMimeData;
    mime->setData(QStringLiteral("text/rtf"), "{\\rtf1{\\fonttbl{\\f0 Arial;}}\\b rich\\b0  \\u1046?\\par}");
    QApplication::clipboard()->setMimeData(mime);
    edit.SetPlainText(QString());
    edit.Paste();
    EXPECT_EQ(edit.GetPlainText(), QStringLiteral("rich \u0416\n"));
    // Hostile rich clipboard bytes are refused, not trusted.
    EXPECT_TRUE(RichView::DecodeRich(QByteArray("\xff\xff\xff\xff", 4)).empty());
}

TEST_F(EditTest, ReadOnlyRefusesEdits)
{
    edit.SetPlainText(QStringLiteral("fixed"));
    edit.SetReadOnly(true);
    QTest::keyClicks(&edit, QStringLiteral("abc"));
    edit.InsertText(QStringLiteral("z"));
    QApplication::clipboard()->setText(QStringLiteral("p"));
    edit.Paste();
    EXPECT_EQ(edit.GetPlainText(), QStringLiteral("fixed"));
    edit.SetReadOnly(false);
    edit.InsertText(QStringLiteral("!"));
    EXPECT_EQ(edit.GetPlainText(), QStringLiteral("fixed!"));
}

TEST_F(EditTest, InsertAroundSelectionAndTableToText)
{
    edit.SetPlainText(QStringLiteral("say hello now"));
    edit.SetSelectionBounds(0, 4, 0, 9);
    edit.InsertAroundSelection(QStringLiteral("[b]"), QStringLiteral("[/b]"));
    EXPECT_EQ(edit.GetPlainText(), QStringLiteral("say [b]hello[/b] now"));
    EXPECT_EQ(edit.GetSelectedText(), QStringLiteral("hello"));

    auto table = std::make_unique<RVTable>(2, 2);
    table->Cell(0, 0).doc.AddTextSplit(QStringLiteral("a"), 0, 0, QString());
    table->Cell(0, 1).doc.AddTextSplit(QStringLiteral("b"), 0, 0, QString());
    table->Cell(1, 0).doc.AddTextSplit(QStringLiteral("c"), 0, 0, QString());
    const int t = edit.AddTable(std::move(table));
    edit.Format();
    edit.ReplaceTableWithText(t);
    EXPECT_EQ(edit.GetPlainText(), QStringLiteral("say [b]hello[/b] now\na  |  b\nc  |  "));
}

// A table put into the editor becomes its cells' content, row by row: each row a line, its cells
// joined by "  |  ". A cell that begins with a break (or another item filling a line) goes on
// lines of its own after the separator; a row whose first cell lies under a merged cell begins
// its line with the separator. What the cells hold (pictures, styles, breaks) comes along.
TEST_F(EditTest, ATableBecomesLinesOfItsCellsJoinedBySeparators)
{
    using Fill = std::function<void(RVTable&)>;
    auto text = [](RVTable& t, int r, int c, const QString& s, int style = 0) {
        t.Cell(r, c).doc.AddTextSplit(s, style, 0, QString());
    };
    const Fill abcd = [&](RVTable& t) {
        text(t, 0, 0, QStringLiteral("a"));
        text(t, 0, 1, QStringLiteral("b"));
        text(t, 1, 0, QStringLiteral("c"));
        text(t, 1, 1, QStringLiteral("d"));
    };
    const struct {
        const char* what;
        Fill fill;
        QString lines;
        std::vector<RVItemType> types;   // empty: text items only
    } cases[] = {
        {"two rows of two", abcd, QStringLiteral("a  |  b\nc  |  d"), {}},
        {"a cell that begins with a break", [&](RVTable& t) {
             abcd(t);
             RVDocData& cell = t.Cell(0, 1).doc;
             cell.Clear();
             cell.AddItem(RVMakeBreak(1, RVBreakStyle::Line, QColor()), 0);
             cell.AddTextSplit(QStringLiteral("b"), 0, 0, QString());
         },
         QStringLiteral("a  |  \n\nb\nc  |  d"),
         {RVItemType::Text, RVItemType::Text, RVItemType::Break, RVItemType::Text, RVItemType::Text, RVItemType::Text,
          RVItemType::Text}},
        {"a first cell under a merged one", [&](RVTable& t) {
             abcd(t);
             t.Cell(1, 0).doc.Clear();
             ASSERT_TRUE(t.MergeCells(0, 0, 2, 1));
         },
         QStringLiteral("a  |  b\n  |  d"), {}},
        {"an empty cell", [&](RVTable& t) {
             abcd(t);
             t.Cell(1, 1).doc.Clear();
         },
         QStringLiteral("a  |  b\nc  |  "), {}},
        {"a cell of two lines", [&](RVTable& t) {
             abcd(t);
             t.Cell(0, 0).doc.Clear();
             text(t, 0, 0, QStringLiteral("a1\na2"));
         },
         QStringLiteral("a1\na2  |  b\nc  |  d"), {}},
        {"a picture in a cell", [&](RVTable& t) {
             abcd(t);
             QImage image(4, 4, QImage::Format_RGB32);
             image.fill(Qt::red);
             t.Cell(0, 1).doc.AddItem(RVMakePicture(QStringLiteral("p"), RVGraphic::FromImage(image), false, RVVAlign::Baseline), -1);
         },
         QStringLiteral("a  |  b\nc  |  d"),
         {RVItemType::Text, RVItemType::Text, RVItemType::Text, RVItemType::Picture, RVItemType::Text, RVItemType::Text,
          RVItemType::Text}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        edit.Clear();
        auto table = std::make_unique<RVTable>(2, 2);
        k.fill(*table);
        const int t = edit.AddTable(std::move(table));
        edit.Format();
        edit.ReplaceTableWithText(t);
        EXPECT_EQ(edit.GetPlainText(), k.lines);
        std::vector<RVItemType> types;
        for (int i = 0; i < edit.ItemCount(); ++i)
            types.push_back(edit.GetItemType(i));
        if (k.types.empty())
            EXPECT_EQ(std::count(types.begin(), types.end(), RVItemType::Text), long(types.size()));
        else
            EXPECT_EQ(types, k.types);
    }
    // A cell's text keeps its style.
    edit.Clear();
    auto table = std::make_unique<RVTable>(1, 2);
    text(*table, 0, 0, QStringLiteral("x"), 2);
    text(*table, 0, 1, QStringLiteral("y"), 3);
    edit.ReplaceTableWithText(edit.AddTable(std::move(table)));
    ASSERT_EQ(edit.ItemCount(), 3);
    EXPECT_EQ(edit.GetItemStyle(0), 2);
    EXPECT_EQ(edit.GetItemStyle(2), 3);
}

TEST_F(EditTest, SpellCheckHookMarksWordsAndOffersSuggestions)
{
    QStringList checked;
    edit.OnSpellCheck = [&](const QString& word) {
        checked << word;
        return word != QStringLiteral("teh");
    };
    edit.OnSpellSuggest = [](const QString&) { return QStringList{QStringLiteral("the")}; };
    edit.SetPlainText(QStringLiteral("see teh cat, teh end"));
    const auto bad = edit.Misspellings();
    ASSERT_EQ(bad.size(), 2u);
    EXPECT_EQ(bad[0].offset, 4);
    EXPECT_EQ(bad[0].length, 3);
    EXPECT_EQ(bad[1].offset, 13);
    EXPECT_EQ(checked.count(QStringLiteral("teh")), 1);   // answers are remembered
    edit.repaint();
}

TEST_F(EditTest, DropsInsertTextAndReportFiles)
{
    edit.SetPlainText(QStringLiteral("drop here"));
    auto* text = new QMimeData;
    text->setText(QStringLiteral("TEXT "));
    QDragEnterEvent enterText(QPoint(1, 5), Qt::CopyAction, text, Qt::LeftButton, {});
    edit.dragEnterEvent(&enterText);
    EXPECT_TRUE(enterText.isAccepted());
    QDropEvent dropText(QPointF(1, 5), Qt::CopyAction, text, Qt::LeftButton, {});
    edit.dropEvent(&dropText);
    EXPECT_EQ(edit.GetPlainText(), QStringLiteral("TEXT drop here"));
    delete text;
    edit.AcceptFileDrops = true;
    QSignalSpy files(&edit, &RichView::FilesDropped);
    auto* urls = new QMimeData;
    urls->setUrls({QUrl::fromLocalFile(QStringLiteral("/tmp/a.png"))});
    QDropEvent dropFile(QPointF(1, 5), Qt::CopyAction, urls, Qt::LeftButton, {});
    edit.dropEvent(&dropFile);
    ASSERT_EQ(files.count(), 1);
    EXPECT_EQ(files[0][0].toStringList(), QStringList{QStringLiteral("/tmp/a.png")});
    EXPECT_EQ(edit.GetPlainText(), QStringLiteral("TEXT drop here"));
    delete urls;
}

} // namespace
