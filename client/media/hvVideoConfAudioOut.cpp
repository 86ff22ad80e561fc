#include "client/media/hvVideoConfAudioOut.h"

#include "client/foundation/text/ConferenceSettings.h"
#include "client/media/ConferencePackets.h"
#include "client/media/hvUserListVideo.h"
#include "platform/DirectSoundOut.h"
#include "platform/TickCount.h"

#include <algorithm>

hvVideoConfAudioOut::hvVideoConfAudioOut() = default;

hvVideoConfAudioOut::~hvVideoConfAudioOut() = default;

void hvVideoConfAudioOut::closeDecoders()
{
    decoders_.CloseAll();
    for (DecoderOwner& owner : decoderOwners_)
        owner = DecoderOwner();
}

int hvVideoConfAudioOut::FindSpeaker(const QString& name) const
{
    if (name.isEmpty())
        return -1;
    const auto it = std::find_if(Users.begin(), Users.end(), [&name](const sVideoConfOutUsers& u) { return u.name == name; });
    return it == Users.end() ? -1 : int(it - Users.begin());
}

int hvVideoConfAudioOut::freeSlotIndex() const
{
    const auto it = std::find_if(Users.begin(), Users.end(), [](const sVideoConfOutUsers& u) { return u.name.isEmpty(); });
    return it == Users.end() ? -1 : int(it - Users.begin());
}

bool hvVideoConfAudioOut::AnySpeaker() const
{
    return std::any_of(Users.begin(), Users.end(), [](const sVideoConfOutUsers& u) { return !u.name.isEmpty(); });
}

int hvVideoConfAudioOut::DecoderOf(const QString& name) const
{
    if (name.isEmpty())
        return -1;
    const auto it =
        std::find_if(decoderOwners_.begin(), decoderOwners_.end(), [&name](const DecoderOwner& o) { return o.name == name; });
    return it == decoderOwners_.end() ? -1 : int(it - decoderOwners_.begin());
}

int hvVideoConfAudioOut::decoderFor(const QString& name)
{
    const uint32_t now = GetTickCount();
    int decoder = DecoderOf(name);
    if (decoder < 0) {
        // A decoder nobody follows, else the one left longest by a speaker who holds no slot now
        // (one always is: the slots hold no more speakers than there are decoders).
        uint32_t longest = 0;
        int i = 0;
        for (const DecoderOwner& o : decoderOwners_) {
            if (o.name.isEmpty()) {
                decoder = i;
                break;
            }
            const uint32_t idle = now - o.lastTick;
            if (FindSpeaker(o.name) < 0 && (decoder < 0 || idle > longest)) {
                decoder = i;
                longest = idle;
            }
            ++i;
        }
        if (decoder < 0)
            return -1;
        // Another speaker's decoder state is no start for this one's stream.
        decoders_.Close(decoder);
        decoderOwners_[size_t(decoder)].name = name;
    }
    decoderOwners_[size_t(decoder)].lastTick = now;
    return decoder;
}

void hvVideoConfAudioOut::PlayAudio(const QString& name, const QByteArray& record)
{
    if (name.isEmpty())
        return;
    int slot = FindSpeaker(name);
    if (slot < 0) {
        // A thirty-third speaker is not heard until a slot frees.
        slot = freeSlotIndex();
        if (slot < 0)
            return;
        Users[size_t(slot)].name = name;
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
        if (!decoders_.Decode(decoderFor(name), a.data, pcm, a.frameSize, a.halfBytes))
            return;
    }
    // A half holds exactly what the record announced, whatever the body brought: the slot's halves
    // are sized by it, and a half of another size would make the slot again at that size (its
    // waiting sound lost, the speaker choppy). The sender rounds its buffers to whole frames, so a
    // shorter body is made up with silence and a longer one cut.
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
