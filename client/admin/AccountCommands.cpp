#include "client/admin/AccountCommands.h"

#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"

QByteArray AccountDeletePacket(const QString& name)
{
    return ByteToBin(0) + PackStringW8(name);
}

QByteArray AccountPasswordPacket(const QString& name, const QString& password)
{
    return ByteToBin(1) + PackStringW8(name) + HexToBin16(MD5Hex(password));
}

QByteArray UserInfoRequestPacket(const QString& name)
{
    return PackStringW8(name);
}

QByteArray AccountRecipientsList(const QStringList& names)
{
    QByteArray list = U24ToBin(names.size());
    for (const QString& name : names)
        AppendStringW8(list, name);
    return list;
}

QString ClipboardLines(const QStringList& entries)
{
    QString text;
    for (const QString& entry : entries)
        text += entry + QStringLiteral("\r\n");
    return text;
}

bool MessagesToSeveralAllowed(quint32 serverFeatureFlags, quint32 ownRights)
{
    return (serverFeatureFlags & 8) != 0 || (ownRights & 0x0004) != 0;
}
