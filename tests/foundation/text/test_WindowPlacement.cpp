#include "client/foundation/text/WindowPlacement.h"

#include <QRect>
#include <gtest/gtest.h>

TEST(WindowPlacement, CentreRect)
{
    EXPECT_EQ(CentreRect({0, 0, 1920, 1040}, {5, 5, 805, 605}), (TRect{560, 220, 1360, 820}));
    EXPECT_EQ(CentreRect({100, 0, 201, 100}, {0, 0, 10, 10}), (TRect{145, 45, 155, 55}));
    // Larger than the work area: negative offsets, still centred.
    EXPECT_EQ(CentreRect({0, 0, 100, 100}, {0, 0, 300, 200}), (TRect{-100, -50, 200, 150}));
}

TEST(WindowPlacement, FitRectIntoArea)
{
    const TRect area{100, 0, 1000, 700};
    struct Case { TRect in; TRect out; bool changed; } cases[] = {
        {{200, 100, 500, 300}, {200, 100, 500, 300}, false},
        {{-50, 10, 250, 210}, {100, 10, 400, 210}, true},            // left task bar or second monitor
        {{900, 10, 1200, 210}, {700, 10, 1000, 210}, true},          // off the right edge
        {{50, 10, 1200, 210}, {100, 10, 1000, 210}, true},           // wider than the area
        {{500, 10, 1400, 210}, {100, 10, 1000, 210}, true},          // as wide as the area, off the right
        {{200, -40, 300, 60}, {200, 0, 300, 100}, true},
        {{200, 650, 300, 850}, {200, 500, 300, 700}, true},
        {{200, -10, 300, 900}, {200, 0, 300, 700}, true},            // taller than the area
    };
    for (const auto& c : cases) {
        TRect r = c.in;
        EXPECT_EQ(FitRectIntoArea(r, area), c.changed) << c.in.Left << "," << c.in.Top;
        EXPECT_EQ(r, c.out) << c.in.Left << "," << c.in.Top;
    }
}

TEST(WindowPlacement, NearestMonitor)
{
    // Two monitors side by side, a third below the second.
    const TRect monitors[] = {{0, 0, 1920, 1080}, {1920, 0, 3840, 1080}, {1920, 1080, 3840, 2160}};
    struct Case { TRect window; int monitor; } cases[] = {
        {{100, 100, 600, 400}, 0},
        {{2000, 100, 2500, 400}, 1},
        {{1700, 100, 2200, 400}, 1},            // more of it on the second
        {{1420, 100, 2420, 400}, 0},            // equal halves: the earlier one
        {{1421, 100, 2421, 400}, 1},
        {{-900, 100, -400, 400}, 0},            // left of everything: nearest is the first
        {{4000, 1500, 4300, 1800}, 2},          // right of the third
        {{4000, 100, 4300, 400}, 1},
        {{500, 1200, 900, 1500}, 0},            // below the first, 120 away; the third is 1020 away
        {{1500, 1200, 1900, 1500}, 2},          // 20 from the third, 120 from the first
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearestMonitor(monitors, 3, c.window), c.monitor) << c.window.Left << "," << c.window.Top;
    EXPECT_EQ(NearestMonitor(monitors, 0, {0, 0, 10, 10}), -1);
}

TEST(WindowPlacement, QRectConversion)
{
    const TRect r{10, 20, 110, 70};
    EXPECT_EQ(RectToQRect(r), QRect(10, 20, 100, 50));
    EXPECT_EQ(RectFromQRect(QRect(10, 20, 100, 50)), r);
}
