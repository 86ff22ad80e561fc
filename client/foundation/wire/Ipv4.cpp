#include "client/foundation/wire/Ipv4.h"

#include <QStringList>
#include <cstring>

namespace {

// One number of dotted text: decimal digits with an optional sign, the way the integer
// conversion of the address dialogs has always accepted them; 0..255 to pass.
bool PartValue(QStringView part, int& value)
{
    qsizetype i = 0;
    bool negative = false;
    if (i < part.size() && (part[i] == u'+' || part[i] == u'-')) {
        negative = part[i] == u'-';
        ++i;
    }
    if (i == part.size())
        return false;
    qint64 v = 0;
    for (; i < part.size(); ++i) {
        const char16_t c = part[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        v = v * 10 + (c - u'0');
        if (v > 1000)
            return false;
    }
    if (negative)
        v = -v;
    if (v < 0 || v > 255)
        return false;
    value = int(v);
    return true;
}

bool ParseAddress(const QString& text, uchar out[4])
{
    if (text.size() <= 6)
        return false;
    const QList<QStringView> parts = QStringView(text).split(u'.');
    if (parts.size() != 4)
        return false;
    for (int i = 0; i < 4; ++i) {
        int v = 0;
        if (!PartValue(parts[i], v))
            return false;
        out[i] = uchar(v);
    }
    return true;
}

QString Dotted(const uchar* b)
{
    return QStringLiteral("%1.%2.%3.%4").arg(b[0]).arg(b[1]).arg(b[2]).arg(b[3]);
}

const uchar* Bytes(const QByteArray& a) { return reinterpret_cast<const uchar*>(a.constData()); }

// memcmp on the big-endian bytes is exactly the unsigned order of the addresses.
int CompareAddress(const uchar* a, const uchar* b) { return std::memcmp(a, b, 4); }

} // namespace

bool IsValidIPv4(const QString& text)
{
    uchar b[4];
    return ParseAddress(text, b);
}

QByteArray IPv4ToBin(const QString& text)
{
    uchar b[4];
    if (!ParseAddress(text, b))
        return QByteArray();
    return QByteArray(reinterpret_cast<const char*>(b), 4);
}

QString BinToIPv4(const QByteArray& bytes)
{
    if (bytes.size() != 4 || bytes == QByteArray(4, '\0'))
        return QStringLiteral("N/A");
    return Dotted(Bytes(bytes));
}

QByteArray IPv4PortToBin(const QString& text, qint64 port)
{
    QByteArray out = IPv4ToBin(text);
    if (out.isEmpty() || port < 0 || port > 65535)
        return QByteArray();
    out.append(char(uchar(port)));
    out.append(char(uchar(port >> 8)));
    return out;
}

QString IPv4OfBin6(const QByteArray& bytes)
{
    if (bytes.size() != 6)
        return QString();
    return Dotted(Bytes(bytes));
}

int PortOfBin6(const QByteArray& bytes)
{
    if (bytes.size() != 6)
        return 0;
    return Bytes(bytes)[4] | (Bytes(bytes)[5] << 8);
}

QByteArray IPv4RangeToBin(const QString& text)
{
    const qsizetype dash = text.indexOf(u'-');
    if (dash < 0)
        return QByteArray();
    const QByteArray first = IPv4ToBin(text.left(dash));
    const QByteArray last = IPv4ToBin(text.mid(dash + 1));
    if (first.isEmpty() || last.isEmpty())
        return QByteArray();
    return first + last;
}

QString BinToIPv4Range(const QByteArray& bytes)
{
    if (bytes.size() != 8)
        return QString();
    return Dotted(Bytes(bytes)) + u'-' + Dotted(Bytes(bytes) + 4);
}

bool IsIPv4RangeOrdered(const QByteArray& range)
{
    return range.size() == 8 && CompareAddress(Bytes(range), Bytes(range) + 4) <= 0;
}

bool IsIPv4InRange(const QByteArray& address, const QByteArray& range)
{
    if (address.size() != 4 || range.size() != 8)
        return false;
    return CompareAddress(Bytes(address), Bytes(range)) >= 0
           && CompareAddress(Bytes(address), Bytes(range) + 4) <= 0;
}
