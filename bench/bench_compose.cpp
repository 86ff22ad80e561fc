// Sending pictures and files: preparing a camera photo for a chat window, and a 100 MB file
// uploaded to the test peer through the server's file store, with the memory it takes.
//
// Run on one core: taskset -c 2 build/bench/bench_compose
#include <benchmark/benchmark.h>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "client/accounts/hvAccounts.h"
#include "client/chat/files/FileCache.h"
#include "client/composer/hvComposer.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/pictures/PictureCodec.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/protocol/ConnectionEvents.h"
#include "client/protocol/SessionTimers.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/TestPeer.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"
#include "client/parts/ChatInput.h"

namespace {

// A 4000 x 3000 photo-like picture (smooth areas, edges and sensor noise) as a camera JPEG at
// quality 92 whose EXIF orientation asks for a quarter turn.
QByteArray CameraJpeg()
{
    QImage photo(4000, 3000, QImage::Format_RGB32);
    quint32 s = 99;
    for (int y = 0; y < photo.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(photo.scanLine(y));
        for (int x = 0; x < photo.width(); ++x) {
            s = s * 1664525u + 1013904223u;
            const int n = int(s >> 28) - 8;
            const int r = qBound(0, (x / 16) % 256 + n, 255);
            const int g = qBound(0, (y / 12) % 256 + n, 255);
            const int b = qBound(0, ((x + y) / 27) % 256 + ((x / 200 + y / 150) % 2) * 60 + n, 255);
            line[x] = qRgb(r, g, b);
        }
    }
    QByteArray jpeg;
    EncodeBitmapToJpeg(photo, jpeg, 92);
    QByteArray exif("Exif\0\0II*\0\x08\0\0\0\x01\0\x12\x01\x03\0\x01\0\0\0\x06\0\0\0\0\0\0\0", 32);
    QByteArray app1("\xFF\xE1", 2);
    app1 += char((exif.size() + 2) >> 8);
    app1 += char((exif.size() + 2) & 0xFF);
    jpeg.insert(2, app1 + exif);
    return jpeg;
}

// Channel pictures at the servers' default level (60,000 pixels, 30,000 bytes) with originals
// of level 3 (3,300,000 pixels, 900,000 bytes): the whole preparation of SendPicture. Goal: under
// 150 ms on one core (taskset -c 3 ... --benchmark_filter=Camera --benchmark_repetitions=5).
void BM_PrepareCameraJpegForSending(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/camera.jpg");
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        f.write(CameraJpeg());
    }
    sServerOptions = ServerOptionsRecord();
    sServerOptions.FullPictureLevel = 3;
    // Without the graphic packs loaded the watermark picture is missing, and its message box would
    // wait for a click that never comes: answer it (the picture is then prepared without a mark).
    SetMessageBoxHook([](const sShownMessageBox&) { return mbResultOK; });
    QByteArray original, picture;
    for (auto _ : state) {
        Composer.PreparePicture(original, picture, true, false, true, 30000, 60000, -1, nullptr, nullptr, path);
        benchmark::DoNotOptimize(picture.data());
    }
    if (picture.isEmpty() || original.isEmpty())
        state.SkipWithError("no picture came out");
    state.counters["picture_bytes"] = double(picture.size());
    state.counters["original_bytes"] = double(original.size());
    // What the preparation keeps between pictures so that the next one faults in no fresh pages.
    state.counters["scratch_kept_MB"] = double(ScratchBitmapKeptBytes()) / (1 << 20);
    sServerOptions = ServerOptionsRecord();
    SetMessageBoxHook(nullptr);
}
BENCHMARK(BM_PrepareCameraJpegForSending)->Unit(benchmark::kMillisecond);

qint64 ResidentKB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return 0;
    for (const QByteArray& line : status.readAll().split('\n'))
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLongLong();
    return 0;
}

// A 100 MB file posted into a channel: the peer asks for every piece as a server does. The
// counter is the largest resident size seen during the upload above the size just before it.
void BM_UploadHundredMegabytesToTheStore(benchmark::State& state)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/big.bin");
    constexpr qint64 kSize = 100LL * 1000 * 1000;
    {
        QFile f(path);
        f.open(QIODevice::WriteOnly);
        QByteArray block(1 << 20, '\0');
        for (int i = 0; i < block.size(); ++i)
            block[i] = char(i * 31);
        for (qint64 written = 0; written < kSize; written += block.size())
            f.write(block.constData(), qMin<qint64>(block.size(), kSize - written));
    }
    qint64 peakAbove = 0;
    for (auto _ : state) {
        state.PauseTiming();
        ConnectionRig rig;
        TestPeer peer;
        peer.Listen();
        TfChatClient& c = *rig.client;
        SetMessageBoxHook([](const sShownMessageBox&) { return mbResultOK; });
        sServerOptions = ServerOptionsRecord();
        sServerOptions.Flags2 = 0xFF;
        sServerOptions.ChannelFileMaxKB = 1000000;
        Accounts.CurrentLogin = QStringLiteral("me");
        Channels.AddChannel(QStringLiteral("#bench"), 0, 0, QString(), QString(), 0, QString(), QByteArray(), 0);
        SetCacheFolder(rig.dataFolder.path() + QStringLiteral("/Cache/"));
        QDir().mkpath(rig.dataFolder.path() + QStringLiteral("/Cache"));
        rig.ConnectTo(peer);
        peer.TakePacket(244);
        rig.WaitForMode(1);
        c.connectionPart().NoteServerVersion(600);
        qint64 received = 0;
        qint64 peak = 0;
        peer.OnFrame = [&](const PeerFrame& f) {
            if (f.command == 201) {
                if (f.payload.startsWith('\x01'))
                    received += f.payload.size() - 21;   // sub byte, A8 key (1 + 16), A24 length (3)
                QByteArray offset;
                AppendByte(offset, 1);
                AppendInt(offset, qint32(received));
                peer.SendCommand(95, offset);
            }
            peer.ClearFrames();
            peak = qMax(peak, ResidentKB());
        };
        const qint64 idle = ResidentKB();
        state.ResumeTiming();
        c.chatInput().SendFileToChat(QStringLiteral("#bench"), path);
        state.PauseTiming();
        if (received != kSize) {
            state.SkipWithError("the upload did not complete");
            break;
        }
        peakAbove = qMax(peakAbove, peak - idle);
        peer.OnFrame = nullptr;
        c.connectionPart().Events().tmReconnect.stop();
        c.connectionPart().Events().tmtstcn.stop();
        c.sessionPart().Timers().tmITAP.stop();
        c.connectionPart().CloseServerSocket();
        Channels.RemoveChannel(QStringLiteral("#bench"));
        Accounts.CurrentLogin.clear();
        SetCacheFolder(QString());
        SetMessageBoxHook(nullptr);
        state.ResumeTiming();
    }
    state.counters["rss_above_idle_MB"] = double(peakAbove) / 1024.0;
    state.SetBytesProcessed(int64_t(state.iterations()) * kSize);
}
BENCHMARK(BM_UploadHundredMegabytesToTheStore)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
