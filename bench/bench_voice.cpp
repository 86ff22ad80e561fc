// The call voice path against real time: preprocessing, Speex ultra-wideband encoding and
// decoding of 160 ms capture buffers. The "x_real_time" counter is how many seconds of speech
// one second of one core handles (the aim is at least 100).
#include "client/media/AudioPreprocess.h"
#include "client/media/SpeexCodec.h"

#include <benchmark/benchmark.h>
#include <cmath>
#include <numbers>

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

}  // namespace
