// A long table measures its rows only near the view and estimates the others. What the window
// shows, hits, selects and copies must be what a view with every row measured shows, hits,
// selects and copies; the top row on screen stays put while estimates above it are replaced.
#include "tests/richview/RichViewFixtures.h"
#include "richview/RVLayout.h"

#include <QClipboard>
#include <QMimeData>
#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct LongTablePaints : QObject {
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            ++paints;
        return false;
    }
};


QString LongTableTitle(int row)
{
    // Wide letters wrap sooner than the average character width predicts: estimates of the
    // longer titles are too low, so measuring them moves what is below.
    return QStringLiteral("Title %1 ").arg(row) + QStringLiteral("WWWW ").repeated(row % 13);
}

// A heading, a table of rows x 3 (a name, a linked title that wraps on some rows, a number), and a
// closing line.
void FillLongTable(RichView& view, int rows)
{
    view.AddText(QStringLiteral("Heading above the table"), 3, 0);
    auto table = std::make_unique<RVTable>(rows, 3);
    table->BestWidth = -100;
    table->CellPadding = 3;
    table->CellSpacing = 0;
    table->CellHSpacing = 1;
    table->VRules = true;
    for (int r = 0; r < rows; ++r) {
        RVTableCell& name = table->Cell(r, 0);
        name.BestWidth = 80;
        name.VCenter = true;
        name.Color = r % 2 ? QColor(221, 226, 240) : QColor(233, 237, 245);
        name.doc.AddItem(RVMakeText(QStringLiteral("Row %1").arg(r), 0), 0);
        RVTableCell& title = table->Cell(r, 1);
        title.doc.AddItem(RVMakeText(LongTableTitle(r), 2, QStringLiteral("post%1").arg(r)), 0);
        RVTableCell& count = table->Cell(r, 2);
        count.BestWidth = 50;
        count.doc.AddItem(RVMakeText(QString::number(r * 7), 0), 1);
    }
    view.AddTable(std::move(table), QStringLiteral("T"));
    view.AddText(QStringLiteral("Closing line below the table"), 0, 0);
    view.Format();
}

struct LongTableTest : ::testing::Test {
    RVStyle style;
    RichView view;
    LongTablePaints paints;
    static constexpr int Rows = 1000;
    LongTableTest()
    {
        FillTestStyle(style);
        Prepare(view);
        view.viewport()->installEventFilter(&paints);
    }
    ~LongTableTest() override { view.viewport()->removeEventFilter(&paints); }
    // A view in the test's style, 400 by 300, shown: whether it came on screen.
    bool Show(RichView& v)
    {
        v.SetStyle(&style);
        v.resize(400, 300);
        v.show();
        return QTest::qWaitForWindowExposed(&v);
    }
    void Prepare(RichView& v)
    {
        EXPECT_TRUE(Show(v));
        FillLongTable(v, Rows);
        // The scroll bar that the table brings narrows the view: that resize lays out again.
        QApplication::processEvents();
    }
    void Settle()
    {
        for (int round = 0; round < 6; ++round) {
            const int before = paints.paints;
            QApplication::processEvents();
            QApplication::processEvents();
            if (paints.paints == before)
                break;
        }
    }
    static QImage Shown(RichView& v)
    {
        QWidget* vp = v.viewport();
        const QPoint at = vp->mapTo(v.window(), QPoint(0, 0));
        const QPixmap window = v.screen()->grabWindow(v.window()->winId());
        return window.copy(QRect(at, vp->size())).toImage().convertToFormat(QImage::Format_RGB32);
    }
    static QImage Full(RichView& v) { return v.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    const RVTableLayout& Layout() { return *view.Doc().paras[1].layout->table; }
    int ExactRows()
    {
        int n = 0;
        for (char e : Layout().rowExact)
            n += e != 0;
        return n;
    }
    // The table's top in viewport coordinates.
    int TableTop() { return int(view.Doc().heights.Top(1)) - view.VScrollPos(); }
};

TEST_F(LongTableTest, OnlyTheRowsNearTheViewAreMeasuredAndTheyShowWhatAFullLayoutShows)
{
    Settle();
    ASSERT_TRUE(view.Doc().paras[1].layout && view.Doc().paras[1].layout->table);
    EXPECT_TRUE(Layout().lazy);
    // The first screen and a screen below it: a few dozen rows, not a thousand.
    EXPECT_GT(ExactRows(), 5);
    EXPECT_LT(ExactRows(), 80);
    EXPECT_FALSE(Layout().rowExact[Rows - 1]);
    EXPECT_TRUE(view.Doc().paras[1].layout->table != nullptr);
    EXPECT_EQ(Layout().estimatedRows, Rows - ExactRows());
    // Cells of rows still estimated have no layouts.
    EXPECT_EQ(view.GetTable(1)->Cell(Rows - 1, 1).doc.paras[0].layout, nullptr);
    EXPECT_EQ(PixelDifferences(Shown(view), Full(view)), 0);

    // The same document with every row measured shows the same first screen.
    RichView exact;
    Prepare(exact);
    const int height = exact.DocumentHeight();
    EXPECT_EQ(exact.Doc().paras[1].layout->table->estimatedRows, 0);
    EXPECT_EQ(height, int(exact.Doc().heights.Total()));
    QApplication::processEvents();
    EXPECT_EQ(PixelDifferences(Full(exact), Full(view)), 0);
    // Asking this view for its exact height measures everything, to the same figure.
    EXPECT_EQ(view.DocumentHeight(), height);
    EXPECT_EQ(Layout().estimatedRows, 0);
}

TEST_F(LongTableTest, TablesUpToTheLimitAreMeasuredWholeAndLongerOnesLazily)
{
    for (const auto& [rows, lazy] : {std::pair{64, false}, std::pair{65, true}}) {
        RichView v;
        v.SetStyle(&style);
        v.resize(400, 300);
        FillLongTable(v, rows);
        ASSERT_TRUE(v.Doc().paras[1].layout && v.Doc().paras[1].layout->table) << rows;
        const RVTableLayout& t = *v.Doc().paras[1].layout->table;
        EXPECT_EQ(t.lazy, lazy) << rows;
        EXPECT_EQ(t.estimatedRows, lazy ? rows : 0) << rows;
    }
}

TEST_F(LongTableTest, ScrollingToTheEndShowsTheLastRowAsAFullLayoutDoes)
{
    Settle();
    view.ScrollToEnd();
    Settle();
    EXPECT_EQ(view.VScrollPos(), view.VScrollMax());
    EXPECT_TRUE(Layout().rowExact[Rows - 1]);
    // The last row ends where the table ends, and the closing line follows it inside the view.
    const int vh = view.viewport()->height();
    const int lastBottom = TableTop() + Layout().rowY[Rows];
    EXPECT_LE(lastBottom, vh);
    EXPECT_GT(lastBottom, vh - 40);
    const RVHitResult hit = view.HitTest(QPoint(10, lastBottom - 4));
    EXPECT_EQ(hit.item, 1);
    EXPECT_EQ(hit.row, Rows - 1);
    // The last row is painted: its name cell shows the row's colour beside the text.
    const QRect lastName = Layout().cellRects[size_t((Rows - 1) * 3)].translated(0, TableTop());
    EXPECT_EQ(Full(view).pixelColor(lastName.right() - 1, lastName.bottom() - 1), QColor(221, 226, 240));
    EXPECT_EQ(PixelDifferences(Shown(view), Full(view)), 0);

    RichView exact;
    Prepare(exact);
    exact.DocumentHeight();
    exact.ScrollToEnd();
    QApplication::processEvents();
    EXPECT_EQ(exact.VScrollPos(), exact.VScrollMax());
    EXPECT_EQ(PixelDifferences(Full(exact), Shown(view)), 0);
}

TEST_F(LongTableTest, AClickOnARowFarDownHitsThatRowAndItsLink)
{
    Settle();
    int jumped = -1;
    QObject::connect(&view, &RichView::RVMouseDown, [&](Qt::MouseButton, const QPoint& pos, int, int) {
        jumped = view.HitTest(pos).row;
    });
    view.SetVScrollPos(view.VScrollMax() * 3 / 4);
    Settle();
    // Rows in the view, measured as they came into view: a click inside each title cell hits the
    // row whose text is drawn there.
    const RVTableLayout& t = Layout();
    const int top = TableTop();
    int checked = 0;
    for (int r = t.RowAt(-top); r < Rows && top + t.rowY[r] < view.viewport()->height(); ++r) {
        const QRect cell = t.cellRects[size_t(r * 3 + 1)].translated(0, top);
        const QPoint at(cell.left() + 3 + 2, cell.top() + 3 + 4);
        if (at.y() < 0 || at.y() >= view.viewport()->height())
            continue;
        ASSERT_TRUE(t.rowExact[r]) << r;
        const RVHitResult hit = view.HitTest(at);
        EXPECT_EQ(hit.row, r);
        EXPECT_EQ(hit.col, 1);
        EXPECT_EQ(hit.cellItem, 0);
        EXPECT_EQ(view.GetTable(1)->Cell(hit.row, hit.col).doc.items[0].tag, QStringLiteral("post%1").arg(r));
        QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, at);
        EXPECT_EQ(jumped, r);
        ++checked;
    }
    EXPECT_GE(checked, 5);
    EXPECT_GT(t.RowAt(-top), Rows / 2);
}

TEST_F(LongTableTest, CopyingASelectionOverUnseenRowsGivesEveryRow)
{
    Settle();
    ASSERT_FALSE(Layout().rowExact[Rows / 2]);
    view.SetSelectionBounds(0, 8, 2, 7);
    view.CopyDef();
    QString expected = QStringLiteral("above the table\n");
    for (int r = 0; r < Rows; ++r) {
        expected += QStringLiteral("Row %1\t%2\t%3").arg(r).arg(LongTableTitle(r)).arg(r * 7);
        if (r + 1 < Rows)
            expected += QLatin1Char('\n');
    }
    expected += QStringLiteral("\nClosing");
    EXPECT_EQ(QApplication::clipboard()->text(), expected);
    // Copying lays nothing out.
    EXPECT_FALSE(Layout().rowExact[Rows / 2]);
}

TEST_F(LongTableTest, TheTopRowStaysOnScreenWhileEstimatesAboveItAreReplaced)
{
    Settle();
    // A jump into rows never measured: the row at the top and how far into it the view starts.
    view.SetVScrollPos(view.VScrollMax() / 2);
    const int y0 = view.VScrollPos() - int(view.Doc().heights.Top(1));
    const RVTableLayout& t = Layout();
    const int row = t.RowAt(y0);
    const int into = y0 - t.rowY[row];
    const int estimatedTop = t.rowY[row];
    ASSERT_FALSE(t.rowExact[row]);
    ASSERT_FALSE(t.rowExact[row - 20]);
    Settle();
    // The rows above it were measured (a screen's height of them) and moved it ...
    EXPECT_TRUE(t.rowExact[row]);
    EXPECT_TRUE(t.rowExact[row - 5]);
    ASSERT_NE(t.rowY[row], estimatedTop);
    // ... and the view moved with it: the same row, as far into it, at the top.
    const int now = view.VScrollPos() - int(view.Doc().heights.Top(1));
    EXPECT_EQ(t.RowAt(now), row);
    EXPECT_EQ(now - t.rowY[row], into);
    EXPECT_EQ(PixelDifferences(Shown(view), Full(view)), 0);

    // Small steps up and down from there show what was that far above or below: rows measured
    // further away may still move the scroll position, never what is on screen.
    for (int step : {-30, -45, 45, 90, -1}) {
        const int from = view.VScrollPos() - int(view.Doc().heights.Top(1)) + step;
        const int expectedRow = t.RowAt(from);
        const int expectedInto = from - t.rowY[expectedRow];
        view.SetVScrollPos(view.VScrollPos() + step);
        Settle();
        SCOPED_TRACE(step);
        const int at = view.VScrollPos() - int(view.Doc().heights.Top(1));
        EXPECT_EQ(t.RowAt(at), expectedRow);
        EXPECT_EQ(at - t.rowY[expectedRow], expectedInto);
        EXPECT_EQ(PixelDifferences(Shown(view), Full(view)), 0);
    }
}

TEST_F(LongTableTest, RowsFarFromTheViewReleaseTheirCellsAndKeepTheirHeights)
{
    Settle();
    for (int y = 0; y < view.VScrollMax() / 3; y += 200) {
        view.SetVScrollPos(y);
        Settle();
    }
    const RVTableLayout& t = Layout();
    ASSERT_TRUE(t.rowExact[1]);
    const int measuredTop = t.rowY[2];
    // Far below the first rows now: their cells let their layouts go, their heights stay.
    view.SetVScrollPos(view.VScrollMax() / 3 + 2000);
    Settle();
    view.SetVScrollPos(view.VScrollPos() + 10);
    Settle();
    EXPECT_EQ(view.GetTable(1)->Cell(1, 1).doc.paras[0].layout, nullptr);
    EXPECT_TRUE(t.rowExact[1]);
    EXPECT_EQ(t.rowY[2], measuredTop);
    // Back at the top they are laid out again: a hit test before any paint finds their text ...
    view.ScrollToTop();
    const QRect title = t.cellRects[size_t(1 * 3 + 1)].translated(0, TableTop());
    const RVHitResult hit = view.HitTest(title.topLeft() + QPoint(5, 7));
    EXPECT_EQ(hit.row, 1);
    EXPECT_EQ(hit.col, 1);
    EXPECT_EQ(hit.cellItem, 0);
    // ... and they show as before.
    Settle();
    EXPECT_NE(view.GetTable(1)->Cell(1, 1).doc.paras[0].layout, nullptr);
    EXPECT_EQ(t.rowY[2], measuredTop);
    EXPECT_EQ(PixelDifferences(Shown(view), Full(view)), 0);
}

TEST_F(LongTableTest, ATableThatIsTheFirstParagraphKeepsItsTopRowPutToo)
{
    RichView first;
    ASSERT_TRUE(Show(first));
    auto table = std::make_unique<RVTable>(Rows, 2);
    table->BestWidth = -100;
    for (int r = 0; r < Rows; ++r) {
        table->Cell(r, 0).doc.AddItem(RVMakeText(QStringLiteral("Row %1").arg(r), 0), 0);
        table->Cell(r, 1).doc.AddItem(RVMakeText(LongTableTitle(r), 2), 0);
    }
    first.AddTable(std::move(table));
    first.Format();
    QApplication::processEvents();
    QApplication::processEvents();
    first.SetVScrollPos(first.VScrollMax() / 2);
    const RVTableLayout& t = *first.Doc().paras[0].layout->table;
    const int row = t.RowAt(first.VScrollPos());
    const int into = first.VScrollPos() - t.rowY[row];
    const int estimatedTop = t.rowY[row];
    QApplication::processEvents();
    QApplication::processEvents();
    ASSERT_NE(t.rowY[row], estimatedTop);
    EXPECT_EQ(t.RowAt(first.VScrollPos()), row);
    EXPECT_EQ(first.VScrollPos() - t.rowY[row], into);
}

TEST_F(LongTableTest, MergedRowsAreMeasuredTogetherAndNestedTablesWhole)
{
    RichView merged;
    ASSERT_TRUE(Show(merged));
    // Every tenth row starts a cell of eight lines merged over two rows of two lines each (a
    // nested table of two rows in the last cell).
    auto table = std::make_unique<RVTable>(200, 3);
    table->BestWidth = -100;
    for (int r = 0; r < 200; ++r) {
        table->Cell(r, 1).doc.AddItem(RVMakeText(QStringLiteral("Row %1").arg(r), 0), 0);
        auto nested = std::make_unique<RVTable>(2, 1);
        nested->Cell(0, 0).doc.AddItem(RVMakeText(QStringLiteral("in %1").arg(r), 0), 0);
        nested->Cell(1, 0).doc.AddItem(RVMakeText(QStringLiteral("deep %1").arg(r), 0), 0);
        table->Cell(r, 2).doc.AddItem(RVMakeTable(std::move(nested)), 0);
    }
    for (int r = 0; r < 200; r += 10) {
        ASSERT_TRUE(table->MergeCells(r, 0, 2, 1));
        table->Cell(r, 0).doc.AddTextSplit(QStringLiteral("1\n2\n3\n4\n5\n6\n7\n8"), 0, 0, QString());
    }
    merged.AddTable(std::move(table));
    merged.Format();
    QApplication::processEvents();
    const RVTableLayout& t = *merged.Doc().paras[0].layout->table;
    ASSERT_TRUE(t.lazy);
    // A hit on the second row of a group far down measures the whole group.
    const int group = 150;
    merged.SetVScrollPos(t.rowY[group]);
    EXPECT_EQ(merged.HitTest(QPoint(5, t.rowY[group + 1] - t.rowY[group] + 2)).row, group);
    EXPECT_TRUE(t.rowExact[group]);
    EXPECT_TRUE(t.rowExact[group + 1]);
    const int mergedHeight = t.cellRects[size_t(group * 3)].height();
    // The eight lines fit the two rows they span, as in a table measured whole.
    EXPECT_GE(mergedHeight, 8 * style.LineHeight(0) - 8);
    const int groupHeight = t.rowY[group + 2] - t.rowY[group];
    merged.DocumentHeight();
    EXPECT_EQ(t.rowY[group + 2] - t.rowY[group], groupHeight);
    EXPECT_EQ(t.cellRects[size_t(group * 3)].height(), mergedHeight);
    // Nested tables are laid out whole, their cells with them.
    const RVTable* inner = merged.GetTable(0)->Cell(group + 1, 2).doc.items[0].data->table.get();
    ASSERT_NE(inner, nullptr);
    const RVParaLayout* innerLayout = merged.GetTable(0)->Cell(group + 1, 2).doc.paras[0].layout.get();
    ASSERT_TRUE(innerLayout && innerLayout->table);
    EXPECT_FALSE(innerLayout->table->lazy);
    EXPECT_EQ(innerLayout->table->estimatedRows, 0);
    EXPECT_NE(inner->Cell(1, 0).doc.paras[0].layout, nullptr);
}

TEST(LongTableSpacing, ColumnsAndRowsTakeTheirOwnSpacing)
{
    RVStyle style;
    FillTestStyle(style);
    struct Case {
        int spacing, hspacing;
        int colGap, rowGap;
    };
    for (const Case& c : {Case{3, 0, 0, 3}, Case{0, 1, 1, 0}, Case{3, -1, 3, 3}, Case{-1, -1, 0, 0}}) {
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(c.spacing).arg(c.hspacing).toStdString());
        RichView v;
        v.SetStyle(&style);
        v.resize(300, 200);
        auto table = std::make_unique<RVTable>(2, 2);
        table->BestWidth = -100;
        table->CellSpacing = c.spacing;
        table->CellHSpacing = c.hspacing;
        for (int r = 0; r < 2; ++r)
            for (int col = 0; col < 2; ++col)
                table->Cell(r, col).doc.AddItem(RVMakeText(QStringLiteral("x"), 0), 0);
        v.AddTable(std::move(table));
        v.DocumentHeight();
        const auto& rects = v.Doc().paras[0].layout->table->cellRects;
        EXPECT_EQ(rects[1].left() - rects[0].right() - 1, c.colGap);
        EXPECT_EQ(rects[2].top() - rects[0].bottom() - 1, c.rowGap);
    }
}

TEST_F(LongTableTest, ANewWidthKeepsTheTopRowAtTheTop)
{
    Settle();
    view.SetVScrollPos(view.VScrollMax() / 2);
    Settle();
    const int tableTop = int(view.Doc().heights.Top(1));
    const int row = Layout().RowAt(view.VScrollPos() - tableTop);
    const int into = view.VScrollPos() - tableTop - Layout().rowY[row];
    // Narrower: titles wrap anew and every row is estimated again.
    view.resize(320, 300);
    Settle();
    const int now = view.VScrollPos() - int(view.Doc().heights.Top(1));
    EXPECT_EQ(Layout().RowAt(now), row);
    EXPECT_EQ(now - Layout().rowY[row], into);
    EXPECT_EQ(PixelDifferences(Shown(view), Full(view)), 0);
}

}  // namespace
