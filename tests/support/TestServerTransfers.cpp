// The test server's part in file transfers: it passes the signalling of packet 204 on to the
// named user as code 83 with the sender's name, adds the address it sees to a listening
// announcement, and relays the transfer's stream records, the way the chat server does.
#include "tests/support/TestServer.h"

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

namespace {

// 204 sub: [W8 peer][rest] -> 83 sub: [W8 sender][rest], to the peer when he is logged in.
void passOn(TestServer& server, ServerSession& session, hvDataGet& data, int sub)
{
    const QString peer = data.ReadStringW8();
    if (peer.isEmpty() || session.Login.isEmpty() || !server.SessionOf(peer))
        return;
    QByteArray rest = data.GetRest();
    if (sub == 1) {
        // The announcement names one address; the server adds the one it sees as the second.
        hvDataGet a;
        a.SetData(rest);
        const int port = a.ReadWord();
        const QByteArray first = a.ReadStringA8();
        rest.clear();
        AppendWord(rest, port);
        AppendStringA8(rest, first);
        const ServerUser* user = server.User(session.Login);
        AppendStringA8(rest, user ? user->Address : QByteArray("\x7F\x00\x00\x01", 4));
    }
    QByteArray out;
    AppendByte(out, sub);
    AppendStringW8(out, session.Login);
    out += rest;
    server.SendTo(peer, 83, out);
}

}  // namespace

void RegisterTransfersServerHandlers(TestServer& server)
{
    for (int sub : {0, 1, 10, 20})
        server.Register(204, sub, [sub](TestServer& s, ServerSession& session, hvDataGet& data) {
            passOn(s, session, data, sub);
        });
}
