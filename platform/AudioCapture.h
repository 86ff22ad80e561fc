#pragma once
#include "platform/AudioDevices.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>

#include <memory>

class QTimer;
namespace multimedia {
class AudioInput;
}

// The microphone: records mono PCM and hands it on in buffers of exactly the byte length asked
// for, one BufferFilled signal per buffer, on the thread that owns the object. Whatever the device
// delivers is gathered and cut, so buffer boundaries never depend on the device's own chunking.
class AudioCapture : public QObject {
    Q_OBJECT
public:
    explicit AudioCapture(AudioBackend backend = DefaultAudioBackend(), QObject* parent = nullptr);
    ~AudioCapture() override;

    // Opens and starts the device (an empty id is the system's default input) recording
    // sampleRate samples a second of 8 or 16 bits, cut into bufferBytes-long buffers. True when
    // recording; false leaves the object closed (no such device, format refused, bad sizes).
    bool Open(const QByteArray& deviceId, int sampleRate, int bits, int bufferBytes);
    void Close();
    bool IsOpen() const { return open_; }
    int BufferBytes() const { return bufferBytes_; }
    AudioBackend Backend() const { return backend_; }

    // The tone the test backend records: frequency in Hz and amplitude in sample units (16-bit
    // scale; 8-bit recording uses the high byte). In syllables it sounds for 250 ms and pauses
    // for 150 ms, as speech comes (a steady tone is noise to a denoiser).
    void SetTestTone(double frequency, int amplitude, bool syllables = false);

signals:
    void BufferFilled(const QByteArray& pcm);

private:
    void append(const char* data, qsizetype size);
    void generateTestSamples();

    AudioBackend backend_;
    bool open_ = false;
    int sampleRate_ = 0;
    int bits_ = 0;
    int bufferBytes_ = 0;
    QByteArray pending_;
    std::unique_ptr<multimedia::AudioInput> input_;
    QTimer* testTimer_ = nullptr;
    QElapsedTimer testClock_;
    qint64 testSamplesMade_ = 0;
    double testFrequency_ = 1000.0;
    int testAmplitude_ = 8000;
    bool testSyllables_ = false;
};
