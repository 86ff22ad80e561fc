/*
 * Packs and unpacks the byte strings the conference exchanges. The builders append their fields in
 * wire order to an empty array and share no state, so the order of the Append calls is the format
 * itself. The key functions repeat the leading fields of a packet, and BuildAudio wraps a record
 * that one of the record builders has finished. Incoming bytes go through ReadCursor and
 * ParseAudioRecord, which check the ranges and tell the caller whether the result may be used.
 */
#include "client/media/ConferencePackets.h"

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

#include <cmath>

namespace confwire {

QByteArray BuildSpeak(const QString& channel, bool take)
{
    QByteArray p;
    AppendByte(p, kTribune);
    AppendStringW8(p, channel);
    AppendByte(p, take ? 1 : 0);
    return p;
}

QByteArray BuildTribuneManagement(const QString& channel, bool invite, const QString& user)
{
    QByteArray p = BuildSpeak(channel, invite);
    AppendStringW8(p, user);
    return p;
}

QByteArray BuildJoin(const QString& channel, bool joined)
{
    QByteArray p;
    AppendByte(p, kParticipant);
    AppendStringW8(p, channel);
    AppendByte(p, joined ? 1 : 0);
    return p;
}

QByteArray BuildParticipantPicture(const QByteArray& jpeg)
{
    QByteArray p;
    AppendByte(p, kParticipantPicture);
    AppendStringA24(p, jpeg);
    return p;
}

QByteArray BuildSpeakerPicture(const QString& channel, const QByteArray& jpeg, const QByteArray& cursor, bool desktop)
{
    QByteArray p;
    AppendByte(p, kSpeakerPicture);
    AppendStringW8(p, channel);
    AppendStringA24(p, jpeg);
    AppendStringA8(p, cursor);
    AppendByte(p, desktop ? 1 : 0);
    return p;
}

QByteArray ParticipantPictureKey() { return ByteToBin(kParticipantPicture); }

// These are the two fields BuildSpeakerPicture starts with; a change to the head of that packet
// has to be made here too.
QByteArray SpeakerPictureKey(const QString& channel) { return ByteToBin(kSpeakerPicture) + PackStringW8(channel); }

QByteArray BuildAudio(const QByteArray& record)
{
    QByteArray p;
    AppendByte(p, kAudio);
    AppendStringA24(p, record);
    return p;
}

QByteArray AudioKey() { return ByteToBin(kAudio); }

QByteArray BuildCursor(double x, double y)
{
    if (x < 0 || y < 0)
        return QByteArray();
    return DoubleToBin(x) + DoubleToBin(y);
}

bool ReadCursor(const QByteArray& field, double& x, double& y)
{
    if (field.size() != 16)
        return false;
    const double rx = BinToDouble(field.left(8));
    const double ry = BinToDouble(field.mid(8));
    // The position comes from another client: anything but a point on the picture is ignored.
    if (!std::isfinite(rx) || !std::isfinite(ry) || rx < 0 || rx > 1 || ry < 0 || ry > 1)
        return false;
    // Both outputs are written together after the checks, so a refused field leaves the caller's
    // values as they were.
    x = rx;
    y = ry;
    return true;
}

QByteArray BuildPcmRecord(const QByteArray& pcm)
{
    QByteArray r;
    AppendByte(r, kAudioPcm);
    AppendU24(r, kAudioRate);
    // Two bytes a sample: 64000 bytes give 64000 * 1000 / 2 / 32000 = 1000 ms. The qint64 keeps
    // the product from overflowing an int. Fewer than 64 bytes round down to 0 ms, which
    // ParseAudioRecord refuses.
    AppendWord(r, qint64(pcm.size()) * 1000 / 2 / kAudioRate);
    AppendStringA24(r, pcm);
    return r;
}

QByteArray BuildSpeexRecord(qint32 pcmBytes, qint32 frameSize, const QByteArray& frames)
{
    QByteArray r;
    AppendByte(r, kAudioSpeex);
    AppendU24(r, kAudioRate);
    AppendInt(r, pcmBytes);
    AppendInt(r, frameSize);
    AppendStringA24(r, frames);
    return r;
}

AudioRecord ParseAudioRecord(const QByteArray& record)
{
    AudioRecord a;
    hvDataGet d;
    d.SetData(record);
    if (d.Remaining() < 1)
        return a;
    a.kind = quint8(d.ReadByte());
    if (a.kind == kAudioPcm) {
        a.sampleRate = d.ReadU24();
        a.durationMs = d.ReadWord();
        if (a.sampleRate < 1 || a.sampleRate > kMaxAudioRate || a.durationMs < 1 || a.durationMs > kMaxPcmDurationMs)
            return a;
        // 20 ms at 32000 give 1280 bytes; dividing last loses no more than a fraction of a byte.
        a.halfBytes = int(qint64(a.durationMs) * a.sampleRate * 2 / 1000);
        a.data = d.ReadStringA24();
    } else if (a.kind == kAudioSpeex) {
        a.sampleRate = d.ReadU24();
        a.halfBytes = d.ReadInt();
        a.frameSize = d.ReadInt();
        if (a.sampleRate < 1 || a.sampleRate > kMaxAudioRate)
            return a;
        a.data = d.ReadStringA24();
    } else {
        return a;
    }
    // The early returns above leave valid at false. The limit works out at 179200 bytes, and it
    // matters most for Speex, whose count is taken straight from the record.
    a.valid = a.halfBytes >= 1 && a.halfBytes <= kMaxRecordPcmBytes && a.halfBytes % 2 == 0;
    return a;
}

QByteArray TileMarker(const QString& user) { return ByteToBin(kMarkerTile) + PackStringW8(user); }

QByteArray SpeakerMarker(const QString& channel, const QString& user)
{
    return ByteToBin(kMarkerSpeaker) + PackStringW8(channel) + PackStringW8(user);
}

QByteArray ScaleMarker(const QString& channel, const QString& user)
{
    return ByteToBin(kMarkerScale) + PackStringW8(channel) + PackStringW8(user);
}

}  // namespace confwire
