/*
 * Walks through a borrowed packet body with a single position that the reads share. A fixed-size
 * or counted read first checks that its whole field fits, and only then decodes it and moves on;
 * otherwise it gives zero or empty and stays put. Counted strings all pass through CountedSpan,
 * and two macros generate their public readers. SetData has to come first, since until then the
 * body is empty. Strings and byte arrays that the reads return are copies and may outlive the
 * body.
 */
#include "client/foundation/wire/hvDataGet.h"

#include <QBuffer>
#include <QtEndian>
#include <cstring>
#include <limits>

namespace {

// Largest W32 count accepted: anything above it cannot be a real text and is refused outright.
constexpr qint64 kMaxW32Count = 2000000000;

QString TextFromUtf16Le(const char* bytes, qint64 units)
{
    if (units <= 0)
        return QString();
    QString text(qsizetype(units), Qt::Uninitialized);
    // Copied bytewise because a text can start at an odd address in the body, where reading 16-bit
    // units directly could be misaligned.
    std::memcpy(text.data(), bytes, size_t(units) * 2);
#if Q_BYTE_ORDER == Q_BIG_ENDIAN
    for (QChar& c : text)
        c = QChar(qFromLittleEndian(c.unicode()));
#endif
    return text;
}

} // namespace

void hvDataGet::SetData(const QByteArray& data, qint64 count)
{
    m_bytes = reinterpret_cast<const uchar*>(data.constData());
    m_position = 0;
    m_end = qBound<qint64>(0, count, data.size());
}

int hvDataGet::Remaining() const
{
    // The position can lie beyond the end after Skip, and the difference would then be negative.
    if (m_position < 0 || m_position >= m_end)
        return 0;
    return int(m_end - m_position);
}

// In a 10-byte body, skipping 100 from position 3 gives 103; Fits then computes 10 - 103 = -93 and
// refuses each field. Skipping -5 from position 3 gives 0.
void hvDataGet::Skip(qint64 n)
{
    // Saturate instead of wrapping, and never step in front of the body.
    if (n > 0 && m_position > std::numeric_limits<qint64>::max() - n)
        m_position = std::numeric_limits<qint64>::max();
    else
        m_position = qMax<qint64>(0, m_position + n);
}

QByteArray hvDataGet::GetRest() const
{
    const int n = Remaining();
    if (n == 0)
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(At()), n);
}

void hvDataGet::RestToStream(QBuffer& stream) const
{
    // QBuffer does not accept new data while it is open. The stream gets its own copy, so writing
    // to it leaves the packet body unchanged.
    if (stream.isOpen())
        stream.close();
    stream.setData(GetRest());
    stream.open(QIODevice::ReadWrite);
    stream.seek(0);
}

// Does no bounds test, so the caller must have passed Fits for this width. The bytes 01 02 03 give
// 0x030201, or 197121.
quint64 hvDataGet::ReadUnsigned(int width)
{
    quint64 value = 0;
    const uchar* p = At();
    for (int i = width - 1; i >= 0; --i)
        value = (value << 8) | p[i];
    m_position += width;
    return value;
}

int hvDataGet::ReadByte()
{
    if (!Fits(1))
        return 0;
    return m_bytes[m_position++];
}

int hvDataGet::ReadWord()
{
    if (!Fits(2))
        return 0;
    // Read as unsigned, so FF FF gives 65535 and not -1.
    const int v = qFromLittleEndian<quint16>(At());
    m_position += 2;
    return v;
}

int hvDataGet::ReadU24()
{
    if (!Fits(3))
        return 0;
    return int(ReadUnsigned(3));
}

qint32 hvDataGet::ReadInt()
{
    // A short read and a stored 0 look the same to the caller; comparing Position before and after
    // tells them apart.
    if (!Fits(4))
        return 0;
    const qint32 v = qFromLittleEndian<qint32>(At());
    m_position += 4;
    return v;
}

qint64 hvDataGet::ReadInt64()
{
    if (!Fits(8))
        return 0;
    const qint64 v = qFromLittleEndian<qint64>(At());
    m_position += 8;
    return v;
}

double hvDataGet::ReadDouble()
{
    // Goes through the raw 8-byte copy, so the bit pattern arrives unchanged, NaN payloads and
    // negative zero included.
    double v = 0.0;
    Read8BytesTo(&v);
    return v;
}

void hvDataGet::Read8BytesTo(void* target)
{
    if (!Fits(8)) {
        std::memset(target, 0, 8);
        return;
    }
    // Converting to a host-order integer first makes the result right on either byte order, and
    // memcpy avoids alignment and aliasing trouble with the target. The target must have room for
    // 8 bytes, also on a short read.
    const quint64 bits = qFromLittleEndian<quint64>(At());
    std::memcpy(target, &bits, 8);
    m_position += 8;
}

// Locates a counted field of prefix `width` and unit size `unit`. On success moves past it and
// hands back where its text lies; on any misfit moves nothing.
bool hvDataGet::CountedSpan(int width, int unit, const char*& text, qint64& length)
{
    if (!Fits(width))
        return false;
    const uchar* p = At();
    quint64 count = 0;
    for (int i = width - 1; i >= 0; --i)
        count = (count << 8) | p[i];
    // Only a 4-byte count can be negative as an i32; narrower ones stay below 2^24. The extra
    // ceiling applies to UTF-16 fields alone, not to byte strings.
    if (width == 4) {
        const qint32 asSigned = qint32(quint32(count));
        if (asSigned < 0)
            return false;
        if (unit == 2 && asSigned > kMaxW32Count)
            return false;
    }
    const qint64 bytes = qint64(count) * unit;
    // Prefix and content are tested together before anything moves. For a W16 field with count 300
    // that is 2 + 600 bytes; with 601 left, the position stays in front of the prefix.
    if (!Fits(width + bytes))
        return false;
    text = reinterpret_cast<const char*>(p + width);
    length = bytes;
    m_position += width + bytes;
    return true;
}

// CountedSpan reports the length in bytes, hence the halving to get code units.
#define HV_READ_W(name, width)                                                                 \
    QString hvDataGet::name()                                                                  \
    {                                                                                          \
        const char* text = nullptr;                                                            \
        qint64 length = 0;                                                                     \
        if (!CountedSpan(width, 2, text, length))                                              \
            return QString();                                                                  \
        return TextFromUtf16Le(text, length / 2);                                              \
    }
// For a zero count the position has already moved past the prefix when the empty result is
// returned; on a misfit it has not.
#define HV_READ_A(name, width)                                                                 \
    QByteArray hvDataGet::name()                                                               \
    {                                                                                          \
        const char* text = nullptr;                                                            \
        qint64 length = 0;                                                                     \
        if (!CountedSpan(width, 1, text, length) || length == 0)                               \
            return QByteArray();                                                               \
        return QByteArray(text, qsizetype(length));                                            \
    }

HV_READ_W(ReadStringW8, 1)
HV_READ_W(ReadStringW16, 2)
HV_READ_W(ReadStringW24, 3)
HV_READ_W(ReadStringW32, 4)
HV_READ_A(ReadStringA8, 1)
HV_READ_A(ReadStringA16, 2)
HV_READ_A(ReadStringA24, 3)
HV_READ_A(ReadStringA32, 4)

#undef HV_READ_W
#undef HV_READ_A

void hvDataGet::ReadStringW8To(QString& target) { target = ReadStringW8(); }
// In these forms a short read also overwrites the target, leaving it empty instead of keeping its
// old content.
void hvDataGet::ReadStringW16To(QString& target) { target = ReadStringW16(); }
void hvDataGet::ReadStringA8To(QByteArray& target) { target = ReadStringA8(); }
void hvDataGet::ReadStringA16To(QByteArray& target) { target = ReadStringA16(); }
void hvDataGet::ReadStringA24To(QByteArray& target) { target = ReadStringA24(); }

QByteArray hvDataGet::ReadBytes(qint64 n)
{
    // A position exactly at the end stops here too, so below this point at least one byte is left.
    if (n < 0 || m_position < 0 || m_position >= m_end)
        return QByteArray();
    const qint64 left = m_end - m_position;
    // Unlike the counted readers, this one shortens the request instead of refusing it: with 5
    // bytes left, asking for 8 or for 0 gives 5.
    if (n == 0 || n > left)
        n = left;
    QByteArray bytes(reinterpret_cast<const char*>(At()), qsizetype(n));
    m_position += n;
    return bytes;
}

void hvDataGet::ReadBytesTo(QByteArray& target, qint64 n) { target = ReadBytes(n); }
