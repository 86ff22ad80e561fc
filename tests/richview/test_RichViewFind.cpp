// The find steps from hit to hit through a long document: each hit is selected and, once painted,
// shown inside the view, also in paragraphs never laid out before and in paragraphs whose real
// height differs from its estimate. Steps that are not painted lay nothing out, a hit already on
// screen paints only the two selections again, and a scroll made before the paint wins over the
// hit's position.
#include "tests/richview/RichViewFixtures.h"

#include <QPaintEvent>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <gtest/gtest.h>

namespace {

struct FindPaints : QObject {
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
};


struct FindView : RichView {
    using RichView::ItemPosition;
};

struct FindHit {
    int item = -1, offset = 0;
    bool operator==(const FindHit& o) const { return item == o.item && offset == o.offset; }
};

struct FindTest : ::testing::Test {
    RVStyle style;
    FindView view;
    FindPaints paints;
    const QString word = QStringLiteral("comet");
    FindTest()
    {
        FillTestStyle(style);
        view.SetStyle(&style);
        view.resize(400, 300);
        view.show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(&view));
        view.viewport()->installEventFilter(&paints);
    }
    ~FindTest() override { view.viewport()->removeEventFilter(&paints); }

    // Chat-like lines; some hold the word in one spelling or another, one holds it twice, and one
    // holds it at the end of a run that wraps over many lines. Runs of wide letters lay out much
    // taller than their estimate.
    void FillDocument()
    {
        for (int i = 0; i < 400; ++i) {
            view.AddText(QStringLiteral("12:%1 ").arg(i % 60, 2, 10, QLatin1Char('0')), 1, 0);
            view.AddText(QStringLiteral("User%1").arg(i % 7), 3, -1);
            QString text = QStringLiteral(" line %1 ").arg(i) + QStringLiteral("word ").repeated(i % 23);
            if (i % 37 == 5)
                text += QStringLiteral(" a Comet here");
            if (i == 200)
                text += QStringLiteral(" comet and COMET");
            if (i == 260)
                text = QStringLiteral(" long ") + QStringLiteral("run of words ").repeated(300) + QStringLiteral("comet");
            if (i >= 300 && i < 340)
                text = QStringLiteral(" ") + QStringLiteral("WWWWWWWW ").repeated(40) + (i == 339 ? QStringLiteral("comet") : QString());
            view.AddText(text, 0, -1);
        }
        view.FormatTail();
    }
    std::vector<FindHit> ExpectedHits(Qt::CaseSensitivity cs)
    {
        std::vector<FindHit> hits;
        for (int i = 0; i < view.ItemCount(); ++i) {
            const QString text = view.GetItemText(i);
            for (qsizetype at = text.indexOf(word, 0, cs); at >= 0; at = text.indexOf(word, at + word.size(), cs))
                hits.push_back({i, int(at)});
        }
        return hits;
    }
    void Settle()
    {
        for (int round = 0; round < 5; ++round) {
            const int before = paints.paints;
            QApplication::processEvents();
            QApplication::processEvents();
            if (paints.paints == before)
                break;
        }
    }
    FindHit Selected()
    {
        int s = 0, so = 0, e = 0, eo = 0;
        view.GetSelectionBounds(s, so, e, eo);
        EXPECT_EQ(s, e);
        EXPECT_EQ(eo - so, word.size());
        return {s, so};
    }
    // Whether the whole hit stands inside the viewport as it is shown now.
    bool HitShown(const FindHit& h)
    {
        int lh = 0;
        const QPoint a = view.ItemPosition(h.item, h.offset, &lh);
        const QPoint b = view.ItemPosition(h.item, h.offset + int(word.size()), nullptr);
        const int vh = view.viewport()->height();
        return a.y() >= 0 && a.y() + lh <= vh && b.y() >= 0 && b.y() + lh <= vh;
    }
    bool LaidOut(int item) { return view.Doc().paras[size_t(view.Doc().ParaOfItem(item))].layout != nullptr; }
    int LaidOutCount()
    {
        int n = 0;
        for (const RVPara& p : view.Doc().paras)
            n += p.layout != nullptr;
        return n;
    }
    QImage ShownImage()
    {
        QWidget* vp = view.viewport();
        const QPoint at = vp->mapTo(view.window(), QPoint(0, 0));
        const QPixmap window = view.screen()->grabWindow(view.window()->winId());
        return window.copy(QRect(at, vp->size())).toImage().convertToFormat(QImage::Format_RGB32);
    }
    QImage FullImage() { return view.viewport()->grab().toImage().convertToFormat(QImage::Format_RGB32); }
};

TEST_F(FindTest, EveryHitIsSelectedAndShownOncePaintedInBothDirections)
{
    FillDocument();
    Settle();
    for (const bool matchCase : {false, true}) {
        for (const bool down : {true, false}) {
            SCOPED_TRACE(testing::Message() << "match case " << matchCase << ", down " << down);
            std::vector<FindHit> expected = ExpectedHits(matchCase ? Qt::CaseSensitive : Qt::CaseInsensitive);
            ASSERT_EQ(expected.size(), matchCase ? 3u : 13u);
            if (!down)
                std::reverse(expected.begin(), expected.end());
            if (down)
                view.ScrollToTop();
            else
                view.ScrollToEnd();
            view.Deselect();
            view.SetSelectionBounds(down ? 0 : view.ItemCount() - 1, down ? 0 : 100000, down ? 0 : view.ItemCount() - 1,
                                    down ? 0 : 100000);
            Settle();
            std::vector<FindHit> found;
            int neverLaidOut = 0;
            for (const FindHit& next : expected) {
                neverLaidOut += !LaidOut(next.item);
                ASSERT_TRUE(view.SearchText(word, down, matchCase));
                const FindHit hit = Selected();
                found.push_back(hit);
                ASSERT_EQ(hit, next);
                Settle();
                EXPECT_TRUE(HitShown(hit)) << hit.item << " " << hit.offset << " at " << view.VScrollPos();
                EXPECT_EQ(view.GetSelectedText().compare(word, Qt::CaseInsensitive), 0);
            }
            EXPECT_EQ(found, expected);
            if (!matchCase && down) {
                EXPECT_GT(neverLaidOut, 5);
            }
            // Past the last hit nothing more is found and nothing changes: the find does not wrap.
            const int at = view.VScrollPos();
            EXPECT_FALSE(view.SearchText(word, down, matchCase));
            EXPECT_EQ(Selected(), expected.back());
            Settle();
            EXPECT_EQ(view.VScrollPos(), at);
            EXPECT_EQ(PixelDifferences(ShownImage(), FullImage()), 0);
        }
    }
}

TEST_F(FindTest, StepsThatAreNotPaintedLayOutNothingAndThePaintShowsTheLastHit)
{
    FillDocument();
    Settle();
    const int laidOut = LaidOutCount();
    std::vector<FindHit> expected = ExpectedHits(Qt::CaseInsensitive);
    for (const FindHit& next : expected) {
        ASSERT_TRUE(view.SearchText(word, true, false));
        ASSERT_EQ(Selected(), next);
    }
    EXPECT_EQ(LaidOutCount(), laidOut);
    EXPECT_FALSE(LaidOut(expected.back().item));
    Settle();
    EXPECT_TRUE(HitShown(expected.back()));
    EXPECT_EQ(PixelDifferences(ShownImage(), FullImage()), 0);
}

TEST_F(FindTest, AHitOnScreenPaintsOnlyTheOldAndTheNewSelection)
{
    // Three lines, the word in the first and the last, far below the rest of the view.
    view.AddText(QStringLiteral("first comet"), 0, 0);
    for (int i = 0; i < 3; ++i)
        view.AddText(QStringLiteral("between %1").arg(i), 0, 0);
    view.AddText(QStringLiteral("second comet"), 0, 0);
    for (int i = 0; i < 100; ++i)
        view.AddText(QStringLiteral("after %1").arg(i), 0, 0);
    view.FormatTail();
    Settle();
    ASSERT_TRUE(view.SearchText(word, true, false));
    Settle();
    paints.painted = QRegion();
    paints.paints = 0;
    ASSERT_TRUE(view.SearchText(word, true, false));
    EXPECT_EQ(Selected(), (FindHit{4, 7}));
    Settle();
    EXPECT_EQ(view.VScrollPos(), 0);
    EXPECT_GE(paints.paints, 1);
    // The first and the fifth line were painted, the lines between them and after them were not
    // all painted again.
    const int lh = style.LineHeight(0);
    int lineHeight = 0;
    const QPoint first = view.ItemPosition(0, 0, &lineHeight);
    const QPoint fifth = view.ItemPosition(4, 0, nullptr);
    EXPECT_TRUE(paints.painted.contains(QRect(0, first.y(), view.viewport()->width(), lineHeight)));
    EXPECT_TRUE(paints.painted.contains(QRect(0, fifth.y(), view.viewport()->width(), lineHeight)));
    EXPECT_LE(paints.painted.boundingRect().bottom(), fifth.y() + lh);
    EXPECT_FALSE(paints.painted.contains(QPoint(5, view.ItemPosition(2, 0, nullptr).y() + lh / 2)));
    EXPECT_EQ(PixelDifferences(ShownImage(), FullImage()), 0);
}

TEST_F(FindTest, AScrollBeforeThePaintWinsOverTheHit)
{
    FillDocument();
    Settle();
    const FindHit last = ExpectedHits(Qt::CaseInsensitive).back();
    view.SetSelectionBounds(last.item, 0, last.item, 0);
    view.Deselect();
    view.ScrollToTop();
    ASSERT_TRUE(view.SearchText(word, true, false));
    ASSERT_EQ(Selected(), last);
    ASSERT_GT(view.VScrollPos(), 0);
    // The user goes back to the top before anything is painted: the view stays there.
    view.SetVScrollPos(0);
    Settle();
    EXPECT_EQ(view.VScrollPos(), 0);
    EXPECT_EQ(PixelDifferences(ShownImage(), FullImage()), 0);
}

} // namespace

namespace {

TEST_F(FindTest, AHitJustInsideTheViewIsNotScrolledToAndOneJustOutsideIs)
{
    for (int i = 0; i < 120; ++i)
        view.AddText(i == 60 ? QStringLiteral("line with a comet") : QStringLiteral("line %1").arg(i), 0, 0);
    view.FormatTail();
    Settle();
    // Every paragraph laid out at the view's final width (the scroll bar has appeared): nothing
    // moves any more when the view paints.
    (void)view.DocumentHeight();
    Settle();
    const FindHit hit{60, 12};
    int lh = 0;
    const int top = view.ItemPosition(hit.item, hit.offset, &lh).y() + view.VScrollPos();
    const int vh = view.viewport()->height();
    ASSERT_GT(top, vh);
    // The hit's line at the view's top edge, at its bottom edge, and a pixel past each.
    const struct {
        int scroll;
        bool scrolls;
    } cases[] = {{top, false}, {top + 1, true}, {top + lh - vh, false}, {top + lh - vh - 1, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.scroll - top);
        view.SetVScrollPos(c.scroll);
        Settle();
        ASSERT_EQ(view.VScrollPos(), c.scroll);
        ASSERT_EQ(view.ItemPosition(hit.item, hit.offset, nullptr).y(), top - c.scroll);
        view.SetSelectionBounds(hit.item, 0, hit.item, 0);
        ASSERT_TRUE(view.SearchText(word, true, false));
        ASSERT_EQ(Selected(), hit);
        if (c.scrolls)
            EXPECT_NE(view.VScrollPos(), c.scroll);
        else
            EXPECT_EQ(view.VScrollPos(), c.scroll);
        Settle();
        EXPECT_TRUE(HitShown(hit));
    }
}

TEST_F(FindTest, AHitThatBecomesTheFirstItemBeforeThePaintIsStillShown)
{
    // The hit ends a run of wide letters that lays out far taller than its estimate.
    for (int i = 0; i < 100; ++i)
        view.AddText(QStringLiteral("line %1").arg(i), 0, 0);
    view.AddText(QStringLiteral("WWWWWWWW ").repeated(200) + QStringLiteral("comet"), 0, 0);
    for (int i = 0; i < 100; ++i)
        view.AddText(QStringLiteral("after %1").arg(i), 0, 0);
    view.FormatTail();
    Settle();
    ASSERT_TRUE(view.SearchText(word, true, false));
    ASSERT_FALSE(LaidOut(100));
    // The lines above the hit are trimmed before anything is painted.
    ASSERT_EQ(view.TrimTop(view.ItemCount() - 100), 100);
    ASSERT_EQ(Selected(), (FindHit{0, 1800}));
    Settle();
    EXPECT_TRUE(HitShown(FindHit{0, 1800}));
    EXPECT_EQ(PixelDifferences(ShownImage(), FullImage()), 0);
}

} // namespace

namespace {

// A view with a paragraph that is never laid out before a find reaches it: a hundred short lines
// above it keep it below the first screen. After it comes a paragraph in nextStyle (or nothing).
struct EstimateView : RichView {
    EstimateView(RVStyle& style, int nextStyle)
    {
        SetStyle(&style);
        resize(400, 300);
        show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(this));
        for (int i = 0; i < 100; ++i)
            AddText(QStringLiteral("short line %1").arg(i), 0, 0);
        // The hit stands far enough from the end that the scroll range does not hold the view back.
        AddText(QStringLiteral("many words ").repeated(200) + QStringLiteral("needle ")
                    + QStringLiteral("many words ").repeated(200),
                0, 0);
        if (nextStyle >= 0)
            AddText(QStringLiteral("next"), nextStyle, 0);
        FormatTail();
    }
};

}  // namespace

// Where a find scrolls before its hit's paragraph is laid out is estimated from that paragraph's
// own items: the paragraph after it, in however large a type, or the end of the document right
// after it, changes nothing.
TEST(FindEstimate, TheHitsEstimatedLineComesFromItsOwnParagraphOnly)
{
    RVStyle style;
    FillTestStyle(style);
    RVTextStyle huge = style.TextStyle(0);
    huge.Size = 48;
    const int hugeStyle = style.AddTextStyle(huge);
    ASSERT_GT(style.LineHeight(hugeStyle), 2 * style.LineHeight(0));

    int scrolls[3] = {};
    int heights[3] = {};
    int n = 0;
    for (int next : {0, hugeStyle, -1}) {
        EstimateView view(style, next);
        ASSERT_EQ(view.Doc().paras[100].layout, nullptr) << "the paragraph is laid out only once shown";
        heights[n] = view.Doc().paras[100].height;
        ASSERT_TRUE(view.SearchText(QStringLiteral("needle"), true, true));
        // Before any paint: the position comes from the estimate.
        ASSERT_EQ(view.Doc().paras[100].layout, nullptr);
        scrolls[n++] = view.VScrollPos();
    }
    EXPECT_GT(scrolls[0], 0);
    // The paragraph's estimated height is its own too.
    EXPECT_EQ(heights[1], heights[0]);
    EXPECT_EQ(heights[2], heights[0]);
    EXPECT_EQ(scrolls[1], scrolls[0]);
    EXPECT_EQ(scrolls[2], scrolls[0]);
}
