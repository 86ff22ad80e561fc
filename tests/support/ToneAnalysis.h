#pragma once
#include <QByteArray>
#include <QList>
#include <cstdint>
#include <vector>

// Reading a tone back out of 16-bit little-endian mono PCM, for tests of the audio path.
namespace tone {

// A sine of the frequency and amplitude, starting at phase 0, as 16-bit little-endian PCM.
QByteArray Make(double frequency, int amplitude, int sampleRate, int samples);
std::vector<int16_t> Samples(const QByteArray& pcm);
// Frequency estimated from the upward zero crossings over the whole stretch.
double Frequency(const QByteArray& pcm, int sampleRate);
// Root mean square of the samples.
double Rms(const QByteArray& pcm);
// The blocks of blockBytes, counted from the start, whose RMS is above minRms: what a playback
// device that is written whole halves at a time played as sound, with the silence it was given
// when nothing had arrived left out.
QList<QByteArray> SoundBlocks(const QByteArray& pcm, int blockBytes, double minRms = 500.0);

}  // namespace tone
