/*
 * Adds two services to a test server: a banner row with its pictures, and a change of account
 * while online. Registration creates the server's state and adds a login hook that sends the row
 * as code 58; a client then fetches each picture with packets 215, every valid one answered by a
 * single piece. An account switch renames the user in place, tells the others, and runs the logout
 * and login hooks, so the row goes out again. Tests set the banners and read the switches through
 * the state kept for each server.
 */
#include "tests/support/TestServerSession.h"

#include <QObject>

#include <map>
#include <memory>

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "tests/support/TestServer.h"
#include "tests/support/TestServerBoard.h"

namespace {

std::map<const TestServer*, std::unique_ptr<SessionServerState>>& sessionStates()
{
    static std::map<const TestServer*, std::unique_ptr<SessionServerState>> states;
    return states;
}

// A row height of 0 or less turns the announcement off, whatever banners are set.
void sendBannerRow(TestServer& server, ServerSession& session)
{
    const SessionServerState& state = SessionStateOf(server);
    if (state.BannerRowHeight <= 0)
        return;
    QByteArray row;
    AppendByte(row, state.BannerRowHeight);
    AppendByte(row, int(state.Banners.size()));
    for (const ServerBanner& b : state.Banners) {
        AppendByte(row, 0);
        AppendByte(row, b.Kind);
        AppendStringA8(row, b.Key);
        AppendStringW16(row, b.Link);
        AppendWord(row, b.Left);
        AppendByte(row, b.Top);
    }
    session.Send(58, row);
}

// 215: the piece of a banner from the offset the client holds.
void bannerData(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const SessionServerState& state = SessionStateOf(server);
    const int index = data.ReadByte();
    const QByteArray key = data.ReadStringA8();
    const int offset = data.ReadU24();
    // Index and key must both match the present row, so a request made from an older row gets no
    // answer.
    if (index >= state.Banners.size() || state.Banners[index].Key != key)
        return;
    const QByteArray& picture = state.Banners[index].Picture;
    // An offset equal to the picture's size passes and is answered with an empty last piece.
    if (offset > picture.size())
        return;
    // With 10000 bytes and pieces of 4096 the client asks at 0, 4096 and 8192; the third piece
    // holds 1808 bytes and carries the last mark.
    const QByteArray piece = picture.mid(offset, state.BannerPieceBytes);
    QByteArray p;
    AppendByte(p, index);
    AppendStringA8(p, key);
    AppendU24(p, offset);
    AppendByte(p, offset + piece.size() >= picture.size() ? 1 : 0);
    AppendStringA24(p, piece);
    session.Send(59, p);
}

// 223: the account switch of a logged-in user. He keeps his place in the online list under the
// new name; the others hear of it (code 37), he gets his new identity (code 25), and the new
// account joins "main" as a login does.
void switchAccount(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const int flags = data.ReadByte();
    const QString name = data.ReadStringW8();
    if (!(flags & 0x01))
        data.ReadBytes(16);  // the test server keeps no passwords
    if (flags & 0x10)
        data.ReadStringW8();
    const QString old = session.Login;
    const int i = server.FindUser(old);
    // A refused switch changes nothing and sends nothing. The new name must be free, which also
    // refuses the user's present name.
    if (i < 0 || name.trimmed().isEmpty() || name != name.trimmed() || server.FindUser(name) >= 0)
        return;
    ServerUser& user = server.Users[i];
    user.Name = name;
    user.Female = (flags & 0x02) != 0;
    user.State.clear();
    session.Login = name;
    // The old account leaves its channels without a word: the others' lists drop him on code 37.
    for (ServerChannel& c : server.Channels)
        c.Members.removeAll(old);
    // The hooks get the old name at a time when the user list and the session already hold the new
    // one.
    for (const auto& hook : server.LogoutHooks)
        hook(old);
    QByteArray others;
    AppendStringW8(others, old);
    AppendStringW8(others, name);
    AppendByte(others, user.Female ? 1 : 0);
    AppendStringA8(others, user.Address);
    server.SendToAll(37, others, name);
    QByteArray own;
    AppendStringW8(own, QString());
    AppendStringW8(own, name);
    AppendByte(own, user.Female ? 1 : 0);
    AppendStringA8(own, user.Address);
    AppendDouble(own, NewestBoardPostTime(server));
    AppendByte(own, 0x02 | 0x20);
    session.Send(25, own);
    server.RegisterName(name);
    server.Join(session, QStringLiteral("main"), 3);
    for (const auto& hook : server.LoginHooks)
        hook(session);
    SessionStateOf(server).Switched.append(name);
}

}  // namespace

// The state is made on first use. It sits behind a pointer, so references to it stay good while
// other servers are added.
SessionServerState& SessionStateOf(TestServer& server)
{
    auto& states = sessionStates();
    auto it = states.find(&server);
    if (it == states.end()) {
        it = states.emplace(&server, std::make_unique<SessionServerState>()).first;
        const TestServer* key = &server;
        // Without this a later server at the same address would find the old state. The pointer
        // serves only as a key here, since the server is already being destroyed.
        QObject::connect(&server, &QObject::destroyed, [key] { sessionStates().erase(key); });
    }
    return *it->second;
}

void RegisterSessionServerHandlers(TestServer& server)
{
    SessionStateOf(server);
    server.Register(215, bannerData);
    server.Register(223, switchAccount);
    TestServer* s = &server;
    server.LoginHooks.push_back([s](ServerSession& session) { sendBannerRow(*s, session); });
}
