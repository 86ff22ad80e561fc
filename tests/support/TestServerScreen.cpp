// The test server's part in desktop sharing: packet 197 goes to the user it names as code 101,
// with the same sub-kind and fields and the sender's name in place of the addressee's, the way
// the chat server relays it. A message for a user who is not logged in goes nowhere.
#include "tests/support/TestServer.h"

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

namespace {

void relayScreenMessage(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const int sub = data.ReadByte();
    const QString peer = data.ReadStringW8();
    if (peer.isEmpty() || session.Login.isEmpty() || !server.SessionOf(peer))
        return;
    QByteArray out;
    AppendByte(out, sub);
    AppendStringW8(out, session.Login);
    out += data.GetRest();
    server.SendTo(peer, 101, out);
}

}  // namespace

void RegisterScreenServerHandlers(TestServer& server)
{
    server.Register(197, relayScreenMessage);
}
