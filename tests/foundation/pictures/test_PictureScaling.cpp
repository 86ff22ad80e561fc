/*
 * Checks picture resizing, from the bare size calculation up to a control that shows a picture.
 * Generated images go through the scaling functions, and the results are compared by size, by
 * single chosen pixels or, for stretching, with the same steps done directly through
 * QImage::scaled. Calls that write to a second image and calls that change the image in place are
 * both covered. The last tests work on encoded pictures, where the result must still load as a
 * JPEG.
 */
#include "PictureFixtures.h"

#include "client/foundation/pictures/PictureCodec.h"
#include "client/foundation/pictures/PictureKinds.h"
#include "client/foundation/pictures/PictureScaling.h"
#include "client/foundation/dialogs/TImage.h"

#include <gtest/gtest.h>

using namespace fixtures;

namespace {
// A picture with sharp detail, so different scaling paths give different pixels.
QImage checker(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    // Cells are 3 pixels wide and 2 high: (3, 0) gives 1 + 0 = 1 and is red, (3, 2) gives 1 + 1 =
    // 2 and is blue.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, ((x / 3 + y / 2) % 2) ? qRgb(250, 10, 10) : qRgb(10, 10, 250));
    return image;
}
}

TEST(PictureScaling, FitSizes)
{
    // A zero area or box side means no limit, and otherwise the tightest limit wins. For 400 x 100
    // with an area of 10,000 the scale is sqrt(10000 / 40000) = 0.5, so 200 x 50; a box width of
    // 100 is tighter and gives 100 x 25, one of 300 changes nothing. Without an area limit a small
    // picture grows to fill the box. A picture without width gives the default QSize, which is
    // invalid and not 0 x 0.
    struct Case { int w, h, area, boxW, boxH; QSize expected; } cases[] = {
        {100, 50, 0, 40, 40, {40, 20}},
        {10, 10, 0, 40, 30, {30, 30}},
        {50, 100, 0, 40, 40, {20, 40}},
        {400, 100, 10000, 0, 0, {200, 50}},
        {400, 100, 10000, 100, 0, {100, 25}},
        {400, 100, 10000, 300, 0, {200, 50}},
        {4000, 3000, 120000, 0, 0, {400, 300}},
        {0, 10, 0, 40, 40, {}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FitPictureSize(c.w, c.h, c.area, c.boxW, c.boxH), c.expected) << c.w << "x" << c.h;

    QImage out;
    // The wrappers take the same area and box limits, followed by the stretch level, and must
    // arrive at the sizes of the table above.
    FitBitmapInto(checker(100, 50), out, 0, 40, 40, 1);
    EXPECT_EQ(out.size(), QSize(40, 20));
    QImage inPlace = checker(400, 100);
    FitBitmapInPlace(inPlace, 10000, 100, 0, 0);
    EXPECT_EQ(inPlace.size(), QSize(100, 25));
}

TEST(PictureScaling, SmallPicturesEnlargeInTwoStepsAtTheHighestLevel)
{
    const QImage small = checker(50, 50);   // 2,500 pixels
    QImage out;
    StretchBitmap(small, out, 100, 100, 2);
    // The reference goes through 200 x 200, twice the target's sides, before it comes down to 100
    // x 100.
    const QImage viaIntermediate = small.scaled(200, 200, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                                       .scaled(100, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const QImage direct = small.scaled(100, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // If both ways gave equal pixels, the next check would pass whichever path the code took, so
    // the test stops here in that case.
    ASSERT_NE(viaIntermediate, direct);
    EXPECT_EQ(out, viaIntermediate);

    // Both sides double as before, so only the pixel count differs: 2,500 still counts as small,
    // 2,550 no longer does.
    const QImage larger = checker(51, 50);   // 2,550 pixels: one stretch
    StretchBitmap(larger, out, 102, 100, 2);
    EXPECT_EQ(out, larger.scaled(102, 100, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));

    // Level 0 is the fast stretch, level 1 the smooth one without the intermediate.
    StretchBitmap(small, out, 100, 100, 0);
    EXPECT_EQ(out, small.scaled(100, 100, Qt::IgnoreAspectRatio, Qt::FastTransformation));
    StretchBitmap(small, out, 100, 100, 1);
    EXPECT_EQ(out, direct);

    // In place: growing small pictures at level 2 the same way; shrinking never.
    QImage grow = small;
    StretchBitmapInPlace(grow, 100, 100, 2);
    EXPECT_EQ(grow, viaIntermediate);
    // The copy shares its pixels with small until it is written to, so the in-place stretch has to
    // detach; small is the reference again below.
    QImage shrink = small;
    StretchBitmapInPlace(shrink, 20, 20, 2);
    EXPECT_EQ(shrink, small.scaled(20, 20, Qt::IgnoreAspectRatio, Qt::SmoothTransformation));
    // One side grows and the other shrinks. Only the size is fixed here, not which path produces
    // the pixels.
    QImage mixed = small;
    StretchBitmapInPlace(mixed, 100, 20, 2);
    EXPECT_EQ(mixed.size(), QSize(100, 20));
}

TEST(PictureScaling, CropToAspect)
{
    // The longer side is cut to the ratio and the other one stays: 300 x 400 at 4:3 keeps the
    // width and gets a height of 300 * 3 / 4 = 225. A picture already in the ratio, or a ratio
    // with a zero part, leaves the size alone.
    struct Case { int w, h, wp, hp; QSize expected; } cases[] = {
        {400, 300, 1, 1, {300, 300}},
        {300, 400, 4, 3, {300, 225}},
        {400, 300, 4, 3, {400, 300}},
        {400, 300, 0, 3, {400, 300}},
    };
    for (const auto& c : cases) {
        QImage image = halves(c.w, c.h);
        CropBitmapToAspect(image, c.wp, c.hp);
        EXPECT_EQ(image.size(), c.expected) << c.w << "x" << c.h << " " << c.wp << ":" << c.hp;
    }
    // The middle part is kept: cutting 400 x 300 to a square removes 50 columns on each side.
    QImage image(400, 300, QImage::Format_RGB32);
    image.fill(Qt::black);
    // Column 50 is the first one kept, so it must land at x = 0. A cut one column off to either
    // side would show black there.
    for (int y = 0; y < 300; ++y)
        image.setPixel(50, y, qRgb(255, 255, 255));
    CropBitmapToAspect(image, 1, 1);
    EXPECT_EQ(image.pixel(0, 150), qRgb(255, 255, 255));
}

TEST(PictureScaling, PngKeepsItsTransparentBorderAndGetsWhiteUnderIt)
{
    QImage png(40, 40, QImage::Format_ARGB32);
    png.fill(qRgba(0, 0, 0, 0));   // transparent black
    for (int y = 10; y < 30; ++y)
        for (int x = 10; x < 30; ++x)
            png.setPixel(x, y, qRgba(0, 200, 0, 255));

    // At double size pixel (2, 2) comes from around (1, 1), well inside the 10 pixel border, and
    // (40, 40) from around (20, 20), inside the opaque square.
    QImage resized = png;
    ResizePngInPlace(resized, 80, 80);
    ASSERT_EQ(resized.size(), QSize(80, 80));
    EXPECT_EQ(qAlpha(resized.pixel(2, 2)), 0);
    // The border stays fully transparent, but its hidden colour turns from black to white.
    EXPECT_EQ(qRgb(qRed(resized.pixel(2, 2)), qGreen(resized.pixel(2, 2)), qBlue(resized.pixel(2, 2))),
              qRgb(255, 255, 255));
    EXPECT_EQ(qAlpha(resized.pixel(40, 40)), 255);
    EXPECT_GT(qGreen(resized.pixel(40, 40)), 150);

    QImage other;
    // At half size the opaque square covers about 5 to 14, so (0, 0) lies outside it and (10, 10)
    // inside.
    ResizePngKeepAlpha(png, other, 20, 20);
    ASSERT_EQ(other.size(), QSize(20, 20));
    EXPECT_EQ(qAlpha(other.pixel(0, 0)), 0);
    EXPECT_EQ(qAlpha(other.pixel(10, 10)), 255);
    // At an unchanged size the source comes back bit for bit, with the black under its transparent
    // border, and replaces the 20 x 20 result of the call before.
    ResizePngKeepAlpha(png, other, 40, 40);
    EXPECT_EQ(other, png);
}

TEST(PictureScaling, ImageControlResizesByPictureKind)
{
    TImage gif;
    ASSERT_TRUE(LoadImageFromBytes(&gif, tinyGif(), PictureKindGif, false));
    // The control's size and the picture's size are separate: the control follows the request
    // while the GIF's own pixels stay as they are.
    ResizeImagePicture(&gif, 30, 20);
    EXPECT_EQ(gif.size(), QSize(30, 20));
    EXPECT_EQ(gif.PictureWidth(), 1) << "a GIF is never resized";

    QByteArray jpeg;
    ASSERT_TRUE(EncodeHBitmapToJpeg(halves(64, 32), jpeg, 90));
    TImage photo;
    ASSERT_TRUE(LoadImageFromBytes(&photo, jpeg, PictureKindJpeg, false));
    // A JPEG stays a JPEG: after the resize the control still holds that kind of graphic, and its
    // bytes must pass as a valid JPEG.
    ResizeImagePicture(&photo, 32, 16);
    EXPECT_EQ(photo.size(), QSize(32, 16));
    EXPECT_EQ(photo.PictureWidth(), 32);
    EXPECT_EQ(photo.GraphicClassName(), "tjpegimage");
    EXPECT_TRUE(VerifyPictureBytes(PictureKindJpeg, photo.JpegBytes()));

    TImage bitmap;
    bitmap.AssignBitmap(halves(10, 10));
    // The picture is stretched to exactly the requested size, so a square may become 25 x 15.
    ResizeImagePicture(&bitmap, 25, 15);
    EXPECT_EQ(bitmap.PictureImage().size(), QSize(25, 15));
    EXPECT_EQ(bitmap.size(), QSize(25, 15));

    TImage png;
    png.AssignPng(halves(10, 10).convertToFormat(QImage::Format_ARGB32));
    ResizeImagePicture(&png, 20, 20);
    EXPECT_EQ(png.PictureImage().size(), QSize(20, 20));
    EXPECT_EQ(png.size(), QSize(20, 20));

    TImage empty;
    empty.resize(5, 5);
    ResizeImagePicture(&empty, 50, 50);
    EXPECT_EQ(empty.size(), QSize(5, 5)) << "no picture: nothing at all changes";
}

TEST(PictureScaling, ResizeJpeg)
{
    QByteArray jpeg;
    ASSERT_TRUE(EncodeHBitmapToJpeg(halves(640, 480), jpeg, 90));
    // The bytes are replaced in place, so each case works on its own copy.
    QByteArray small = jpeg;
    ASSERT_TRUE(ResizeJpeg(small, 64, 48, 2));
    QImage out;
    ASSERT_TRUE(LoadJpegFromBytes(small, out));
    EXPECT_EQ(out.size(), QSize(64, 48));
    // Red near the left edge and blue near the right show that the halves kept their sides. The
    // limits are loose because JPEG does not keep exact colours.
    EXPECT_GT(qRed(out.pixel(5, 24)), 200);
    EXPECT_GT(qBlue(out.pixel(60, 24)), 200);

    QByteArray bigger = jpeg;
    // 640 x 480 to 700 x 500 changes the proportions too; the requested size is taken as given.
    ASSERT_TRUE(ResizeJpeg(bigger, 700, 500, 0));
    ASSERT_TRUE(LoadJpegFromBytes(bigger, out));
    EXPECT_EQ(out.size(), QSize(700, 500));

    QByteArray broken = jpeg.left(100);
    // The first 100 bytes alone do not decode. The call reports failure and leaves the caller's
    // bytes as they were.
    EXPECT_FALSE(ResizeJpeg(broken, 10, 10, 2));
    EXPECT_EQ(broken, jpeg.left(100));
}
