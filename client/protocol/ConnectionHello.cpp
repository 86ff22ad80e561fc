// The hello packet (244): the first packet of every connection, with the client's build and
// flags and the public key of the key exchange.
#include "client/foundation/wire/PacketWriters.h"
#include "client/parts/AccountPanels.h"
#include "client/parts/FormFacts.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/hvCryptClient.h"

// The flags are settled before the packet is built, because the key exchange can still take back
// bit 0x08, which is set at the start. The payload is then a word, two bytes and the key string,
// in that order.
void ConnectionPart::SendHello()
{
    ConnectionLostReported = false;
    ReadLocalAddress();
    quint8 flags = 0x08;
    if (ConnSettings.ProxyEnabled)
        flags |= 0x01;
    if (LoginAcceptedThisRun)
        flags |= 0x02;
    QByteArray key;
    int rc = CryptClient.BeginKeyExchange(key);
    // A positive result does not stop the hello: it still goes out, with an empty key and bit 0x08
    // cleared. With a proxy and no accepted login, 0x09 becomes 0x01.
    if (rc > 0) {
        key.clear();
        flags &= quint8(~0x08);
        ShowConnectionLine(ReplaceFirst(LangText(QStringLiteral("System"), 56), QStringLiteral("%CODE%"),
                                        QString::number(rc)),
                           QStringLiteral("error"));
    }
    QByteArray packet;
    AppendWord(packet, formFacts().ClientBuild);
    AppendByte(packet, formFacts().OwnUserFlags);
    AppendByte(packet, flags);
    AppendStringA16(packet, key);
    SendPacket(244, packet);
    AddressInUseCount = 0;
    ShowConnectionLine(ReplaceFirst(LangText(QStringLiteral("MainWindow"), 43), QStringLiteral("%SERV%"),
                                    ConnSettings.Server_address),
                       QStringLiteral("normal"));
    accountPanels().SetAccountServerOpsEnabled(true);
}
