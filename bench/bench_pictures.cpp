// The photo path: a 12-megapixel camera JPEG decoded, fitted into a 300 x 400 thumbnail box and
// encoded again, once through the full decode and once through the decoder's own reduction.
#include "bench/BenchMain.h"
#include "client/chat/files/SmiliesPack.h"
#include "client/foundation/pictures/PictureCodec.h"
#include "client/foundation/pictures/PictureScaling.h"

#include <QImage>
#include <QPainter>
#include <QRadialGradient>
#include <benchmark/benchmark.h>

namespace {

// Times the work of turning one large photo into a thumbnail JPEG, and separately the parsing of
// an emoticon pack. The photo comes from a generator that runs once per process, so the photo
// benchmarks work on the same bytes and their times can be compared. The first two run decode, fit
// and encode with different decoders, the third hands the job to a single resize call, and the
// stage benchmarks prepare their input before the loop where a stage needs some.
constexpr int kPhotoWidth = 4000;
constexpr int kPhotoHeight = 3000;
constexpr int kBoxWidth = 300;
constexpr int kBoxHeight = 400;

// Smooth gradients with fine noise on top, compressing about as a real photo does.
const QByteArray& photo()
{
    // A function-local static is built on the first call and kept, so later callers get a
    // reference to the same bytes without painting or encoding again.
    static const QByteArray jpeg = [] {
        QImage image(kPhotoWidth, kPhotoHeight, QImage::Format_RGB32);
        QPainter painter(&image);
        // The centre is (1600, 1200) and the radius 2800. The far corner (4000, 3000) lies 3000
        // away, past the last stop, and takes that stop's colour because gradients pad by default.
        QRadialGradient gradient(QPointF(kPhotoWidth * 0.4, kPhotoHeight * 0.4), kPhotoWidth * 0.7);
        gradient.setColorAt(0, QColor(250, 220, 170));
        gradient.setColorAt(0.5, QColor(90, 140, 200));
        gradient.setColorAt(1, QColor(20, 60, 30));
        painter.fillRect(image.rect(), gradient);
        // Painting has to finish before the loop below writes to the pixels directly.
        painter.end();
        quint32 seed = 7;
        for (int y = 0; y < kPhotoHeight; ++y) {
            // Format_RGB32 stores one 32-bit value per pixel in the layout of QRgb, which is what
            // makes this cast valid.
            auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < kPhotoWidth; ++x) {
                // Unsigned arithmetic wraps modulo 2^32, so with a fixed seed each run produces
                // the same noise.
                seed = seed * 1664525u + 1013904223u;
                // The top four bits give 0 to 15, shifted to -8 to 7. The first pixel's seed
                // becomes 1025555898, whose top bits are 3, so n is -5.
                const int n = int(seed >> 28) - 8;
                const QRgb p = line[x];
                // One n goes to all three channels, which mostly shifts brightness rather than
                // hue. Clamping stops a channel from spilling into its neighbour: 250 + 7 becomes
                // 255, not 257.
                line[x] = qRgb(qBound(0, qRed(p) + n, 255), qBound(0, qGreen(p) + n, 255), qBound(0, qBlue(p) + n, 255));
            }
        }
        QByteArray bytes;
        EncodeHBitmapToJpeg(image, bytes, 90);
        return bytes;
    }();
    return jpeg;
}

void BM_FullDecodeFitEncode(benchmark::State& state)
{
    // Fetched ahead of the loop so that generating the photo is not timed.
    const QByteArray& jpeg = photo();
    for (auto _ : state) {
        QImage bitmap;
        if (!DecodeImageToBitmap(jpeg, bitmap, true))
            state.SkipWithError("decode failed");
        FitBitmapInPlace(bitmap, 0, kBoxWidth, kBoxHeight, 1);
        QByteArray out;
        EncodeHBitmapToJpeg(bitmap, out, 90);
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["photo_bytes"] = double(jpeg.size());
}
BENCHMARK(BM_FullDecodeFitEncode)->Unit(benchmark::kMillisecond)->MinTime(MeasuringMinTime(2.0));

void BM_ScaledDecodeFitEncode(benchmark::State& state)
{
    const QByteArray& jpeg = photo();
    // Computed from the constants the photo was painted with, so no decode is needed to learn its
    // size.
    const QSize target = FitPictureSize(kPhotoWidth, kPhotoHeight, 0, kBoxWidth, kBoxHeight);
    for (auto _ : state) {
        QImage bitmap;
        if (!DecodeJpegScaled(jpeg, target.width(), target.height(), bitmap))
            state.SkipWithError("decode failed");
        // The same fit and encode as in the full path, so a difference in time comes from the
        // decoder and the size of the bitmap it passes on.
        FitBitmapInPlace(bitmap, 0, kBoxWidth, kBoxHeight, 1);
        QByteArray out;
        EncodeHBitmapToJpeg(bitmap, out, 90);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_ScaledDecodeFitEncode)->Unit(benchmark::kMillisecond)->MinTime(MeasuringMinTime(2.0));

void BM_ResizeJpegToThumbnail(benchmark::State& state)
{
    const QSize target = FitPictureSize(kPhotoWidth, kPhotoHeight, 0, kBoxWidth, kBoxHeight);
    for (auto _ : state) {
        // This copy shares its data with the cached photo. A write through it detaches first, so
        // each pass starts from the full-size JPEG.
        QByteArray jpeg = photo();
        ResizeJpeg(jpeg, target.width(), target.height(), 2);
        benchmark::DoNotOptimize(jpeg.data());
    }
}
BENCHMARK(BM_ResizeJpegToThumbnail)->Unit(benchmark::kMillisecond)->MinTime(MeasuringMinTime(2.0));

// The three stages of the full path on their own.
void BM_StageFullDecode(benchmark::State& state)
{
    for (auto _ : state) {
        QImage bitmap;
        DecodeImageToBitmap(photo(), bitmap, true);
        benchmark::DoNotOptimize(bitmap.constBits());
    }
}
BENCHMARK(BM_StageFullDecode)->Unit(benchmark::kMillisecond)->MinTime(MeasuringMinTime(2.0));

void BM_StageSmoothFit(benchmark::State& state)
{
    // Decoded once outside the loop. The fit writes to a separate image, so the same source serves
    // each iteration.
    QImage full;
    DecodeImageToBitmap(photo(), full, false);
    for (auto _ : state) {
        QImage thumb;
        FitBitmapInto(full, thumb, 0, kBoxWidth, kBoxHeight, 1);
        benchmark::DoNotOptimize(thumb.constBits());
    }
}
BENCHMARK(BM_StageSmoothFit)->Unit(benchmark::kMillisecond)->MinTime(MeasuringMinTime(2.0));

void BM_StageEncodeThumbnail(benchmark::State& state)
{
    QImage thumb;
    DecodeImageToBitmap(photo(), thumb, false);
    // Shrinks the decoded photo before timing starts, leaving only the encode inside the loop.
    FitBitmapInPlace(thumb, 0, kBoxWidth, kBoxHeight, 1);
    for (auto _ : state) {
        QByteArray out;
        EncodeHBitmapToJpeg(thumb, out, 90);
        benchmark::DoNotOptimize(out.data());
    }
}
BENCHMARK(BM_StageEncodeThumbnail)->Unit(benchmark::kMicrosecond)->MinTime(MeasuringMinTime(1.0));

// An emoticon pack of ten 35-byte GIFs, each one pixel on a screen of 10,000 x 10,000, and one
// real emoticon: the pack is parsed at every start from the cache.
void BM_ParsePackOfTinyGifsOnAGiganticScreen(benchmark::State& state)
{
    QByteArray bomb = QByteArray::fromHex("47494638396110271027800000000000ffffff2c00000000010001000002024401003b");
    sSmiliesPackSource source;
    source.groups = {QStringLiteral("A")};
    for (int i = 0; i < 10; ++i)
        source.smilies.push_back({0, QStringLiteral("b%1").arg(i), 0, bomb});
    source.smilies.push_back({0, QStringLiteral("fine"), 0, QByteArray::fromHex(
        "47494638396101000100800000000000ffffff2c00000000010001000002024401003b")});
    const QByteArray pack = EncodeSmiliesPack(source);
    for (auto _ : state) {
        // A new object per iteration keeps results of an earlier parse out of the next one. Its
        // construction and destruction are part of the measured time.
        hvSmilies smilies;
        smilies.PackData = pack;
        benchmark::DoNotOptimize(smilies.ParsePack(false));
    }
}
BENCHMARK(BM_ParsePackOfTinyGifsOnAGiganticScreen)->Unit(benchmark::kMillisecond);

} // namespace
