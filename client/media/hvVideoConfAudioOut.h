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

private:
    void closeDecoders();
    void freeSlot(int slot);

    // The speech decoders of the speakers, by slot: every speaker has one of his own (a decoder
    // follows one stream, and two streams through one decoder garble both).
    hvSpeexDecoders decoders_;
    static_assert(hvSpeexDecoders::kTalkerCount >= kSlotCount, "a decoder for every playback slot");
    // Whose stream each slot's decoder follows. A speaker who comes back to his slot after a
    // silence keeps his decoder's state: his stream went on meanwhile.
    std::array<QString, kSlotCount> decoderOwners_;
};

extern hvVideoConfAudioOut VideoConfAudioOut;
// The conference's playback device: one slot per speaker.
extern hvDirectSoundOut ConferenceSoundOut;
