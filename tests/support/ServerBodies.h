#pragma once
#include <QByteArray>
#include <QString>

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"

namespace testpeer {

// Body of server command 20 (a user came online): restrictions, flags, client version 595, the
// name, the IPv4 address bytes, the female flag and the application-active flag.
inline QByteArray OnlineUserBody(const QString& name, bool female = false, int restrictions = 0, int flags = 0,
                                 int active = 1, const QByteArray& address = QByteArray("\x0A\x00\x00\x07", 4))
{
    QByteArray p;
    AppendWord(p, restrictions);
    AppendByte(p, flags);
    AppendWord(p, 595);
    AppendStringW8(p, name);
    AppendStringA8(p, address);
    AppendByte(p, female ? 1 : 0);
    AppendByte(p, active);
    return p;
}

}  // namespace testpeer
