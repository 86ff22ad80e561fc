#include "client/media/hvVideoConfWaveIn.h"

#include "client/media/MediaPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"
#include "client/foundation/text/ConferenceSettings.h"
#include "client/media/AudioPreprocess.h"
#include "client/media/ConferenceObjects.h"
#include "client/media/ConferencePackets.h"
#include "platform/AudioCapture.h"

hvVideoConfWaveIn::hvVideoConfWaveIn(AudioBackend backend) : Backend(backend) {}

hvVideoConfWaveIn::~hvVideoConfWaveIn() = default;

void hvVideoConfWaveIn::Init()
{
    open_ = false;
    FrameBytes = 1280;
}

int hvVideoConfWaveIn::QualityOf(int audioQuality)
{
    switch (audioQuality) {
    case 0: return 0;
    case 2: return 5;
    case 3: return 1;
    default: return 10;
    }
}

int hvVideoConfWaveIn::CalcBufferLength(int milliseconds)
{
    FrameBytes = 2 * encoder_.GetFrameSize(confwire::kAudioRate, 10);
    const qint64 bytes = qint64(milliseconds) * confwire::kAudioRate * 2 / 1000;
    if (FrameBytes <= 0)
        return int(bytes);
    return int((bytes + FrameBytes - 1) / FrameBytes * FrameBytes);
}

QByteArray hvVideoConfWaveIn::DeviceOf(int id, AudioBackend backend)
{
    if (id < 0)
        return QByteArray();
    const QList<AudioDevice> devices = AudioInputDevices(backend);
    if (id < devices.size())
        return devices[id].id;
    return QByteArrayLiteral("missing-input-") + QByteArray::number(id);
}

bool hvVideoConfWaveIn::Open()
{
    if (open_)
        return true;
    const int bufferBytes = CalcBufferLength(sVideoConfSettings.audioBufferMs);
    auto capture = std::make_unique<AudioCapture>(Backend);
    capture->SetTestTone(TestToneFrequency, TestToneAmplitude);
    if (!capture->Open(DeviceOf(DeviceId, Backend), confwire::kAudioRate, 16, bufferBytes))
        return false;
    connect(capture.get(), &AudioCapture::BufferFilled, this, [this](const QByteArray& pcm) {
        if (open_)
            SendCapturedBuffer(pcm);
    });
    capture_ = std::move(capture);
    openedBufferBytes_ = bufferBytes;
    openedDeviceId_ = DeviceId;
    open_ = true;
    return true;
}

void hvVideoConfWaveIn::Close()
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

void hvVideoConfWaveIn::ReopenIfChanged()
{
    if (!open_)
        return;
    if (CalcBufferLength(sVideoConfSettings.audioBufferMs) == openedBufferBytes_ && DeviceId == openedDeviceId_)
        return;
    Close();
    Open();
}

void hvVideoConfWaveIn::StartNewStream() { encoder_.Close(); }

int hvVideoConfWaveIn::PeakLevel(const QByteArray& data) { return AudioPeakLevel(16, data); }

bool hvVideoConfWaveIn::SendCapturedBuffer(const QByteArray& buffer)
{
    hvPartLinks* c = MainFormPartLinks();
    // Between sessions the recording goes on, but nothing is sent and the meter stays.
    if (!c || c->sessionPart().OutOfSession)
        return true;
    const int quality = QualityOf(sVideoConfSettings.audioQuality);
    QByteArray pcm = buffer;
    ConferencePreprocess.Process(confwire::kAudioRate, FrameBytes, pcm);
    QByteArray record;
    if (quality == 0) {
        record = confwire::BuildPcmRecord(pcm);
    } else {
        // Two audio packets waiting unsent: queueing this one cuts the older, and the others miss it.
        int waiting = 0;
        for (int i = 0; i < c->connectionPart().OutgoingFramesCount; ++i)
            if (c->connectionPart().OutgoingFrames[size_t(i)]->code == 198 && c->connectionPart().OutgoingFrames[size_t(i)]->key == confwire::AudioKey())
                ++waiting;
        if (waiting >= 2 && c->connectionPart().ServerVersion >= 553)
            StartNewStream();
        QByteArray frames;
        encoder_.Encode(pcm, frames, quality, confwire::kAudioRate);
        record = confwire::BuildSpeexRecord(CalcBufferLength(sVideoConfSettings.audioBufferMs), encoder_.FrameSize(), frames);
    }
    // A congested connection keeps only the newest audio waiting besides the one being written.
    c->connectionPart().CancelQueuedConferenceFrames(1, confwire::AudioKey());
    QByteArray payload = confwire::BuildAudio(record);
    c->connectionPart().SendCancellablePacket(198, payload, confwire::AudioKey());
    c->mediaPart().DrawConferenceSoundLevel(PeakLevel(buffer));
    return true;
}
