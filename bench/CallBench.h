#pragma once
// What the call benchmarks hand the client as the server would: a packet of one command, and the
// online record of the partner "ben" on this machine.
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

#include <QByteArray>
#include "client/protocol/SessionPart.h"

namespace callbench {

inline void Dispatch(TfChatClient& client, int code, const QByteArray& payload)
{
    QByteArray body;
    AppendByte(body, code);
    body += payload;
    hvDataGet data;
    data.SetData(body);
    client.sessionPart().DispatchServerPacket(data);
}

inline QByteArray BenOnline()
{
    QByteArray p;
    AppendWord(p, 0);
    AppendByte(p, 0x11);
    AppendWord(p, 595);
    AppendStringW8(p, QStringLiteral("ben"));
    AppendStringA8(p, QByteArray("\x7F\x00\x00\x01", 4));
    AppendByte(p, 0);
    AppendByte(p, 1);
    return p;
}

}  // namespace callbench
