/*
 * Makes sine tones as PCM bytes and measures such bytes again: Samples() turns them into numbers,
 * on which the frequency and loudness are computed, and SoundBlocks() uses the loudness to leave
 * out quiet blocks.
 */
#include "tests/support/ToneAnalysis.h"

#include <cmath>
#include <numbers>

namespace tone {

QByteArray Make(double frequency, int amplitude, int sampleRate, int samples)
{
    QByteArray out(samples * 2, Qt::Uninitialized);
    for (int i = 0; i < samples; ++i) {
        // The amplitude must not exceed 32767, or the value no longer fits 16 bits.
        const auto v = static_cast<int16_t>(std::lround(amplitude * std::sin(2 * std::numbers::pi * frequency * i / sampleRate)));
        const auto u = static_cast<uint16_t>(v);
        out[2 * i] = static_cast<char>(u & 0xFF);
        out[2 * i + 1] = static_cast<char>(u >> 8);
    }
    return out;
}

std::vector<int16_t> Samples(const QByteArray& pcm)
{
    // An odd last byte is left out. The bytes 0x34 0x12 give 0x1234.
    std::vector<int16_t> out(pcm.size() / 2);
    const auto* b = reinterpret_cast<const unsigned char*>(pcm.constData());
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<int16_t>(static_cast<uint16_t>(b[2 * i] | (b[2 * i + 1] << 8)));
    return out;
}

// The first crossing only marks the start, so the count is of whole periods. At 8000 samples a
// second, crossings at 8, 16 and 24 make 2 periods in 16 samples: 1000 Hz. Fewer than two
// crossings give 0.
double Frequency(const QByteArray& pcm, int sampleRate)
{
    const std::vector<int16_t> s = Samples(pcm);
    long first = -1, last = -1, crossings = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (first < 0)
                first = static_cast<long>(i);
            else
                ++crossings;
            last = static_cast<long>(i);
        }
    }
    if (crossings == 0)
        return 0;
    return static_cast<double>(crossings) * sampleRate / static_cast<double>(last - first);
}

double Rms(const QByteArray& pcm)
{
    const std::vector<int16_t> s = Samples(pcm);
    if (s.empty())
        return 0;
    double sum = 0;
    for (int16_t v : s)
        sum += static_cast<double>(v) * v;
    return std::sqrt(sum / static_cast<double>(s.size()));
}

QList<QByteArray> SoundBlocks(const QByteArray& pcm, int blockBytes, double minRms)
{
    QList<QByteArray> out;
    if (blockBytes <= 0)
        return out;
    // A shorter rest at the end is not looked at.
    for (qsizetype at = 0; at + blockBytes <= pcm.size(); at += blockBytes) {
        const QByteArray block = pcm.mid(at, blockBytes);
        if (Rms(block) > minRms)
            out.append(block);
    }
    return out;
}

}  // namespace tone
