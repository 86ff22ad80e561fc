#include "platform/DirectSoundOut.h"
#include "platform/MultimediaModule.h"

#include <QTimer>
#include <algorithm>
#include <limits>

hvDirectSoundOut::hvDirectSoundOut(AudioBackend backend, QObject* parent) : QObject(parent), backend_(backend) {}

hvDirectSoundOut::~hvDirectSoundOut() { CloseAll(); }

bool hvDirectSoundOut::openDevice()
{
    switch (backend_) {
    case AudioBackend::TestNoDevice:
        return false;
    case AudioBackend::Test:
        openedDevice_ = kTestAudioOutputId;
        deviceOpen_ = true;
        return true;
    case AudioBackend::System:
        break;
    }
    multimedia::Module* module = SystemMultimedia();
    const QByteArray device = module ? module->ChooseAudioOutput(DeviceName) : QByteArray();
    if (device.isEmpty())
        return false;
    openedDevice_ = device;
    deviceOpen_ = true;
    return true;
}

bool hvDirectSoundOut::createSlot(int index, int sampleRate, int owner, int halfBytes, int bits)
{
    if (!deviceOpen_)
        return false;
    Slot& s = slots_[index];
    if (s.created)
        return true;
    if (backend_ == AudioBackend::System) {
        multimedia::Module* module = SystemMultimedia();
        if (module)
            s.device = module->OpenAudioOutput(openedDevice_, sampleRate, bits, 2 * halfBytes);
        if (!s.device)
            return false;
    }
    s.timer = new QTimer(this);
    s.timer->setTimerType(Qt::PreciseTimer);
    // One tick per half played, where the device would report reaching the next half.
    const qint64 halfMs = static_cast<qint64>(halfBytes) * 1000 / (static_cast<qint64>(sampleRate) * (bits / 8));
    s.timer->setInterval(static_cast<int>(std::max<qint64>(1, halfMs)));
    connect(s.timer, &QTimer::timeout, this, [this, index] { Refill(index); });
    s.sampleRate = sampleRate;
    s.bits = bits;
    s.halfBytes = halfBytes;
    s.owner = owner;
    s.created = true;
    s.freeA = s.freeB = true;
    s.playing = false;
    s.played.clear();
    return true;
}

void hvDirectSoundOut::PrepareSlot(int slot, int sampleRate, int owner, int halfBytes, int bits)
{
    if (failed_ || !validSlot(slot))
        return;
    // Parameters no device could play come from a peer, not from the device: they are refused
    // without giving up on the device.
    if (sampleRate <= 0 || halfBytes <= 0 || (bits != 8 && bits != 16) || halfBytes % (bits / 8) != 0)
        return;
    if (!deviceOpen_ && !openDevice()) {
        failed_ = true;
        return;
    }
    Slot& s = slots_[slot];
    if (!s.created) {
        if (!createSlot(slot, sampleRate, owner, halfBytes, bits))
            failed_ = true;
        return;
    }
    if (s.sampleRate != sampleRate || s.bits != bits || s.halfBytes != halfBytes) {
        CloseSlot(slot);
        if (!createSlot(slot, sampleRate, owner, halfBytes, bits))
            failed_ = true;
    }
}

bool hvDirectSoundOut::QueueChunk(int slot, const QByteArray& pcm, int sampleRate, int bits, int owner)
{
    if (!validSlot(slot) || pcm.size() > std::numeric_limits<int>::max())
        return false;
    PrepareSlot(slot, sampleRate, owner, static_cast<int>(pcm.size()), bits);
    if (failed_ || !slots_[slot].created || slots_[slot].halfBytes != pcm.size())
        return false;
    Slot& s = slots_[slot];
    if (s.freeA) {
        s.halfA = pcm;
        s.freeA = false;
        PlayHalf(slot, HalfA);
        if (!s.freeB)
            s.older = 2;
        return true;
    }
    if (s.freeB) {
        s.halfB = pcm;
        s.freeB = false;
        PlayHalf(slot, HalfB);
        if (!s.freeA)
            s.older = 1;
        return true;
    }
    return false;
}

void hvDirectSoundOut::PlayHalf(int slot, Half half)
{
    if (failed_ || !validSlot(slot) || !slots_[slot].created)
        return;
    Slot& s = slots_[slot];
    QByteArray& data = half == HalfA ? s.halfA : s.halfB;
    if (data.size() != s.halfBytes)
        return;
    if (s.volume < 100) {
        auto* bytes = reinterpret_cast<unsigned char*>(data.data());
        if (s.bits == 16) {
            for (qsizetype i = 0; i + 1 < data.size(); i += 2) {
                const int v = static_cast<int16_t>(static_cast<uint16_t>(bytes[i] | (bytes[i + 1] << 8)));
                const auto u = static_cast<uint16_t>(static_cast<int16_t>(v * s.volume / 100));
                bytes[i] = static_cast<unsigned char>(u & 0xFF);
                bytes[i + 1] = static_cast<unsigned char>(u >> 8);
            }
        } else {
            for (qsizetype i = 0; i < data.size(); ++i)
                bytes[i] = static_cast<unsigned char>((bytes[i] - 128) * s.volume / 100 + 128);
        }
    }
    s.level = PeakLevel(s.bits, data);
    emit LevelChanged(slot, s.level);
    if (!s.playing)
        writeHalf(slot, half);
}

void hvDirectSoundOut::writeHalf(int index, Half half)
{
    Slot& s = slots_[index];
    const QByteArray& data = half == HalfA ? s.halfA : s.halfB;
    if (!s.playing) {
        s.playing = true;
        s.timer->start();
        // A device starts with a half of silence ahead of the first half, as a buffer of two
        // halves does: one tick that comes late then finds it still playing instead of empty.
        if (s.device)
            s.unwritten = QByteArray(data.size(), s.bits == 8 ? char(0x80) : '\0');
    }
    if (s.device) {
        // A half goes to the device whole, in order: what the device does not take at once is
        // kept and given to it first on the next ticks, and no further half is taken before
        // that is gone, so nothing is cut, lost or played twice. Waiting for room for a whole
        // half instead would never start some devices: a sound server that starts a stream only
        // once its buffer is full, with a buffer smaller than two halves, would wait for ever.
        if (!flushDevice(s))
            return;
        s.unwritten = data;
        flushDevice(s);
    } else {
        s.played.append(data);
    }
    (half == HalfA ? s.freeA : s.freeB) = true;
}

bool hvDirectSoundOut::flushDevice(Slot& s)
{
    if (!s.device || s.unwritten.isEmpty())
        return true;
    const qint64 taken = s.device->Write(s.unwritten.constData(), s.unwritten.size());
    if (taken > 0)
        s.unwritten.remove(0, taken);
    return s.unwritten.isEmpty();
}

void hvDirectSoundOut::Refill(int slot)
{
    if (!validSlot(slot) || !slots_[slot].created)
        return;
    Slot& s = slots_[slot];
    // The device has not yet taken the last half: this tick only gives it the rest.
    if (!flushDevice(s))
        return;
    if (s.freeA && s.freeB) {
        // Nothing arrived: silence, so the last chunk does not loop.
        s.freeA = false;
        s.halfA.fill(0);
        if (s.bits == 8)
            s.halfA.fill(static_cast<char>(0x80));
        writeHalf(slot, HalfA);
    } else if (!s.freeA && s.freeB) {
        writeHalf(slot, HalfA);
    } else if (s.freeA && !s.freeB) {
        writeHalf(slot, HalfB);
    } else {
        writeHalf(slot, s.older == 1 ? HalfA : HalfB);
    }
}

void hvDirectSoundOut::CloseSlot(int slot)
{
    if (!validSlot(slot))
        return;
    Slot& s = slots_[slot];
    s.sampleRate = s.bits = s.halfBytes = 0;
    s.halfA.clear();
    s.halfB.clear();
    s.freeA = s.freeB = true;
    s.older = 0;
    s.level = 0;
    s.played.clear();
    s.unwritten.clear();
    if (!s.created)
        return;
    delete s.timer;
    s.timer = nullptr;
    s.device.reset();
    s.created = false;
}

void hvDirectSoundOut::CloseAll()
{
    if (!deviceOpen_)
        return;
    for (int i = 0; i < kSlotCount; ++i)
        CloseSlot(i);
    ReleaseDevice();
}

void hvDirectSoundOut::SetBackend(AudioBackend backend)
{
    CloseAll();
    backend_ = backend;
    failed_ = false;
}

void hvDirectSoundOut::ReleaseDevice()
{
    deviceOpen_ = false;
    openedDevice_.clear();
}

bool hvDirectSoundOut::AnySlotOpen() const
{
    for (const Slot& s : slots_)
        if (s.created)
            return true;
    return false;
}

int hvDirectSoundOut::PeakLevel(int bits, const QByteArray& data) const
{
    return deviceOpen_ ? AudioPeakLevel(bits, data) : 0;
}

bool hvDirectSoundOut::SlotCreated(int slot) const { return validSlot(slot) && slots_[slot].created; }
bool hvDirectSoundOut::SlotPlaying(int slot) const { return validSlot(slot) && slots_[slot].playing; }
int hvDirectSoundOut::SlotHalfBytes(int slot) const { return validSlot(slot) ? slots_[slot].halfBytes : 0; }
int hvDirectSoundOut::SlotSampleRate(int slot) const { return validSlot(slot) ? slots_[slot].sampleRate : 0; }

bool hvDirectSoundOut::HalfWaiting(int slot, Half half) const
{
    if (!validSlot(slot))
        return false;
    return half == HalfA ? !slots_[slot].freeA : !slots_[slot].freeB;
}

void hvDirectSoundOut::SetVolume(int slot, int position)
{
    if (validSlot(slot))
        slots_[slot].volume = std::clamp(position, 0, 100);
}

int hvDirectSoundOut::Level(int slot) const { return validSlot(slot) ? slots_[slot].level : 0; }

QByteArray hvDirectSoundOut::TestPlayed(int slot) const { return validSlot(slot) ? slots_[slot].played : QByteArray(); }
