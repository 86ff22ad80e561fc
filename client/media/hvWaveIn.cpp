#include "client/media/hvWaveIn.h"
#include "client/parts/Links.h"

#include "client/model/hvChatUsers.h"
#include "client/media/MediaPart.h"
#include "client/protocol/Session.h"
#include "client/media/AudioPreprocess.h"
#include "client/media/CallMedia.h"
#include "client/media/CallPeers.h"
#include "client/media/TfVideo.h"

MicrophoneFormat hvWaveIn::Wanted(bool opening)
{
    if (opening && BufferBytes <= 0)
        CalcBufferLength();
    return {DeviceId, SampleRate, Bits, BufferBytes};
}

void hvWaveIn::Init()
{
    hvMicrophone::Init();
    BytesProduced = 0;
}

bool hvWaveIn::Send(const QByteArray& buffer)
{
    hvLinks* c = hvLinks::OfMainForm();
    // Between sessions the recording goes on but nothing is sent or metered.
    if (!c || c->session().IsOutOfSession())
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
    const auto& opened = Opened();
    QByteArray pcm = buffer.left(opened.bufferBytes);
    CallPreprocess.Process(opened.rate, FrameBytes, pcm);
    const QByteArray noKey(4, '\0');
    QByteArray datagram;
    if (quality == 0) {
        const int durationMs = opened.bufferBytes * 1000 / (opened.bits / 8) / opened.rate;
        datagram = callmedia::BuildPcmVoice(noKey, opened.rate, opened.bits, durationMs, pcm);
    } else {
        // The encoder runs from the moment the microphone opens, also while a call rings; a peer
        // that begins to listen gets a new stream from his first buffer on. Peers that heard the
        // old stream follow the new one after its first frame (20 ms of a small step), where a
        // decoder that joined in the middle would stay out of step for good.
        if (fVideo.Made() && fVideo->VoiceStartsForAPeer())
            StartNewStream();
        QByteArray frames;
        Encoder().Encode(pcm, frames, quality, opened.rate);
        datagram = callmedia::BuildSpeexVoice(noKey, opened.rate, opened.bits, opened.bufferBytes,
                                              Encoder().FrameSize(), frames);
    }
    BytesProduced += int(datagram.size());
    // Without a call window there are no call peers to send to.
    if (TfVideo* video = fVideo.Made())
        video->SendToCallPeers(datagram, callmedia::kKindPcm);
    c->mediaPart().ShowCallSoundLevel(PeakLevel(buffer));
    return true;
}
