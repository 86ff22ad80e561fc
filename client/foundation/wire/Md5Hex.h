#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

// MD5 digests and hexadecimal codecs. Digests, 16-byte values and 8-digit integers are written in
// lower case, BytesToHex in upper case; every decoder accepts either case.

// MD5 (RFC 1321) of the bytes as 32 lower-case hexadecimal digits.
QByteArray MD5Hex(const QByteArray& bytes);
// MD5 of a text: the text is first converted to the system ANSI code page, the way passwords
// have always been hashed.
QByteArray MD5Hex(const QString& text);
// The same 32 digits into `out` (33 characters: the digits and a terminating zero).
void MD5HexOfBuffer(const void* data, qint64 length, char out[33]);

// 32 hexadecimal digits to the 16 bytes they encode (how an MD5Hex result becomes the md5 field).
// Always 16 bytes: decoding stops at the end of the input or at a character that is not a
// hexadecimal digit, and the bytes it does not reach are 0.
QByteArray HexToBin16(const QByteArray& hex);
// The first 16 bytes as 32 lower-case digits; a shorter input is padded with zero bytes.
QByteArray BinToHex16(const QByteArray& bytes);
// The integer's four bytes, least significant first, as 8 lower-case digits (1 -> "01000000").
QString IntToHex8(qint32 value);
// The inverse of IntToHex8; digits it cannot decode count as 0.
qint32 Hex8ToInt(const QByteArray& hex);
// Digits to bytes (length / 2 of them); an odd length gives an empty result. Decoding stops at a
// character that is not a hexadecimal digit; the bytes not reached are 0.
QByteArray HexToBytes(const QByteArray& hex);
// Every byte as two upper-case digits.
QByteArray BytesToHex(const QByteArray& bytes);
