/*
 * Converts log records between their byte form and sLogRecord, and finds where records start among
 * damaged bytes. EncodeLogRecord and DecodeLogRecord mirror each other field by field, so a change
 * of order or width in one needs the same change in the other. DecodeLogRecord finds the end of a
 * known kind from its fields, while DecodeWholeLogRecord also holds that end against the stored
 * length. FindNextLogRecord combines the head checks with the whole decode. No state is kept
 * between calls.
 */
#include "client/chat/files/HistoryLogRecord.h"

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"

#include <QtEndian>

#include <cstring>

namespace {

// Encoder and decoder both ask here, so they agree on whether the four address bytes are present;
// a Deleted record goes straight from the name to its text.
bool kindHasAddress(quint8 kind) { return kind != LogKind::SessionMarker && kind != LogKind::Deleted; }

quint32 readLe(const uchar* p, int width)
{
    quint32 v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}

// Reads a counted UTF-16LE text of `width` count bytes; false when it does not fit.
bool readText(const uchar* data, qint64 size, qint64& pos, int width, QString& text)
{
    if (size - pos < width)
        return false;
    // The count is in UTF-16 code units, not bytes: a one-byte count of 5 takes 11 bytes in all.
    // On failure pos and text stay as they were.
    const qint64 units = readLe(data + pos, width);
    if (size - pos - width < units * 2)
        return false;
    text.resize(qsizetype(units));
    std::memcpy(text.data(), data + pos + width, size_t(units * 2));
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
        for (QChar& c : text)
            c = QChar(qbswap(c.unicode()));
    }
    pos += width + units * 2;
    return true;
}

} // namespace

QByteArray EncodeLogRecord(const sLogRecord& record)
{
    QByteArray body;
    body.reserve(32 + record.name.size() * 2 + record.text.size() * 2);
    AppendDouble(body, record.time);
    AppendByte(body, record.kind);
    // A marker holds only time and kind: 8 + 1 gives a length of 9. It has to leave before flags
    // and name are added, because the decoder stops after the kind.
    if (record.kind == LogKind::SessionMarker) {
        QByteArray out;
        AppendByte(out, kLogLeadByte);
        AppendU24(out, body.size());
        return out + body;
    }
    AppendByte(body, record.flags);
    AppendStringW8(body, record.name);
    if (kindHasAddress(record.kind))
        body += record.ipv4.size() == 4 ? record.ipv4 : QByteArray(4, '\0');
    switch (record.kind) {
    case LogKind::UserState:
    case LogKind::Text:
    case LogKind::Deleted:
        body += PackStringW24(record.text);
        break;
    case LogKind::Image:
        AppendInt(body, record.pictureId);
        break;
    case LogKind::Personal:
        body += PackStringW24(record.text);
        if (record.flags & 0x01) {
            AppendInt(body, record.picturePosition);
            AppendInt(body, record.pictureId);
        }
        break;
    default:
        break;
    }
    QByteArray out;
    out.reserve(4 + body.size());
    AppendByte(out, kLogLeadByte);
    AppendU24(out, body.size());
    return out + body;
}

QByteArray EncodeSessionMarker(double time)
{
    sLogRecord marker;
    marker.time = time;
    marker.kind = LogKind::SessionMarker;
    return EncodeLogRecord(marker);
}

LogHead ReadLogRecordHead(const char* raw, qint64 size, sLogRecordHead& head)
{
    // Each check runs as soon as its bytes are there, so a wrong first byte is reported at once
    // instead of making the reader wait for more data. head is written only when the result is
    // Head.
    const uchar* data = reinterpret_cast<const uchar*>(raw);
    if (size < 1)
        return LogHead::NeedMore;
    if (data[0] != kLogLeadByte)
        return LogHead::Damaged;
    if (size < 4)
        return LogHead::NeedMore;
    const quint32 length = readLe(data + 1, 3);
    if (length < kLogMinLength)
        return LogHead::Damaged;
    if (size < kLogHeadSize)
        return LogHead::NeedMore;
    head.length = length;
    std::memcpy(&head.time, data + 4, 8);
    if constexpr (Q_BYTE_ORDER == Q_BIG_ENDIAN) {
        quint64 bits;
        std::memcpy(&bits, &head.time, 8);
        bits = qbswap(bits);
        std::memcpy(&head.time, &bits, 8);
    }
    head.kind = data[12];
    return LogHead::Head;
}

bool IsPlausibleLogHead(const sLogRecordHead& head, double now)
{
    if (head.length < kLogMinLength || head.length > kLogPlausibleMaxLength)
        return false;
    // Written this way round so that a NaN time is never plausible.
    const double age = now - head.time;
    // With now at 45000.5, a time of 45000.25 has age 0.25 and passes, while 45001 gives -0.5 and
    // fails. An age of exactly 73,000 fails too.
    return age >= 0 && age < kLogPlausibleAgeDays;
}

LogDecode DecodeLogRecord(const char* raw, qint64 size, sLogRecord& record, qint64& used)
{
    const uchar* data = reinterpret_cast<const uchar*>(raw);
    sLogRecordHead head;
    switch (ReadLogRecordHead(raw, size, head)) {
    case LogHead::NeedMore:
        return LogDecode::NeedMore;
    case LogHead::Damaged:
        return LogDecode::Damaged;
    case LogHead::Head:
        break;
    }
    const quint32 length = head.length;
    record.length = length;
    record.time = head.time;
    record.kind = head.kind;
    // The optional fields are reset because a record may be passed in again, as FindNextLogRecord
    // does; a marker or an unknown kind would otherwise still show the name and text of the one
    // before.
    record.flags = 0;
    record.name.clear();
    record.text.clear();
    record.pictureId = 0;
    record.picturePosition = 0;
    record.ipv4 = QByteArray(4, '\0');
    qint64 pos = 13;
    switch (record.kind) {
    case LogKind::SessionMarker:
        used = pos;
        return LogDecode::Record;
    case LogKind::UserEntered:
    case LogKind::UserLeft:
    case LogKind::UserState:
    case LogKind::Text:
    case LogKind::Image:
    case LogKind::Personal:
    case LogKind::Deleted:
        break;
    default:
        // Unknown kinds are stepped over by their length.
        if (size < qint64(4) + length)
            return LogDecode::NeedMore;
        used = 4 + qint64(length);
        return LogDecode::Record;
    }
    if (size - pos < 1)
        return LogDecode::NeedMore;
    record.flags = data[pos++];
    if (!readText(data, size, pos, 1, record.name))
        return LogDecode::NeedMore;
    if (kindHasAddress(record.kind)) {
        if (size - pos < 4)
            return LogDecode::NeedMore;
        record.ipv4 = QByteArray(raw + pos, 4);
        pos += 4;
    }
    switch (record.kind) {
    case LogKind::UserState:
    case LogKind::Text:
    case LogKind::Deleted:
        if (!readText(data, size, pos, 3, record.text))
            return LogDecode::NeedMore;
        break;
    case LogKind::Image:
        if (size - pos < 4)
            return LogDecode::NeedMore;
        record.pictureId = qint32(readLe(data + pos, 4));
        pos += 4;
        break;
    case LogKind::Personal:
        if (!readText(data, size, pos, 3, record.text))
            return LogDecode::NeedMore;
        if (record.flags & 0x01) {
            if (size - pos < 8)
                return LogDecode::NeedMore;
            record.picturePosition = qint32(readLe(data + pos, 4));
            record.pictureId = qint32(readLe(data + pos + 4, 4));
            pos += 8;
        }
        break;
    default:
        break;
    }
    // A Text record with name "Ann" and text "Hi" takes 13 for the head, 1 for the flags, 1 + 6
    // for the name, 4 for the address and 3 + 4 for the text, so used is 32 and the matching
    // length is 28.
    used = pos;
    return LogDecode::Record;
}

LogDecode DecodeWholeLogRecord(const char* data, qint64 size, sLogRecord& record, qint64& used)
{
    sLogRecordHead head;
    const LogHead h = ReadLogRecordHead(data, size, head);
    if (h != LogHead::Head)
        return h == LogHead::Damaged ? LogDecode::Damaged : LogDecode::NeedMore;
    if (size < head.Size())
        return LogDecode::NeedMore;
    // Decoding only the record's own bytes: fields that would run past its length show as
    // NeedMore here, which with all 4 + L bytes present means damage.
    qint64 end = 0;
    const LogDecode d = DecodeLogRecord(data, head.Size(), record, end);
    // Fields may also end too early: if they end at 32 but the length is 30, the record claims 34
    // bytes and counts as damaged. An unknown kind passes on its length alone, since its end is
    // derived from it.
    if (d != LogDecode::Record || end != head.Size())
        return LogDecode::Damaged;
    used = end;
    return LogDecode::Record;
}

qint64 FindNextLogRecord(const char* data, qint64 size, qint64 from, double now)
{
    sLogRecord record;
    for (qint64 at = qMax<qint64>(from, 0); at < size; ++at) {
        const void* hit = std::memchr(data + at, kLogLeadByte, size_t(size - at));
        if (!hit)
            break;
        at = static_cast<const char*>(hit) - data;
        sLogRecordHead head;
        // The head test comes first because it reads only 13 bytes, whereas a decode may copy long
        // texts. A record cut off by the end of the data is no match either, so a result of size
        // does not prove that none begins here.
        if (ReadLogRecordHead(data + at, size - at, head) != LogHead::Head || !IsPlausibleLogHead(head, now))
            continue;
        qint64 used = 0;
        if (DecodeWholeLogRecord(data + at, size - at, record, used) == LogDecode::Record)
            return at;
    }
    return size;
}
