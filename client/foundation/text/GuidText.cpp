#include "client/foundation/text/GuidText.h"

#include "client/foundation/wire/Md5Hex.h"

#include <QtEndian>

QByteArray GuidToBytes(const TGUID& guid)
{
    QByteArray bytes(16, '\0');
    qToLittleEndian<quint32>(guid.D1, bytes.data());
    qToLittleEndian<quint16>(guid.D2, bytes.data() + 4);
    qToLittleEndian<quint16>(guid.D3, bytes.data() + 6);
    for (int i = 0; i < 8; ++i)
        bytes[8 + i] = char(guid.D4[i]);
    return bytes;
}

TGUID BinToGuid(const QByteArray& input)
{
    QByteArray bytes = input.left(16);
    bytes.append(QByteArray(16 - bytes.size(), '\0'));
    TGUID guid;
    guid.D1 = qFromLittleEndian<quint32>(bytes.constData());
    guid.D2 = qFromLittleEndian<quint16>(bytes.constData() + 4);
    guid.D3 = qFromLittleEndian<quint16>(bytes.constData() + 6);
    for (int i = 0; i < 8; ++i)
        guid.D4[i] = quint8(bytes.at(8 + i));
    return guid;
}

QString GuidToHexText(const TGUID& guid)
{
    return QString::fromLatin1(BytesToHex(GuidToBytes(guid)));
}

TGUID HexTextToGuid(const QString& text)
{
    return BinToGuid(HexToBytes(text.toLatin1()));
}

QByteArray MakeNullGuidBytes()
{
    return QByteArray(16, '\0');
}
