// Screen sharing's sending side on a 1920 x 1080 screen (a virtual X display of the benchmark's
// own, with a desktop picture and a window on it): one record as the sending thread makes it,
// while a window moves across the screen — the copy of the screen, the search for what changed
// and the JPEG of that rectangle within the record's limit — and the full-frame encode set
// beside TurboJPEG's own encode of the same pixels.
//
// Goals: at least 20 records a second on one core for the moving window, and a whole record, a
// session's first (a new encoder each time, BM_FirstRecordVersusTurboJpeg) as well as one after a
// change of mode (BM_FullFrameRecordVersusTurboJpeg), within 1.1 times TurboJPEG's own encode,
// the two measured in turns.
#include "bench/BenchMain.h"
#include "client/media/ScreenSharingWire.h"
#include "client/media/ScreenFrameEncoder.h"
#include "platform/ScreenCapture.h"
#include "tests/support/VirtualDisplay.h"

#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <ctime>
#include <memory>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A desktop as a person has one: a gradient wallpaper, a few icons, a text window; and a second
// window, 640 x 400, with text and a toolbar, that the user drags.
QImage desktopPicture()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient wallpaper(0, 0, kWidth, kHeight);
    wallpaper.setColorAt(0, QColor(30, 70, 120));
    wallpaper.setColorAt(1, QColor(120, 40, 90));
    p.fillRect(image.rect(), wallpaper);
    for (int i = 0; i < 8; ++i) {
        p.fillRect(QRect(30, 30 + i * 110, 64, 64), QColor(220, 200 - i * 15, 80 + i * 20));
        p.setPen(Qt::white);
        p.drawText(QRect(10, 100 + i * 110, 104, 20), Qt::AlignCenter, QStringLiteral("Document %1").arg(i));
    }
    p.fillRect(QRect(1100, 150, 700, 800), Qt::white);
    p.setPen(Qt::black);
    for (int line = 0; line < 45; ++line)
        p.drawText(QPoint(1120, 180 + line * 17), QStringLiteral("%1  The quick brown fox jumps over the lazy dog, again and again.").arg(line));
    return image;
}

QImage windowPicture()
{
    QImage image(640, 400, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(245, 245, 240));
    p.fillRect(QRect(0, 0, 640, 28), QColor(60, 90, 160));
    p.setPen(Qt::white);
    p.drawText(QPoint(10, 19), QStringLiteral("Notes - editor"));
    p.setPen(QColor(30, 30, 30));
    for (int line = 0; line < 20; ++line)
        p.drawText(QPoint(12, 50 + line * 17), QStringLiteral("Line %1: remote screens are shared one rectangle at a time.").arg(line));
    return image;
}

struct Desktop {
    testx11::VirtualDisplay display;
    std::unique_ptr<testx11::ProgramsOnDisplay> scope;
    unsigned long window = 0;
    bool up = false;
    Desktop()
    {
        up = display.Start(QSize(kWidth, kHeight));
        if (!up)
            return;
        scope = std::make_unique<testx11::ProgramsOnDisplay>(display);
        display.ShowPictureWindow(QPoint(0, 0), desktopPicture());
        window = display.ShowPictureWindow(QPoint(200, 200), windowPicture());
    }
};

Desktop& desktop()
{
    static Desktop* d = [] {
        auto* made = new Desktop;
        RunBeforeApplicationEnds([made] { delete made; });
        return made;
    }();
    return *d;
}

// The window's place in step n of a drag that bounces between the screen's edges.
QPoint dragPlace(qint64 n)
{
    const int spanX = kWidth - 640, spanY = kHeight - 400;
    const qint64 x = (200 + n * 12) % (2 * spanX), y = (200 + n * 7) % (2 * spanY);
    return QPoint(int(x < spanX ? x : 2 * spanX - x), int(y < spanY ? y : 2 * spanY - y));
}

void BM_RecordWhileAWindowMoves(benchmark::State& state)
{
    Desktop& d = desktop();
    if (!d.up) {
        state.SkipWithError("no Xvfb");
        return;
    }
    const int mode = int(state.range(0));
    ScreenGrabber grabber;
    QImage screen;
    ScreenFrameEncoder encoder;
    sScreenCapture capture;
    QByteArray data;
    int x = 0, y = 0;
    // The first record is the whole screen; the measure is of the records after it.
    CaptureScreenForMode(grabber, screen, mode, false, capture);
    encoder.Encode(capture.image, mode, data, x, y);
    capture = sScreenCapture();
    qint64 step = 0, bytes = 0, largest = 0;
    for (auto _ : state) {
        state.PauseTiming();
        d.display.MoveWindow(d.window, dragPlace(++step));
        state.ResumeTiming();
        CaptureScreenForMode(grabber, screen, mode, false, capture);
        encoder.Encode(capture.image, mode, data, x, y);
        capture = sScreenCapture();
        bytes += data.size();
        largest = std::max<qint64>(largest, data.size());
        benchmark::DoNotOptimize(data.data());
    }
    state.counters["records_per_s"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
    state.counters["jpeg_bytes_avg"] = double(bytes) / double(std::max<qint64>(1, state.iterations()));
    state.counters["jpeg_bytes_max"] = double(largest);
    state.counters["shared_memory"] = grabber.UsesSharedMemory() ? 1 : 0;
}
BENCHMARK(BM_RecordWhileAWindowMoves)->Arg(7)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(MeasuringMinTime(3.0));

// The copy alone, for scale.
void BM_ScreenCopy(benchmark::State& state)
{
    Desktop& d = desktop();
    if (!d.up) {
        state.SkipWithError("no Xvfb");
        return;
    }
    ScreenGrabber grabber;
    QImage screen;
    for (auto _ : state) {
        if (!grabber.Grab(screen))
            state.SkipWithError("no copy");
        benchmark::DoNotOptimize(screen.constBits());
    }
    state.counters["shared_memory"] = grabber.UsesSharedMemory() ? 1 : 0;
}
BENCHMARK(BM_ScreenCopy)->Unit(benchmark::kMillisecond)->MinTime(MeasuringMinTime(2.0));

const QImage& fullFrame()
{
    static const QImage frame = [] {
        QImage image = desktopPicture();
        QPainter(&image).drawImage(QPoint(200, 200), windowPicture());
        return image;
    }();
    return frame;
}

// A session's first record, as a new sending thread makes it: the JPEG of the full frame within
// the record's limit, and the reference kept for the next comparison, in memory of its own.
void BM_FullFrameEncodeOurs(benchmark::State& state)
{
    const QImage& frame = fullFrame();
    const int mode = int(state.range(0));
    QByteArray data;
    int x = 0, y = 0;
    for (auto _ : state) {
        ScreenFrameEncoder encoder;
        encoder.Encode(frame, mode, data, x, y);
        benchmark::DoNotOptimize(data.data());
    }
    state.counters["jpeg_bytes"] = double(data.size());
}
BENCHMARK(BM_FullFrameEncodeOurs)->Arg(7)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(MeasuringMinTime(2.0));

// TurboJPEG's own encode of the same pixels at the same quality, with a compressor kept open.
void BM_FullFrameEncodeTurboJpeg(benchmark::State& state)
{
    const QImage& frame = fullFrame();
    const int quality = screenwire::QualityForMode(int(state.range(0)));
    tjhandle handle = tjInitCompress();
    unsigned long size = 0;
    for (auto _ : state) {
        unsigned char* jpeg = nullptr;
        size = 0;
        if (tjCompress2(handle, frame.constBits(), frame.width(), int(frame.bytesPerLine()), frame.height(), TJPF_BGRX,
                        &jpeg, &size, TJSAMP_420, quality, 0) != 0)
            state.SkipWithError("encode failed");
        benchmark::DoNotOptimize(jpeg);
        tjFree(jpeg);
    }
    tjDestroy(handle);
    state.counters["jpeg_bytes"] = double(size);
}
BENCHMARK(BM_FullFrameEncodeTurboJpeg)->Arg(7)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(MeasuringMinTime(2.0));

double ThreadCpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The whole record the sending thread makes when the viewer changes the mode (its encoder kept,
// the stream's size unchanged), beside TurboJPEG's own encode of the same pixels at the same
// quality with a compressor kept open, the two taking turns so that other work on the machine
// weighs on both alike. The mode alternates between the two given (of one stream size), so every
// record is a whole one; TurboJPEG takes the same two qualities in turn. "ms" and "turbojpeg_ms"
// are the medians of each side's CPU time, "ratio" the median of the pairs' quotients (the aim is
// at most 1.1).
void BM_FullFrameRecordVersusTurboJpeg(benchmark::State& state)
{
    const QImage& frame = fullFrame();
    const int modes[2] = {int(state.range(0)), int(state.range(1))};
    ScreenFrameEncoder encoder;
    QByteArray data;
    int x = 0, y = 0;
    // The session's first record, not measured: the reference's memory is made there.
    encoder.Encode(frame, modes[1], data, x, y);
    tjhandle handle = tjInitCompress();
    std::vector<double> ours, theirs, ratios;
    qint64 n = 0;
    unsigned long size = 0;
    for (auto _ : state) {
        const int mode = modes[n++ % 2];
        const double t0 = ThreadCpuSeconds();
        encoder.Encode(frame, mode, data, x, y);
        const double t1 = ThreadCpuSeconds();
        unsigned char* jpeg = nullptr;
        size = 0;
        if (tjCompress2(handle, frame.constBits(), frame.width(), int(frame.bytesPerLine()), frame.height(), TJPF_BGRX,
                        &jpeg, &size, TJSAMP_420, screenwire::QualityForMode(mode), 0) != 0)
            state.SkipWithError("encode failed");
        tjFree(jpeg);
        const double t2 = ThreadCpuSeconds();
        if (data.isEmpty() || x != 0 || y != 0)
            state.SkipWithError("the record was not whole");
        ours.push_back(1000 * (t1 - t0));
        theirs.push_back(1000 * (t2 - t1));
        if (t2 > t1)
            ratios.push_back((t1 - t0) / (t2 - t1));
        benchmark::DoNotOptimize(data.data());
    }
    tjDestroy(handle);
    state.counters["ms"] = Median(ours);
    state.counters["turbojpeg_ms"] = Median(theirs);
    state.counters["ratio"] = Median(ratios);
    state.counters["jpeg_bytes"] = double(data.size());
    state.counters["turbojpeg_jpeg_bytes"] = double(size);
}
BENCHMARK(BM_FullFrameRecordVersusTurboJpeg)
    ->Args({7, 8})
    ->Args({10, 9})
    ->Unit(benchmark::kMillisecond)
    ->MinTime(MeasuringMinTime(3.0));

// A session's first record (a new encoder each time, as a new sending thread makes it) beside
// TurboJPEG's own encode of the same pixels at the same quality, the two taking turns: "ms" and
// "turbojpeg_ms" are the medians of each side's CPU time, "ratio" the median of the pairs'
// quotients (the aim is at most 1.1; a copy of the frame as the encoder's reference made it
// 1.22-1.24).
void BM_FirstRecordVersusTurboJpeg(benchmark::State& state)
{
    const QImage& frame = fullFrame();
    const int mode = int(state.range(0));
    const int quality = screenwire::QualityForMode(mode);
    tjhandle handle = tjInitCompress();
    std::vector<double> ours, theirs, ratios;
    QByteArray data;
    int x = 0, y = 0;
    for (auto _ : state) {
        const double t0 = ThreadCpuSeconds();
        {
            ScreenFrameEncoder encoder;
            encoder.Encode(frame, mode, data, x, y);
        }
        const double t1 = ThreadCpuSeconds();
        unsigned char* jpeg = nullptr;
        unsigned long size = 0;
        if (tjCompress2(handle, frame.constBits(), frame.width(), int(frame.bytesPerLine()), frame.height(), TJPF_BGRX,
                        &jpeg, &size, TJSAMP_420, quality, 0) != 0)
            state.SkipWithError("encode failed");
        tjFree(jpeg);
        const double t2 = ThreadCpuSeconds();
        if (data.isEmpty())
            state.SkipWithError("no record was made");
        ours.push_back(1000 * (t1 - t0));
        theirs.push_back(1000 * (t2 - t1));
        if (t2 > t1)
            ratios.push_back((t1 - t0) / (t2 - t1));
    }
    tjDestroy(handle);
    state.counters["ms"] = Median(ours);
    state.counters["turbojpeg_ms"] = Median(theirs);
    state.counters["ratio"] = Median(ratios);
}
BENCHMARK(BM_FirstRecordVersusTurboJpeg)->Arg(7)->Arg(10)->Unit(benchmark::kMillisecond)->MinTime(MeasuringMinTime(3.0));

}  // namespace
