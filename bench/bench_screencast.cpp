// Screen sharing's copy of a 1920 x 1080 screen on Wayland, through the desktop portal's screen
// cast and PipeWire, beside the X11 copy of the same size: the first full frame (from asking to
// a whole record encoded) and the steady rate while a 640 x 400 window is dragged across the
// screen, with each path's CPU cost per record (the copy, the conversion, the search for what
// changed and the JPEG, as the sending thread makes a record at the full size).
//
// The Wayland side runs on the headless desktop of the end-to-end test
// (tests/support/wayland/headless-desktop.sh: sway without a GPU, PipeWire, the portal), as that
// desktop's unprivileged user: a painter process drags the window there, a cast process measures
// and prints its figures, which the benchmark reports. Goal: the Wayland path's CPU per record
// within 1.2 times the X11 path's.
//
// Measured in an optimised build (-O2, the shipped RelWithDebInfo level), unpinned, load average
// 23-27 on 8 shared cores, 2026-12-18, six runs with the library of the code before and after in
// turns, both paths in every run at one record each 50 ms:
//   before (a new 8 MB image for each frame, the copy one pixel a step): PipeWire 5.8-9.2 ms CPU
//   a record, 1.21-2.51 times the X11 path's 3.5-4.8 ms (median 1.89; per step of the drag
//   1.41-2.52, median 1.98). The profile (perf, the cast process): half its CPU in the copy out
//   of PipeWire's buffer, nearly all of it the stores into memory the kernel had just handed
//   over (page faults), the rest the comparison and the JPEG as on X11.
//   after (pooled images, the copy four pixels a step): PipeWire 3.0-4.6 ms a record, 0.90-1.27
//   times X11's 3.4-4.9 ms (median 0.97); per step of the drag, which counts the frames the
//   desktop sends without a change (21-25 records a second for 20 steps), 0.99-1.48 times
//   (median 1.14): the goal (1.2 times) is met in the median, not in every run. The recording
//   thread's share is 1.7-2.1 ms; the rest is PipeWire's thread (the copy and its own work).
//   First full record: X11 143-259 ms, PipeWire 395-854 ms from asking the portal (the portal's
//   session, the stream's negotiation and the first frame the compositor sends).
// Not taken: handing PipeWire's buffers to the encoder without the copy. The wlroots portal back
// end offers the stream two buffers; the encoder keeps the last record's picture as its reference
// until the next, so holding a buffer for it would leave the compositor none to draw into.
#include "bench/BenchMain.h"
#include "client/media/ScreenFrameEncoder.h"
#include "client/media/ScreenSharingWire.h"
#include "platform/DesktopCastSession.h"
#include "platform/PipeWireStream.h"
#include "platform/ScreenCapture.h"
#include "tests/support/HeadlessWayland.h"
#include "tests/support/VirtualDisplay.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QRasterWindow>
#include <QThread>
#include <QTimer>
#include <benchmark/benchmark.h>

#include <cstdio>
#include <ctime>
#include <memory>

#include <unistd.h>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;
// The full-size stream, as a viewer at the best quality gets it.
constexpr int kMode = 10;
constexpr const char* kRoleVariable = "HALVENOR_BENCH_CAST_ROLE";
// Both paths make a record each 50 ms, each after one step of the drag: the pace of the frames the
// Wayland desktop sends, so that both copy a screen that left the caches since the last record (an
// X11 loop that records back to back finds last record's memory still cached and costs less).
constexpr int kStepMs = 50;

QImage desktopPicture()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    QPainter p(&image);
    QLinearGradient wallpaper(0, 0, kWidth, kHeight);
    wallpaper.setColorAt(0, QColor(30, 70, 120));
    wallpaper.setColorAt(1, QColor(120, 40, 90));
    p.fillRect(image.rect(), wallpaper);
    p.fillRect(QRect(1100, 150, 700, 800), Qt::white);
    p.setPen(Qt::black);
    for (int line = 0; line < 45; ++line)
        p.drawText(QPoint(1120, 180 + line * 17), QStringLiteral("%1  The quick brown fox jumps over the lazy dog.").arg(line));
    return image;
}

QImage windowPicture()
{
    QImage image(640, 400, QImage::Format_RGB32);
    QPainter p(&image);
    p.fillRect(image.rect(), QColor(245, 245, 240));
    p.fillRect(QRect(0, 0, 640, 28), QColor(60, 90, 160));
    p.setPen(QColor(30, 30, 30));
    for (int line = 0; line < 20; ++line)
        p.drawText(QPoint(12, 50 + line * 17), QStringLiteral("Line %1: remote screens are shared one rectangle at a time.").arg(line));
    return image;
}

QPoint dragPlace(qint64 n)
{
    const int spanX = kWidth - 640, spanY = kHeight - 400;
    const qint64 x = (200 + n * 12) % (2 * spanX), y = (200 + n * 7) % (2 * spanY);
    return QPoint(int(x < spanX ? x : 2 * spanX - x), int(y < spanY ? y : 2 * spanY - y));
}

double cpuSeconds(clockid_t clock)
{
    timespec ts{};
    clock_gettime(clock, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// ---- the processes on the Wayland desktop ----

// The desktop with the window dragged one step each kStepMs: slower than the cast's frames come
// (30 a second at most), so that each frame is one step of the drag, as each X11 record is.
class PaintedDesktop : public QRasterWindow {
public:
    PaintedDesktop() : background(desktopPicture()), window(windowPicture())
    {
        QObject::connect(&ticker, &QTimer::timeout, this, [this] {
            ++step;
            update();
        });
        ticker.start(kStepMs);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter p(this);
        p.drawImage(0, 0, background);
        p.drawImage(dragPlace(step), window);
    }

private:
    QImage background, window;
    QTimer ticker;
    qint64 step = 0;
};

int paint()
{
    int argc = 1;
    char name[] = "bench_screencast-paint";
    char* argv[] = {name, nullptr};
    QGuiApplication app(argc, argv);
    PaintedDesktop desktop;
    desktop.showFullScreen();
    return app.exec();
}

// Asks the portal for the cast, then makes records of the frames for a few seconds; prints
// "first_frame_ms <t> records <n> seconds <s> cpu_ms_per_record <c> size <w>x<h>".
int cast()
{
    int argc = 1;
    char name[] = "bench_screencast-cast";
    char* argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    QElapsedTimer sinceAsked;
    sinceAsked.start();
    DesktopCastSession session;
    bool started = false, ended = false;
    QObject::connect(&session, &DesktopCastSession::Started, [&] { started = true; });
    QObject::connect(&session, &DesktopCastSession::Refused, [&] { ended = true; });
    QObject::connect(&session, &DesktopCastSession::Failed, [&](const QString& why) {
        std::fprintf(stderr, "cast failed: %s\n", qPrintable(why));
        ended = true;
    });
    session.Start({});
    const QDeadlineTimer deadline(30000);
    while (!started && !ended && !deadline.hasExpired())
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 100);
    if (!started)
        return 2;
    auto stream = std::make_shared<PipeWireStream>();
    QString why;
    if (!stream->Open(session.TakePipeWireFd(), session.Node(), &why)) {
        std::fprintf(stderr, "stream: %s\n", qPrintable(why));
        return 3;
    }
    ScreenGrabber::SetCastStream(stream);
    ScreenGrabber grabber(ScreenGrabber::Way::Portal);
    ScreenFrameEncoder encoder;
    QImage screen;
    sScreenCapture capture;
    QByteArray data;
    int x = 0, y = 0;
    if (!stream->WaitForFrame(0, 20000))
        return 4;
    CaptureScreenForMode(grabber, screen, kMode, false, capture);
    encoder.Encode(capture.image, kMode, data, x, y);
    const double firstMs = double(sinceAsked.nsecsElapsed()) / 1e6;
    const QSize size = capture.image.size();
    capture = sScreenCapture();
    // The steady part: every frame that comes, for five seconds.
    QImage frame;
    quint64 seen = 0;
    QPoint pointer;
    stream->Latest(frame, seen, pointer);
    frame = QImage();
    const quint64 seen0 = seen;
    const double cpu0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID), thread0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
    QElapsedTimer steady;
    steady.start();
    int records = 0;
    while (steady.elapsed() < 5000) {
        if (!stream->WaitForFrame(seen, 1000))
            continue;
        stream->Latest(frame, seen, pointer);
        frame = QImage();
        if (!screen.isDetached())
            screen = QImage();
        CaptureScreenForMode(grabber, screen, kMode, false, capture);
        encoder.Encode(capture.image, kMode, data, x, y);
        capture = sScreenCapture();
        ++records;
    }
    const double seconds = double(steady.nsecsElapsed()) / 1e9;
    const double cpu = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - cpu0;
    const double recording = cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - thread0;
    std::printf("first_frame_ms %.1f records %d seconds %.2f cpu_ms_per_record %.3f size %dx%d frames %llu "
                "recording_thread_ms_per_record %.3f\n",
                firstMs, records, seconds, records ? 1000 * cpu / records : 0.0, size.width(), size.height(),
                (unsigned long long)(seen - seen0), records ? 1000 * recording / records : 0.0);
    std::fflush(stdout);
    ScreenGrabber::SetCastStream(nullptr);
    stream->Close();
    session.Close();
    return 0;
}

// The processes the benchmark starts on the Wayland desktop are this program again, told their
// part by the environment before the benchmark's own main starts.
const int kRole = [] {
    const QByteArray role = qgetenv(kRoleVariable);
    if (role == "paint")
        _exit(paint());
    if (role == "cast")
        _exit(cast());
    return 0;
}();

// ---- the benchmarks ----

// X11: a new grabber's first full record, then records while the window moves, as fast as they
// come; CPU per record of this thread (the X server's own copy is not counted, as the
// compositor's is not on Wayland).
void BM_X11RecordsAt1080p(benchmark::State& state)
{
    testx11::VirtualDisplay display;
    if (!display.Start(QSize(kWidth, kHeight))) {
        state.SkipWithError("no Xvfb");
        return;
    }
    testx11::ProgramsOnDisplay scope(display);
    display.ShowPictureWindow(QPoint(0, 0), desktopPicture());
    const unsigned long window = display.ShowPictureWindow(QPoint(200, 200), windowPicture());
    double firstMs = 0, cpu = 0;
    qint64 records = 0, step = 0;
    double seconds = 0;
    for (auto _ : state) {
        QElapsedTimer first;
        first.start();
        ScreenGrabber grabber(ScreenGrabber::Way::X11);
        ScreenFrameEncoder encoder;
        QImage screen;
        sScreenCapture capture;
        QByteArray data;
        int x = 0, y = 0;
        CaptureScreenForMode(grabber, screen, kMode, false, capture);
        encoder.Encode(capture.image, kMode, data, x, y);
        firstMs = double(first.nsecsElapsed()) / 1e6;
        capture = sScreenCapture();
        QElapsedTimer steady;
        steady.start();
        while (steady.elapsed() < 5000 / kBenchScale) {
            display.MoveWindow(window, dragPlace(++step));
            const double t0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
            if (!screen.isDetached())
                screen = QImage();
            CaptureScreenForMode(grabber, screen, kMode, false, capture);
            encoder.Encode(capture.image, kMode, data, x, y);
            capture = sScreenCapture();
            cpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - t0;
            ++records;
            const qint64 next = records * kStepMs - steady.elapsed();
            if (next > 0)
                QThread::msleep(quint64(next));
        }
        seconds += double(steady.nsecsElapsed()) / 1e9;
    }
    state.counters["first_frame_ms"] = firstMs;
    state.counters["records_per_s"] = double(records) / std::max(seconds, 1e-9);
    state.counters["cpu_ms_per_record"] = records ? 1000 * cpu / double(records) : 0;
    // One record a step of the drag.
    state.counters["cpu_ms_per_step"] = state.counters["cpu_ms_per_record"];
}
BENCHMARK(BM_X11RecordsAt1080p)->Iterations(1)->Unit(benchmark::kMillisecond);

// Wayland: the desktop, the painter and the cast process; their figures.
void BM_PipeWireRecordsAt1080p(benchmark::State& state)
{
    const QString missing = HeadlessWayland::Missing();
    if (!missing.isEmpty()) {
        state.SkipWithError(qPrintable(missing));
        return;
    }
    HeadlessWayland desktop;
    if (!desktop.Start(QSize(kWidth, kHeight), QStringLiteral(HALVENOR_SOURCE_DIR))) {
        state.SkipWithError(qPrintable(desktop.Error()));
        return;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove(QStringLiteral("DISPLAY"));
    const auto vars = desktop.Environment();
    for (auto it = vars.cbegin(); it != vars.cend(); ++it)
        env.insert(it.key(), it.value());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    const QString self = QCoreApplication::applicationFilePath();
    QProcess painter, caster;
    env.insert(QString::fromLatin1(kRoleVariable), QStringLiteral("paint"));
    painter.setProcessEnvironment(env);
    const QStringList paintCommand = HeadlessWayland::Command(self, {});
    painter.start(paintCommand.first(), paintCommand.mid(1));
    QByteArray out;
    for (auto _ : state) {
        env.insert(QString::fromLatin1(kRoleVariable), QStringLiteral("cast"));
        caster.setProcessEnvironment(env);
        caster.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        caster.start(paintCommand.first(), paintCommand.mid(1));
        if (!caster.waitForFinished(90000))
            caster.kill();
        out = caster.readAllStandardOutput();
    }
    painter.kill();
    painter.waitForFinished(5000);
    const QList<QByteArray> words = out.simplified().split(' ');
    if (words.size() < 14 || words[0] != "first_frame_ms") {
        state.SkipWithError(qPrintable(QStringLiteral("no figures: ") + QString::fromUtf8(out) + desktop.Logs().right(2000)));
        return;
    }
    state.counters["first_frame_ms"] = words[1].toDouble();
    state.counters["records_per_s"] = words[3].toDouble() / std::max(words[5].toDouble(), 1e-9);
    state.counters["cpu_ms_per_record"] = words[7].toDouble();
    // The desktop may send more frames than the drag has steps (a frame without a change costs
    // its copy and comparison, no JPEG): the CPU per step of the drag counts those frames too,
    // the figure to hold against the X11 path's CPU per record.
    state.counters["cpu_ms_per_step"] = words[7].toDouble() * words[3].toDouble() / std::max(words[5].toDouble(), 1e-9) * kStepMs / 1000.0;
    // The frames the stream delivered (each one copied out of PipeWire's buffer) per record, and
    // the recording thread's own share of the CPU (the rest is PipeWire's thread: the copies).
    state.counters["frames_per_record"] = words[11].toDouble() / std::max(words[3].toDouble(), 1.0);
    state.counters["recording_thread_ms_per_record"] = words[13].toDouble();
    state.SetLabel(("stream " + words[9]).toStdString());
}
BENCHMARK(BM_PipeWireRecordsAt1080p)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
