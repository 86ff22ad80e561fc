#include "client/media/Microphone.h"

hvMicrophone::hvMicrophone(const MicrophoneSettings& settings, AudioBackend backend)
    : FrameBytes(settings.frameBytesAtStart), Backend(backend), settings_(settings)
{
}

hvMicrophone::~hvMicrophone() = default;

void hvMicrophone::Init() { open_ = false; }

int hvMicrophone::CalcBufferLength(int milliseconds)
{
    FrameBytes = 2 * encoder_.GetFrameSize(SampleRate, 10);
    const qint64 bytes = qint64(milliseconds) * SampleRate * (Bits / 8) / 1000;
    if (FrameBytes <= 0)
        return int(bytes);
    return int((bytes + FrameBytes - 1) / FrameBytes * FrameBytes);
}

bool hvMicrophone::Open()
{
    if (open_)
        return true;
    const MicrophoneFormat format = Wanted(true);
    auto capture = std::make_unique<AudioCapture>(Backend);
    capture->SetTestTone(TestToneFrequency, TestToneAmplitude, TestToneSyllables);
    if (!capture->Open(format.device, format.rate, format.bits, format.bufferBytes))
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

void hvMicrophone::Close()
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

void hvMicrophone::ReopenIfChanged()
{
    if (!open_)
        return;
    if (Wanted(false) == opened_)
        return;
    Close();
    Open();
}

int hvMicrophone::PeakLevel(const QByteArray& data) const
{
    if (open_)
        return AudioPeakLevel(opened_.bits, data);
    return settings_.meterWhileClosed ? AudioPeakLevel(Bits, data) : 0;
}
