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

TEST(WindowPlacement, QRectConversion)
{
    const TRect r{10, 20, 110, 70};
    EXPECT_EQ(RectToQRect(r), QRect(10, 20, 100, 50));
    EXPECT_EQ(RectFromQRect(QRect(10, 20, 100, 50)), r);
}
