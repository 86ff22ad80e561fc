#include "PictureFixtures.h"

#include "client/foundation/pictures/PictureCodec.h"
#include "client/foundation/pictures/PictureScaling.h"

#include <QTransform>
#include <gtest/gtest.h>
#include <thread>

using namespace fixtures;

namespace {
// Every pixel different, so any pixel put in a wrong place shows.
QImage numbered(int width, int height, QImage::Format format)
{
    QImage image(width, height, format);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, qRgba(x & 0xFF, y & 0xFF, (x >> 8) * 16 + (y >> 8), 255 - (x + y) % 7));
    return image;
}

// Runs the body on a fresh thread, whose scratch memory is still empty.
template <typename Body>
void onFreshThread(Body body)
{
    std::thread worker(body);
    worker.join();
}
}

TEST(PictureScaling, QuarterTurnsMatchTheImageTransform)
{
    // Sizes across the tile edges, a single column and a single row.
    const QSize sizes[] = {{37, 70}, {64, 33}, {1, 5}, {9, 1}, {100, 100}};
    const QImage::Format formats[] = {QImage::Format_RGB32, QImage::Format_ARGB32};
    for (const QImage::Format format : formats)
        for (const QSize size : sizes)
            for (const int turns : {1, 3}) {
                const QImage source = numbered(size.width(), size.height(), format);
                const QImage expected = source.transformed(QTransform().rotate(turns == 1 ? 90 : 270));
                QImage turned;
                TurnBitmapQuarter(source, turned, turns);
                EXPECT_EQ(turned.size(), size.transposed());
                EXPECT_EQ(turned.format(), format);
                EXPECT_TRUE(turned == expected) << size.width() << "x" << size.height() << " turns " << turns;
            }
}

TEST(PictureScaling, QuarterTurnWritesIntoAFittingDestination)
{
    const QImage source = numbered(30, 20, QImage::Format_RGB32);
    QImage destination(20, 30, QImage::Format_RGB32);
    destination.fill(Qt::black);
    const uchar* memory = destination.constBits();
    TurnBitmapQuarter(source, destination, 1);
    EXPECT_EQ(destination.constBits(), memory);
    EXPECT_TRUE(destination == source.transformed(QTransform().rotate(90)));

    // A destination of the wrong size, or shared with another image, is replaced, and the other
    // image keeps its pixels.
    QImage wrong(30, 20, QImage::Format_RGB32);
    TurnBitmapQuarter(source, wrong, 3);
    EXPECT_TRUE(wrong == source.transformed(QTransform().rotate(270)));
    QImage shared(20, 30, QImage::Format_RGB32);
    shared.fill(Qt::green);
    const QImage keeper = shared;
    TurnBitmapQuarter(source, shared, 1);
    EXPECT_TRUE(shared == source.transformed(QTransform().rotate(90)));
    EXPECT_EQ(keeper.pixel(0, 0), qRgb(0, 255, 0));

    // No quarter turn: the source as it is.
    for (const int turns : {0, 2, 4, -1}) {
        QImage same;
        TurnBitmapQuarter(source, same, turns);
        EXPECT_TRUE(same == source) << turns;
    }
}

TEST(PictureCodec, ScratchBitmapsReuseTheirMemory)
{
    onFreshThread([] {
        EXPECT_EQ(ScratchBitmapKeptBytes(), 0);
        const QImage first = ScratchBitmap(ScratchDecoded, 100, 50);
        ASSERT_EQ(first.size(), QSize(100, 50));
        EXPECT_EQ(first.format(), QImage::Format_RGB32);
        const uchar* memory = first.constBits();
        EXPECT_EQ(ScratchBitmapKeptBytes(), 100 * 50 * 4);
        // The same bytes in another shape, or fewer, come from the same memory.
        EXPECT_EQ(ScratchBitmap(ScratchDecoded, 50, 100).constBits(), memory);
        EXPECT_EQ(ScratchBitmap(ScratchDecoded, 40, 40).constBits(), memory);
        EXPECT_EQ(ScratchBitmapKeptBytes(), 100 * 50 * 4);
        // Another slot has memory of its own.
        const QImage turned = ScratchBitmap(ScratchTurned, 10, 10);
        EXPECT_NE(turned.constBits(), memory);
        EXPECT_EQ(ScratchBitmapKeptBytes(), 100 * 50 * 4 + 10 * 10 * 4);
        // A larger picture makes the slot grow.
        EXPECT_EQ(ScratchBitmap(ScratchDecoded, 200, 50).size(), QSize(200, 50));
        EXPECT_EQ(ScratchBitmapKeptBytes(), 200 * 50 * 4 + 10 * 10 * 4);
        // Empty sizes and unknown slots keep nothing.
        EXPECT_TRUE(ScratchBitmap(ScratchDecoded, 0, 10).isNull());
        EXPECT_TRUE(ScratchBitmap(ScratchDecoded, 10, -1).isNull());
        const QImage stray = ScratchBitmap(ScratchSlotCount, 30, 30);
        EXPECT_EQ(stray.size(), QSize(30, 30));
        EXPECT_EQ(ScratchBitmapKeptBytes(), 200 * 50 * 4 + 10 * 10 * 4);
    });
}

TEST(PictureCodec, ScratchMemoryStaysWithinItsBound)
{
    onFreshThread([] {
        constexpr int width = 1024;               // one line is 4096 bytes
        constexpr qsizetype line = width * 4;
        const QImage small = ScratchBitmap(ScratchTurned, width, 1);
        ASSERT_FALSE(small.isNull());
        // All slots together exactly at the bound: kept.
        const int atBound = int((ScratchBitmapMaxBytes - line) / line);
        const uchar* kept = ScratchBitmap(ScratchDecoded, width, atBound).constBits();
        ASSERT_NE(kept, nullptr);
        EXPECT_EQ(ScratchBitmapKeptBytes(), ScratchBitmapMaxBytes);
        // One line past it: the picture gets memory of its own, the slot keeps what it had.
        QImage beyond = ScratchBitmap(ScratchDecoded, width, atBound + 1);
        ASSERT_EQ(beyond.size(), QSize(width, atBound + 1));
        EXPECT_NE(beyond.constBits(), kept);
        EXPECT_EQ(ScratchBitmapKeptBytes(), ScratchBitmapMaxBytes);
        beyond = QImage();
        EXPECT_EQ(ScratchBitmap(ScratchDecoded, width, atBound).constBits(), kept);
    });
    onFreshThread([] {
        // A single picture above the bound is never kept.
        const int lines = int(ScratchBitmapMaxBytes / (1024 * 4)) + 1;
        const QImage big = ScratchBitmap(ScratchDecoded, 1024, lines);
        EXPECT_EQ(big.size(), QSize(1024, lines));
        EXPECT_EQ(ScratchBitmapKeptBytes(), 0);
    });
}

TEST(PictureCodec, ScaledJpegDecodeIntoScratchMemory)
{
    onFreshThread([] {
        QByteArray jpeg;
        ASSERT_TRUE(EncodeHBitmapToJpeg(halves(800, 600), jpeg, 90));
        QImage own, first, second;
        ASSERT_TRUE(DecodeJpegScaled(jpeg, 101, 75, own));
        ASSERT_TRUE(DecodeJpegScaled(jpeg, 101, 75, first, ScratchDecoded));
        EXPECT_TRUE(first == own);
        const uchar* memory = first.constBits();
        first = QImage();
        ASSERT_TRUE(DecodeJpegScaled(jpeg, 101, 75, second, ScratchDecoded));
        EXPECT_EQ(second.constBits(), memory);
        EXPECT_TRUE(second == own);
        // A refused picture leaves the image as it was.
        EXPECT_FALSE(DecodeJpegScaled(jpeg.left(jpeg.size() / 2), 101, 75, second, ScratchDecoded));
        EXPECT_EQ(second.size(), own.size());
    });
}
