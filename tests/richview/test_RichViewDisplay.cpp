#include "tests/richview/RichViewFixtures.h"

#include <QClipboard>
#include <QMimeData>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>

#include "tests/support/ShownAsTyped.h"

namespace {

struct DisplayTest : ::testing::Test {
    RVStyle style;
    RichView view;
    DisplayTest()
    {
        FillTestStyle(style);
        view.SetStyle(&style);
        view.resize(400, 300);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
    }
    int LineMiddle() const { return style.LineHeight(0) / 2; }
    // Moves the pointer onto a point of the viewport from its far corner: a move to where the
    // pointer already is (as a click or an earlier test left it) may be dropped as no move.
    void HoverAt(QPoint point)
    {
        QTest::mouseMove(view.viewport(), QPoint(view.viewport()->width() - 2, view.viewport()->height() - 2));
        QTest::mouseMove(view.viewport(), point);
    }
    // Scans a row of the viewport and returns the x range where the given item is hit.
    std::pair<int, int> ItemSpan(int item, int y)
    {
        int a = -1, b = -1;
        for (int x = 0; x < view.viewport()->width(); ++x)
            if (view.HitTest(QPoint(x, y)).item == item) {
                if (a < 0)
                    a = x;
                b = x;
            }
        return {a, b};
    }
};

TEST_F(DisplayTest, HitTestGivesItemAndCharacterOffset)
{
    view.AddText(QStringLiteral("Hello"), 0, 0);
    const int pic = view.AddPicture(QStringLiteral(":-)"), RVGraphic::FromBytes(PictureBytes({24, 24}, Qt::red)), -1);
    view.AddText(QStringLiteral(" world"), 0, -1);
    view.Format();
    const int y = 12;
    RVHitResult first = view.HitTest(QPoint(1, y));
    EXPECT_EQ(first.item, 0);
    EXPECT_EQ(first.offset, 0);
    // The picture takes exactly its own width between the two runs.
    auto [a, b] = ItemSpan(pic, y);
    ASSERT_GE(a, 0);
    EXPECT_NEAR(b - a + 1, 24, 1);
    const double charWidth = QFontMetricsF(style.CachedFont(0)).horizontalAdvance(QStringLiteral("Hello"));
    EXPECT_NEAR(a, charWidth, 1.5);
    RVHitResult after = view.HitTest(QPoint(b + 1 + int(QFontMetricsF(style.CachedFont(0)).horizontalAdvance(QStringLiteral(" wo"))), y));
    EXPECT_EQ(after.item, 2);
    EXPECT_NEAR(after.offset, 3, 1);
    // Past the end of the line there is no item.
    EXPECT_EQ(view.HitTest(QPoint(390, y)).item, -1);
    EXPECT_EQ(view.HitTest(QPoint(5, 250)).item, -1);
}

TEST_F(DisplayTest, MouseDownAndJumpCarryItemNumbers)
{
    view.AddText(QStringLiteral("name"), 3, 0, QStringLiteral("N"));
    view.AddText(QStringLiteral(" "), 0, -1);
    const int link = view.AddText(QStringLiteral("link"), 2, -1, QStringLiteral("L"));
    view.AddText(QStringLiteral("next line"), 0, 0);
    const int hot = view.AddHotPicture(QStringLiteral("hot"), RVGraphic::FromBytes(PictureBytes({20, 20}, Qt::blue)), -1);
    view.Format();
    QSignalSpy down(&view, &RichView::RVMouseDown);
    QSignalSpy jump(&view, &RichView::Jump);
    QTest::mouseClick(view.viewport(), Qt::RightButton, {}, QPoint(3, LineMiddle()));
    ASSERT_EQ(down.count(), 1);
    EXPECT_EQ(down[0][0].value<Qt::MouseButton>(), Qt::RightButton);
    EXPECT_EQ(down[0][2].toInt(), 0);
    EXPECT_EQ(jump.count(), 0);
    auto [la, lb] = ItemSpan(link, LineMiddle());
    ASSERT_GE(la, 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint((la + lb) / 2, LineMiddle()));
    ASSERT_EQ(jump.count(), 1);
    EXPECT_EQ(jump[0][0].toInt(), link);
    // Hover over the link shows the link cursor.
    HoverAt(QPoint((la + lb) / 2, LineMiddle()));
    EXPECT_EQ(view.viewport()->cursor().shape(), Qt::PointingHandCursor);
    const int y2 = style.LineHeight(0) + 10;
    auto [ha, hb] = ItemSpan(hot, y2);
    ASSERT_GE(ha, 0);
    QTest::mouseClick(view.viewport(), Qt::LeftButton, {}, QPoint((ha + hb) / 2, y2));
    ASSERT_EQ(jump.count(), 2);
    EXPECT_EQ(jump[1][0].toInt(), hot);
    // Dragging across text selects it and fires no jump.
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(1, LineMiddle()));
    QTest::mouseMove(view.viewport(), QPoint(lb, LineMiddle()));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(lb, LineMiddle()));
    EXPECT_TRUE(view.SelectionExists());
    EXPECT_TRUE(view.SelectionContainsItem(0));
    EXPECT_FALSE(view.SelectionContainsItem(3));
    EXPECT_EQ(jump.count(), 2);
}

TEST_F(DisplayTest, LinksTakeTheirHoverColour)
{
    const int link = view.AddText(QStringLiteral("WWWWWWWW"), 2, 0, QStringLiteral("L"));
    view.Format();
    auto countRed = [&] {
        const QImage shot = view.viewport()->grab().toImage();
        int red = 0;
        for (int y = 0; y < style.LineHeight(0); ++y)
            for (int x = 0; x < 120; ++x) {
                const QColor c = shot.pixelColor(x, y);
                red += c.red() > 150 && c.blue() < 100 && c.green() < 100;
            }
        return red;
    };
    EXPECT_EQ(countRed(), 0);
    auto [a, b] = ItemSpan(link, LineMiddle());
    HoverAt(QPoint((a + b) / 2, LineMiddle()));
    EXPECT_GT(countRed(), 20);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(&view, &leave);
    EXPECT_EQ(countRed(), 0);
}

TEST_F(DisplayTest, WheelStepsMarginsAndBackground)
{
    for (int i = 0; i < 300; ++i)
        view.AddText(QStringLiteral("line %1").arg(i), 0, 0);
    view.SetMargins(5, 1, 5, 10);
    view.SetBackgroundColor(QColor(10, 20, 30));
    view.Format();
    view.repaint();
    auto wheel = [&](int delta) {
        QWheelEvent e(QPointF(10, 10), view.viewport()->mapToGlobal(QPointF(10, 10)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(view.viewport(), &e);
    };
    view.WheelStep = 30;
    wheel(-120);
    EXPECT_EQ(view.VScrollPos(), 30);
    view.WheelStep = 45;
    wheel(-120);
    EXPECT_EQ(view.VScrollPos(), 75);
    view.WheelStep = 0;   // three lines
    wheel(120);
    EXPECT_EQ(view.VScrollPos(), 75 - 3 * style.LineHeight(0));
    view.ScrollToTop();
    // The left margin holds no item; the top margin is one pixel.
    EXPECT_EQ(view.HitTest(QPoint(2, 1 + LineMiddle())).item, -1);
    EXPECT_EQ(view.HitTest(QPoint(7, 1 + LineMiddle())).item, 0);
    EXPECT_EQ(view.viewport()->grab().toImage().pixelColor(2, 200), QColor(10, 20, 30));
    // The end of the range leaves the bottom margin below the last line.
    view.ScrollToEnd();
    EXPECT_EQ(view.HitTest(QPoint(7, view.viewport()->height() - 5)).item, -1);
    EXPECT_EQ(view.HitTest(QPoint(7, view.viewport()->height() - 11 - LineMiddle())).item, 299);
    view.SetVScrollVisible(false);
    EXPECT_EQ(view.verticalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
    EXPECT_EQ(view.horizontalScrollBarPolicy(), Qt::ScrollBarAlwaysOff);
}

TEST_F(DisplayTest, HintsAskPerItem)
{
    view.AddText(QStringLiteral("hinted"), 0, 0, QStringLiteral("H"));
    view.Format();
    QList<int> asked;
    view.OnItemHint = [&](int item) {
        asked << item;
        return QStringLiteral("line 1\nline 2");
    };
    QHelpEvent help(QEvent::ToolTip, QPoint(3, LineMiddle()), view.viewport()->mapToGlobal(QPoint(3, LineMiddle())));
    QApplication::sendEvent(view.viewport(), &help);
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0], 0);
}

TEST_F(DisplayTest, SelectionAcrossItemsCopiesTextPictureAndRtf)
{
    view.AddText(QStringLiteral("first line"), 0, 0);
    view.AddText(QStringLiteral("smile "), 0, 0);
    const int pic = view.AddPicture(QStringLiteral(":-)"), RVGraphic::FromBytes(PictureBytes({16, 16}, Qt::yellow)), -1);
    view.AddText(QStringLiteral(" end"), 3, -1);
    view.Format();
    view.OnSaveItemToFile = [](int, RVSaveFormat format, QString& text) {
        if (format == RVSaveFormat::RTF)
            return false;   // pictures stay pictures in RTF
        text = QStringLiteral(":-)");
        return true;
    };
    view.SetSelectionBounds(0, 6, 3, 2);
    EXPECT_TRUE(view.SelectionExists());
    EXPECT_EQ(view.GetSelectedText(), QStringLiteral("line\nsmile :-) e"));
    EXPECT_TRUE(view.SelectionContainsItem(pic));
    EXPECT_TRUE(view.SelectionContainsPoint(1, 0));
    EXPECT_FALSE(view.SelectionContainsPoint(0, 2));
    view.CopyDef();
    const QMimeData* mime = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime);
    EXPECT_EQ(mime->text(), QStringLiteral("line\nsmile :-) e"));
    const QByteArray rtf = mime->data(QStringLiteral("text/rtf"));
    EXPECT_TRUE(rtf.startsWith("{\\rtf1"));
    EXPECT_TRUE(rtf.contains("\\pict\\pngblip"));
    EXPECT_TRUE(rtf.contains("smile"));
    // A lone picture goes to the clipboard as a picture too.
    view.SelectItem(pic);
    view.CopyDef();
    mime = QApplication::clipboard()->mimeData();
    ASSERT_TRUE(mime->hasImage());
    EXPECT_EQ(qvariant_cast<QImage>(mime->imageData()).size(), QSize(16, 16));
    view.Deselect();
    EXPECT_FALSE(view.SelectionExists());
    view.SelectAll();
    EXPECT_TRUE(view.SelectionContainsItem(0));
    EXPECT_TRUE(view.SelectionContainsItem(3));
}

TEST_F(DisplayTest, DoubleClickSelectsAWordAndFocusLossIsReported)
{
    view.AddText(QStringLiteral("alpha beta gamma"), 0, 0);
    view.Format();
    const int x = int(QFontMetricsF(style.CachedFont(0)).horizontalAdvance(QStringLiteral("alpha be")));
    QTest::mouseDClick(view.viewport(), Qt::LeftButton, {}, QPoint(x, LineMiddle()));
    EXPECT_EQ(view.GetSelectedText(), QStringLiteral("beta"));
    QSignalSpy exit(&view, &RichView::Exit);
    QFocusEvent out(QEvent::FocusOut);
    QApplication::sendEvent(&view, &out);
    EXPECT_EQ(exit.count(), 1);
}

TEST_F(DisplayTest, CentredDocumentHitsWhereItIsPainted)
{
    view.AddText(QStringLiteral("middle"), 0, 1);
    view.SetDocVAlign(RVDocVAlign::Center);
    view.Format();
    const int mid = view.viewport()->height() / 2;
    EXPECT_EQ(view.HitTest(QPoint(view.viewport()->width() / 2, mid)).item, 0);
    EXPECT_EQ(view.HitTest(QPoint(view.viewport()->width() / 2, 3)).item, -1);
    const QImage shot = view.grab().toImage();
    bool ink = false;
    for (int x = 0; x < shot.width() && !ink; ++x)
        ink = shot.pixelColor(x, mid).lightness() < 128;
    EXPECT_TRUE(ink);
}

TEST_F(DisplayTest, FindSelectsMatchesInBothDirections)
{
    view.AddText(QStringLiteral("One apple"), 0, 0);
    view.AddText(QStringLiteral("two Apples"), 0, 0);
    for (int i = 0; i < 200; ++i)
        view.AddText(QStringLiteral("filler %1").arg(i), 0, 0);
    view.AddText(QStringLiteral("last APPLE"), 0, 0);
    view.Format();
    int si, so, ei, eo;
    EXPECT_TRUE(view.SearchText(QStringLiteral("apple"), true, false));
    view.GetSelectionBounds(si, so, ei, eo);
    EXPECT_EQ(si, 0);
    EXPECT_EQ(so, 4);
    EXPECT_TRUE(view.SearchText(QStringLiteral("apple"), true, false));
    view.GetSelectionBounds(si, so, ei, eo);
    EXPECT_EQ(si, 1);
    EXPECT_TRUE(view.SearchText(QStringLiteral("apple"), true, false));
    view.GetSelectionBounds(si, so, ei, eo);
    EXPECT_EQ(si, 202);
    // The hit is scrolled into view.
    EXPECT_GT(view.VScrollPos(), 0);
    // No more hits downwards: nothing changes.
    EXPECT_FALSE(view.SearchText(QStringLiteral("apple"), true, false));
    view.GetSelectionBounds(si, so, ei, eo);
    EXPECT_EQ(si, 202);
    // Upwards with match case finds only the lower-case one.
    EXPECT_TRUE(view.SearchText(QStringLiteral("apple"), false, true));
    view.GetSelectionBounds(si, so, ei, eo);
    EXPECT_EQ(si, 0);
    EXPECT_FALSE(view.SearchText(QStringLiteral("pear"), true, false));
}

TEST_F(DisplayTest, SharedStyleSheetReachesEveryView)
{
    RichView second;
    second.SetStyle(&style);
    second.resize(400, 300);
    second.show();
    for (RichView* v : {&view, &second})
        for (int i = 0; i < 30; ++i)
            v->AddText(QStringLiteral("text line %1").arg(i), 0, 0);
    view.Format();
    second.Format();
    const int before = view.DocumentHeight();
    const int beforeSecond = second.DocumentHeight();
    // A style appended at run time is usable by both at once.
    RVTextStyle big = style.TextStyle(0);
    big.Size = 20;
    const int no = style.AddTextStyle(big);
    second.AddText(QStringLiteral("big"), no, 0);
    second.FormatTail();
    EXPECT_GT(second.DocumentHeight(), beforeSecond);
    // Changing a shared style reformats every view.
    style.EditTextStyle(0).Size = 18;
    style.Update();
    EXPECT_GT(view.DocumentHeight(), before * 3 / 2);
    EXPECT_GT(second.DocumentHeight(), beforeSecond * 3 / 2);
}

TEST_F(DisplayTest, ScrollingFollowsTheEndAndTrimKeepsTheDistanceFromTheBottom)
{
    view.FollowEnd = true;
    for (int i = 0; i < 2000; ++i)
        view.AddText(QStringLiteral("line %1 with some words in it").arg(i), 0, 0);
    view.FormatTail();
    QApplication::processEvents();
    EXPECT_GT(view.VScrollMax(), 0);
    EXPECT_EQ(view.VScrollPos(), view.VScrollMax());
    view.repaint();
    EXPECT_EQ(view.VScrollPos(), view.VScrollMax());
    // The bottom line is the last one.
    const int bottomItem = view.HitTest(QPoint(3, view.viewport()->height() - 4 - LineMiddle())).item;
    EXPECT_GE(bottomItem, 1997);
    view.FollowEnd = false;
    view.SetVScrollPos(view.VScrollMax() - 100);
    const int fromBottom = view.VScrollMax() - view.VScrollPos();
    EXPECT_EQ(view.TrimTop(1000), 1000);
    EXPECT_EQ(view.VScrollMax() - view.VScrollPos(), fromBottom);
    view.ScrollToTop();
    EXPECT_EQ(view.VScrollPos(), 0);
    EXPECT_EQ(view.HitTest(QPoint(3, LineMiddle())).item, 0);
    EXPECT_EQ(view.GetItemText(0), QStringLiteral("line 1000 with some words in it"));
}

TEST_F(DisplayTest, AnimatedGifAdvancesOnlyWhileVisible)
{
    auto gif = RVGraphic::FromBytes(AnimatedGifBytes(), "gif");
    ASSERT_FALSE(gif->IsPlaceholder());
    ASSERT_EQ(gif->FrameCount(), 2);
    EXPECT_EQ(gif->Size(), QSize(16, 16));
    EXPECT_EQ(gif->CurrentImage().pixelColor(3, 3), QColor(255, 0, 0));
    view.AddText(QStringLiteral("anim "), 0, 0);
    view.AddPicture(QStringLiteral(":D"), gif, -1);
    // The same picture in a second item shares its frames.
    view.AddPicture(QStringLiteral(":D"), gif, -1);
    view.Format();
    view.repaint();
    EXPECT_TRUE(RVAnimator::Instance().IsRunning());
    const int startFrame = gif->CurrentFrameIndex();
    EXPECT_TRUE(QTest::qWaitFor([&] { return gif->CurrentFrameIndex() != startFrame; }, 5000))
        << "the animation never moved to its next frame";
    view.hide();
    EXPECT_TRUE(QTest::qWaitFor([] { return !RVAnimator::Instance().IsRunning(); }, 5000))
        << "the animation went on with nothing shown";
    const int frozen = gif->CurrentFrameIndex();
    QTest::qWait(120);
    EXPECT_EQ(gif->CurrentFrameIndex(), frozen);
}

TEST_F(DisplayTest, ControlsFlowWithTheTextAndFollowTheWidth)
{
    view.AddText(QStringLiteral("before"), 0, 0);
    auto* button = new QPushButton(QStringLiteral("Add comment"));
    button->resize(100, 24);
    const int item = view.AddControl(QStringLiteral("button"), button, -1);
    auto* player = new QWidget;
    player->resize(10, 40);
    view.AddControl(QStringLiteral("player"), player, 0, 50);
    view.Format();
    view.repaint();
    EXPECT_EQ(view.GetControl(item), button);
    EXPECT_EQ(button->parentWidget(), view.viewport());
    EXPECT_TRUE(button->isVisible());
    const int textWidth = int(QFontMetricsF(style.CachedFont(0)).horizontalAdvance(QStringLiteral("before")));
    EXPECT_NEAR(button->x(), textWidth, 2);
    EXPECT_EQ(view.HitTest(button->geometry().center() - QPoint(0, 0)).item, item);
    EXPECT_NEAR(player->width(), view.LayoutWidth() / 2, 3);
    view.resize(600, 300);
    view.repaint();
    EXPECT_NEAR(player->width(), view.LayoutWidth() / 2, 3);
    // Deleting the item deletes its control.
    QPointer<QWidget> watch = button;
    view.DeleteItems(item, 1);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watch.isNull());
}

TEST_F(DisplayTest, TablesWithMergedAndNestedCells)
{
    auto table = std::make_unique<RVTable>(3, 3);
    table->BestWidth = -100;
    table->CellBorderWidth = 1;
    table->CellPadding = 2;
    table->Color = QColor(240, 240, 255);
    ASSERT_TRUE(table->MergeCells(0, 0, 2, 2));
    EXPECT_FALSE(table->MergeCells(1, 1, 2, 2));   // overlaps the first merge
    EXPECT_FALSE(table->MergeCells(2, 2, 1, 2));   // leaves the table
    table->Cell(0, 0).doc.AddTextSplit(QStringLiteral("merged"), 0, 0, QString());
    table->Cell(0, 0).Color = QColor(255, 230, 230);
    table->Cell(0, 2).doc.AddTextSplit(QStringLiteral("right"), 0, 0, QString());
    table->Cell(1, 2).VCenter = true;
    table->Cell(1, 2).doc.AddTextSplit(QStringLiteral("centred"), 0, 0, QString());
    auto nested = std::make_unique<RVTable>(1, 2);
    nested->Cell(0, 0).doc.AddTextSplit(QStringLiteral("inner A"), 0, 0, QString());
    nested->Cell(0, 1).doc.AddTextSplit(QStringLiteral("inner B"), 0, 0, QString());
    table->Cell(2, 0).doc.AddItem(RVMakeTable(std::move(nested)), 0);
    auto* radio = new QPushButton(QStringLiteral("vote"));
    radio->resize(60, 20);
    table->Cell(2, 1).doc.AddItem(RVMakeControl(QStringLiteral("vote"), radio, 0), 0);
    view.AddText(QStringLiteral("above"), 0, 0);
    const int t = view.AddTable(std::move(table), QStringLiteral("T"));
    view.AddText(QStringLiteral("below"), 0, -1);   // a block item is never continued
    view.Format();
    view.repaint();
    EXPECT_TRUE(view.IsParaStart(t));
    EXPECT_TRUE(view.IsParaStart(t + 1));
    EXPECT_EQ(view.GetItemType(t), RVItemType::Table);
    RVTable* tb = view.GetTable(t);
    ASSERT_TRUE(tb);
    EXPECT_TRUE(tb->Cell(1, 1).Covered);
    // Find the table's rows by hit testing down the left edge and across.
    const int lineH = style.LineHeight(0);
    RVHitResult merged = view.HitTest(QPoint(20, lineH + 6));
    EXPECT_EQ(merged.item, t);
    EXPECT_EQ(merged.row, 0);
    EXPECT_EQ(merged.col, 0);
    EXPECT_EQ(merged.cellItem, 0);
    // The merged cell spans two of three columns: its right part still belongs to it.
    RVHitResult mergedRight = view.HitTest(QPoint(view.LayoutWidth() * 2 / 3 - 10, lineH + 6));
    EXPECT_EQ(mergedRight.row, 0);
    EXPECT_EQ(mergedRight.col, 0);
    RVHitResult right = view.HitTest(QPoint(view.LayoutWidth() - 20, lineH + 6));
    EXPECT_EQ(right.row, 0);
    EXPECT_EQ(right.col, 2);
    // The control inside a cell is placed inside the view.
    EXPECT_TRUE(radio->isVisible());
    EXPECT_EQ(radio->parentWidget(), view.viewport());
    RVHitResult voteCell = view.HitTest(radio->geometry().center());
    EXPECT_EQ(voteCell.row, 2);
    EXPECT_EQ(voteCell.col, 1);
    // Copying the table yields its cells' text, nested ones included.
    view.SelectItem(t);
    const QString text = view.GetSelectedText();
    EXPECT_TRUE(text.contains(QStringLiteral("merged")));
    EXPECT_TRUE(text.contains(QStringLiteral("right")));
    const QString html = view.SaveHTMLToString(QStringLiteral("Halvenor"), QStringLiteral("img"), QString());
    EXPECT_TRUE(html.contains(QStringLiteral("rowspan=\"2\" colspan=\"2\"")));
    EXPECT_TRUE(html.contains(QStringLiteral("inner B")));
    EXPECT_EQ(html.count(QStringLiteral("<table")), 2);
    // Find reaches into the cells (nested ones too) and selects the table.
    view.Deselect();
    view.SetSelectionBounds(0, 0, 0, 1);
    EXPECT_TRUE(view.SearchText(QStringLiteral("inner b"), true, false));
    int si, so, ei, eo;
    view.GetSelectionBounds(si, so, ei, eo);
    EXPECT_EQ(si, t);
    EXPECT_EQ(ei, t);
    EXPECT_FALSE(view.SearchText(QStringLiteral("inner b"), true, false));
    // A picture placeholder inside a cell is filled later.
    ASSERT_TRUE(tb->Cell(0, 2).doc.AddItem(RVMakePicture(QStringLiteral("p"), RVGraphic::Placeholder({8, 8}), false,
                                                         RVVAlign::Baseline), -1) == 1);
    EXPECT_TRUE(view.SetCellPicture(t, 0, 2, 1, RVGraphic::FromBytes(PictureBytes({30, 40}, Qt::green)), QStringLiteral("full")));
    EXPECT_FALSE(view.SetCellPicture(t, 0, 2, 0, RVGraphic::Placeholder(), QString()));   // a text item
    EXPECT_FALSE(view.SetCellPicture(t, 1, 1, 0, RVGraphic::Placeholder(), QString()));   // covered: empty
    EXPECT_FALSE(view.SetCellPicture(t, 3, 0, 0, RVGraphic::Placeholder(), QString()));
    EXPECT_EQ(tb->Cell(0, 2).doc.items[1].tag, QStringLiteral("full"));
    view.Format();
    const QImage shot = view.grab().toImage();
    EXPECT_EQ(shot.pixelColor(view.LayoutWidth() * 2 / 3 - 10, lineH + 4), QColor(255, 230, 230));
    // The filled picture shows in its cell, and the row grew to hold it.
    bool green = false;
    for (int y = lineH; y < lineH + 60 && !green; ++y)
        for (int x = view.LayoutWidth() * 2 / 3; x < view.LayoutWidth() && !green; ++x)
            green = shot.pixelColor(x, y) == QColor(Qt::green);
    EXPECT_TRUE(green);
}

} // namespace

// A tiled background drawn in bands on the painting thread is the toolkit's own tiled fill, pixel
// for pixel: every tile size against band edges, the tile's offset carried into each band, areas
// one row either side of a band and of the height at which the toolkit splits a fill.
TEST(TiledBackground, BandsDrawWhatTheToolkitsTiledFillDraws)
{
    struct Case {
        QSize tile;
        QRect rect;
        QPoint offset;
    };
    const Case cases[] = {
        {{1, 1}, {0, 0, 40, 130}, {}},
        {{7, 5}, {3, 2, 300, 325}, {}},
        {{7, 5}, {0, 0, 300, 325}, {4, 3}},
        {{64, 64}, {0, 0, 130, 64}, {}},
        {{64, 64}, {0, 0, 130, 65}, {0, 17}},
        {{30, 100}, {5, 1, 200, 63}, {0, -7}},
        {{30, 100}, {0, 0, 200, 95}, {12, 0}},
        {{30, 100}, {0, 0, 200, 96}, {12, 250}},
        {{30, 100}, {0, 0, 200, 129}, {}},
        {{13, 11}, {0, 0, 10, 1}, {}},
    };
    for (const Case& c : cases) {
        // Every pixel of the tile distinct, so that a shifted band shows.
        QImage tileImage(c.tile, QImage::Format_ARGB32_Premultiplied);
        for (int y = 0; y < c.tile.height(); ++y)
            for (int x = 0; x < c.tile.width(); ++x)
                tileImage.setPixel(x, y, qRgb(x * 255 / c.tile.width(), y * 255 / c.tile.height(), (x * 7 + y * 3) & 255));
        const QPixmap tile = QPixmap::fromImage(tileImage);
        auto canvas = [] {
            QImage image(320, 340, QImage::Format_ARGB32_Premultiplied);
            image.fill(Qt::magenta);
            return image;
        };
        QImage expected = canvas();
        QImage banded = canvas();
        {
            QPainter p(&expected);
            p.drawTiledPixmap(c.rect, tile, c.offset);
        }
        {
            QPainter p(&banded);
            DrawTiledOnThisThread(p, c.rect, tile, c.offset);
        }
        EXPECT_EQ(banded, expected) << "tile " << c.tile.width() << "x" << c.tile.height() << " area " << c.rect.width() << "x"
                                    << c.rect.height() << " offset " << c.offset.x() << "," << c.offset.y();
    }
}

namespace {

// The width the stand-in character of an inline object takes in a layout with its format.
double StandInWidth(const RVStyle& style, int no, const QTextCharFormat& format)
{
    QTextLayout layout(QString(RVObjectChar), style.CachedFont(no));
    layout.setFormats({{0, 1, format}});
    layout.beginLayout();
    QTextLine line = layout.createLine();
    line.setLineWidth(10000);
    layout.endLayout();
    return line.naturalTextWidth();
}

// Objects of one size share their stand-in's format per style. Each width still comes out as
// its own: one pixel more is one pixel wider, in plain, link (underlined) and bold styles, for
// more widths than a style keeps at once, and after the style sheet changes its fonts.
TEST_F(DisplayTest, ObjectStandInsFollowTheirObjectsWidths)
{
    for (int round = 0; round < 2; ++round) {
        for (int no : {0, 2, 3}) {
            SCOPED_TRACE(round);
            SCOPED_TRACE(no);
            const double one = StandInWidth(style, no, style.ObjectFormat(no, 1));
            // More widths than a style keeps, then the first ones again.
            for (int pass = 0; pass < 2; ++pass)
                for (int w : {1, 2, 7, 18, 24, 40, 200, 3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 19, 18, 1, 200}) {
                    const QTextCharFormat f = style.ObjectFormat(no, w);
                    EXPECT_NEAR(StandInWidth(style, no, f) - one, w - 1, 0.5) << w;
                    EXPECT_EQ(f, style.ObjectFormat(no, w)) << w;
                    // No line under or through it (a link style underlines its runs), no colour,
                    // and the style's own font otherwise.
                    EXPECT_FALSE(f.font().underline()) << w;
                    EXPECT_FALSE(f.font().strikeOut()) << w;
                    EXPECT_EQ(f.foreground().color().alpha(), 0) << w;
                    EXPECT_EQ(f.font().pointSize(), style.CachedFont(no).pointSize()) << w;
                    EXPECT_EQ(f.font().bold(), style.CachedFont(no).bold()) << w;
                }
        }
        // Bigger fonts with lines through them: every style's stand-ins are made again.
        for (int i = 0; i < style.TextStyleCount(); ++i) {
            style.EditTextStyle(i).Size = 19;
            style.EditTextStyle(i).StrikeOut = true;
        }
        style.Update();
    }
    // In a view, a picture takes its own width between two runs in every style.
    for (int no : {0, 3}) {
        view.Clear();
        view.AddText(QStringLiteral("ab"), no, 0);
        const int pic = view.AddPicture(QStringLiteral(":-)"), RVGraphic::FromBytes(PictureBytes({31, 12}, Qt::red)), -1);
        view.AddText(QStringLiteral("cd"), no, -1);
        view.Format();
        auto [a, b] = ItemSpan(pic, 6);
        ASSERT_GE(a, 0) << no;
        EXPECT_NEAR(b - a + 1, 31, 1) << no;
        // The second run starts right after it.
        EXPECT_EQ(view.HitTest(QPoint(b + 2, 6)).item, pic + 1) << no;
    }
}

} // namespace

namespace {

// An item's hint is the owner's text (a link's text, a user's name and state): shown as typed,
// whatever it looks like, with its line breaks.
TEST_F(DisplayTest, AnItemsHintShowsItsTextAsTyped)
{
    view.AddText(QStringLiteral("link"), 0, 0);
    view.Format();
    QString hint;
    view.OnItemHint = [&hint](int) { return hint; };
    const QPoint at(3, LineMiddle());
    ASSERT_EQ(view.HitTest(at).item, 0);
    for (const QString& typed : {shown::PictureText, shown::BoldText, QStringLiteral("<i>name</i> [state]\n10.0.0.7"),
                                 QStringLiteral("plain name")}) {
        SCOPED_TRACE(typed.toStdString());
        hint = typed;
        EXPECT_EQ(shown::HintAt(view.viewport(), at), typed);
    }
}

}  // namespace
