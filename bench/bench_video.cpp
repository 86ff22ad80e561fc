// Call video against the figures it must reach.
//
// BM_FrameThreadsVersusTurboJpeg: 640 x 480 test-camera frames through the call's own path in one
// client that calls itself over loopback: the local encoder thread, the sending, the socket, the
// reassembly, the peer decoder and scaler threads, the picture. TurboJPEG's own encode and decode
// of the same frames (one after the other on one thread, handles kept open) runs beside it in
// rounds that take turns, so a machine busy with other work weighs on both sides alike.
// "ms_per_frame" and "turbojpeg_ms_per_frame" are the process's CPU time per frame, the medians of
// the rounds; "ratio" is the median of the rounds' quotients (the aim is at most 1.3) and
// "ratio_max" the highest one (the aim: none above 1.5); "frames_per_core_second" is the call's
// median rate (the aim is at least 200). "page_faults_per_frame" counts the minor page faults of
// the call's rounds per frame, beside TurboJPEG's own: fresh memory for every frame shows there.
//
// BM_GlassToGlass: at the default settings (320 x 240, quality 40, every camera frame) the test
// camera's frames go out to the loopback peer and come back to the call's peer picture; the time
// from a frame's capture (by its counter and the camera's rhythm, which makes it an upper bound)
// to its being drawn (the aim is under 150 ms).
//
// BM_OngoingCallCpu: a 320 x 240 call at 15 frames a second, this client's sending and receiving
// (the peer's frames being its own come back): the process's CPU time over the wall time,
// including the test camera's drawing (the aim is under 10 % of one core).
#include "bench/BenchMain.h"
#include "bench/CallBench.h"
#include "client/accounts/hvAccounts.h"
#include "client/model/hvChatUsers.h"
#include "client/foundation/pictures/PictureCodec.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/media/CallFrameThreads.h"
#include "client/media/CallPeers.h"
#include "client/media/TfVideo.h"
#include "client/media/TfVideoCallsFullScreen.h"
#include "client/media/TfVideoFormat.h"
#include "client/media/VideoImage.h"
#include "client/media/hvWaveIn.h"
#include "platform/AsyncSocket.h"
#include "platform/Camera.h"
#include "platform/DirectSoundOut.h"
#include "platform/TestCameraPattern.h"
#include "tests/support/ConnectionRig.h"

#include <QComboBox>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QTimer>
#include <QToolButton>
#include <QUdpSocket>
#include <benchmark/benchmark.h>
#include <turbojpeg.h>

#include <algorithm>
#include <ctime>
#include <functional>
#include <sys/resource.h>
#include <vector>
#include "client/mainform/FoundationPart.h"
#include "client/protocol/SessionPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/protocol/ConnectionPart.h"

namespace {

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// A client in a call with a loopback peer that sends every datagram straight back with the
// client's own key: the client's frames come back to it as the peer's.
struct EchoCall {
    ConnectionRig rig;
    TfChatClient& c = *rig.client;
    TfChatClient* formBefore = fChatClient;
    QUdpSocket peer;
    quint16 clientPort = 0;
    // Started as the answer shows the call window and starts the camera, whose frame counter
    // starts then.
    QElapsedTimer sinceCameraStart;

    explicit EchoCall(int fpsIndx = 0)
    {
        fChatClient = &c;
        ChatUsers.Clear();
        Accounts.CurrentLogin = QStringLiteral("me");
        c.foundationPart().OwnUserFlags = 0x10;
        c.sessionPart().OutOfSession = false;
        c.connectionPart().Connected = true;
        c.connectionPart().LocalIpText = "127.0.0.1";
        c.connectionPart().ConnSettings.Client_UDP_port = 0;
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::VideoStreamEnabled, true);
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::VideoWidth, 320);
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::VideoHeight, 240);
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Quality, 40);
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::FPSIndx, fpsIndx);
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DefaultAudioOnly, false);
        CallSoundOut.SetBackend(AudioBackend::Test);
        CallWaveIn.Backend = AudioBackend::TestNoDevice;
        fVideoFormat = new TfVideoFormat();
        fVideoFormat->Cameras = CameraBackend::Test;
        fVideoCallsFullScreen = new TfVideoCallsFullScreen();
        fVideo = new TfVideo(hvLinks::OfMainForm());
        peer.bind(QHostAddress::LocalHost, 0);
        dispatch(20, callbench::BenOnline());
        QByteArray request;
        AppendByte(request, 0);
        AppendStringW8(request, QStringLiteral("ben"));
        AppendStringA8(request, "KBEN");
        QByteArray address("\x7F\x00\x00\x01", 4);
        address.append(char(peer.localPort() & 0xFF));
        address.append(char(peer.localPort() >> 8));
        AppendStringA8(request, address);
        dispatch(74, request);
        sinceCameraStart.start();
        fVideo->AcceptCallClick(0);
        quint32 a = 0;
        hvSocketGetName(c.connectionPart().UdpSocket, a, clientPort);
        const QByteArray key = CallPeers[0].ownKey;
        QObject::connect(&peer, &QUdpSocket::readyRead, &peer, [this, key] {
            while (peer.hasPendingDatagrams()) {
                QByteArray d(int(peer.pendingDatagramSize()), '\0');
                peer.readDatagram(d.data(), d.size());
                if (d.size() > 5)
                    d.replace(1, 4, key);
                peer.writeDatagram(d, QHostAddress::LocalHost, clientPort);
            }
        });
    }
    ~EchoCall()
    {
        delete fVideo;
        fVideo = nullptr;
        delete fVideoCallsFullScreen;
        fVideoCallsFullScreen = nullptr;
        delete fVideoFormat;
        fVideoFormat = nullptr;
        c.connectionPart().CloseUdpSocket();
        c.connectionPart().Connected = false;
        CallSoundOut.SetBackend(DefaultAudioBackend());
        CallWaveIn.Backend = DefaultAudioBackend();
        ChatUsers.Clear();
        fChatClient = formBefore;
    }
    void dispatch(int code, const QByteArray& payload) { callbench::Dispatch(c, code, payload); }
    TVideoImage* peerPicture() const { return CallPeers[0].videoImage; }
};

void pumpFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

long MinorFaults()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

long ContextSwitches()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_nvcsw + usage.ru_nivcsw;
}

// What one side of a round cost: process CPU seconds and minor page faults for its frames.
struct RoundCost {
    double cpu = 0;
    long faults = 0;
    long switches = 0;
    int frames = 0;
};

// TurboJPEG alone: compress a 32-bit frame at the call's quality and decompress it again, with a
// compressor and a decompressor kept open and one picture decoded into.
struct TurboJpegSide {
    tjhandle compressor = tjInitCompress();
    tjhandle decompressor = tjInitDecompress();
    std::vector<unsigned char> pixels;
    ~TurboJpegSide()
    {
        tjDestroy(compressor);
        tjDestroy(decompressor);
    }
    RoundCost Run(const std::vector<QImage>& frames, int quality, int count)
    {
        pixels.resize(size_t(frames[0].width()) * frames[0].height() * 4);
        const int format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB;
        RoundCost cost;
        const long faults0 = MinorFaults();
        const double cpu0 = CpuSeconds();
        for (int i = 0; i < count; ++i) {
            const QImage& f = frames[size_t(i) % frames.size()];
            unsigned char* jpeg = nullptr;
            unsigned long size = 0;
            tjCompress2(compressor, f.constBits(), f.width(), int(f.bytesPerLine()), f.height(), format, &jpeg, &size,
                        TJSAMP_420, quality, 0);
            tjDecompress2(decompressor, jpeg, size, pixels.data(), f.width(), f.width() * 4, f.height(), format, 0);
            tjFree(jpeg);
        }
        cost.cpu = CpuSeconds() - cpu0;
        cost.faults = MinorFaults() - faults0;
        cost.frames = count;
        return cost;
    }
};

// Runs a function after each paint of a widget.
class PaintWatch : public QObject {
public:
    PaintWatch(QWidget* widget, std::function<void()> after) : widget_(widget), after_(std::move(after))
    {
        widget_->installEventFilter(this);
    }
    ~PaintWatch() override { widget_->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        // Once the paint is over: the frame is on the screen then.
        if (watched == widget_ && event->type() == QEvent::Paint)
            QMetaObject::invokeMethod(this, after_, Qt::QueuedConnection);
        return false;
    }

private:
    QWidget* widget_;
    std::function<void()> after_;
};

// The call's own path: a call window and a loopback peer, the frames handed to the encoder one at
// a time, each going on once the last one was shown in the peer's picture.
struct CallSide {
    EchoCall call;
    TVideoImage* shown = nullptr;
    CallSide()
    {
        fVideo->ShowCallWindow();
        // No camera: the benchmark hands the frames over itself, each as soon as the encoder is
        // free.
        fVideo->btVideoPause->click();
        fVideo->NoLocalVideo = false;
        fVideo->LocalImage->resize(640, 480);
        fVideo->UpdateLocalFrameTarget();
        CallPeers[0].window->resize(640, 480 + fVideo->RemotePanelsHeight(0));
        shown = call.peerPicture();
    }
    // count frames all the way; lost ones (the socket dropped them) are given up after a second.
    // The next frame is handed over when the peer's picture has painted the last one: nothing
    // polls meanwhile, so the rounds count the path's own work and none of the benchmark's.
    RoundCost Run(const std::vector<QImage>& frames, int count, int& lost)
    {
        const int drawnBefore = shown->FramesDrawn;
        const int lostBefore = lost;
        int offered = 0;
        QEventLoop loop;
        QTimer watchdog;
        watchdog.setSingleShot(true);
        watchdog.setInterval(1000);
        QTimer retry;
        retry.setSingleShot(true);
        retry.setInterval(1);
        auto done = [&] { return shown->FramesDrawn - drawnBefore + (lost - lostBefore) >= count; };
        auto offer = [&] {
            if (done()) {
                loop.quit();
                return;
            }
            if (offered >= count)
                return;
            // The encoder may still be handing its last frame back: then a moment later.
            if (!fVideo->HandLocalFrameOver(frames[size_t(offered) % frames.size()], false)) {
                retry.start();
                return;
            }
            ++offered;
            watchdog.start();
        };
        QObject::connect(&retry, &QTimer::timeout, offer);
        // Each second without a drawn frame counts one more lost, also once every frame was
        // offered, so that a round ends a second after its last loss.
        QObject::connect(&watchdog, &QTimer::timeout, [&] {
            ++lost;
            offer();
            if (!done())
                watchdog.start();
        });
        PaintWatch painted(shown, offer);
        RoundCost cost;
        const long faults0 = MinorFaults();
        const long switches0 = ContextSwitches();
        const double cpu0 = CpuSeconds();
        QTimer::singleShot(0, offer);
        QTimer::singleShot(120000, &loop, &QEventLoop::quit);
        loop.exec();
        cost.cpu = CpuSeconds() - cpu0;
        cost.faults = MinorFaults() - faults0;
        cost.switches = ContextSwitches() - switches0;
        cost.frames = shown->FramesDrawn - drawnBefore;
        return cost;
    }
};

double Median(std::vector<double> v)
{
    if (v.empty())
        return 0;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void BM_FrameThreadsVersusTurboJpeg(benchmark::State& state)
{
    // Rounds of both sides one after the other, so that a machine busy with other work weighs on
    // both alike; the figures are the rounds' medians.
    const int rounds = kBenchScale > 1 ? 2 : 10;
    const int perRound = 600 / kBenchScale;
    std::vector<QImage> frames;
    for (int i = 0; i < 30; ++i)
        frames.push_back(DrawTestCameraFrame({640, 480}, uint32_t(i), 0));
    for (auto _ : state) {
        TurboJpegSide turbo;
        CallSide call;
        // One round of each first, unmeasured: the pictures, buffers and handles kept for the
        // call are made there.
        int lost = 0;
        turbo.Run(frames, 40, 60 / kBenchScale);
        call.Run(frames, 60 / kBenchScale, lost);
        lost = 0;
        std::vector<double> ratios, ours, theirs, ourFaults, theirFaults, ourSwitches;
        QElapsedTimer wall;
        wall.start();
        for (int r = 0; r < rounds; ++r) {
            const RoundCost t = turbo.Run(frames, 40, perRound);
            const RoundCost o = call.Run(frames, perRound, lost);
            if (o.frames <= 0 || t.cpu <= 0)
                continue;
            const double oursPerFrame = o.cpu / o.frames;
            const double theirsPerFrame = t.cpu / t.frames;
            ours.push_back(1000 * oursPerFrame);
            theirs.push_back(1000 * theirsPerFrame);
            ratios.push_back(oursPerFrame / theirsPerFrame);
            ourFaults.push_back(double(o.faults) / o.frames);
            ourSwitches.push_back(double(o.switches) / o.frames);
            theirFaults.push_back(double(t.faults) / t.frames);
        }
        state.SetIterationTime(double(wall.elapsed()) / 1000.0);
        state.counters["frames_lost"] = lost;
        state.counters["ms_per_frame"] = Median(ours);
        state.counters["turbojpeg_ms_per_frame"] = Median(theirs);
        state.counters["frames_per_core_second"] = Median(ours) > 0 ? 1000.0 / Median(ours) : 0;
        state.counters["ratio"] = Median(ratios);
        state.counters["ratio_max"] = ratios.empty() ? 0 : *std::max_element(ratios.begin(), ratios.end());
        state.counters["page_faults_per_frame"] = Median(ourFaults);
        state.counters["turbojpeg_page_faults_per_frame"] = Median(theirFaults);
        state.counters["context_switches_per_frame"] = Median(ourSwitches);
    }
}
BENCHMARK(BM_FrameThreadsVersusTurboJpeg)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_GlassToGlass(benchmark::State& state)
{
    for (auto _ : state) {
        EchoCall call;
        QElapsedTimer& clock = call.sinceCameraStart;
        const double started = 0;
        const double periodMs = 1000.0 / 30.0;
        TVideoImage* shown = call.peerPicture();
        int drawn = shown->FramesDrawn;
        std::vector<double> latencies;
        QTimer watch;
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (shown->FramesDrawn == drawn)
                return;
            drawn = shown->FramesDrawn;
            uint32_t counter = 0;
            int camera = 0;
            if (ReadTestCameraFrame(shown->Picture(), counter, camera))
                latencies.push_back(double(clock.elapsed()) - (started + counter * periodMs));
        });
        watch.start();
        pumpFor(4000 / kBenchScale + 200);
        watch.stop();
        state.SetIterationTime(double(clock.elapsed()) / 1000.0);
        std::sort(latencies.begin(), latencies.end());
        state.counters["frames_shown"] = double(latencies.size());
        state.counters["glass_to_glass_ms"] = latencies.empty() ? -1.0 : latencies[latencies.size() / 2];
        state.counters["glass_to_glass_max_ms"] = latencies.empty() ? -1.0 : latencies.back();
    }
}
BENCHMARK(BM_GlassToGlass)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OngoingCallCpu(benchmark::State& state)
{
    for (auto _ : state) {
        // Every second frame of the 30 the test camera makes: 15 a second.
        EchoCall call(1);
        pumpFor(500);
        TVideoImage* shown = call.peerPicture();
        const int drawn0 = shown->FramesDrawn;
        const double cpu0 = CpuSeconds();
        QElapsedTimer wall;
        wall.start();
        pumpFor(6000 / kBenchScale);
        const double cpu = CpuSeconds() - cpu0;
        const double seconds = double(wall.elapsed()) / 1000.0;
        state.SetIterationTime(seconds);
        state.counters["cpu_percent"] = 100.0 * cpu / seconds;
        state.counters["frames_per_second_shown"] = (shown->FramesDrawn - drawn0) / seconds;
    }
}
BENCHMARK(BM_OngoingCallCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
