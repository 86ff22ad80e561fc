#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "client/foundation/pictures/PictureDecoding.h"
#include "imageviewer/ViewerPicture.h"
#include "tests/imageviewer/ViewerFixtures.h"

using namespace viewerfixtures;

namespace {

// 64 x 32: green band on top, red left half, blue right half.
const QByteArray& plainJpeg()
{
    static const QByteArray jpeg = jpegOf(marked(64, 32));
    return jpeg;
}

TEST(ViewerPicture, QuarterTurnOrientationsAreAppliedOthersLeftAsStored)
{
    const struct {
        int orientation;
        bool motorola;
        QSize size;
        QPoint greenAt;   // where the green band ends up
        int expectedOrientation;
    } cases[] = {
        {6, false, {32, 64}, {28, 32}, 6},   // a quarter clockwise: the top band is on the right
        {8, false, {32, 64}, {3, 32}, 8},    // a quarter anticlockwise: on the left
        {6, true, {32, 64}, {28, 32}, 6},    // the same in Motorola byte order
        {8, true, {32, 64}, {3, 32}, 8},
        {3, false, {64, 32}, {32, 3}, 0},    // the half turn is left as stored
        {5, false, {64, 32}, {32, 3}, 0},    // so are the mirrored ones
        {7, false, {64, 32}, {32, 3}, 0},
        {1, false, {64, 32}, {32, 3}, 0},
    };
    for (const auto& c : cases) {
        ViewerPicture picture;
        ASSERT_TRUE(picture.LoadBytes(withExifOrientation(plainJpeg(), c.orientation, c.motorola), QSize()))
            << c.orientation;
        EXPECT_EQ(picture.Orientation(), c.expectedOrientation) << c.orientation;
        EXPECT_EQ(picture.Size(), c.size) << c.orientation;
        const QImage& full = picture.FullSize();
        ASSERT_EQ(full.size(), c.size) << c.orientation;
        EXPECT_TRUE(near(full.pixel(c.greenAt), qRgb(0, 200, 0))) << c.orientation << " " << std::hex << full.pixel(c.greenAt);
    }
}

// An EXIF segment whose orientation entry ends where the segment ends is read; one byte less and
// the entry lies past the segment: the picture then loads unturned instead of reading beyond it.
TEST(ViewerPicture, AnExifEntryPastItsSegmentIsNotRead)
{
    const QByteArray good = withExifOrientation(plainJpeg(), 6);
    // SOI, APP1 marker, length (2), "Exif\0\0" (6), TIFF header (8), count (2), entry (12), next (4).
    const int segmentLength = (uchar(good[4]) << 8) | uchar(good[5]);
    ASSERT_EQ(segmentLength, 2 + 6 + 8 + 2 + 12 + 4);
    const struct {
        const char* name;
        int cut;              // bytes taken off the end of the segment
        int expected;
    } cases[] = {{"whole", 0, 6}, {"without the next-directory link", 4, 6}, {"entry one byte short", 5, 0}};
    for (const auto& c : cases) {
        QByteArray bytes = good.left(4);
        const int length = segmentLength - c.cut;
        bytes += char(length >> 8);
        bytes += char(length & 0xFF);
        bytes += good.mid(6, length - 2);
        bytes += good.mid(4 + segmentLength);
        ViewerPicture picture;
        ASSERT_TRUE(picture.LoadBytes(bytes, QSize())) << c.name;
        EXPECT_EQ(picture.Orientation(), c.expected) << c.name;
    }
    // A directory offset or entry count that points anywhere is no reason to fail either.
    QByteArray wild = good;
    wild[6 + 6 + 4] = char(0xF0);   // the first directory's offset far past the segment
    ViewerPicture picture;
    ASSERT_TRUE(picture.LoadBytes(wild, QSize()));
    EXPECT_EQ(picture.Orientation(), 0);
    QByteArray many = good;
    many[6 + 6 + 8] = char(0xFF);   // 255 entries announced, one present
    many[6 + 6 + 8 + 1] = char(0xFF);
    ASSERT_TRUE(picture.LoadBytes(many, QSize()));
    EXPECT_EQ(picture.Orientation(), 6);   // found before the count runs out of the segment
}

TEST(ViewerPicture, AJpegWithoutExifLoadsUnturned)
{
    ViewerPicture picture;
    ASSERT_TRUE(picture.LoadBytes(plainJpeg(), QSize()));
    EXPECT_EQ(picture.Size(), QSize(64, 32));
    EXPECT_EQ(picture.Orientation(), 0);
    EXPECT_TRUE(near(picture.FullSize().pixel(10, 20), qRgb(230, 0, 0)));
    EXPECT_TRUE(near(picture.FullSize().pixel(50, 20), qRgb(0, 0, 230)));
}

TEST(ViewerPicture, CutOffDamagedAndOversizedPicturesAreRefused)
{
    const QByteArray jpeg = plainJpeg();
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"cut off before its end", jpeg.left(jpeg.size() - 40)},
        {"only the end marker missing", jpeg.left(jpeg.size() - 2)},
        {"no picture at all", QByteArray("just some text that is not a picture at all")},
        {"header claims one pixel past the limit", withFrameSize(jpeg, 10001, 10000)},
        {"header claims 65535 x 65535", withFrameSize(jpeg, 65535, 65535)},
    };
    static_assert(MaxDecodedPixels == 100'000'000);
    for (const auto& c : cases) {
        ViewerPicture picture;
        EXPECT_FALSE(picture.LoadBytes(c.bytes, QSize(800, 600))) << c.name;
        EXPECT_TRUE(picture.IsEmpty()) << c.name;
    }
}

TEST(ViewerPicture, AFailedLoadKeepsThePictureShown)
{
    ViewerPicture picture;
    ASSERT_TRUE(picture.LoadBytes(plainJpeg(), QSize()));
    EXPECT_FALSE(picture.LoadBytes(plainJpeg().left(100), QSize()));
    EXPECT_EQ(picture.Size(), QSize(64, 32));
}

TEST(ViewerPicture, FilesPastTheSizeLimitAreNotRead)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/huge.jpg";
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(plainJpeg());
        ASSERT_TRUE(file.resize(ViewerPicture::MaxFileSize + 1));   // sparse: costs no disk
    }
    ViewerPicture picture;
    EXPECT_FALSE(picture.Load(path, QSize(800, 600)));
    EXPECT_FALSE(picture.Load(dir.path() + "/missing.jpg", QSize(800, 600)));
    ASSERT_TRUE(writeFile(dir.path() + "/fine.jpg", plainJpeg()));
    EXPECT_TRUE(picture.Load(dir.path() + "/fine.jpg", QSize(800, 600)));
}

TEST(ViewerPicture, ALargePhotoIsDecodedReducedForFittingAndWholeForZooming)
{
    // 1600 x 1200 into 400 x 300: a quarter is all the fitted view shows.
    ViewerPicture picture;
    ASSERT_TRUE(picture.LoadBytes(jpegOf(marked(1600, 1200), 80), QSize(400, 300)));
    EXPECT_EQ(picture.Size(), QSize(1600, 1200));
    EXPECT_FALSE(picture.HasFullSize());
    const QImage& reduced = picture.Detail(0.25);
    EXPECT_EQ(reduced.size(), QSize(400, 300));
    EXPECT_TRUE(near(reduced.pixel(100, 200), qRgb(230, 0, 0)));
    EXPECT_FALSE(picture.HasFullSize());
    // More detail than the reduced bitmap holds brings the whole picture.
    EXPECT_EQ(picture.Detail(0.3).size(), QSize(1600, 1200));
    EXPECT_TRUE(picture.HasFullSize());
    // The reduced one still serves the fitted view.
    EXPECT_EQ(picture.Detail(0.25).size(), QSize(400, 300));
}

TEST(ViewerPicture, AReducedDecodeOfATurnedPhotoIsTurnedToo)
{
    ViewerPicture picture;
    ASSERT_TRUE(picture.LoadBytes(withExifOrientation(jpegOf(marked(1600, 800), 80), 6), QSize(200, 400)));
    EXPECT_EQ(picture.Size(), QSize(800, 1600));
    const QImage& reduced = picture.Detail(0.25);
    EXPECT_EQ(reduced.size(), QSize(200, 400));
    EXPECT_TRUE(near(reduced.pixel(190, 200), qRgb(0, 200, 0)));   // the top band turned to the right
}

TEST(ViewerPicture, OtherPictureFormatsInAJpgFileAreShownToo)
{
    QByteArray png;
    {
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        marked(40, 20).save(&buffer, "png");
    }
    ViewerPicture picture;
    ASSERT_TRUE(picture.LoadBytes(png, QSize(800, 600)));
    EXPECT_EQ(picture.Size(), QSize(40, 20));
    EXPECT_TRUE(picture.HasFullSize());
}

} // namespace
