#include "client/shell/ClientOptionFlags.h"

#include <QByteArray>

#include "client/foundation/startup/TfChatClient.h"
#include "client/foundation/wire/PacketWriters.h"

void SendClientOptionFlags(TfChatClient& c, uint16_t flags)
{
    QByteArray payload;
    AppendWord(payload, flags);
    c.SendPacket(kClientOptionsPacket, payload);
}
