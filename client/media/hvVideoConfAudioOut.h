#pragma once
#include "client/media/SpeexCodec.h"

#include <QByteArray>
#include <QString>
#include <array>
#include <cstdint>

class hvDirectSoundOut;

// Playback of the conference's speakers: up to 32 at once, speaker i in slot i of
// ConferenceSoundOut. A slot is taken by the first record of a new name and freed once that
// speaker has sent nothing for two audio buffers and 50 ms (DropSilentSpeakers).
class hvVideoConfAudioOut {
public:
    static constexpr int kSlotCount = 32;

    struct sVideoConfOutUsers {
        QString name;           // empty: the slot is free
        uint32_t lastTick = 0;  // when the speaker's last record arrived
    };

    hvVideoConfAudioOut();
    ~hvVideoConfAudioOut();
    hvVideoConfAudioOut(const hvVideoConfAudioOut&) = delete;
    hvVideoConfAudioOut& operator=(const hvVideoConfAudioOut&) = delete;

    // One audio record of a speaker, as server command 99 sub-kind 5 carries it.
    void PlayAudio(const QString& name, const QByteArray& record);
    int FindSpeaker(const QString& name) const;
    void DropSilentSpeakers();
    // Releases the device when no speaker is left.
    void ReleaseIfIdle();
    void CloseAll();
    bool AnySpeaker() const;

    std::array<sVideoConfOutUsers, kSlotCount> Users;

    // The decoder that follows a speaker's stream; -1 when none does.
    int DecoderOf(const QString& name) const;

private:
    void closeDecoders();
    void freeSlot(int slot);
    // The first free slot, -1 when all are taken.
    int freeSlotIndex() const;
    // The speaker's decoder, taken for him when he has none: a decoder nobody follows, else the
    // one whose speaker was heard longest ago among those who hold no slot now.
    int decoderFor(const QString& name);

    // The speech decoders of the speakers: every speaker has one of his own (a decoder follows one
    // stream, and two streams through one decoder garble both). A decoder belongs to a speaker, not
    // to his playback slot: a speaker dropped for a silence (a stall on this side) may come back
    // into another slot, and his stream went on meanwhile.
    hvSpeexDecoders decoders_;
    static_assert(hvSpeexDecoders::kTalkerCount >= kSlotCount, "a decoder for every playback slot");
    struct DecoderOwner {
        QString name;            // empty: the decoder follows nobody
        uint32_t lastTick = 0;   // when it last decoded for him
    };
    std::array<DecoderOwner, hvSpeexDecoders::kTalkerCount> decoderOwners_;
};

extern hvVideoConfAudioOut VideoConfAudioOut;
// The conference's playback device: one slot per speaker.
extern hvDirectSoundOut ConferenceSoundOut;
