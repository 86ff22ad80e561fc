#pragma once
// Address helpers the connection needs: splitting "host:port" (9750 when no valid port is
// given) and dotted IPv4 text to and from its 4 bytes. Kept inline and in a namespace of their
// own so that they never clash with the general helpers of the same meaning.

#include <QByteArray>
#include <QString>
#include <QStringList>

namespace connaddr {

inline QString HostOf(const QString& address)
{
    int colon = address.indexOf(QLatin1Char(':'));
    return colon < 0 ? address : address.left(colon);
}

inline int PortOf(const QString& address)
{
    int colon = address.indexOf(QLatin1Char(':'));
    if (colon < 0)
        return 9750;
    bool ok = false;
    int port = address.mid(colon + 1).toInt(&ok);
    return ok && port >= 0 && port <= 65535 ? port : 9750;
}

inline bool IsValidIPv4(const QString& text)
{
    if (text.size() <= 6)
        return false;
    const QStringList parts = text.split(QLatin1Char('.'));
    if (parts.size() != 4)
        return false;
    for (const QString& p : parts) {
        bool ok = false;
        int v = p.trimmed().toInt(&ok);
        if (!ok || v < 0 || v > 255)
            return false;
    }
    return true;
}

inline QByteArray IPv4ToBin(const QString& text)
{
    if (!IsValidIPv4(text))
        return {};
    QByteArray out;
    for (const QString& p : text.split(QLatin1Char('.')))
        out.append(char(p.trimmed().toInt()));
    return out;
}

inline QString BinToIPv4(const QByteArray& bytes)
{
    if (bytes.size() != 4 || bytes == QByteArray(4, '\0'))
        return QStringLiteral("N/A");
    return QStringLiteral("%1.%2.%3.%4")
        .arg(quint8(bytes[0])).arg(quint8(bytes[1])).arg(quint8(bytes[2])).arg(quint8(bytes[3]));
}

inline QByteArray IPv4PortToBin(const QString& text, int port)
{
    QByteArray out = IPv4ToBin(text);
    if (out.isEmpty() || port < 0 || port > 65535)
        return {};
    out.append(char(port & 0xFF));
    out.append(char((port >> 8) & 0xFF));
    return out;
}

inline quint32 BinToHostOrder(const QByteArray& ip4)
{
    if (ip4.size() < 4)
        return 0;
    return quint32(quint8(ip4[0])) << 24 | quint32(quint8(ip4[1])) << 16 | quint32(quint8(ip4[2])) << 8
        | quint32(quint8(ip4[3]));
}

inline QByteArray HostOrderToBin(quint32 a)
{
    QByteArray out(4, '\0');
    out[0] = char(a >> 24);
    out[1] = char(a >> 16);
    out[2] = char(a >> 8);
    out[3] = char(a);
    return out;
}

}  // namespace connaddr
