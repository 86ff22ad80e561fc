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

enum class LogDecode { Record, NeedMore, Damaged };
// Decodes the record that starts at data[0]. Record: `used` is its size in bytes. NeedMore: the
// record does not end inside `size` bytes (or `size` is 0). Damaged: no lead byte, or L below 9.
LogDecode DecodeLogRecord(const char* data, qint64 size, sLogRecord& record, qint64& used);
