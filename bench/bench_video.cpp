// Call video against the figures it must reach.
//
// BM_FrameThreadsVersusTurboJpeg: 640 x 480 test-camera frames through the call's own path in one
// client that calls itself over loopback: the local encoder thread, the sending, the socket, the
// reassembly, the peer decoder and scaler threads, the picture. "frames_per_core_second" is how
// many frames went all the way per second of the process's CPU time (the aim is at least 200);
// "turbojpeg_frames_per_core_second" is TurboJPEG's own encode and decode of the same frames in
// the same run, one after the other on one thread, and "ratio" their quotient (the aim is at most
// 1.3).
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
#include <vector>
#include "client/mainform/FoundationPart.h"
#include "client/protocol/SessionPart.h"
#include "client/shell/ShellSettingsPart.h"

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
        c.shellSettingsPart().sMainSettings.VideoStreamEnabled = true;
        c.shellSettingsPart().sMainSettings.VideoWidth = 320;
        c.shellSettingsPart().sMainSettings.VideoHeight = 240;
        c.shellSettingsPart().sMainSettings.Quality = 40;
        c.shellSettingsPart().sMainSettings.FPSIndx = fpsIndx;
        c.shellSettingsPart().sMainSettings.DefaultAudioOnly = false;
        CallSoundOut.SetBackend(AudioBackend::Test);
        CallWaveIn.Backend = AudioBackend::TestNoDevice;
        fVideoFormat = new TfVideoFormat();
        fVideoFormat->Cameras = CameraBackend::Test;
        fVideoCallsFullScreen = new TfVideoCallsFullScreen();
        fVideo = new TfVideo();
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

// TurboJPEG alone: compress a 32-bit frame at the call's quality and decompress it again.
double TurboJpegFramesPerCpuSecond(const std::vector<QImage>& frames, int quality, int rounds)
{
    tjhandle compressor = tjInitCompress();
    tjhandle decompressor = tjInitDecompress();
    std::vector<unsigned char> pixels(size_t(frames[0].width()) * frames[0].height() * 4);
    const int format = Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? TJPF_BGRX : TJPF_XRGB;
    const double cpu0 = CpuSeconds();
    int done = 0;
    for (int r = 0; r < rounds; ++r)
        for (const QImage& f : frames) {
            unsigned char* jpeg = nullptr;
            unsigned long size = 0;
            tjCompress2(compressor, f.constBits(), f.width(), int(f.bytesPerLine()), f.height(), format, &jpeg, &size,
                        TJSAMP_420, quality, 0);
            tjDecompress2(decompressor, jpeg, size, pixels.data(), f.width(), f.width() * 4, f.height(), format, 0);
            tjFree(jpeg);
            ++done;
        }
    const double cpu = CpuSeconds() - cpu0;
    tjDestroy(compressor);
    tjDestroy(decompressor);
    return done / cpu;
}

void BM_FrameThreadsVersusTurboJpeg(benchmark::State& state)
{
    const int count = 3000 / kBenchScale;
    std::vector<QImage> frames;
    for (int i = 0; i < 30; ++i)
        frames.push_back(DrawTestCameraFrame({640, 480}, uint32_t(i), 0));
    for (auto _ : state) {
        const double turbo = TurboJpegFramesPerCpuSecond(frames, 40, std::max(1, count / 30));
        EchoCall call;
        fVideo->ShowCallWindow();
        // No camera: the benchmark hands the frames over itself, each as soon as the encoder is
        // free.
        fVideo->btVideoPause->click();
        fVideo->NoLocalVideo = false;
        fVideo->LocalImage->resize(640, 480);
        fVideo->UpdateLocalFrameTarget();
        CallPeers[0].window->resize(640, 480 + fVideo->RemotePanelsHeight(0));
        TVideoImage* shown = call.peerPicture();
        const int drawnBefore = shown->FramesDrawn;
        // One frame on its way at a time: the next goes out once the last one was shown, so each
        // frame is measured through the whole path and none is dropped on the way.
        int offered = 0;
        int lost = 0;
        int awaited = drawnBefore;
        QElapsedTimer sinceOffer;
        sinceOffer.start();
        // Looked at every millisecond rather than on every pass of the event loop: a timer of no
        // interval would keep the user-interface thread spinning while a frame is on its way and
        // count that spinning as the path's CPU time.
        QTimer feed;
        feed.setTimerType(Qt::PreciseTimer);
        feed.setInterval(1);
        QObject::connect(&feed, &QTimer::timeout, [&] {
            if (offered >= count)
                return;
            // A frame lost on the way (the socket dropped it) is given up after a second.
            if (shown->FramesDrawn < awaited) {
                if (sinceOffer.elapsed() < 1000)
                    return;
                ++lost;
                awaited = shown->FramesDrawn;
            }
            if (fVideo->HandLocalFrameOver(frames[size_t(offered % 30)], false)) {
                ++offered;
                awaited = shown->FramesDrawn + 1;
                sinceOffer.start();
            }
        });
        const double cpu0 = CpuSeconds();
        QElapsedTimer wall;
        wall.start();
        feed.start();
        while (shown->FramesDrawn - drawnBefore + lost < count && wall.elapsed() < 120000) {
            QEventLoop loop;
            QTimer::singleShot(20, &loop, &QEventLoop::quit);
            loop.exec();
        }
        feed.stop();
        const double cpu = CpuSeconds() - cpu0;
        const int through = shown->FramesDrawn - drawnBefore;
        state.SetIterationTime(double(wall.elapsed()) / 1000.0);
        const double rate = through / cpu;
        state.counters["frames_offered"] = offered;
        state.counters["frames_lost"] = lost;
        state.counters["frames_through"] = through;
        state.counters["frames_per_core_second"] = rate;
        state.counters["turbojpeg_frames_per_core_second"] = turbo;
        state.counters["ratio"] = turbo / rate;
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
