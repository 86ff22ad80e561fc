/*
 * Builds the byte layout of call media and reads it back. The three media builders take the first
 * six bytes from header(), append their numbers and then the body. WriteKey() can afterwards put
 * another key into the finished datagram. Parse() walks the same fields in the same order through
 * Reader, so a change of layout has to be made on both sides. BuildRelayRequest() and
 * ParseRelayed() wrap and unwrap a datagram without looking inside, so what comes out of the
 * wrapping still has to go through Parse().
 */
#include "client/media/CallMedia.h"

#include "client/media/SpeexCodec.h"

namespace callmedia {

namespace {

void putI32(QByteArray& out, int32_t v)
{
    // Shifting the unsigned value gives a negative number its two's complement bytes: -2 goes out
    // as FE FF FF FF.
    const auto u = static_cast<uint32_t>(v);
    for (int i = 0; i < 4; ++i)
        out.append(static_cast<char>((u >> (8 * i)) & 0xFF));
}

// Reads the way received packets are read: a field that does not wholly fit in what is left
// reads as 0 and takes nothing, so a cut-off datagram never yields part of a value.
class Reader {
public:
    explicit Reader(QByteArrayView d) : d_(d) {}
    uint8_t byte()
    {
        return at_ < d_.size() ? static_cast<uint8_t>(d_[at_++]) : 0;
    }
    int32_t i32()
    {
        if (d_.size() - at_ < 4)
            return 0;
        uint32_t v = 0;
        // Each byte passes through uint8_t first. Where char is signed, a byte of 0x80 or more
        // would otherwise set all the higher bits.
        for (int i = 0; i < 4; ++i)
            v |= static_cast<uint32_t>(static_cast<uint8_t>(d_[at_ + i])) << (8 * i);
        at_ += 4;
        return static_cast<int32_t>(v);
    }
    bool take(qsizetype n, QByteArrayView& out)
    {
        // n is compared with what is left and never added to the position, so a huge n cannot
        // overflow. On false, both out and the position stay as they were.
        if (n < 0 || at_ > d_.size() || d_.size() - at_ < n)
            return false;
        out = d_.sliced(at_, n);
        at_ += n;
        return true;
    }
    QByteArrayView rest() const { return at_ < d_.size() ? d_.sliced(at_) : QByteArrayView(); }

private:
    QByteArrayView d_;
    qsizetype at_ = 0;
};

QByteArray header(const QByteArray& key, char kind)
{
    QByteArray out;
    out.append(kMediaMarker);
    out.append(key.left(4));
    // A short key is filled up with zeros and a long one was cut above, so the kind lies at byte
    // 5, where Parse() expects it.
    out.append(QByteArray(4 - std::min<qsizetype>(4, key.size()), 0));
    out.append(kind);
    return out;
}

}  // namespace

int PcmMsToBytes(int ms, int sampleRate, int bits)
{
    // There is no channel factor, so this is mono: 100 ms at 16000 Hz and 16 bits give 100 * 16000
    // * 2 / 1000 = 3200 bytes. The product is 64-bit because at high rates some seconds of sound
    // would overflow 32 bits.
    return static_cast<int>(static_cast<int64_t>(ms) * sampleRate * (bits / 8) / 1000);
}

int VoiceBufferBytes(int delayMs, int sampleRate, int bits, int frameBytes)
{
    const int bytes = PcmMsToBytes(delayMs, sampleRate, bits);
    if (frameBytes <= 0)
        return bytes;
    // With frames of 640 bytes, 3200 stays 3200 and 3201 becomes (3201 + 639) / 640 * 640 = 3840.
    return (bytes + frameBytes - 1) / frameBytes * frameBytes;
}

QByteArray BuildVideo(const QByteArray& key, uint8_t flags, int32_t frameNumber, int32_t offset, const QByteArray& jpeg)
{
    QByteArray out;
    // A frame's datagram is made in one piece of memory, not grown for every field.
    out.reserve(15 + jpeg.size());
    // The 15 bytes reserved besides the picture are 6 of header, 1 of flags and two numbers of 4.
    out += header(key, kKindVideo);
    out.append(static_cast<char>(flags));
    putI32(out, frameNumber);
    putI32(out, offset);
    out.append(jpeg);
    return out;
}

QByteArray BuildPcmVoice(const QByteArray& key, int32_t sampleRate, int bits, int32_t durationMs, const QByteArray& pcm)
{
    QByteArray out = header(key, kKindPcm);
    putI32(out, sampleRate);
    out.append(static_cast<char>(bits));
    putI32(out, durationMs);
    out.append(pcm);
    return out;
}

QByteArray BuildSpeexVoice(const QByteArray& key, int32_t sampleRate, int bits, int32_t pcmBytes, int32_t frameSize,
                           const QByteArray& frames)
{
    QByteArray out = header(key, kKindSpeex);
    putI32(out, sampleRate);
    out.append(static_cast<char>(bits));
    putI32(out, pcmBytes);
    putI32(out, frameSize);
    out.append(frames);
    return out;
}

void WriteKey(QByteArray& datagram, const QByteArray& key)
{
    // A key of another length would move the kind and all fields behind it, so the datagram is
    // then left unchanged.
    if (datagram.size() < 5 || key.size() != 4)
        return;
    datagram.replace(1, 4, key);
}

QByteArray BuildRelayRequest(const QList<RelayPeer>& peers, const QByteArray& datagram)
{
    if (peers.isEmpty() || peers.size() > 255)
        return {};
    QByteArray list;
    list.append(static_cast<char>(peers.size()));
    for (const RelayPeer& p : peers) {
        if (p.name.size() > 255 || p.key.size() > 255)
            return {};
        list.append(static_cast<char>(p.name.size()));
        for (const QChar c : p.name) {
            // The length byte before this counts UTF-16 units, not bytes: a name of 3 units is
            // followed by 6 bytes, low byte first.
            list.append(static_cast<char>(c.unicode() & 0xFF));
            list.append(static_cast<char>(c.unicode() >> 8));
        }
        list.append(static_cast<char>(p.key.size()));
        list.append(p.key);
    }
    if (list.size() > 0xFFFF)
        return {};
    QByteArray out;
    out.append(kRelaySubKind);
    out.append(static_cast<char>(list.size() & 0xFF));
    out.append(static_cast<char>(list.size() >> 8));
    out.append(list);
    out.append(datagram);
    return out;
}

RelayedMedia ParseRelayed(QByteArrayView payload)
{
    RelayedMedia r;
    Reader in(payload);
    if (in.byte() != kRelaySubKind)
        return r;
    const int units = in.byte();
    QByteArrayView name;
    if (!in.take(static_cast<qsizetype>(units) * 2, name))
        return r;
    r.sender.resize(units);
    for (int i = 0; i < units; ++i)
        r.sender[i] = QChar(static_cast<char16_t>(static_cast<uint8_t>(name[2 * i]) | (static_cast<uint8_t>(name[2 * i + 1]) << 8)));
    const int ipLength = in.byte();
    QByteArrayView ip;
    // A result given up here already carries the sender's name, so valid has to be looked at
    // before any other field.
    if (ipLength != 4 || !in.take(4, ip))
        return r;
    r.senderIp = ip.toByteArray();
    // This may be empty and the result still valid. Parse() then turns it down, as a missing
    // marker reads as 0.
    r.datagram = in.rest();
    r.valid = true;
    return r;
}

RelayedMedia ParseRelayed(QByteArray payload)
{
    // The result shares the bytes (no copy of them) and moving keeps them where they are: the
    // views read here stay valid as long as the result.
    RelayedMedia r = ParseRelayed(QByteArrayView(payload));
    r.held = std::move(payload);
    return r;
}

Datagram Parse(QByteArrayView datagram)
{
    Datagram d;
    Reader in(datagram);
    if (in.byte() != static_cast<uint8_t>(kMediaMarker))
        return d;
    for (int i = 0; i < 4; ++i)
        d.key.append(static_cast<char>(in.byte()));
    d.kind = static_cast<char>(in.byte());
    d.payloadBytes = static_cast<int>(std::max<qsizetype>(0, datagram.size() - 6));
    switch (d.kind) {
    case kKindVideo:
        d.flags = in.byte();
        d.frameNumber = in.i32();
        d.offset = in.i32();
        d.body = in.rest();
        d.valid = true;
        break;
    case kKindPcm:
        d.sampleRate = in.i32();
        d.bits = in.byte();
        d.durationMs = in.i32();
        d.body = in.rest();
        // The lower bounds also catch cut-off datagrams: one that ends after the rate reads 0 bits
        // and 0 ms, and both are below their range.
        d.valid = d.sampleRate >= 1 && d.sampleRate <= 44800 && d.bits >= 8 && d.bits <= 24 && d.durationMs >= 1 && d.durationMs <= 500;
        break;
    case kKindSpeex:
        d.sampleRate = in.i32();
        d.bits = in.byte();
        d.pcmBytes = in.i32();
        d.frameSize = in.i32();
        d.body = in.rest();
        d.valid = d.sampleRate >= 1 && d.sampleRate <= 44800 && d.bits >= 8 && d.bits <= 24 && d.pcmBytes >= 1 &&
                  d.pcmBytes <= kMaxVoicePcmBytes;
        break;
    default:
        break;
    }
    return d;
}

Datagram Parse(QByteArray datagram)
{
    Datagram d = Parse(QByteArrayView(datagram));
    d.held = std::move(datagram);
    return d;
}

}  // namespace callmedia
