#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

// One record of a month log (.hvlog). Every record starts with the lead byte 0xBC and a 3-byte
// length of what follows the first four bytes; then the time (a VCL date-time), the kind, the
// flags, the counted name, the IPv4 address and the fields of the kind.
namespace LogKind {
constexpr quint8 UserEntered = 90;   // "Z"
constexpr quint8 UserLeft = 91;      // "["
constexpr quint8 UserState = 92;     // "\"
constexpr quint8 SessionMarker = 109; // "m"
constexpr quint8 Text = 110;         // "n"
constexpr quint8 Image = 111;        // "o"
constexpr quint8 Personal = 112;     // "p"
constexpr quint8 Deleted = 120;      // "x"
}

// Whether the kind is one of the above; other kinds are stepped over by their length.
constexpr bool IsKnownLogKind(quint8 kind)
{
    return (kind >= LogKind::UserEntered && kind <= LogKind::UserState) || kind == LogKind::SessionMarker
           || kind == LogKind::Text || kind == LogKind::Image || kind == LogKind::Personal || kind == LogKind::Deleted;
}

constexpr quint8 kLogLeadByte = 0xBC;
// A record (with its marker) of this many bytes or more is never appended.
constexpr int kLogRecordSizeLimit = 100000;

struct sLogRecord {
    double time = 0;
    quint8 kind = 0;
    quint8 flags = 0;
    QString name;
    QByteArray ipv4 = QByteArray(4, '\0');   // always 4 bytes once decoded
    QString text;               // "\", "n", "p" text; "x" reason
    qint32 pictureId = 0;       // "o"; "p" with flag 0x01
    qint32 picturePosition = 0; // "p" with flag 0x01
    quint32 length = 0;         // L as read; for unknown kinds the body is stepped over by it
};

// The complete bytes of a record: head (lead byte, L) and body. Names longer than 255 code units
// are cut; an IPv4 argument that is not exactly 4 bytes is written as four zero bytes.
QByteArray EncodeLogRecord(const sLogRecord& record);
// The 13-byte session marker with the given time.
QByteArray EncodeSessionMarker(double time);

// The head every record starts with: lead byte, L, time and kind, 13 bytes in all. This is the one
// place that reads it; the client, the viewer's reader, search, repair and cutter all go through it.
constexpr qint64 kLogHeadSize = 13;
// The smallest L: the time and the kind (a session marker holds nothing more).
constexpr quint32 kLogMinLength = 9;

struct sLogRecordHead {
    quint32 length = 0;   // L, the bytes after the first four
    double time = 0;
    quint8 kind = 0;
    qint64 Size() const { return 4 + qint64(length); }
};

enum class LogHead { Head, NeedMore, Damaged };
// Reads the head at data[0]. Damaged: no lead byte, or L below kLogMinLength (judged as soon as
// the first four bytes are there). NeedMore: fewer than kLogHeadSize bytes.
LogHead ReadLogRecordHead(const char* data, qint64 size, sLogRecordHead& head);

// What a resynchronisation after damage trusts as a record start: a head with L up to 999,999 and
// a time between 73,000 days before `now` and `now` (VCL date-times). Records met in sequence
// are not held to this; only a guess inside damaged bytes is.
constexpr quint32 kLogPlausibleMaxLength = 999999;
constexpr double kLogPlausibleAgeDays = 73000;
bool IsPlausibleLogHead(const sLogRecordHead& head, double now);

enum class LogDecode { Record, NeedMore, Damaged };
// Decodes the record that starts at data[0]. Record: `used` is where its fields end (for unknown
// kinds 4 + L). NeedMore: the record does not end inside `size` bytes (or `size` is 0). Damaged:
// the head is damaged (see ReadLogRecordHead).
LogDecode DecodeLogRecord(const char* data, qint64 size, sLogRecord& record, qint64& used);
// As DecodeLogRecord, and the record must be whole: its fields end exactly where its length says.
// Record: `used` is 4 + L. NeedMore: the 4 + L bytes are not all there yet. Damaged: the head is
// damaged or the fields disagree with the length.
LogDecode DecodeWholeLogRecord(const char* data, qint64 size, sLogRecord& record, qint64& used);
// The first position at or after `from` where a record with a plausible head starts and decodes
// whole; `size` when there is none. This is how a reader resynchronises after damage.
qint64 FindNextLogRecord(const char* data, qint64 size, qint64 from, double now);
