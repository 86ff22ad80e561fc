// The photo crop editor's geometry: the view clamped to the picture, the zoom's limits, the
// arrows' steps at a screen scale, and what OK, the cut and Escape leave of the picture.
#include <gtest/gtest.h>

#include <QImage>
#include <QPushButton>
#include <QTimer>
#include <QtTest/QTest>

#include <string>

#include "client/accounts/TfUserPhotoAdvanced.h"
#include "tests/support/FakeParts.h"

namespace {

// Drives the crop editor with plain coloured pictures in a 300 by 400 frame and checks the
// resulting zoom, offsets, arrow states and picture size. The first two tests fill the editor's
// fields through Prepare() and call its methods directly. The last one runs the whole dialog
// through Execute(), with the clicks queued beforehand.
QImage CropSource(int w, int h, QColor c = Qt::darkGreen) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(c);
    return img;
}

// The crop editor on its own: its links are a set of fakes, whose facts give the screen scale.
class CropEditorTest : public ::testing::Test {
protected:
    TfUserPhotoAdvanced* D() { return &editor; }
    template <class F>
    void WhenModal(F action) { QTimer::singleShot(0, action); }
    // Sets up the state that RenderView and the zoom handlers work on, without opening the dialog.
    // The remembered scale of -1 equals no zoom used in these tests.
    void Prepare(int w, int h) {
        D()->SourcePicture = CropSource(w, h).convertToFormat(QImage::Format_RGB888);
        D()->FrameWidth = 300;
        D()->FrameHeight = 400;
        D()->LastRender.scale = -1;
    }

    // Must stay declared before the editor, which takes its links from it on construction and is
    // destroyed first.
    FakePartSet parts;
    TfUserPhotoAdvanced editor{parts.links()};
};

// An offset is measured from the centred position and limited to half of what overhangs the frame.
// For 2000x2000 at 0.5 the scaled picture is 1000x1000, so x stops at (1000 - 300) / 2 = 350 and y
// at (1000 - 400) / 2 = 300. A side that fits has offset 0 and both its arrows disabled. Otherwise
// an arrow is enabled while its direction still has room: at x = 350 only left remains, at x =
// -350 only right.
TEST_F(CropEditorTest, RenderClampTable) {
    struct Case {
        int W, H;
        double scale, x, y;
        double expectX, expectY;
        QSize view;
        bool left, top, right, bottom;
    };
    const Case cases[] = {
        {1000, 400, 1.0, -1000, 0, -350, 0, {300, 400}, false, false, true, false},
        {1000, 400, 1.0, 1000, 0, 350, 0, {300, 400}, true, false, false, false},
        {1000, 400, 1.0, 0, 0, 0, 0, {300, 400}, true, false, true, false},
        {600, 800, 0.5, 40, 40, 0, 0, {300, 400}, false, false, false, false},
        {100, 100, 1.0, 50, 50, 0, 0, {100, 100}, false, false, false, false},
        {1000, 400, 0.3, 0, 0, 0, 0, {300, 120}, false, false, false, false},
        {2000, 2000, 0.5, 0, 0, 0, 0, {300, 400}, true, true, true, true},
        {2000, 2000, 0.5, 500, -900, 350, -300, {300, 400}, true, false, false, true},
        {400, 2000, 0.5, 100, 0, 0, 0, {200, 400}, false, true, false, true},
    };
    for (const Case& c : cases) {
        Prepare(c.W, c.H);
        D()->ViewScale = c.scale;
        D()->ViewOffsetX = c.x;
        D()->ViewOffsetY = c.y;
        D()->RenderView(300, 400);
        const std::string label = std::to_string(c.W) + "x" + std::to_string(c.H) + " s" + std::to_string(c.scale) +
                                  " x" + std::to_string(c.x);
        EXPECT_DOUBLE_EQ(D()->ViewOffsetX, c.expectX) << label;
        EXPECT_DOUBLE_EQ(D()->ViewOffsetY, c.expectY) << label;
        EXPECT_EQ(D()->ViewPicture.size(), c.view) << label;
        EXPECT_EQ(D()->btLeft->isEnabled(), c.left) << label;
        EXPECT_EQ(D()->btTop->isEnabled(), c.top) << label;
        EXPECT_EQ(D()->btRight->isEnabled(), c.right) << label;
        EXPECT_EQ(D()->btBottom->isEnabled(), c.bottom) << label;
    }
}

TEST_F(CropEditorTest, ZoomLimitsAndArrows) {
    Prepare(1000, 400);
    D()->FitPicture();
    // The tighter side decides the fit: 300 / 1000 = 0.3, against 400 / 400 = 1.0 for the height.
    EXPECT_DOUBLE_EQ(D()->ViewScale, 0.3);
    D()->btScaleDownClick();
    EXPECT_DOUBLE_EQ(D()->ViewScale, 0.3);   // never below the fit zoom
    D()->ViewScale = 9.5;
    D()->btScaleUpClick();
    // A step beyond the limit is refused whole, not shortened to 10.
    EXPECT_DOUBLE_EQ(D()->ViewScale, 9.5);   // 10.45 would exceed 10
    D()->ViewScale = 1.0;
    D()->ViewOffsetX = 20;
    D()->btScaleUpClick();
    EXPECT_DOUBLE_EQ(D()->ViewScale, 1.1);
    // The offset grows with the zoom, 20 * 1.1 = 22, so the same picture point stays in the
    // middle.
    EXPECT_DOUBLE_EQ(D()->ViewOffsetX, 22);
    Prepare(100, 100);
    D()->ViewScale = 1.05;
    D()->btScaleDownClick();
    EXPECT_DOUBLE_EQ(D()->ViewScale, 1.0);   // a small picture stops at 1.0
    // An arrow step is 10 pixels times the screen scale, here 12.5, well inside the limit of 350
    // for this picture.
    parts.formFacts.ScreenScale = 1.25;
    Prepare(2000, 2000);
    D()->ViewScale = 0.5;
    D()->ViewOffsetX = 0;
    D()->btRightClick();
    EXPECT_DOUBLE_EQ(D()->ViewOffsetX, 12.5);
}

TEST_F(CropEditorTest, ExecuteFitsCutsAndCancels) {
    struct Case {
        int W, H;
        bool cut;
        QSize result;
    };
    const Case cases[] = {{600, 800, false, {300, 400}}, {1000, 400, false, {300, 120}}, {1000, 400, true, {300, 400}}};
    for (const Case& c : cases) {
        QImage picture = CropSource(c.W, c.H);
        // Queued before Execute(), which blocks in its own event loop; the timer fires inside that
        // loop and closes the dialog.
        WhenModal([this, c] {
            // Only the uncut rows test the arrow: a picture opened at its fit zoom has nothing to
            // move to.
            EXPECT_TRUE(D()->btLeft->isEnabled() == false || c.cut);
            if (c.cut) QTest::mouseClick(D()->btCut, Qt::LeftButton);
            QTest::mouseClick(D()->btOK, Qt::LeftButton);
        });
        ASSERT_TRUE(D()->Execute(picture, nullptr));
        // Execute() writes the result back into the caller's picture. The 1000x400 one shrinks to
        // 300x120 when merely fitted, while the cut fills the whole frame.
        EXPECT_EQ(picture.size(), c.result) << c.W << "x" << c.H;
    }
    QImage keep = CropSource(900, 900);
    // Escape makes Execute() return false and leaves the caller's picture at its full size.
    WhenModal([this] { QTest::keyClick(D(), Qt::Key_Escape); });
    EXPECT_FALSE(D()->Execute(keep, nullptr));
    EXPECT_EQ(keep.size(), QSize(900, 900));
}

}  // namespace
