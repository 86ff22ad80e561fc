// The sending thread's picture work: the rectangle that changed, the JPEG within the record's
// limit, and the viewer's image that follows the screen.
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include "client/foundation/pictures/PictureCodec.h"
#include "client/media/ScreenSharingWire.h"
#include "client/media/ScreenFrameEncoder.h"

namespace {

QImage plain(int w, int h, QColor colour = QColor(30, 60, 90))
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(colour);
    return image;
}

QImage noise(int w, int h, quint32 seed)
{
    QImage image(w, h, QImage::Format_RGB32);
    QRandomGenerator random(seed);
    for (int y = 0; y < h; ++y) {
        auto* row = reinterpret_cast<quint32*>(image.scanLine(y));
        for (int x = 0; x < w; ++x)
            row[x] = 0xFF000000u | (random.generate() & 0xFFFFFFu);
    }
    return image;
}

}  // namespace

TEST(ScreenFrameEncoder, TheChangedRectangleBoundsEveryChangedPixel)
{
    struct Case {
        const char* what;
        QList<QPoint> changed;
        QRect want;
    } cases[] = {
        {"nothing", {}, QRect()},
        {"the first pixel", {QPoint(0, 0)}, QRect(0, 0, 1, 1)},
        {"the last pixel", {QPoint(99, 59)}, QRect(99, 59, 1, 1)},
        {"two corners", {QPoint(99, 0), QPoint(0, 59)}, QRect(0, 0, 100, 60)},
        {"a pixel inside", {QPoint(40, 30)}, QRect(40, 30, 1, 1)},
        {"two apart on a row", {QPoint(10, 5), QPoint(20, 5)}, QRect(10, 5, 11, 1)},
        // Rows between the first and the last changed one that did not change leave the sides alone.
        {"a diagonal", {QPoint(50, 10), QPoint(5, 20), QPoint(70, 40)}, QRect(QPoint(5, 10), QPoint(70, 40))},
    };
    for (const Case& c : cases) {
        const QImage reference = plain(100, 60);
        QImage capture = reference.copy();
        for (const QPoint& p : c.changed)
            capture.setPixel(p, qRgb(200, 10, 10));
        EXPECT_EQ(ScreenFrameEncoder::ChangedRect(reference, capture), c.want) << c.what;
    }
}

TEST(ScreenFrameEncoder, AChangeInOneColourChannelCounts)
{
    const QImage reference = plain(8, 8, QColor(10, 20, 30));
    for (int channel = 0; channel < 3; ++channel) {
        QImage capture = reference.copy();
        const int rgb[3] = {10 + (channel == 0), 20 + (channel == 1), 30 + (channel == 2)};
        capture.setPixel(3, 4, qRgb(rgb[0], rgb[1], rgb[2]));
        EXPECT_EQ(ScreenFrameEncoder::ChangedRect(reference, capture), QRect(3, 4, 1, 1)) << "channel " << channel;
    }
}

TEST(ScreenFrameEncoder, AJpegOverTheLimitIsMadeAgainAtLowerQualityUntilItFits)
{
    // Noise at quality 90 makes several megabytes.
    const QImage screen = noise(1920, 1080, 7);
    QByteArray first;
    ASSERT_TRUE(EncodeBitmapRectToJpeg(screen, screen.rect(), first, 90));
    ASSERT_GT(first.size(), screenwire::MaxRecordJpegBytes);
    const QByteArray jpeg = ScreenFrameEncoder::EncodeWithinLimit(screen, screen.rect(), 90);
    EXPECT_LE(jpeg.size(), screenwire::MaxRecordJpegBytes);
    // Only as far down as needed: ten more points of quality would not have fitted.
    int fitting = 90;
    QByteArray probe;
    while (fitting > 3) {
        fitting = std::max(3, fitting - 10);
        ASSERT_TRUE(EncodeBitmapRectToJpeg(screen, screen.rect(), probe, fitting));
        if (probe.size() <= screenwire::MaxRecordJpegBytes)
            break;
    }
    EXPECT_EQ(jpeg, probe) << "quality " << fitting;
    QImage decoded;
    ASSERT_TRUE(DecodeJpegWithin(jpeg, 1920, 1080, decoded));
    EXPECT_EQ(decoded.size(), QSize(1920, 1080));
}

TEST(ScreenFrameEncoder, ARectangleOfTheScreenIsEncodedInPlace)
{
    QImage screen = plain(200, 100, Qt::white);
    QPainter(&screen).fillRect(QRect(50, 20, 40, 30), QColor(0, 0, 255));
    const QByteArray jpeg = ScreenFrameEncoder::EncodeWithinLimit(screen, QRect(50, 20, 40, 30), 90);
    QImage decoded;
    ASSERT_TRUE(DecodeJpegWithin(jpeg, 40, 30, decoded));
    EXPECT_EQ(decoded.size(), QSize(40, 30));
    const QColor middle = decoded.pixelColor(20, 15);
    EXPECT_LT(middle.red(), 20);
    EXPECT_GT(middle.blue(), 235);
    // A rectangle that leaves the bitmap encodes nothing.
    EXPECT_TRUE(ScreenFrameEncoder::EncodeWithinLimit(screen, QRect(180, 90, 40, 30), 90).isEmpty());
}

TEST(ScreenFrameEncoder, TheFirstRecordIsWholeThenOnlyChangesAndTheReferenceFollowsTheScreen)
{
    ScreenFrameEncoder encoder;
    QByteArray data;
    int x = -1, y = -1;
    QImage screen = plain(320, 200);
    encoder.Encode(screen, 7, data, x, y);
    QImage decoded;
    ASSERT_TRUE(DecodeJpegWithin(data, 320, 200, decoded));
    EXPECT_EQ(decoded.size(), QSize(320, 200));
    EXPECT_EQ(x, 0);
    EXPECT_EQ(y, 0);
    EXPECT_EQ(encoder.Reference(), screen);

    // Nothing changed: no picture.
    encoder.Encode(screen, 7, data, x, y);
    EXPECT_TRUE(data.isEmpty());

    // A window moved: only its rectangle.
    QPainter(&screen).fillRect(QRect(100, 50, 30, 20), Qt::yellow);
    encoder.Encode(screen, 7, data, x, y);
    ASSERT_TRUE(DecodeJpegWithin(data, 320, 200, decoded));
    EXPECT_EQ(decoded.size(), QSize(30, 20));
    EXPECT_EQ(QPoint(x, y), QPoint(100, 50));
    // The reference is the screen itself, not what the JPEG made of it.
    EXPECT_EQ(encoder.Reference(), screen);
    encoder.Encode(screen, 7, data, x, y);
    EXPECT_TRUE(data.isEmpty());

    // Another mode, or another size, starts over with a whole image.
    encoder.Encode(screen, 8, data, x, y);
    ASSERT_TRUE(DecodeJpegWithin(data, 320, 200, decoded));
    EXPECT_EQ(decoded.size(), QSize(320, 200));
    const QImage smaller = plain(160, 100);
    encoder.Encode(smaller, 8, data, x, y);
    ASSERT_TRUE(DecodeJpegWithin(data, 160, 100, decoded));
    EXPECT_EQ(decoded.size(), QSize(160, 100));
    EXPECT_EQ(encoder.Reference(), smaller);
}

// The reference shares the capture's pixels instead of copying a whole frame into fresh memory; a
// screen written into afterwards gets pixels of its own, and the next record still sees the change.
TEST(ScreenFrameEncoder, TheReferenceSharesTheCaptureAndAScreenWrittenLaterIsItsOwn)
{
    ScreenFrameEncoder encoder;
    QByteArray data;
    int x = -1, y = -1;
    QImage screen = plain(320, 200);
    for (const int mode : {7, 8}) {
        encoder.Encode(screen, mode, data, x, y);
        ASSERT_FALSE(data.isEmpty());
        EXPECT_EQ(encoder.Reference().constBits(), screen.constBits()) << mode;
    }
    const QImage before = screen.copy();
    QPainter(&screen).fillRect(QRect(10, 20, 5, 6), Qt::red);
    EXPECT_NE(encoder.Reference().constBits(), screen.constBits());
    EXPECT_EQ(encoder.Reference(), before);
    encoder.Encode(screen, 8, data, x, y);
    QImage decoded;
    ASSERT_TRUE(DecodeJpegWithin(data, 320, 200, decoded));
    EXPECT_EQ(decoded.size(), QSize(5, 6));
    EXPECT_EQ(QPoint(x, y), QPoint(10, 20));
    EXPECT_EQ(encoder.Reference().constBits(), screen.constBits());
    // The same pixels given again: nothing changed.
    encoder.Encode(screen, 8, data, x, y);
    EXPECT_TRUE(data.isEmpty());
}

TEST(ScreenFrameEncoder, AJpegFromAPeerLargerThanItsBoundsIsRefusedBeforeDecoding)
{
    const QImage screen = plain(64, 48);
    QByteArray jpeg;
    ASSERT_TRUE(EncodeBitmapRectToJpeg(screen, screen.rect(), jpeg, 80));
    QImage out;
    struct Case {
        int maxW, maxH;
        bool ok;
    } cases[] = {{64, 48, true}, {63, 48, false}, {64, 47, false}, {1000, 1000, true}, {0, 48, false}};
    for (const Case& c : cases) {
        out = QImage();
        EXPECT_EQ(DecodeJpegWithin(jpeg, c.maxW, c.maxH, out), c.ok) << c.maxW << "x" << c.maxH;
        EXPECT_EQ(out.isNull(), !c.ok);
    }
    EXPECT_FALSE(DecodeJpegWithin(jpeg.left(jpeg.size() / 2), 64, 48, out)) << "a cut-off picture";
}
