#pragma once
#include <QByteArray>
#include <QtGlobal>

// Writers of the little-endian packet fields, converters of a field's bytes back to a number, and
// cut-from-front readers for blocks that are handed around as byte strings. None of them fails:
// out-of-range numbers, wrong lengths and short buffers give the fixed results noted below.

// Appends u8 / u16 / u24; a value outside the field's range is written as 0.
void AppendByte(QByteArray& buffer, qint64 value);
void AppendWord(QByteArray& buffer, qint64 value);
void AppendU24(QByteArray& buffer, qint64 value);
void AppendInt(QByteArray& buffer, qint32 value);
void AppendInt64(QByteArray& buffer, qint64 value);
void AppendDouble(QByteArray& buffer, double value);

// A number as exactly its field's bytes. ByteToBin maps out-of-range values to 0; WordToBin and
// U24ToBin keep the low bytes.
QByteArray ByteToBin(qint64 value);
QByteArray WordToBin(qint64 value);
QByteArray U24ToBin(qint64 value);
QByteArray IntToBin(qint32 value);
QByteArray Int64ToBin(qint64 value);
QByteArray DoubleToBin(double value);

// A field's bytes back to its number; a byte string of any other length gives 0.
int BinToByte(const QByteArray& bytes);
int BinToWord(const QByteArray& bytes);
int BinToU24(const QByteArray& bytes);
qint32 BinToInt(const QByteArray& bytes);
qint64 BinToInt64(const QByteArray& bytes);
double BinToDouble(const QByteArray& bytes);

// Takes a number off the front of the buffer; a buffer shorter than the field gives 0 and stays.
int CutByte(QByteArray& buffer);
int CutWord(QByteArray& buffer);
int CutU24(QByteArray& buffer);
qint32 CutInt(QByteArray& buffer);
qint64 CutInt64(QByteArray& buffer);
double CutDouble(QByteArray& buffer);

// Counted byte strings. The 8-, 16- and 24-bit forms keep only the first 255 / 65535 / 16777215
// bytes of a longer string; A32 is never cut.
void AppendStringA8(QByteArray& buffer, const QByteArray& bytes);
void AppendStringA16(QByteArray& buffer, const QByteArray& bytes);
void AppendStringA24(QByteArray& buffer, const QByteArray& bytes);
void AppendStringA32(QByteArray& buffer, const QByteArray& bytes);
QByteArray PackStringA8(const QByteArray& bytes);
QByteArray PackStringA16(const QByteArray& bytes);
QByteArray PackStringA24(const QByteArray& bytes);
QByteArray PackStringA32(const QByteArray& bytes);

// Takes a counted byte string off the front. Never refuses: when the buffer ends early the result
// is what there is and the buffer is emptied. An A32 length that is negative as an i32 gives an
// empty result and empties the buffer (nothing after such a length can be trusted).
QByteArray CutStringA8(QByteArray& buffer);
QByteArray CutStringA16(QByteArray& buffer);
QByteArray CutStringA24(QByteArray& buffer);
QByteArray CutStringA32(QByteArray& buffer);

// Makes the buffer exactly n bytes long: zero bytes appended, or the tail dropped.
void PadToLength(QByteArray& buffer, int n);
// Four random bytes, each 0..254 (never 0xFF), from the system's secure generator.
QByteArray RandomBytes4();
