#include "client/media/hvWaveIn.h"

#include "client/model/hvChatUsers.h"
#include "client/media/MediaPart.h"
#include "client/protocol/SessionPart.h"
#include "client/media/AudioPreprocess.h"
#include "client/media/CallMedia.h"
#include "client/media/CallPeers.h"
#include "client/media/TfVideo.h"
#include "platform/AudioCapture.h"

hvWaveIn::hvWaveIn(AudioBackend backend) : Backend(backend) {}

hvWaveIn::~hvWaveIn() = default;

void hvWaveIn::Init()
{
    open_ = false;
    BytesProduced = 0;
}

int hvWaveIn::QualityOf(int compression)
{
    switch (compression) {
    case 1: return 10;
    case 2: return 5;
    case 3: return 1;
    default: return 0;
    }
}

void hvWaveIn::CalcBufferLength()
{
    FrameBytes = 2 * encoder_.GetFrameSize(SampleRate, 10);
    BufferBytes = callmedia::VoiceBufferBytes(Delay, SampleRate, Bits, FrameBytes);
}

bool hvWaveIn::Open()
{
    if (open_)
        return true;
    if (BufferBytes <= 0)
        CalcBufferLength();
    auto capture = std::make_unique<AudioCapture>(Backend);
    capture->SetTestTone(TestToneFrequency, TestToneAmplitude, TestToneSyllables);
    if (!capture->Open(DeviceId, SampleRate, Bits, BufferBytes))
        return false;
    connect(capture.get(), &AudioCapture::BufferFilled, this, [this](const QByteArray& pcm) {
        if (open_)
            SendCapturedBuffer(pcm);
    });
    capture_ = std::move(capture);
    openedRate_ = SampleRate;
    openedBits_ = Bits;
    openedBufferBytes_ = BufferBytes;
    openedDevice_ = DeviceId;
    open_ = true;
    return true;
}

void hvWaveIn::Close()
{
    if (!open_)
        return;
    open_ = false;
    if (capture_) {
        capture_->Close();
        // A buffer signal already queued for this capture must not reach a new one.
        capture_.release()->deleteLater();
    }
    datagram_.clear();
    encoder_.Close();
}

void hvWaveIn::ReopenIfChanged()
{
    if (!open_)
        return;
    if (SampleRate == openedRate_ && Bits == openedBits_ && BufferBytes == openedBufferBytes_ &&
        DeviceId == openedDevice_)
        return;
    Close();
    Open();
}

int hvWaveIn::PeakLevel(const QByteArray& data) const
{
    if (!open_)
        return 0;
    return AudioPeakLevel(openedBits_, data);
}

bool hvWaveIn::SendCapturedBuffer(const QByteArray& buffer)
{
    hvPartLinks* c = MainFormPartLinks();
    // Between sessions the recording goes on but nothing is sent or metered.
    if (!c || c->sessionPart().OutOfSession)
        return true;
    int quality = QualityOf(Compression);
    // A peer whose client predates Speex voice gets raw PCM, and so does everybody with him.
    if (quality != 0) {
        for (const sVoiceVideoRemoteUsers& peer : CallPeers) {
            if (!peer.inUse)
                continue;
            const hvChatUsers::sUsers* user = ChatUsers.At(ChatUsers.FindByName(peer.name));
            if (user && user->ClientVersion < 511) {
                const int before = BufferBytes;
                CalcBufferLength();
                if (BufferBytes != before)
                    ReopenIfChanged();
                quality = 0;
                break;
            }
        }
    }
    QByteArray pcm = buffer.left(openedBufferBytes_);
    CallPreprocess.Process(openedRate_, FrameBytes, pcm);
    const QByteArray noKey(4, '\0');
    if (quality == 0) {
        const int durationMs = openedBufferBytes_ * 1000 / (openedBits_ / 8) / openedRate_;
        datagram_ = callmedia::BuildPcmVoice(noKey, openedRate_, openedBits_, durationMs, pcm);
    } else {
        // The encoder runs from the moment the microphone opens, also while a call rings; a peer
        // that begins to listen gets a new stream from his first buffer on. Peers that heard the
        // old stream follow the new one after its first frame (20 ms of a small step), where a
        // decoder that joined in the middle would stay out of step for good.
        if (fVideo.Made() && fVideo->VoiceStartsForAPeer())
            encoder_.Close();
        QByteArray frames;
        encoder_.Encode(pcm, frames, quality, openedRate_);
        datagram_ = callmedia::BuildSpeexVoice(noKey, openedRate_, openedBits_, openedBufferBytes_,
                                               encoder_.FrameSize(), frames);
    }
    BytesProduced += int(datagram_.size());
    // Without a call window there are no call peers to send to.
    if (TfVideo* video = fVideo.Made())
        video->SendToCallPeers(datagram_, callmedia::kKindPcm);
    c->mediaPart().ShowCallSoundLevel(PeakLevel(buffer));
    return true;
}
