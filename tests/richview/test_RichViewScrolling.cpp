// Scrolling moves what is on screen and paints only the strip that comes into view; layouts far
// from the view are released and rebuilt; long runs without a space still wrap and map positions.
// What the window shows is read back from its backing store and compared, pixel for pixel, with a
// full paint of the same view.
#include "tests/richview/RichViewFixtures.h"
#include "richview/RVLayout.h"

#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Records the region of every paint event the viewport gets.
struct PaintRecorder : QObject {
    QRegion painted;
    int paints = 0;
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::Paint) {
            painted += static_cast<QPaintEvent*>(event)->region();
            ++paints;
        }
        return false;
    }
    void Reset()
    {
        painted = QRegion();
        paints = 0;
    }
};

// Where a position is shown, as the editor's caret asks for it.
struct PositionView : RichView {
    using RichView::ItemPosition;
};

struct ScrollingTest : ::testing::Test {
    RVStyle style;
    PositionView view;
    PaintRecorder recorder;
    std::shared_ptr<RVGraphic> picture = RVGraphic::FromBytes(PictureBytes(QSize(18, 14), Qt::darkGreen), "png");
    ScrollingTest()
    {
        FillTestStyle(style);
        view.SetStyle(&style);
        view.resize(400, 300);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.viewport()->installEventFilter(&recorder);
    }
    ~ScrollingTest() override { view.viewport()->removeEventFilter(&recorder); }

    // Chat-like lines: a time, a bold name, text that wraps on some lines, a link, a picture.
    void AddLine(int i)
    {
        view.AddText(QStringLiteral("12:%1 ").arg(i % 60, 2, 10, QLatin1Char('0')), 1, 0);
        view.AddText(QStringLiteral("User%1").arg(i % 7), 3, -1);
        view.AddText(QStringLiteral(" line %1 ").arg(i) + QStringLiteral("word ").repeated(i % 23), 0, -1);
        if (i % 3 == 0)
            view.AddPicture(QStringLiteral(":)"), picture, -1);
        if (i % 5 == 0)
            view.AddText(QStringLiteral("http://example.org/%1").arg(i), 2, -1);
    }
    void Fill(int lines)
    {
        for (int i = 0; i < lines; ++i)
            AddLine(i);
        view.FormatTail();
    }
    // Lets pending paints reach the backing store (a paint that corrects estimated heights asks
    // for another).
    void Settle()
    {
        for (int round = 0; round < 5; ++round) {
            const int paints = recorder.paints;
            QApplication::processEvents();
            QApplication::processEvents();
            if (recorder.paints == paints)
                break;
        }
    }
    // What the window shows of the viewport now, from its backing store.
    QImage Shown()
    {
        QWidget* vp = view.viewport();
        const QPoint at = vp->mapTo(view.window(), QPoint(0, 0));
        const QPixmap window = view.screen()->grabWindow(view.window()->winId());
        return window.copy(QRect(at, vp->size())).toImage().convertToFormat(QImage::Format_RGB32);
    }
    // A full paint of the viewport as it is now.
    QImage Full() { return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
    int LaidOutCount()
    {
        int n = 0;
        for (const RVPara& p : view.Doc().paras)
            n += p.layout != nullptr;
        return n;
    }
};


TEST_F(ScrollingTest, ScrollingPaintsOnlyTheExposedStripAndShowsWhatAFullPaintShows)
{
    Fill(400);
    view.SetVScrollPos(view.VScrollMax() / 2);
    Settle();
    ASSERT_EQ(PixelDifferences(Shown(), Full()), 0);
    // Steps of one pixel and of a few lines, down and up (the wheel, the keys, the bar).
    for (int step : {1, 1, 7, -1, -13, 40, -40, 3}) {
        recorder.Reset();
        view.SetVScrollPos(view.VScrollPos() + step);
        Settle();
        SCOPED_TRACE(step);
        EXPECT_GE(recorder.paints, 1);
        // Only the strip that came into view was painted.
        const QRect painted = recorder.painted.boundingRect();
        EXPECT_LE(painted.height(), std::abs(step));
        EXPECT_EQ(painted.top(), step > 0 ? view.viewport()->height() - step : 0);
        EXPECT_EQ(PixelDifferences(Shown(), Full()), 0);
    }
}

TEST_F(ScrollingTest, ScrollingIntoParagraphsNeverLaidOutStillShowsWhatAFullPaintShows)
{
    // At the end, the top of the history is only estimated; scrolling up a line at a time
    // through it lays it out as it comes into view.
    view.FollowEnd = true;
    Fill(400);
    Settle();
    view.FollowEnd = false;
    view.SetVScrollPos(1200);
    Settle();
    for (int i = 0; i < 30; ++i) {
        view.SetVScrollPos(view.VScrollPos() - 11);
        Settle();
    }
    EXPECT_EQ(PixelDifferences(Shown(), Full()), 0);
}

TEST_F(ScrollingTest, MessagesAddedAtTheEndPaintOnlyTheNewLines)
{
    view.FollowEnd = true;
    Fill(100);
    Settle();
    ASSERT_EQ(view.VScrollPos(), view.VScrollMax());
    for (int i = 100; i < 120; ++i) {
        recorder.Reset();
        const int total = int(view.Doc().heights.Total());
        AddLine(i);
        view.FormatTail();
        Settle();
        SCOPED_TRACE(i);
        EXPECT_EQ(view.VScrollPos(), view.VScrollMax());
        const int added = int(view.Doc().heights.Total()) - total;
        // The new paragraph's own height, and nothing above it.
        EXPECT_LE(recorder.painted.boundingRect().height(), added);
        EXPECT_EQ(PixelDifferences(Shown(), Full()), 0);
    }
}

TEST_F(ScrollingTest, TrimAboveTheViewPaintsNothingAndTrimInViewPaintsAgain)
{
    view.FollowEnd = true;
    Fill(300);
    Settle();
    view.FollowEnd = false;
    view.SetVScrollPos(view.VScrollMax() - 50);
    Settle();
    recorder.Reset();
    const QImage before = Shown();
    ASSERT_GT(view.TrimTop(view.ItemCount() - 40), 0);
    Settle();
    EXPECT_EQ(recorder.paints, 0);
    EXPECT_EQ(PixelDifferences(Shown(), before), 0);
    EXPECT_EQ(PixelDifferences(Shown(), Full()), 0);
    // Trimming lines that are on screen shows the text that now comes first.
    view.ScrollToTop();
    Settle();
    recorder.Reset();
    view.TrimTop(view.ItemCount() - 10);
    Settle();
    EXPECT_GE(recorder.paints, 1);
    EXPECT_EQ(PixelDifferences(Shown(), Full()), 0);
}

TEST_F(ScrollingTest, FarLayoutsAreReleasedAndHitTestsAndSelectionStayRight)
{
    Fill(600);
    Settle();
    // Every paragraph measured (and laid out), then the view at the end.
    const int height = view.DocumentHeight();
    view.ScrollToEnd();
    Settle();
    // What the view hits while its layouts are fresh.
    std::vector<std::pair<QPoint, RVHitResult>> hits;
    for (int y = 5; y < view.viewport()->height(); y += 17)
        for (int x = 2; x < view.viewport()->width(); x += 23)
            hits.push_back({QPoint(x, y), view.HitTest(QPoint(x, y))});
    const int endPos = view.VScrollPos();
    const qint64 total = view.Doc().heights.Total();
    // Through the history to its top.
    for (int y = endPos; y > 0; y -= 250) {
        view.SetVScrollPos(y);
        Settle();
    }
    view.ScrollToTop();
    Settle();
    // Only paragraphs around the view keep their layouts.
    EXPECT_LT(LaidOutCount(), 80);
    for (int p = view.ParaCount() - 40; p < view.ParaCount(); ++p)
        EXPECT_EQ(view.Doc().paras[size_t(p)].layout, nullptr) << p;
    EXPECT_EQ(view.Doc().heights.Total(), total);
    EXPECT_EQ(view.DocumentHeight(), height);
    Settle();
    EXPECT_LT(LaidOutCount(), 80);
    // Back at the end the rebuilt layouts hit exactly as before.
    view.SetVScrollPos(endPos);
    Settle();
    for (const auto& [point, hit] : hits) {
        const RVHitResult now = view.HitTest(point);
        EXPECT_EQ(now.item, hit.item) << point.x() << "," << point.y();
        EXPECT_EQ(now.offset, hit.offset) << point.x() << "," << point.y();
    }
    EXPECT_EQ(PixelDifferences(Shown(), Full()), 0);
    // A selection made with the mouse over rebuilt layouts copies the text under it.
    const int y = view.viewport()->height() - 40;
    const RVHitResult from = view.HitTest(QPoint(2, y));
    ASSERT_GE(from.item, 0);
    QTest::mousePress(view.viewport(), Qt::LeftButton, {}, QPoint(2, y));
    QTest::mouseMove(view.viewport(), QPoint(view.viewport()->width() - 20, y));
    QTest::mouseRelease(view.viewport(), Qt::LeftButton, {}, QPoint(view.viewport()->width() - 20, y));
    int si = 0, so = 0, ei = 0, eo = 0;
    view.GetSelectionBounds(si, so, ei, eo);
    EXPECT_EQ(si, from.item);
    EXPECT_GT(view.GetSelectedText().size(), 10);
    EXPECT_TRUE(view.GetSelectedText().startsWith(view.GetItemText(from.item).mid(so, 3)));
}

TEST_F(ScrollingTest, AnimatedPicturesKeepRunningWhenOnlyAStripIsPainted)
{
    auto gif = RVGraphic::FromBytes(AnimatedGifBytes(), "gif");
    view.AddText(QStringLiteral("top "), 0, 0);
    view.AddPicture(QStringLiteral(":D"), gif, -1);
    Fill(200);
    view.ScrollToTop();
    Settle();
    ASSERT_TRUE(RVAnimator::Instance().IsRunning());
    // The picture's line stays on screen while a strip at the bottom is painted.
    view.SetVScrollPos(2);
    Settle();
    EXPECT_TRUE(RVAnimator::Instance().IsRunning());
    const int start = gif->CurrentFrameIndex();
    bool changed = false;
    for (int i = 0; i < 20 && !changed; ++i) {
        QTest::qWait(20);
        changed = gif->CurrentFrameIndex() != start;
    }
    EXPECT_TRUE(changed);
    // Scrolled out of view it stops.
    view.SetVScrollPos(400);
    Settle();
    EXPECT_FALSE(RVAnimator::Instance().IsRunning());
}

TEST_F(ScrollingTest, BackgroundsThatStayPutRepaintTheWholeViewOnAScroll)
{
    QPixmap tile(32, 32);
    tile.fill(Qt::yellow);
    {
        QPainter p(&tile);
        p.fillRect(0, 0, 16, 16, Qt::cyan);
    }
    Fill(300);
    for (auto bg : {RVBackgroundStyle::Tiled, RVBackgroundStyle::TiledAndScrolled, RVBackgroundStyle::Centered}) {
        view.SetBackgroundImage(tile, bg);
        view.SetVScrollPos(500);
        Settle();
        recorder.Reset();
        view.SetVScrollPos(507);
        Settle();
        SCOPED_TRACE(int(bg));
        if (bg == RVBackgroundStyle::TiledAndScrolled)
            EXPECT_LE(recorder.painted.boundingRect().height(), 7);
        else
            EXPECT_EQ(recorder.painted.boundingRect().height(), view.viewport()->height());
        EXPECT_EQ(PixelDifferences(Shown(), Full()), 0);
    }
}

// Runs without a break opportunity get a zero-width space past 256 characters, never splitting a
// surrogate pair; positions read back as if it were not there.
TEST_F(ScrollingTest, LongRunsGetBreakOpportunitiesAtTheirLimit)
{
    struct Case {
        QString text;
        std::vector<int> breaks;
    };
    const QString emoji = QString::fromUcs4(U"\U0001F600");
    const std::vector<Case> cases = {
        {QString(256, QLatin1Char('x')), {}},
        {QString(257, QLatin1Char('x')), {256}},
        {QStringLiteral("a ") + QString(256, QLatin1Char('y')), {}},
        {QStringLiteral("a ") + QString(257, QLatin1Char('y')), {258}},
        {QString(512, QLatin1Char('z')), {256}},
        {QString(513, QLatin1Char('z')), {256, 512}},
        // The limit falls inside a pair: the space goes after it.
        {QStringLiteral("q") + emoji.repeated(200), {257}},
    };
    for (const Case& c : cases) {
        view.Clear();
        view.AddText(c.text, 0, 0);
        view.Format();
        view.EnsureLaidOut(0);
        const RVParaLayout* L = view.Doc().paras[0].layout.get();
        ASSERT_NE(L, nullptr);
        SCOPED_TRACE(c.text.size());
        EXPECT_EQ(L->breaks, c.breaks);
        EXPECT_EQ(L->textLength, c.text.size());
        EXPECT_EQ(L->layout.text().size(), c.text.size() + qsizetype(c.breaks.size()));
        for (int b : L->breaks)
            EXPECT_FALSE(c.text[b].isLowSurrogate());
    }
}

TEST_F(ScrollingTest, ALongRunWrapsAndMapsHitsSelectionAndCopyToItsOwnCharacters)
{
    QString run;
    for (int i = 0; i < 20000; ++i)
        run += QChar(u'a' + i % 26);
    view.AddText(QStringLiteral("before "), 0, 0);
    view.AddText(run, 3, -1);
    view.AddPicture(QStringLiteral(":)"), picture, -1);
    view.AddText(QStringLiteral(" after"), 0, -1);
    view.Format();
    view.EnsureLaidOut(0);
    const RVParaLayout* L = view.Doc().paras[0].layout.get();
    ASSERT_NE(L, nullptr);
    ASSERT_GT(L->breaks.size(), 50u);
    // Every line fits the view.
    for (int i = 0; i < L->layout.lineCount(); ++i)
        EXPECT_LE(L->layout.lineAt(i).naturalTextWidth(), view.LayoutWidth() + 0.5) << i;
    // Positions inside the run come back from where they are shown; a hit at a character's
    // left edge gives that character.
    for (int offset : {0, 1, 255, 256, 257, 4000, 12345, 19999}) {
        int lh = 0;
        // Bring the character to the middle of the view, then hit it just right of its left edge.
        view.SetVScrollPos(view.VScrollPos() + view.ItemPosition(1, offset, &lh).y() - view.viewport()->height() / 2);
        const QPoint p = view.ItemPosition(1, offset, &lh);
        const RVHitResult hit = view.HitTest(p + QPoint(1, lh / 2));
        SCOPED_TRACE(offset);
        EXPECT_EQ(hit.item, 1);
        EXPECT_EQ(hit.offset, offset);
    }
    // The picture after the run is drawn where it hits.
    view.ScrollToItem(2);
    int lh = 0;
    const QPoint pic = view.ItemPosition(2, 0, &lh);
    EXPECT_EQ(view.HitTest(pic + QPoint(9, lh / 2)).item, 2);
    // A selection inside the run copies exactly its characters.
    view.SetSelectionBounds(1, 250, 1, 700);
    EXPECT_EQ(view.GetSelectedText(), run.mid(250, 450));
    view.SelectAll();
    EXPECT_EQ(view.GetSelectedText(), QStringLiteral("before ") + run + QStringLiteral(" after"));
    Settle();
    EXPECT_EQ(PixelDifferences(Shown(), Full()), 0);
}

} // namespace

namespace {

TEST_F(ScrollingTest, TheScrollBarPaintsOnlyWhenItsThumbOrEndsChange)
{
    view.FollowEnd = true;
    Fill(400);
    Settle();
    Settle();
    PaintRecorder bar;
    view.verticalScrollBar()->installEventFilter(&bar);
    // A long history at its end: the thumb is at its smallest and stays at the bottom.
    for (int i = 400; i < 410; ++i) {
        AddLine(i);
        view.FormatTail();
        Settle();
    }
    EXPECT_EQ(bar.paints, 0);
    // Moving away from the end moves the thumb.
    view.SetVScrollPos(view.VScrollMax() / 2);
    Settle();
    EXPECT_GE(bar.paints, 1);
    // A step too small to move the thumb still leaves the end it was at: the bar paints when the
    // view leaves its end and when it reaches it again.
    view.ScrollToEnd();
    Settle();
    bar.Reset();
    view.SetVScrollPos(view.VScrollMax() - 1);
    Settle();
    EXPECT_GE(bar.paints, 1);
    bar.Reset();
    view.SetVScrollPos(view.VScrollMax());
    Settle();
    EXPECT_GE(bar.paints, 1);
    view.verticalScrollBar()->removeEventFilter(&bar);
}

TEST_F(ScrollingTest, PicturesShownAlikeShareTheirDataUntilOneIsReplaced)
{
    auto other = RVGraphic::FromBytes(PictureBytes(QSize(10, 10), Qt::red), "png");
    view.AddPicture(QStringLiteral(":)"), picture, 0);
    view.AddPicture(QStringLiteral(":)"), picture, -1);
    view.AddPicture(QStringLiteral(":)"), picture, -1, RVVAlign::AbsMiddle);
    view.AddHotPicture(QStringLiteral(":)"), picture, -1);
    const RVDocData& d = view.Doc();
    EXPECT_EQ(d.items[0].data.data(), d.items[1].data.data());
    // Another alignment is another look.
    EXPECT_NE(d.items[0].data.data(), d.items[2].data.data());
    EXPECT_EQ(d.items[0].data.data(), d.items[3].data.data());
    // Filling one placeholder changes that item alone.
    ASSERT_TRUE(view.SetPicture(1, other, QStringLiteral("t")));
    EXPECT_EQ(view.GetPicture(1), other);
    EXPECT_EQ(view.GetPicture(0), picture);
    EXPECT_EQ(view.GetPicture(3), picture);
    EXPECT_EQ(view.GetItemTag(1), QStringLiteral("t"));
    EXPECT_EQ(view.GetItemTag(0), QString());
}

} // namespace

namespace {

// As a chat window trims after a message: whole paragraphs from the top while the view holds more
// items than its limit, then the distance from the bottom it had before.
void TrimAsChatWindow(RichView& view, int limit)
{
    const int position = view.VScrollPos();
    const int distance = view.VScrollMax() - position;
    while (view.ItemCount() > limit && view.FirstParagraphItemCount() > 0)
        view.DeleteFirstParagraph();
    if (view.VScrollMax() - distance != position)
        view.SetVScrollPos(view.VScrollMax() - distance);
}

TEST_F(ScrollingTest, ParagraphsTrimmedOneByOneAboveTheViewLeaveTheTextWhereItIs)
{
    view.FollowEnd = true;
    Fill(300);
    Settle();
    view.FollowEnd = false;
    // The user reads a little above the end.
    view.SetVScrollPos(view.VScrollMax() - 200);
    Settle();
    const QImage before = Shown();
    const int distance = view.VScrollMax() - view.VScrollPos();
    const RVHitResult top = view.HitTest(QPoint(3, 5));
    ASSERT_GE(top.item, 0);
    const QString topText = view.GetItemText(top.item);
    const int items = view.ItemCount();
    TrimAsChatWindow(view, items - 60);
    Settle();
    EXPECT_LE(view.ItemCount(), items - 60);
    EXPECT_EQ(view.VScrollMax() - view.VScrollPos(), distance);
    const RVHitResult now = view.HitTest(QPoint(3, 5));
    ASSERT_GE(now.item, 0);
    EXPECT_EQ(view.GetItemText(now.item), topText);
    EXPECT_EQ(PixelDifferences(Shown(), before), 0);
    EXPECT_EQ(PixelDifferences(Shown(), Full()), 0);
    // Up at the top, paragraphs never laid out or released long ago are laid out as they come
    // into view, starting with the first one the view still holds.
    view.ScrollToTop();
    Settle();
    EXPECT_EQ(view.HitTest(QPoint(3, 5)).item, 0);
    EXPECT_EQ(PixelDifferences(Shown(), Full()), 0);
}

// Messages arriving at the end of a window that follows them, trimmed after each as the chat
// window trims: after every paint only the paragraphs on screen, or within an eighth of the view's
// height of it, keep their layouts (each holds its text's formats and shaped glyphs), and what is
// shown is what a full paint shows.
TEST_F(ScrollingTest, MessagesArrivingAtTheEndKeepLayoutsOnlyAroundTheView)
{
    view.FollowEnd = true;
    Fill(100);
    Settle();
    for (int i = 100; i < 260; ++i) {
        view.FollowEnd = view.VScrollPos() >= view.VScrollMax();
        AddLine(i);
        view.FormatTail();
        TrimAsChatWindow(view, 400);
        Settle();
        const int vh = view.viewport()->height();
        const qint64 y0 = view.VScrollPos();
        const RVDocData& d = view.Doc();
        for (int p = 0; p < d.ParaCount(); ++p) {
            const qint64 top = d.heights.Top(p);
            const qint64 bottom = top + d.paras[size_t(p)].height;
            SCOPED_TRACE(i);
            // What is on screen is laid out; what is further than an eighth of the view away is not.
            if (bottom > y0 && top < y0 + vh) {
                EXPECT_NE(d.paras[size_t(p)].layout, nullptr) << p;
            }
            if (bottom <= y0 - vh / 8 || top >= y0 + vh + vh / 8) {
                EXPECT_EQ(d.paras[size_t(p)].layout, nullptr) << p;
            }
        }
        ASSERT_EQ(view.VScrollPos(), view.VScrollMax()) << i;
    }
    EXPECT_LE(view.ItemCount(), 400);
    EXPECT_EQ(PixelDifferences(Shown(), Full()), 0);
}

} // namespace
