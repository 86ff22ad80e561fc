#pragma once
#include "platform/AudioDevices.h"

#include <QByteArray>
#include <QObject>
#include <array>
#include <memory>

class QTimer;
namespace multimedia {
class AudioOutput;
}

// Playback of received voice, one slot per talker. Each slot is a small jitter buffer: two
// pending halves that received chunks are queued into, written to the device one at a time by a
// timer that ticks once per half (where the device would notify), silence written when nothing
// arrived, and anything arriving while both halves wait dropped. At most about one buffer (two
// halves) of delay builds up per talker.
class hvDirectSoundOut : public QObject {
    Q_OBJECT
public:
    static constexpr int kSlotCount = 32;
    enum Half { HalfA = 1, HalfB = 2 };

    explicit hvDirectSoundOut(AudioBackend backend = DefaultAudioBackend(), QObject* parent = nullptr);
    ~hvDirectSoundOut() override;

    // Identifier of the wanted output device; one no longer present, or empty, plays on the
    // system's default device.
    QByteArray DeviceName;

    // Makes sure the device and the slot exist with these parameters; a slot with other ones is
    // made again. Owner is 0 for call playback and 1 for conference playback. A failure marks the
    // object failed for the rest of the run.
    void PrepareSlot(int slot, int sampleRate, int owner, int halfBytes, int bits);
    // Queues one received chunk for the talker of a slot: prepares the slot for the chunk's rate,
    // bits and size, puts it into a free half and plays it. False when both halves still wait
    // (the chunk is dropped), the slot is out of range or the object has failed.
    bool QueueChunk(int slot, const QByteArray& pcm, int sampleRate, int bits, int owner = 0);
    // Called after a half was filled and marked taken: scales it by the slot's volume, meters it
    // and starts playback if it has not started. A half that is not exactly the slot's half size
    // stays pending untouched.
    void PlayHalf(int slot, Half half);
    // One notification of a slot: writes the older waiting half, or silence when none waits.
    void Refill(int slot);
    void CloseSlot(int slot);
    void CloseAll();
    void ReleaseDevice();
    // Changes the sound devices used: every slot is closed, the device released and a failure
    // forgotten (the program's one playback object is built before the choice is known).
    void SetBackend(AudioBackend backend);
    AudioBackend Backend() const { return backend_; }
    bool AnySlotOpen() const;
    int PeakLevel(int bits, const QByteArray& data) const;

    bool Failed() const { return failed_; }
    bool DeviceOpen() const { return deviceOpen_; }
    bool SlotCreated(int slot) const;
    bool SlotPlaying(int slot) const;
    int SlotHalfBytes(int slot) const;
    int SlotSampleRate(int slot) const;
    // Whether a half holds data still to be written.
    bool HalfWaiting(int slot, Half half) const;
    // Position 0..100 of the slot's volume control; 100 at start.
    void SetVolume(int slot, int position);
    // Peak of the last half metered on the slot (what its level gauge shows), 0..128.
    int Level(int slot) const;
    // The device that was opened (the test backend's, or the system's id; empty before).
    QByteArray OpenedDevice() const { return openedDevice_; }
    // Test backend: everything written to a slot's device buffer while it has been open, in order.
    QByteArray TestPlayed(int slot) const;

signals:
    void LevelChanged(int slot, int level);

private:
    struct Slot {
        int sampleRate = 0;
        int bits = 0;
        int halfBytes = 0;
        int owner = 0;
        int volume = 100;
        int level = 0;
        bool created = false;
        bool playing = false;
        QByteArray halfA, halfB;
        bool freeA = true, freeB = true;
        int older = 0;
        // The system's device; none with the test backend, which keeps what is played instead.
        std::unique_ptr<multimedia::AudioOutput> device;
        QTimer* timer = nullptr;
        QByteArray played;
        // The part of the last half written that the device has not taken yet.
        QByteArray unwritten;
    };

    bool openDevice();
    bool createSlot(int index, int sampleRate, int owner, int halfBytes, int bits);
    void writeHalf(int index, Half half);
    // Gives the device what it has not taken of the last half; true when nothing is left.
    static bool flushDevice(Slot& s);
    static bool validSlot(int slot) { return slot >= 0 && slot < kSlotCount; }

    AudioBackend backend_;
    bool failed_ = false;
    bool deviceOpen_ = false;
    QByteArray openedDevice_;
    std::array<Slot, kSlotCount> slots_;
};
