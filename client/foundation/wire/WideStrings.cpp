/*
 * Converts between texts and counted UTF-16 fields, and packs lists of such fields. One shared
 * routine per direction does the work for each prefix width, and the named functions only choose
 * the width and, for writing, the cap. Writers shorten a text that is too long, while readers take
 * a field whole or not at all. The list functions are built on the 8-bit form and depend on that
 * reader leaving the buffer alone when a field does not fit.
 */
#include "client/foundation/wire/WideStrings.h"

#include "client/foundation/wire/PacketWriters.h"

#include <QtEndian>
#include <cstring>

namespace {

// The caller must pass no more units than the text has, since nothing is checked here. The buffer
// grows by two bytes per unit.
void AppendUnits(QByteArray& buffer, const QString& text, qsizetype units)
{
    const qsizetype at = buffer.size();
    buffer.resize(at + units * 2);
    char* out = buffer.data() + at;
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    // On a little-endian host the text already lies in memory in wire order, so one block copy
    // does it.
    std::memcpy(out, text.constData(), size_t(units) * 2);
#else
    for (qsizetype i = 0; i < units; ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), out + 2 * i);
#endif
}

QString UnitsToText(const char* bytes, qsizetype units)
{
    if (units <= 0)
        return QString();
    QString text(units, Qt::Uninitialized);
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
    std::memcpy(text.data(), bytes, size_t(units) * 2);
#else
    for (qsizetype i = 0; i < units; ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes + 2 * i));
#endif
    return text;
}

// The prefix counts the units kept, not the original length, so prefix and data agree after a cut.
// With width 2, 300 units give the prefix bytes 2C 01 and then 600 bytes. A cut can fall between
// the halves of a surrogate pair.
void AppendCountedWide(QByteArray& buffer, const QString& text, int width, qint64 max)
{
    const qsizetype units = qsizetype(qMin<qint64>(text.size(), max));
    for (int i = 0; i < width; ++i)
        buffer.append(char(uchar(quint64(units) >> (8 * i))));
    AppendUnits(buffer, text, units);
}

QByteArray PackCountedWide(const QString& text, int width, qint64 max)
{
    QByteArray field;
    AppendCountedWide(field, text, width, max);
    return field;
}

QString CutCountedWide(QByteArray& buffer, int width)
{
    if (buffer.size() < width || buffer.isEmpty())
        return QString();
    const uchar* p = reinterpret_cast<const uchar*>(buffer.constData());
    quint64 count = 0;
    // Goes from the highest byte down: 2C 01 gives 0x01, then 0x012C, which is 300.
    for (int i = width - 1; i >= 0; --i)
        count = (count << 8) | p[i];
    if (width == 4 && qint32(quint32(count)) < 0)
        return QString();
    // Needs 64 bits: the largest W32 count takes 4 + 2 * 2147483647 = 4294967298 bytes.
    const qint64 need = width + qint64(count) * 2;
    if (buffer.size() < need)
        return QString();
    // The text has to be copied out before the removal shifts the bytes it is read from. A zero
    // count also gives an empty text but does remove its prefix, so only the buffer's size tells
    // it from a misfit.
    QString text = UnitsToText(buffer.constData() + width, qsizetype(count));
    buffer.remove(0, qsizetype(need));
    return text;
}

} // namespace

void AppendStringW8(QByteArray& buffer, const QString& text) { AppendCountedWide(buffer, text, 1, 0xFF); }
void AppendStringW8Value(QByteArray& buffer, QString text) { AppendCountedWide(buffer, text, 1, 0xFF); }
void AppendStringW16(QByteArray& buffer, const QString& text) { AppendCountedWide(buffer, text, 2, 0xFFFF); }
// The cap is the largest count that is still positive as an i32, which is what the reader accepts.
void AppendStringW32(QByteArray& buffer, const QString& text) { AppendCountedWide(buffer, text, 4, 0x7FFFFFFF); }
QByteArray PackStringW8(const QString& text) { return PackCountedWide(text, 1, 0xFF); }
QByteArray PackStringW16(const QString& text) { return PackCountedWide(text, 2, 0xFFFF); }
QByteArray PackStringW24(const QString& text) { return PackCountedWide(text, 3, 0xFFFFFF); }
QByteArray PackStringW32(const QString& text) { return PackCountedWide(text, 4, 0x7FFFFFFF); }

QByteArray StringWToBin(const QString& text)
{
    QByteArray bytes;
    AppendUnits(bytes, text, text.size());
    return bytes;
}

QString BinToStringW(const QByteArray& bytes)
{
    if (bytes.isEmpty() || bytes.size() % 2 != 0)
        return QString();
    return UnitsToText(bytes.constData(), bytes.size() / 2);
}

QString CutStringW8(QByteArray& buffer) { return CutCountedWide(buffer, 1); }
QString CutStringW16(QByteArray& buffer) { return CutCountedWide(buffer, 2); }
QString CutStringW32(QByteArray& buffer) { return CutCountedWide(buffer, 4); }

QByteArray PackStringListW8(const QStringList& list)
{
    const int count = int(qMin<qsizetype>(list.size(), 255));
    QByteArray bytes;
    AppendByte(bytes, count);
    for (int i = 0; i < count; ++i)
        AppendStringW8Value(bytes, list.at(i));
    return bytes;
}

// The bytes come by value, so the cuts do not reach the caller's copy.
void UnpackStringListW8(QStringList& list, QByteArray bytes)
{
    list.clear();
    const int count = CutByte(bytes);
    list.reserve(count);
    // An item that does not fit stays in the buffer, so every later cut meets the same bytes and
    // is empty too. With 05 41 00 left, the count 5 needs 11 bytes and only 3 are there.
    for (int i = 0; i < count; ++i)
        list.append(CutStringW8(bytes));
}

void UnpackStringList16(QStringList& list, QByteArray bytes)
{
    list.clear();
    if (bytes.isEmpty())
        return;
    const int count = CutWord(bytes);
    for (int i = 0; i < count; ++i)
        list.append(CutStringW8(bytes));
}

QString ReplaceFirst(const QString& text, const QString& pattern, const QString& replacement)
{
    // An empty pattern would be found at position 0 and put the replacement in front of the text.
    if (pattern.isEmpty())
        return text;
    const qsizetype at = text.indexOf(pattern, 0, Qt::CaseSensitive);
    if (at < 0)
        return text;
    QString result = text;
    // The inserted text is not searched, so repeated calls fill equal placeholders from left to
    // right as long as no replacement contains the pattern itself.
    result.replace(at, pattern.size(), replacement);
    return result;
}

QString ReplaceBarsWithSlashes(const QString& text)
{
    QString result = text;
    result.replace(QLatin1Char('|'), QLatin1Char('/'));
    return result;
}
