#pragma once
#include "client/media/SpeexCodec.h"
#include "platform/AudioCapture.h"
#include "platform/AudioDevices.h"

#include <QByteArray>
#include <QObject>
#include <array>
#include <memory>

// What a microphone records with. A change of any of it while the microphone is open reopens it.
template <class DeviceKey>
struct MicrophoneFormat {
    DeviceKey device{};
    int rate = 0;
    int bits = 0;
    int bufferBytes = 0;
    bool operator==(const MicrophoneFormat&) const = default;
};

// Speex quality of the compression settings 0 (raw PCM), 1, 2 and 3, and of a setting outside
// them (a damaged settings file, a server's odd value).
struct MicrophoneQualities {
    std::array<int, 4> bySetting;
    int otherwise;
};

// The microphone of calls and of conferences, one form for both: it records mono PCM from one
// input device in buffers of whole Speex frames and hands each filled buffer on. Opening, closing,
// reopening on a change, the buffer length and the level meter are the same for both; where a
// buffer goes and how the user's device choice is kept are not. Those come from Kind, a small
// struct that also holds that microphone's own settings:
//   DeviceId                           the user's choice of input device
//   static QByteArray DeviceName(DeviceId, AudioBackend)   the device that choice stands for
//   static Format Wanted(mic, bool opening)   the format it is to record with now
//   static bool Send(mic, buffer)      what becomes of one filled buffer
//   static void Reset(mic)             what Init clears besides the open mark
//   static constexpr MicrophoneQualities kQualities
//   static constexpr bool kMeterWhileClosed    whether a buffer handed in while closed is metered
//   static constexpr bool kBufferFromDelay     whether the buffer length follows the Delay field
//   static constexpr int kFrameBytesAtStart    FrameBytes before any buffer length was worked out
template <class Kind>
class hvMicrophone : public QObject, public Kind {
public:
    using Format = MicrophoneFormat<decltype(Kind::DeviceId)>;

    explicit hvMicrophone(AudioBackend backend = DefaultAudioBackend()) : Backend(backend) {}
    ~hvMicrophone() override = default;

    void Init()
    {
        open_ = false;
        Kind::Reset(*this);
    }

    // Bytes of one capture buffer for that many milliseconds at SampleRate and Bits: the PCM
    // bytes rounded up to whole Speex frames. Also sets FrameBytes, the bytes of one frame.
    int CalcBufferLength(int milliseconds)
    {
        FrameBytes = 2 * encoder_.GetFrameSize(SampleRate, 10);
        const qint64 bytes = qint64(milliseconds) * SampleRate * (Bits / 8) / 1000;
        if (FrameBytes <= 0)
            return int(bytes);
        return int((bytes + FrameBytes - 1) / FrameBytes * FrameBytes);
    }
    // Frame bytes and buffer bytes from the sample rate, bits and delay.
    void CalcBufferLength()
        requires Kind::kBufferFromDelay
    {
        this->BufferBytes = CalcBufferLength(this->Delay);
    }

    // Opens and starts the device; true when it records (or already did).
    bool Open()
    {
        if (open_)
            return true;
        const Format format = Kind::Wanted(*this, true);
        auto capture = std::make_unique<AudioCapture>(Backend);
        capture->SetTestTone(TestToneFrequency, TestToneAmplitude, TestToneSyllables);
        if (!capture->Open(Kind::DeviceName(format.device, Backend), format.rate, format.bits, format.bufferBytes))
            return false;
        connect(capture.get(), &AudioCapture::BufferFilled, this, [this](const QByteArray& pcm) {
            if (open_)
                SendCapturedBuffer(pcm);
        });
        capture_ = std::move(capture);
        opened_ = format;
        open_ = true;
        return true;
    }

    void Close()
    {
        if (!open_)
            return;
        open_ = false;
        if (capture_) {
            capture_->Close();
            // A buffer signal already queued for this capture must not reach a new one.
            capture_.release()->deleteLater();
        }
        StartNewStream();
    }

    // Reopens an open microphone whose format differs from what it opened with.
    void ReopenIfChanged()
    {
        if (!open_)
            return;
        if (Kind::Wanted(*this, false) == opened_)
            return;
        Close();
        Open();
    }

    // The next buffer begins a new encoder stream. A speech decoder that starts in the middle of a
    // stream, or misses part of it, falls out of step with the encoder for good (a steady sound
    // comes out of it ever louder), and the first buffer of a new stream brings any decoder back
    // into step (its first frame comes out slightly rough).
    void StartNewStream() { encoder_.Close(); }

    // Processes one filled capture buffer. False only when it could not be handed on.
    bool SendCapturedBuffer(const QByteArray& buffer) { return Kind::Send(*this, buffer); }

    // Peak level of captured data, 0..128, read with the bits the microphone opened with.
    int PeakLevel(const QByteArray& data) const
    {
        if (open_)
            return AudioPeakLevel(opened_.bits, data);
        return Kind::kMeterWhileClosed ? AudioPeakLevel(Bits, data) : 0;
    }

    static int QualityOf(int setting)
    {
        if (setting >= 0 && setting < int(Kind::kQualities.bySetting.size()))
            return Kind::kQualities.bySetting[size_t(setting)];
        return Kind::kQualities.otherwise;
    }

    bool IsOpen() const { return open_; }
    // What the microphone last opened with (kept after it closed).
    const Format& Opened() const { return opened_; }
    int OpenedBufferBytes() const { return opened_.bufferBytes; }
    decltype(Kind::DeviceId) OpenedDeviceId() const { return opened_.device; }
    hvSpeexEnc& Encoder() { return encoder_; }

    int SampleRate = 32000;
    int Bits = 16;
    // Bytes of one Speex frame (set by CalcBufferLength).
    int FrameBytes = Kind::kFrameBytesAtStart;
    // Which sound devices are used; tests choose the test backend and its tone.
    AudioBackend Backend;
    double TestToneFrequency = 1000.0;
    int TestToneAmplitude = 8000;
    bool TestToneSyllables = false;

private:
    std::unique_ptr<AudioCapture> capture_;
    bool open_ = false;
    Format opened_;
    hvSpeexEnc encoder_;
};
