#include "client/media/hvVideoConfWaveIn.h"
#include "client/parts/Links.h"
#include "client/parts/ServerLink.h"

#include "client/media/MediaPart.h"
#include "client/protocol/Connection.h"
#include "client/protocol/Session.h"
#include "client/foundation/text/ConferenceSettings.h"
#include "client/media/AudioPreprocess.h"
#include "client/media/ConferenceObjects.h"
#include "client/media/ConferencePackets.h"

void hvVideoConfWaveIn::Init()
{
    hvMicrophone::Init();
    FrameBytes = kSettings.frameBytesAtStart;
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

MicrophoneFormat hvVideoConfWaveIn::Wanted(bool opening)
{
    // An open microphone keeps the device its identifier stood for when it opened.
    const bool sameChoice = !opening && DeviceId == openingId_;
    if (opening)
        openingId_ = DeviceId;
    return {sameChoice ? Opened().device : DeviceOf(DeviceId, Backend), confwire::kAudioRate, 16,
            CalcBufferLength(sVideoConfSettings.audioBufferMs)};
}

bool hvVideoConfWaveIn::Send(const QByteArray& buffer)
{
    hvLinks* c = hvLinks::OfMainForm();
    // Between sessions the recording goes on, but nothing is sent and the meter stays.
    if (!c || c->session().IsOutOfSession())
        return true;
    const int quality = QualityOf(sVideoConfSettings.audioQuality);
    QByteArray pcm = buffer;
    ConferencePreprocess.Process(confwire::kAudioRate, FrameBytes, pcm);
    QByteArray record;
    if (quality == 0) {
        record = confwire::BuildPcmRecord(pcm);
    } else {
        // Two audio packets waiting unsent: queueing this one cuts the older, and the others miss it.
        const int waiting = c->connection().CountQueuedFrames(198, confwire::AudioKey());
        if (waiting >= 2 && c->serverLink().ServerVersionNumber() >= 553)
            StartNewStream();
        QByteArray frames;
        Encoder().Encode(pcm, frames, quality, confwire::kAudioRate);
        record = confwire::BuildSpeexRecord(CalcBufferLength(sVideoConfSettings.audioBufferMs), Encoder().FrameSize(), frames);
    }
    // A congested connection keeps only the newest audio waiting besides the one being written.
    c->connection().CancelQueuedConferenceFrames(1, confwire::AudioKey());
    QByteArray payload = confwire::BuildAudio(record);
    c->serverLink().SendCancellablePacket(198, payload, confwire::AudioKey());
    c->mediaPart().DrawConferenceSoundLevel(PeakLevel(buffer));
    return true;
}
