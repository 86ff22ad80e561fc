#pragma once
#include "client/media/SpeexCodec.h"
#include "platform/AudioCapture.h"
#include "platform/AudioDevices.h"

#include <QByteArray>
#include <QObject>
#include <array>
#include <memory>

// What a microphone records with. A change of any of it while the microphone is open reopens it.
struct MicrophoneFormat {
    // The input device as the capture opens it; empty is the system's default input.
    QByteArray device;
    int rate = 0;
    int bits = 0;
    int bufferBytes = 0;
    bool operator==(const MicrophoneFormat&) const = default;
};

// What sets the call's and the conference's microphone apart besides their own settings.
struct MicrophoneSettings {
    // Speex quality of the compression settings 0 (raw PCM), 1, 2 and 3, and of a setting outside
    // them (a damaged settings file, a server's odd value).
    std::array<int, 4> qualityBySetting;
    int qualityOtherwise;
    // Whether a buffer handed in while the microphone is closed is metered.
    bool meterWhileClosed;
    // FrameBytes before any buffer length was worked out.
    int frameBytesAtStart;

    constexpr int QualityOf(int setting) const
    {
        // at(): a setting past the table must never read whatever lies beside it.
        return setting >= 0 && setting < int(qualityBySetting.size()) ? qualityBySetting.at(size_t(setting))
                                                                       : qualityOtherwise;
    }
};

// The microphone of calls and of conferences: it records mono PCM from one input device in buffers
// of whole Speex frames and hands each filled buffer to its sink. Opening, closing, reopening on a
// change, the buffer length and the level meter are the same for both. Each kind says what it is
// to record with now (Wanted) and what becomes of a filled buffer (Send).
class hvMicrophone : public QObject {
public:
    hvMicrophone(const MicrophoneSettings& settings, AudioBackend backend);
    ~hvMicrophone() override;

    // Marks the microphone closed (without closing a capture).
    virtual void Init();

    // Bytes of one capture buffer for that many milliseconds at SampleRate and Bits: the PCM
    // bytes rounded up to whole Speex frames. Also sets FrameBytes, the bytes of one frame.
    int CalcBufferLength(int milliseconds);

    // Opens and starts the device; true when it records (or already did).
    bool Open();
    void Close();
    // Reopens an open microphone whose format differs from what it opened with.
    void ReopenIfChanged();

    // The next buffer begins a new encoder stream. A speech decoder that starts in the middle of a
    // stream, or misses part of it, falls out of step with the encoder for good (a steady sound
    // comes out of it ever louder), and the first buffer of a new stream brings any decoder back
    // into step (its first frame comes out slightly rough).
    void StartNewStream() { encoder_.Close(); }

    // Processes one filled capture buffer. False only when it could not be handed on.
    bool SendCapturedBuffer(const QByteArray& buffer) { return Send(buffer); }

    // Peak level of captured data, 0..128, read with the bits the microphone opened with.
    int PeakLevel(const QByteArray& data) const;

    bool IsOpen() const { return open_; }
    // What the microphone last opened with (kept after it closed).
    const MicrophoneFormat& Opened() const { return opened_; }
    int OpenedBufferBytes() const { return opened_.bufferBytes; }
    hvSpeexEnc& Encoder() { return encoder_; }

    int SampleRate = 32000;
    int Bits = 16;
    // Bytes of one Speex frame (set by CalcBufferLength).
    int FrameBytes;
    // Which sound devices are used; tests choose the test backend and its tone.
    AudioBackend Backend;
    double TestToneFrequency = 1000.0;
    int TestToneAmplitude = 8000;
    bool TestToneSyllables = false;

protected:
    // The format the microphone is to record with now; opening says it is about to open.
    virtual MicrophoneFormat Wanted(bool opening) = 0;
    // The sink: what becomes of one filled buffer. False only when it could not be handed on.
    virtual bool Send(const QByteArray& buffer) = 0;

    const MicrophoneSettings settings_;

private:
    std::unique_ptr<AudioCapture> capture_;
    bool open_ = false;
    MicrophoneFormat opened_;
    hvSpeexEnc encoder_;
};
