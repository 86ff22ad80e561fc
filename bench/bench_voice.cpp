// The call voice path against real time: preprocessing, Speex ultra-wideband encoding and
// decoding of 160 ms capture buffers. The "x_real_time" counter is how many seconds of speech
// one second of one core handles (the aim is at least 100).
//
// Then a whole call on loopback with the test sound devices: the client (the main form with its
// call window) records, preprocesses, encodes and sends its voice to a peer on a UDP socket, and
// plays the peer's voice. "cpu_percent" is the process's CPU time over the call's wall time (the
// aim is under 5 % of one core); "mouth_to_ear_ms" is, per capture buffer, from the moment its
// first sample was recorded to the moment the peer's speakers were given it, through the peer's
// two jitter halves (the aim is under 150 ms).
#include "bench/BenchMain.h"
#include "bench/CallBench.h"
#include "client/accounts/hvAccounts.h"
#include "client/model/hvChatUsers.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/media/AudioPreprocess.h"
#include "client/media/CallMedia.h"
#include "client/media/CallPeers.h"
#include "client/media/SpeexCodec.h"
#include "client/media/TfVideo.h"
#include "client/media/hvWaveIn.h"
#include "platform/AsyncSocket.h"
#include "platform/DirectSoundOut.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/TestPeer.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QHostAddress>
#include <QNetworkDatagram>
#include <QTimer>
#include <QUdpSocket>
#include <benchmark/benchmark.h>
#include <algorithm>
#include <cmath>
#include <ctime>
#include <numbers>
#include <vector>
#include "client/mainform/FoundationPart.h"
#include "client/protocol/SessionPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/protocol/ConnectionPart.h"

namespace {

constexpr int kRate = 32000;
constexpr int kBufferBytes = 10240;  // 160 ms, eight frames
constexpr int kFrameBytes = 1280;

// A voice-like signal: two tones and a little noise, so the denoiser and the codec both work.
QByteArray VoiceLike(int bytes, int start)
{
    QByteArray out(bytes, Qt::Uninitialized);
    uint32_t seed = 7u + static_cast<uint32_t>(start);
    for (int i = 0; i < bytes / 2; ++i) {
        const double t = static_cast<double>(start + i) / kRate;
        seed = seed * 1103515245u + 12345u;
        const double noise = static_cast<double>(static_cast<int>(seed >> 16) % 601 - 300);
        const auto v = static_cast<int16_t>(4000 * std::sin(2 * std::numbers::pi * 220 * t) +
                                            2000 * std::sin(2 * std::numbers::pi * 1300 * t) + noise);
        out[2 * i] = static_cast<char>(static_cast<uint16_t>(v) & 0xFF);
        out[2 * i + 1] = static_cast<char>(static_cast<uint16_t>(v) >> 8);
    }
    return out;
}

void BM_VoiceBufferPreprocessEncodeDecode(benchmark::State& state)
{
    const int quality = static_cast<int>(state.range(0));
    const QByteArray input = VoiceLike(kBufferBytes, 0);
    hvAudioPreprocess pre;
    hvSpeexEnc enc;
    hvSpeexDec dec;
    QByteArray pcm, encoded, decoded;
    for (auto _ : state) {
        pcm = input;
        pre.Process(kRate, kFrameBytes, pcm);
        enc.Encode(pcm, encoded, quality, kRate);
        dec.Decode(encoded, decoded, kSpeexUwbFrameSize, kBufferBytes);
        benchmark::DoNotOptimize(decoded.data());
    }
    const double seconds = static_cast<double>(kBufferBytes / 2) / kRate;
    state.counters["x_real_time"] =
        benchmark::Counter(seconds * static_cast<double>(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_VoiceBufferPreprocessEncodeDecode)->Arg(10)->Arg(5)->Arg(1)->Unit(benchmark::kMicrosecond);

double CpuSeconds()
{
    timespec ts{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &ts);
    return double(ts.tv_sec) + double(ts.tv_nsec) / 1e9;
}

// One answered call between the client and a peer on loopback, the client's capture buffers as
// long as the delay asks.
struct LoopbackCall {
    ConnectionRig rig;
    TfChatClient& c = *rig.client;
    TfChatClient* formBefore = fChatClient;
    QUdpSocket peer;
    QElapsedTimer clock;
    qint64 openedAt = 0;

    explicit LoopbackCall(int delay)
    {
        fChatClient = &c;
        ChatUsers.Clear();
        Accounts.CurrentLogin = QStringLiteral("me");
        c.foundationPart().OwnUserFlags = 0x10;
        c.sessionPart().OutOfSession = false;
        // Counts as connected, so the dispatcher takes the call's signalling.
        c.connectionPart().Connected = true;
        c.connectionPart().LocalIpText = "127.0.0.1";
        c.connectionPart().ConnSettings.Client_UDP_port = 0;
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Delay, delay);
        CallSoundOut.SetBackend(AudioBackend::Test);
        CallWaveIn.Backend = AudioBackend::Test;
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
        clock.start();
        fVideo->AcceptCallClick(0);
        openedAt = clock.elapsed();
    }
    ~LoopbackCall()
    {
        delete fVideo;
        fVideo = nullptr;
        c.connectionPart().CloseUdpSocket();
        c.connectionPart().Connected = false;
        CallSoundOut.SetBackend(DefaultAudioBackend());
        ChatUsers.Clear();
        fChatClient = formBefore;
    }
    void dispatch(int code, const QByteArray& payload) { callbench::Dispatch(c, code, payload); }
};

void BM_CallMouthToEar(benchmark::State& state)
{
    const int delay = static_cast<int>(state.range(0));
    for (auto _ : state) {
        LoopbackCall call(delay);
        const int bufferBytes = CallWaveIn.BufferBytes;
        const double bufferMs = bufferBytes / 2 * 1000.0 / kRate;
        hvSpeexDec decoder;
        hvDirectSoundOut ear(AudioBackend::Test);
        struct Pending {
            int index;
            QByteArray pcm;
        };
        std::vector<Pending> pending;
        std::vector<double> latencies;
        int received = 0;
        QObject::connect(&call.peer, &QUdpSocket::readyRead, [&] {
            while (call.peer.hasPendingDatagrams()) {
                QByteArray d(int(call.peer.pendingDatagramSize()), '\0');
                call.peer.readDatagram(d.data(), d.size());
                const callmedia::Datagram m = callmedia::Parse(d);
                QByteArray pcm;
                if (!m.valid || !decoder.Decode(m.body, pcm, m.frameSize, m.pcmBytes))
                    continue;
                if (ear.QueueChunk(0, pcm, m.sampleRate, m.bits, 0))
                    pending.push_back({received, pcm});
                ++received;
            }
        });
        // The ear: the moment the speakers were given a chunk is when it shows at the end of
        // what they played.
        QTimer watch;
        watch.setInterval(1);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (pending.empty())
                return;
            const QByteArray played = ear.TestPlayed(0);
            const Pending& p = pending.front();
            if (played.size() >= p.pcm.size() && played.endsWith(p.pcm)) {
                // Buffer k's first sample was recorded k buffers after the microphone opened.
                const double mouth = double(call.openedAt) + p.index * bufferMs;
                latencies.push_back(double(call.clock.elapsed()) - mouth);
                pending.erase(pending.begin());
            }
        });
        watch.start();
        QEventLoop loop;
        QTimer::singleShot(3000, &loop, &QEventLoop::quit);
        loop.exec();
        watch.stop();
        state.SetIterationTime(double(call.clock.elapsed()) / 1000.0);
        std::sort(latencies.begin(), latencies.end());
        state.counters["buffer_ms"] = bufferMs;
        state.counters["chunks"] = double(latencies.size());
        state.counters["mouth_to_ear_ms"] = latencies.empty() ? -1.0 : latencies[latencies.size() / 2];
        state.counters["mouth_to_ear_max_ms"] = latencies.empty() ? -1.0 : latencies.back();
    }
}
BENCHMARK(BM_CallMouthToEar)->Arg(50)->Arg(150)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

void BM_OngoingCallCpu(benchmark::State& state)
{
    for (auto _ : state) {
        LoopbackCall call(150);
        // The peer talks back: one 160 ms Speex buffer every 160 ms, encoded beforehand (the
        // peer's work is not the client's).
        const QByteArray pcm = VoiceLike(kBufferBytes, 0);
        hvSpeexEnc enc;
        QByteArray frames;
        enc.Encode(pcm, frames, 10, kRate);
        const QByteArray voice = callmedia::BuildSpeexVoice(CallPeers[0].ownKey, kRate, 16, kBufferBytes,
                                                            enc.FrameSize(), frames);
        quint32 address = 0;
        quint16 port = 0;
        hvSocketGetName(call.c.connectionPart().UdpSocket, address, port);
        QTimer talk;
        talk.setInterval(160);
        QObject::connect(&talk, &QTimer::timeout, [&] {
            call.peer.writeDatagram(voice, QHostAddress::LocalHost, port);
            // The peer reads what it is sent, as a peer would.
            while (call.peer.hasPendingDatagrams())
                call.peer.receiveDatagram();
        });
        const double cpu0 = CpuSeconds();
        const qint64 wall0 = call.clock.elapsed();
        talk.start();
        QEventLoop loop;
        QTimer::singleShot(4000 / kBenchScale, &loop, &QEventLoop::quit);
        loop.exec();
        talk.stop();
        const double cpu = CpuSeconds() - cpu0;
        const double wall = double(call.clock.elapsed() - wall0) / 1000.0;
        state.SetIterationTime(wall);
        state.counters["cpu_percent"] = 100.0 * cpu / wall;
        state.counters["played_bytes"] = double(CallSoundOut.TestPlayed(0).size());
    }
}
BENCHMARK(BM_OngoingCallCpu)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
