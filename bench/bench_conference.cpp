// The conference's media on the user-interface thread's side:
//
// Audio of four speakers at once: every 160 ms each speaker's Speex record is read, decoded by the
// speaker's own decoder and queued into his playback slot, and each slot's device takes a half
// (the test sound devices keep what they are given). "core_percent" is the share of one core that
// this takes against real time (the aim is under 2 %).
//
// Sixteen participant tiles of 320 x 240 at 15 pictures a second each: every picture is a JPEG
// decoded at its size and drawn into its tile, and the tile painted. "x_headroom" is how many
// times the 240 pictures of one second fit into one second of one core (the aim is at least 2).
#include "bench/BenchMain.h"
#include "client/foundation/pictures/PictureCodec.h"
#include "client/foundation/text/ConferenceSettings.h"
#include "client/media/ConferencePackets.h"
#include "client/media/MediaPicture.h"
#include "client/media/SpeexCodec.h"
#include "client/media/hvUserListVideo.h"
#include "client/media/hvVideoConfAudioOut.h"
#include "client/shell/hvGraphics.h"
#include "platform/DirectSoundOut.h"
#include "tests/support/TestEnvironment.h"

#include <QPainter>
#include <QScrollArea>
#include <benchmark/benchmark.h>
#include <cmath>
#include <memory>
#include <numbers>
#include <vector>

namespace {

constexpr int kRate = 32000;
constexpr int kBufferBytes = 10240;  // 150 ms of buffer rounded to eight 640-sample frames: 160 ms
constexpr double kBufferSeconds = kBufferBytes / 2.0 / kRate;

// A voice-like signal of one speaker: two tones of his own and a little noise.
QByteArray VoiceLike(int bytes, int start, double low, double high)
{
    QByteArray out(bytes, Qt::Uninitialized);
    uint32_t seed = 11u + static_cast<uint32_t>(start);
    for (int i = 0; i < bytes / 2; ++i) {
        const double t = static_cast<double>(start + i) / kRate;
        seed = seed * 1103515245u + 12345u;
        const double noise = static_cast<double>(static_cast<int>(seed >> 16) % 601 - 300);
        const auto v = static_cast<int16_t>(4000 * std::sin(2 * std::numbers::pi * low * t) + 2000 * std::sin(2 * std::numbers::pi * high * t) + noise);
        out[2 * i] = static_cast<char>(static_cast<uint16_t>(v) & 0xFF);
        out[2 * i + 1] = static_cast<char>(static_cast<uint16_t>(v) >> 8);
    }
    return out;
}

void BM_ConferenceAudioFourSpeakers(benchmark::State& state)
{
    ConferenceSoundOut.SetBackend(AudioBackend::Test);
    sVideoConfSettings.audioBufferMs = 150;
    // Ten seconds of speech of each speaker, encoded as their clients would send it.
    const QStringList names{QStringLiteral("ann"), QStringLiteral("ben"), QStringLiteral("cid"), QStringLiteral("dan")};
    std::vector<std::vector<QByteArray>> records(names.size());
    for (int s = 0; s < names.size(); ++s) {
        hvSpeexEnc enc;
        for (int b = 0; b < 62; ++b) {
            QByteArray frames;
            enc.Encode(VoiceLike(kBufferBytes, b * kBufferBytes / 2, 180 + 40 * s, 900 + 200 * s), frames, 10, kRate);
            records[size_t(s)].push_back(confwire::BuildSpeexRecord(kBufferBytes, kSpeexUwbFrameSize, frames));
        }
    }
    size_t at = 0;
    for (auto _ : state) {
        for (int s = 0; s < names.size(); ++s) {
            VideoConfAudioOut.PlayAudio(names[s], records[size_t(s)][at]);
            // The device takes the half at once: the next record finds a free one.
            ConferenceSoundOut.Refill(VideoConfAudioOut.FindSpeaker(names[s]));
        }
        at = (at + 1) % records[0].size();
    }
    state.counters["core_percent"] = benchmark::Counter(kBufferSeconds / 100.0, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    VideoConfAudioOut.CloseAll();
    ConferenceSoundOut.SetBackend(DefaultAudioBackend());
}
BENCHMARK(BM_ConferenceAudioFourSpeakers)->Unit(benchmark::kMicrosecond)->MinTime(MeasuringMinTime(2.0));

// Sixteen tiles and a picture of each participant: a camera-like picture with a moving part, so
// that every JPEG differs as a camera's would.
struct Tiles {
    QScrollArea area;
    std::vector<std::vector<QByteArray>> jpegs;
    QStringList names;
    Tiles()
    {
        MainGraphics.LoadGraphicPacks(testenv::programFolder());
        sVideoConfSettings.tileWidth = 320;
        sVideoConfSettings.tileHeight = 240;
        area.setWidget(new QWidget);
        area.resize(4 * 332, 4 * 282);
        area.show();
        UserListVideo.TileArea = &area;
        UserListVideo.Clear();
        UserListVideo.TileWidth = 322;
        UserListVideo.TileHeight = 240 + UserListVideo.CaptionHeight() + 2;
        for (int i = 0; i < 16; ++i) {
            names << QStringLiteral("participant%1").arg(i);
            UserListVideo.AddUser(names.back());
            std::vector<QByteArray> frames;
            for (int f = 0; f < 8; ++f) {
                QImage picture(320, 240, QImage::Format_RGB32);
                QLinearGradient g(0, 0, 320, 240);
                g.setColorAt(0, QColor::fromHsv((i * 22) % 360, 120, 200));
                g.setColorAt(1, QColor::fromHsv((i * 22 + 90) % 360, 160, 90));
                QPainter p(&picture);
                p.fillRect(picture.rect(), g);
                p.setBrush(Qt::white);
                p.drawEllipse(QPoint(60 + 25 * f, 120), 40, 55);
                p.end();
                QByteArray jpeg;
                EncodeBitmapToJpeg(picture, jpeg, 40);
                frames.push_back(jpeg);
            }
            jpegs.push_back(frames);
        }
    }
    ~Tiles()
    {
        UserListVideo.Clear();
        UserListVideo.TileArea = nullptr;
    }
};

void BM_ConferenceSixteenTiles(benchmark::State& state)
{
    auto tiles = std::make_unique<Tiles>();
    size_t frame = 0;
    for (auto _ : state) {
        // One picture of every tile.
        for (int i = 0; i < 16; ++i) {
            QImage decoded;
            DecodeJpegScaled(tiles->jpegs[size_t(i)][frame], 320, 240, decoded);
            UserListVideo.DrawFrame(tiles->names[i], decoded);
            UserListVideo.Tiles[size_t(i)]->picture->repaint();
        }
        frame = (frame + 1) % tiles->jpegs[0].size();
    }
    // 15 rounds of 16 pictures make one second of the conference.
    state.counters["x_headroom"] = benchmark::Counter(1.0 / 15.0, benchmark::Counter::kIsIterationInvariantRate);
    RunBeforeApplicationEnds([t = tiles.release()] { delete t; });
}
BENCHMARK(BM_ConferenceSixteenTiles)->Unit(benchmark::kMillisecond)->MinTime(MeasuringMinTime(2.0));

}  // namespace
