#pragma once
#include "client/media/SpeexCodec.h"
#include "platform/AudioDevices.h"

#include <QByteArray>
#include <QObject>
#include <memory>

class AudioCapture;
class hvAudioPreprocess;
class hvDirectSoundOut;

// The call microphone: records 16-bit mono PCM at 32000 Hz in buffers of a whole number of Speex
// frames, cleans each buffer with the call preprocessor, encodes it (or leaves it raw for old
// peers and compression 0) and hands the voice datagram to every connected peer of the call.
class hvWaveIn : public QObject {
    Q_OBJECT
public:
    explicit hvWaveIn(AudioBackend backend = DefaultAudioBackend());
    ~hvWaveIn() override;

    void Init();
    // Frame bytes and buffer bytes from the sample rate, bits and delay.
    void CalcBufferLength();
    // Opens and starts the device; true when it records (or already did).
    bool Open();
    void Close();
    // Reopens an open device whose rate, bits, buffer length or device changed since it opened.
    void ReopenIfChanged();
    // Processes one filled capture buffer: preprocess, encode, send. False when it was not sent
    // (no session, or nobody to send to is not a failure: those give true).
    bool SendCapturedBuffer(const QByteArray& buffer);
    // Peak level of captured data, 0..128; 0 while closed.
    int PeakLevel(const QByteArray& data) const;

    bool IsOpen() const { return open_; }

    int SampleRate = 32000;
    int Bits = 16;
    int BufferBytes = 0;
    int Delay = 150;
    // 0 raw PCM, 1 high, 2 medium, 3 low quality.
    int Compression = 1;
    int FrameBytes = 0;
    // Voice datagram bytes built since the statistics last read and zeroed this count.
    int BytesProduced = 0;
    // Identifier of the wanted input device; empty is the system's default input.
    QByteArray DeviceId;
    // Which sound devices are used; tests choose the test backend and its tone.
    AudioBackend Backend;
    double TestToneFrequency = 1000.0;
    int TestToneAmplitude = 8000;
    bool TestToneSyllables = false;

    // Speex quality of a compression setting: 1 -> 10, 2 -> 5, 3 -> 1; 0 for raw PCM.
    static int QualityOf(int compression);

private:
    std::unique_ptr<AudioCapture> capture_;
    bool open_ = false;
    int openedRate_ = 0;
    int openedBits_ = 0;
    int openedBufferBytes_ = 0;
    QByteArray openedDevice_;
    QByteArray datagram_;
    hvSpeexEnc encoder_;
};

// The call's audio objects, built once at start and kept until exit.
extern hvWaveIn CallWaveIn;
extern hvAudioPreprocess CallPreprocess;
extern hvDirectSoundOut CallSoundOut;
// The decoders of received call voice, one for each call peer (slot i for peer i).
extern hvSpeexDecoders CallSpeexDecoders;
