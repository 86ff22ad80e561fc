/*
 * Packs the option-flags word as the whole payload of one packet and sends it over the server
 * link.
 */
#include "client/shell/ClientOptionFlags.h"
#include "client/parts/ServerLink.h"

#include <QByteArray>

#include "client/foundation/wire/PacketWriters.h"

void SendClientOptionFlags(hvLinks& c, uint16_t flags)
{
    QByteArray payload;
    AppendWord(payload, flags);
    ServerLinkOf(c).SendPacket(kClientOptionsPacket, payload);
}
