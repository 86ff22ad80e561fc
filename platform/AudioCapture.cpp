/*
 * Records sound and hands it out as buffers of one fixed size through BufferFilled. Open picks the
 * source: the multimedia module's input, or a timer that computes a sine tone for tests. Both feed
 * append, which gathers chunks of whatever size in pending_ and emits each full buffer. Close
 * stops the source and discards an unfinished buffer.
 */
#include "platform/AudioCapture.h"
#include "platform/MultimediaModule.h"

#include <QTimer>
#include <algorithm>
#include <cmath>
#include <numbers>

AudioCapture::AudioCapture(AudioBackend backend, QObject* parent) : QObject(parent), backend_(backend) {}

AudioCapture::~AudioCapture() { Close(); }

void AudioCapture::SetTestTone(double frequency, int amplitude, bool syllables)
{
    testFrequency_ = frequency;
    testAmplitude_ = amplitude;
    testSyllables_ = syllables;
}

bool AudioCapture::Open(const QByteArray& deviceId, int sampleRate, int bits, int bufferBytes)
{
    // An open device keeps its format; the new arguments are not looked at.
    if (open_)
        return true;
    // A buffer must hold whole samples: 1001 bytes at 16 bits is refused.
    if (sampleRate <= 0 || (bits != 8 && bits != 16) || bufferBytes <= 0 || bufferBytes % (bits / 8) != 0)
        return false;
    sampleRate_ = sampleRate;
    bits_ = bits;
    bufferBytes_ = bufferBytes;
    pending_.clear();

    switch (backend_) {
    case AudioBackend::TestNoDevice:
        return false;
    case AudioBackend::Test: {
        if (!deviceId.isEmpty() && deviceId != kTestAudioInputId)
            return false;
        // Count and clock start together, since generateTestSamples compares one with the other.
        testSamplesMade_ = 0;
        testClock_.start();
        testTimer_ = new QTimer(this);
        testTimer_->setTimerType(Qt::PreciseTimer);
        // Small steps, so buffers are gathered from several device chunks as with real devices.
        testTimer_->setInterval(10);
        connect(testTimer_, &QTimer::timeout, this, &AudioCapture::generateTestSamples);
        testTimer_->start();
        open_ = true;
        return true;
    }
    case AudioBackend::System:
        break;
    }

    multimedia::Module* module = SystemMultimedia();
    if (!module)
        return false;
    input_ = module->OpenAudioInput(deviceId, sampleRate, bits, bufferBytes * 2,
                                    [this](const char* data, qint64 size) { append(data, size); });
    if (!input_)
        return false;
    open_ = true;
    return true;
}

void AudioCapture::Close()
{
    if (!open_)
        return;
    // Cleared first, so that a receiver closing from within BufferFilled stops the loop in append.
    open_ = false;
    input_.reset();
    delete testTimer_;
    testTimer_ = nullptr;
    pending_.clear();
}

// With buffers of 1000 bytes and chunks of 320, the fourth chunk brings 1280: one buffer goes out
// and 280 bytes wait.
void AudioCapture::append(const char* data, qsizetype size)
{
    pending_.append(data, size);
    qsizetype used = 0;
    while (open_ && pending_.size() - used >= bufferBytes_) {
        const QByteArray buffer = pending_.mid(used, bufferBytes_);
        used += bufferBytes_;
        emit BufferFilled(buffer);
    }
    // A receiver may have closed the device; then nothing is kept.
    if (open_)
        pending_.remove(0, used);
}

void AudioCapture::generateTestSamples()
{
    // As many samples as real time asks for since the device opened: the tone runs at its rate.
    const qint64 due = testClock_.elapsed() * sampleRate_ / 1000;
    // A late tick catches up: at 8000 Hz after 25 ms, 200 samples are due, and with 80 made this
    // gives 120.
    const qint64 count = due - testSamplesMade_;
    if (count <= 0)
        return;
    const int bytesPerSample = bits_ / 8;
    QByteArray chunk(count * bytesPerSample, Qt::Uninitialized);
    auto* out = reinterpret_cast<unsigned char*>(chunk.data());
    // At 8000 Hz a syllable is 3200 samples, 2000 sounding and 1200 silent.
    const qint64 syllable = qint64(sampleRate_) * 400 / 1000;
    const qint64 sounding = qint64(sampleRate_) * 250 / 1000;
    for (qint64 i = 0; i < count; ++i) {
        // Counted from the opening, not from the chunk, so the wave runs on without a jump between
        // chunks.
        const qint64 n = testSamplesMade_ + i;
        const double t = static_cast<double>(n) / sampleRate_;
        const bool pause = testSyllables_ && n % syllable >= sounding;
        const int v = pause ? 0 : static_cast<int>(std::lround(testAmplitude_ * std::sin(2 * std::numbers::pi * testFrequency_ * t)));
        if (bits_ == 16) {
            const auto u = static_cast<uint16_t>(static_cast<int16_t>(std::clamp(v, -32768, 32767)));
            // Low byte first, whatever the machine's own order.
            out[2 * i] = static_cast<unsigned char>(u & 0xFF);
            out[2 * i + 1] = static_cast<unsigned char>(u >> 8);
        } else {
            // Samples of 8 bits are unsigned with silence at 128, so 16384 becomes 192.
            out[i] = static_cast<unsigned char>(std::clamp(v / 256 + 128, 0, 255));
        }
    }
    testSamplesMade_ += count;
    append(chunk.constData(), chunk.size());
}
