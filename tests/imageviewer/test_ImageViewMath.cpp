/*
 * Checks the arithmetic that places a picture in a view: rounding, the fitted scale, the part of
 * the picture to draw, and the zoom steps. Scale and pan are the shared state. The zoom steps
 * change both through their arguments, and PlanRender takes them with the picture and view sizes,
 * then returns a source rectangle, a frame size and the pan after clamping. Pan is counted in view
 * pixels from the centred position, so it has to follow the scale.
 */
#include <gtest/gtest.h>

#include <climits>

#include "imageviewer/ImageViewMath.h"

namespace {

TEST(ImageViewMath, RoundToIntAddsAHalfAndCutsTowardZero)
{
    const struct {
        double value;
        // The half is added first and the fraction then dropped: -1.6 + 0.5 = -1.1 gives -1, and
        // -0.6 + 0.5 = -0.1 gives 0. Values beyond the range of int end at its limits.
        int expected;
    } cases[] = {{2.5, 3}, {2.4999, 2}, {-1.5, -1}, {-0.6, 0}, {-1.6, -1}, {0.0, 0}, {1e300, INT_MAX}, {-1e300, INT_MIN}};
    for (const auto& c : cases)
        EXPECT_EQ(RoundToInt(c.value), c.expected) << c.value;
}

TEST(ImageViewMath, FitScaleTakesTheSmallerRatioAndNeverEnlarges)
{
    // The scale is the smallest of vw / w, vh / h and 1. For 6000x4000 in 1920x1080 the ratios are
    // 0.32 and 0.27, so the height decides. An empty picture or view gives 1 instead of a zero or
    // a division by zero.
    const struct {
        int w, h, vw, vh;
        double expected;
    } cases[] = {
        {400, 300, 800, 600, 1.0},        // smaller than the view: own size
        {800, 600, 800, 600, 1.0},        // exactly the view
        {1600, 1200, 800, 600, 0.5},      // same shape, twice as large
        {2000, 1000, 800, 600, 0.4},      // wide: the width decides
        {1000, 3000, 800, 600, 0.2},      // tall: the height decides
        {6000, 4000, 1920, 1080, 0.27},   // a 24-megapixel photo on a full-HD screen
        {1000, 1000, 0, 600, 1.0},        // nothing to fit into: the scale stays usable
        {0, 0, 800, 600, 1.0},
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(FitScaleFor(c.w, c.h, c.vw, c.vh), c.expected) << c.w << "x" << c.h << " in " << c.vw << "x" << c.vh;
}

TEST(ImageViewMath, RenderPlanClampsToThePictureEdges)
{
    // Along an axis where the scaled picture overflows the view, the source starts at (picture -
    // view / scale) / 2 + pan / scale. With 1000 pixels, a view 800 wide, scale 2 and pan 100 that
    // is 300 + 50 = 350. Pan is held within (picture * scale - view) / 2 either way, here 600.
    // Along an axis that fits, the whole length is taken and pan becomes 0.
    const struct {
        const char* name;
        int w, h, vw, vh;
        double s, panX, panY;
        bool whole;
        QRect source;
        QSize frame;
        double outPanX, outPanY;
    } cases[] = {
        {"small picture, centred, pans reset", 400, 300, 800, 600, 1.0, 50, -50, true, {0, 0, 400, 300}, {400, 300}, 0, 0},
        {"fitted wide picture", 2000, 1000, 800, 600, 0.4, 0, 0, true, {0, 0, 2000, 1000}, {800, 400}, 0, 0},
        {"original size, centre", 2000, 1000, 800, 600, 1.0, 0, 0, false, {600, 200, 800, 600}, {800, 600}, 0, 0},
        {"dragged far left stops at the left edge", 2000, 1000, 800, 600, 1.0, -5000, 0, false, {0, 200, 800, 600},
         {800, 600}, -600, 0},
        {"dragged far right stops at the right edge", 2000, 1000, 800, 600, 1.0, 5000, 0, false, {1200, 200, 800, 600},
         {800, 600}, 600, 0},
        {"dragged far up stops at the top edge", 2000, 1000, 800, 600, 1.0, 0, -900, false, {600, 0, 800, 600},
         {800, 600}, 0, -200},
        {"narrower than the view: centred across, pan X reset", 500, 2000, 800, 600, 1.0, 100, 0, false,
         {0, 700, 500, 600}, {500, 600}, 0, 0},
        {"zoomed in twice, centre", 1000, 1000, 800, 600, 2.0, 0, 0, false, {300, 350, 400, 300}, {800, 600}, 0, 0},
        {"zoomed in, past the left edge", 1000, 1000, 800, 600, 2.0, -1000, 0, false, {0, 350, 400, 300}, {800, 600},
         -600, 0},
        {"zoomed in, past the bottom edge", 1000, 1000, 800, 600, 2.0, 0, 10000, false, {300, 700, 400, 300},
         {800, 600}, 0, 700},
        {"zoomed in, inside the picture: pan kept", 1000, 1000, 800, 600, 2.0, 100, -60, false, {350, 320, 400, 300},
         {800, 600}, 100, -60},
        {"narrower zoomed picture keeps its scaled width", 300, 1000, 800, 600, 2.0, 0, 0, false, {0, 350, 300, 300},
         {600, 600}, 0, 0},
    };
    for (const auto& c : cases) {
        const sRenderPlan plan = PlanRender(c.w, c.h, c.vw, c.vh, c.s, c.panX, c.panY);
        EXPECT_EQ(plan.wholeVisible, c.whole) << c.name;
        EXPECT_EQ(plan.source, c.source) << c.name;
        EXPECT_EQ(plan.frame, c.frame) << c.name;
        EXPECT_DOUBLE_EQ(plan.panX, c.outPanX) << c.name;
        EXPECT_DOUBLE_EQ(plan.panY, c.outPanY) << c.name;
        // Whatever the pan, the source must stay inside the picture, so that no pixels outside it
        // are read.
        EXPECT_TRUE(QRect(0, 0, c.w, c.h).contains(plan.source)) << c.name;
    }
}

TEST(ImageViewMath, RenderPlanDraggingPastTheEdgeChangesNothingMore)
{
    // Once at the left edge, pan X stays at its clamped value however far the drag goes on.
    const sRenderPlan atEdge = PlanRender(2000, 1000, 800, 600, 1.0, -600, 0);
    // -637 comes back as -600, since (2000 - 800) / 2 = 600 is the limit.
    const sRenderPlan further = PlanRender(2000, 1000, 800, 600, 1.0, atEdge.panX - 37, 0);
    EXPECT_DOUBLE_EQ(further.panX, -600);
    EXPECT_EQ(further.source, atEdge.source);
}

TEST(ImageViewMath, RenderPlanTreatsAScaleWithinATenThousandthOfOneAsOne)
{
    // Both scales are 0.00009 away from 1 and snap to it; 1.0002 below is outside the tolerance
    // and stays as given.
    for (double s : {0.99991, 1.00009}) {
        const sRenderPlan plan = PlanRender(2000, 1000, 800, 600, s, 0, 0);
        EXPECT_EQ(plan.scale, 1.0) << s;
        EXPECT_EQ(plan.frame, plan.source.size()) << s;   // copied unscaled
    }
    EXPECT_EQ(PlanRender(2000, 1000, 800, 600, 1.0002, 0, 0).scale, 1.0002);
}

TEST(ImageViewMath, ZoomInMultipliesPanOffsetsAndStopsAtTen)
{
    double s = 1.0, px = 10, py = -20;
    ASSERT_TRUE(ZoomInStep(s, px, py));
    // Pan grows by the same factor as the scale, which keeps the same picture point at the centre
    // of the view.
    EXPECT_DOUBLE_EQ(s, 1.1);
    EXPECT_DOUBLE_EQ(px, 11);
    EXPECT_DOUBLE_EQ(py, -22);

    s = 9.09;
    px = 5;
    ASSERT_TRUE(ZoomInStep(s, px, py));   // 9.999: still allowed
    EXPECT_LE(s, 10.0);

    s = 9.5;
    px = 5;
    py = 6;
    EXPECT_FALSE(ZoomInStep(s, px, py));   // 10.45 would pass the limit: nothing changes
    EXPECT_DOUBLE_EQ(s, 9.5);
    EXPECT_DOUBLE_EQ(px, 5);
    EXPECT_DOUBLE_EQ(py, 6);
}

TEST(ImageViewMath, ZoomOutStopsAtTheFittedScaleWithPanReset)
{
    double s = 1.0, px = 110, py = -220;
    ZoomOutStep(s, px, py, 0.5);
    EXPECT_DOUBLE_EQ(s, 1.0 / 1.1);
    EXPECT_DOUBLE_EQ(px, 100);
    EXPECT_DOUBLE_EQ(py, -200);

    // 0.52 / 1.1 is about 0.473, below the fitted 0.5, so the scale stops there. The pans still
    // hold 100 and -200 from the step before, which makes their reset visible.
    s = 0.52;
    ZoomOutStep(s, px, py, 0.5);
    EXPECT_DOUBLE_EQ(s, 0.5);
    EXPECT_EQ(px, 0.0);
    EXPECT_EQ(py, 0.0);
}

} // namespace
