#include "client/foundation/wire/PacketWriters.h"

#include <QRandomGenerator>
#include <QtEndian>
#include <cstring>

namespace {

void AppendLittle(QByteArray& buffer, quint64 value, int width)
{
    char bytes[8];
    for (int i = 0; i < width; ++i)
        bytes[i] = char(uchar(value >> (8 * i)));
    buffer.append(bytes, width);
}

QByteArray Little(quint64 value, int width)
{
    QByteArray bytes;
    bytes.reserve(width);
    AppendLittle(bytes, value, width);
    return bytes;
}

quint64 LittleAt(const char* data, int width)
{
    quint64 value = 0;
    const uchar* p = reinterpret_cast<const uchar*>(data);
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    return value;
}

quint64 FromExact(const QByteArray& bytes, int width)
{
    return bytes.size() == width ? LittleAt(bytes.constData(), width) : 0;
}

quint64 CutLittle(QByteArray& buffer, int width)
{
    if (buffer.size() < width)
        return 0;
    const quint64 value = LittleAt(buffer.constData(), width);
    buffer.remove(0, width);
    return value;
}

quint64 InRange(qint64 value, qint64 max) { return value < 0 || value > max ? 0 : quint64(value); }

void AppendCounted(QByteArray& buffer, const QByteArray& bytes, int width, qint64 max)
{
    const qint64 n = qMin<qint64>(bytes.size(), max);
    AppendLittle(buffer, quint64(n), width);
    buffer.append(bytes.constData(), qsizetype(n));
}

QByteArray PackCounted(const QByteArray& bytes, int width, qint64 max)
{
    QByteArray field;
    field.reserve(width + qMin<qint64>(bytes.size(), max));
    AppendCounted(field, bytes, width, max);
    return field;
}

QByteArray CutCounted(QByteArray& buffer, int width)
{
    if (buffer.size() < width || buffer.isEmpty())
        return QByteArray();
    qint64 n = qint64(LittleAt(buffer.constData(), width));
    if (width == 4 && qint32(quint32(n)) < 0) {
        buffer.clear();
        return QByteArray();
    }
    const qint64 available = buffer.size() - width;
    const qint64 taken = qMin(n, available);
    QByteArray result = buffer.mid(width, qsizetype(taken));
    if (width + n >= buffer.size())
        buffer.clear();
    else
        buffer.remove(0, qsizetype(width + n));
    return result;
}

} // namespace

void AppendByte(QByteArray& buffer, qint64 value) { AppendLittle(buffer, InRange(value, 0xFF), 1); }
void AppendWord(QByteArray& buffer, qint64 value) { AppendLittle(buffer, InRange(value, 0xFFFF), 2); }
void AppendU24(QByteArray& buffer, qint64 value) { AppendLittle(buffer, InRange(value, 0xFFFFFF), 3); }
void AppendInt(QByteArray& buffer, qint32 value) { AppendLittle(buffer, quint32(value), 4); }
void AppendInt64(QByteArray& buffer, qint64 value) { AppendLittle(buffer, quint64(value), 8); }

void AppendDouble(QByteArray& buffer, double value)
{
    quint64 bits;
    std::memcpy(&bits, &value, 8);
    AppendLittle(buffer, bits, 8);
}

QByteArray ByteToBin(qint64 value) { return Little(InRange(value, 0xFF), 1); }
QByteArray WordToBin(qint64 value) { return Little(quint64(value), 2); }
QByteArray U24ToBin(qint64 value) { return Little(quint64(value), 3); }
QByteArray IntToBin(qint32 value) { return Little(quint32(value), 4); }
QByteArray Int64ToBin(qint64 value) { return Little(quint64(value), 8); }

QByteArray DoubleToBin(double value)
{
    QByteArray bytes;
    AppendDouble(bytes, value);
    return bytes;
}

int BinToByte(const QByteArray& bytes) { return int(FromExact(bytes, 1)); }
int BinToWord(const QByteArray& bytes) { return int(FromExact(bytes, 2)); }
int BinToU24(const QByteArray& bytes) { return int(FromExact(bytes, 3)); }
qint32 BinToInt(const QByteArray& bytes) { return qint32(quint32(FromExact(bytes, 4))); }
qint64 BinToInt64(const QByteArray& bytes) { return qint64(FromExact(bytes, 8)); }

double BinToDouble(const QByteArray& bytes)
{
    const quint64 bits = FromExact(bytes, 8);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

int CutByte(QByteArray& buffer) { return int(CutLittle(buffer, 1)); }
int CutWord(QByteArray& buffer) { return int(CutLittle(buffer, 2)); }
int CutU24(QByteArray& buffer) { return int(CutLittle(buffer, 3)); }
qint32 CutInt(QByteArray& buffer) { return qint32(quint32(CutLittle(buffer, 4))); }
qint64 CutInt64(QByteArray& buffer) { return qint64(CutLittle(buffer, 8)); }

double CutDouble(QByteArray& buffer)
{
    const quint64 bits = CutLittle(buffer, 8);
    double value;
    std::memcpy(&value, &bits, 8);
    return value;
}

void AppendStringA8(QByteArray& buffer, const QByteArray& bytes) { AppendCounted(buffer, bytes, 1, 0xFF); }
void AppendStringA16(QByteArray& buffer, const QByteArray& bytes) { AppendCounted(buffer, bytes, 2, 0xFFFF); }
void AppendStringA24(QByteArray& buffer, const QByteArray& bytes) { AppendCounted(buffer, bytes, 3, 0xFFFFFF); }
void AppendStringA32(QByteArray& buffer, const QByteArray& bytes) { AppendCounted(buffer, bytes, 4, 0xFFFFFFFF); }
QByteArray PackStringA8(const QByteArray& bytes) { return PackCounted(bytes, 1, 0xFF); }
QByteArray PackStringA16(const QByteArray& bytes) { return PackCounted(bytes, 2, 0xFFFF); }
QByteArray PackStringA24(const QByteArray& bytes) { return PackCounted(bytes, 3, 0xFFFFFF); }
QByteArray PackStringA32(const QByteArray& bytes) { return PackCounted(bytes, 4, 0xFFFFFFFF); }

QByteArray CutStringA8(QByteArray& buffer) { return CutCounted(buffer, 1); }
QByteArray CutStringA16(QByteArray& buffer) { return CutCounted(buffer, 2); }
QByteArray CutStringA24(QByteArray& buffer) { return CutCounted(buffer, 3); }
QByteArray CutStringA32(QByteArray& buffer) { return CutCounted(buffer, 4); }

void PadToLength(QByteArray& buffer, int n)
{
    n = qMax(0, n);
    if (buffer.size() > n)
        buffer.truncate(n);
    else if (buffer.size() < n)
        buffer.append(qsizetype(n - buffer.size()), '\0');
}

QByteArray RandomBytes4()
{
    // Call keys authenticate media, so they come from the system's cryptographic source. Each
    // byte is 0..254: a drawn 255 is drawn again, which keeps the others equally likely.
    QByteArray bytes(4, '\0');
    for (char& b : bytes) {
        unsigned char r = 255;
        while (r == 255)
            r = static_cast<unsigned char>(QRandomGenerator::system()->generate() & 0xFF);
        b = char(r);
    }
    return bytes;
}
