#include "client/media/hvVideoConfAudioOut.h"

#include "client/foundation/text/ConferenceSettings.h"
#include "client/media/ConferencePackets.h"
#include "client/media/hvUserListVideo.h"
#include "platform/DirectSoundOut.h"
#include "platform/TickCount.h"

hvVideoConfAudioOut::hvVideoConfAudioOut() = default;

hvVideoConfAudioOut::~hvVideoConfAudioOut() = default;

void hvVideoConfAudioOut::closeDecoders()
{
    decoders_.CloseAll();
    for (QString& owner : decoderOwners_)
        owner.clear();
}

int hvVideoConfAudioOut::FindSpeaker(const QString& name) const
{
    for (int i = 0; i < kSlotCount; ++i)
        if (!Users[size_t(i)].name.isEmpty() && Users[size_t(i)].name == name)
            return i;
    return -1;
}

bool hvVideoConfAudioOut::AnySpeaker() const
{
    for (const sVideoConfOutUsers& u : Users)
        if (!u.name.isEmpty())
            return true;
    return false;
}

void hvVideoConfAudioOut::PlayAudio(const QString& name, const QByteArray& record)
{
    if (name.isEmpty())
        return;
    int slot = FindSpeaker(name);
    if (slot < 0) {
        for (int i = 0; i < kSlotCount && slot < 0; ++i)
            if (Users[size_t(i)].name.isEmpty())
                slot = i;
        if (slot < 0)
            return;
        Users[size_t(slot)].name = name;
        // Another speaker's decoder state is no start for this one's stream.
        if (decoderOwners_[size_t(slot)] != name) {
            decoders_.Close(slot);
            decoderOwners_[size_t(slot)] = name;
        }
        UserListVideo.SetAudioActive(name, true);
    }
    Users[size_t(slot)].lastTick = GetTickCount();
    const confwire::AudioRecord a = confwire::ParseAudioRecord(record);
    if (!a.valid)
        return;
    QByteArray pcm;
    if (a.kind == confwire::kAudioPcm) {
        pcm = a.data;
    } else {
        // Every record goes through the decoder, also one dropped below because both halves still
        // wait: a decoder that skips a record goes on from a state the sender's encoder left long
        // ago, and what it makes of the next ones is too loud or too soft.
        if (!decoders_.Decode(slot, a.data, pcm, a.frameSize, a.halfBytes))
            return;
    }
    // A half holds exactly what the record announced; the sender rounds its buffers to whole
    // frames, so a shorter body is made up with silence and a longer one cut.
    pcm.resize(a.halfBytes, '\0');
    ConferenceSoundOut.QueueChunk(slot, pcm, a.sampleRate, 16, 1);
}

void hvVideoConfAudioOut::freeSlot(int slot)
{
    sVideoConfOutUsers& u = Users[size_t(slot)];
    if (u.name.isEmpty())
        return;
    UserListVideo.SetAudioActive(u.name, false);
    ConferenceSoundOut.CloseSlot(slot);
    u.name.clear();
    u.lastTick = 0;
}

void hvVideoConfAudioOut::DropSilentSpeakers()
{
    const uint32_t now = GetTickCount();
    const uint32_t limit = uint32_t(2 * sVideoConfSettings.audioBufferMs + 50);
    for (int i = 0; i < kSlotCount; ++i) {
        sVideoConfOutUsers& u = Users[size_t(i)];
        if (u.name.isEmpty())
            continue;
        // The counter wrapped: the speaker counts from now.
        if (u.lastTick > now)
            u.lastTick = now;
        if (now - u.lastTick > limit)
            freeSlot(i);
    }
}

void hvVideoConfAudioOut::ReleaseIfIdle()
{
    if (AnySpeaker())
        return;
    // The decoders stay: a silence of everybody (a stalled connection) does not end their streams.
    ConferenceSoundOut.ReleaseDevice();
}

void hvVideoConfAudioOut::CloseAll()
{
    for (int i = 0; i < kSlotCount; ++i) {
        ConferenceSoundOut.CloseSlot(i);
        sVideoConfOutUsers& u = Users[size_t(i)];
        if (!u.name.isEmpty())
            UserListVideo.SetAudioActive(u.name, false);
        u.name.clear();
        u.lastTick = 0;
    }
    ConferenceSoundOut.ReleaseDevice();
    closeDecoders();
}
