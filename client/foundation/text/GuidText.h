#pragma once
#include <QByteArray>
#include <QString>
#include <QtGlobal>

// A GUID in the system's in-memory layout: a 32-bit and two 16-bit fields, each little-endian,
// then 8 single bytes. The null GUID (16 zero bytes) stands for none.
struct TGUID {
    quint32 D1 = 0;
    quint16 D2 = 0;
    quint16 D3 = 0;
    quint8 D4[8] = {};
    bool operator==(const TGUID&) const = default;
};

// The 16 bytes in memory order, and back (a shorter input is padded with zero bytes, a longer one
// cut to 16).
QByteArray GuidToBytes(const TGUID& guid);
TGUID BinToGuid(const QByteArray& bytes);
// The 16 bytes in memory order as 32 upper-case hexadecimal digits (so the first three fields
// read least significant byte first, unlike the usual braced notation).
QString GuidToHexText(const TGUID& guid);
// 32 hexadecimal digits of either case back to the GUID; text that does not decode to 16 bytes
// gives the bytes it does decode, padded with zeros (an odd-length text gives the null GUID).
TGUID HexTextToGuid(const QString& text);
QByteArray MakeNullGuidBytes();
