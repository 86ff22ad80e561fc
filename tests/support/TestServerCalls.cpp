// The test server's part in one-to-one calls: it passes call requests, answers and hang-ups
// between logged-in clients with each caller's and callee's key and UDP address, and relays media
// datagrams (client packet 214 sub-kind 10) to every listed user as command 74 sub-kind 10, with
// that user's key written into the datagram and the sender's name and IPv4 address in front.
#include "tests/support/TestServer.h"
#include "tests/support/TestServerCalls.h"

#include <QHash>
#include <QNetworkDatagram>
#include <QUdpSocket>

#include <map>
#include <memory>

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

namespace {

QHash<const TestServer*, TestServerCallOptions>& options()
{
    static QHash<const TestServer*, TestServerCallOptions> all;
    return all;
}

// A port on loopback that nothing listens on: a datagram sent there is lost.
constexpr quint16 kDeadPort = 9;

// The ports that pass datagrams on to each client, by server and login.
using Forwarders = std::map<QString, std::unique_ptr<QUdpSocket>>;
QHash<const TestServer*, std::shared_ptr<Forwarders>>& forwarders()
{
    static QHash<const TestServer*, std::shared_ptr<Forwarders>> all;
    return all;
}

// The port of the server's own that passes datagrams on to the client's address (0 when it
// cannot be made). What comes in goes out to the client from this same port.
quint16 forwarderFor(TestServer& server, const QString& login, const QByteArray& clientAddress)
{
    std::shared_ptr<Forwarders>& mine = forwarders()[&server];
    if (!mine)
        mine = std::make_shared<Forwarders>();
    std::unique_ptr<QUdpSocket>& socket = (*mine)[login];
    if (!socket) {
        socket = std::make_unique<QUdpSocket>();
        if (!socket->bind(QHostAddress::LocalHost, 0))
            return 0;
        QUdpSocket* s = socket.get();
        const quint32 ip = (quint32(quint8(clientAddress[0])) << 24) | (quint32(quint8(clientAddress[1])) << 16)
                           | (quint32(quint8(clientAddress[2])) << 8) | quint32(quint8(clientAddress[3]));
        const quint16 port = quint16(quint8(clientAddress[4]) | (quint8(clientAddress[5]) << 8));
        QObject::connect(s, &QUdpSocket::readyRead, s, [s, ip, port] {
            while (s->hasPendingDatagrams()) {
                const QNetworkDatagram d = s->receiveDatagram();
                s->writeDatagram(d.data(), QHostAddress(ip), port);
            }
        });
    }
    return socket->localPort();
}

// The address of a user's client as the server tells it to his partner.
QByteArray addressFor(TestServer& server, const QString& login)
{
    const ServerSession* session = server.SessionOf(login);
    QByteArray address = session ? ClientUdpAddress(*session) : QByteArray();
    if (address.size() != 6)
        return QByteArray(6, '\0');
    if (CallOptions(server).DirectPathBlocked) {
        address[4] = char(kDeadPort & 0xFF);
        address[5] = char(kDeadPort >> 8);
    } else if (CallOptions(server).PortsRewritten) {
        const quint16 port = forwarderFor(server, login, address);
        address[4] = char(port & 0xFF);
        address[5] = char(port >> 8);
    }
    return address;
}

// A request to one callee: [0][W8 caller][A8 caller's key][A8 caller's address].
void forwardRequest(TestServer& server, const QString& caller, const QString& callee, const QByteArray& key)
{
    if (!server.SessionOf(callee))
        return;
    QByteArray out;
    AppendByte(out, 0);
    AppendStringW8(out, caller);
    AppendStringA8(out, key);
    AppendStringA8(out, addressFor(server, caller));
    server.SendTo(callee, 74, out);
}

void callRequest(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QString callee = data.ReadStringW8();
    const QByteArray key = data.ReadStringA8();
    forwardRequest(server, session.Login, callee, key);
}

void groupCallRequest(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const int count = data.ReadByte();
    for (int i = 0; i < count; ++i) {
        const QString callee = data.ReadStringW8();
        const QByteArray key = data.ReadStringA8();
        forwardRequest(server, session.Login, callee, key);
    }
}

// The callee answered: [1][W8 callee][A8 callee's key][A8 callee's address] to the caller.
void callAnswer(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QString caller = data.ReadStringW8();
    const QByteArray key = data.ReadStringA8();
    QByteArray out;
    AppendByte(out, 1);
    AppendStringW8(out, session.Login);
    AppendStringA8(out, key);
    AppendStringA8(out, addressFor(server, session.Login));
    server.SendTo(caller, 74, out);
}

void hangUp(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QString peer = data.ReadStringW8();
    QByteArray out;
    AppendByte(out, 2);
    AppendStringW8(out, session.Login);
    server.SendTo(peer, 74, out);
}

void relayMedia(TestServer& server, ServerSession& session, hvDataGet& data)
{
    const QByteArray listBytes = data.ReadStringA16();
    hvDataGet list;
    list.SetData(listBytes);
    const QByteArray datagram = data.GetRest();
    if (datagram.size() < 5)
        return;
    const ServerUser* sender = server.User(session.Login);
    const QByteArray senderIp = sender ? sender->Address.left(4) : QByteArray(4, '\0');
    const int count = list.ReadByte();
    for (int i = 0; i < count; ++i) {
        const QString name = list.ReadStringW8();
        const QByteArray key = list.ReadStringA8();
        if (key.size() != 4)
            continue;
        QByteArray copy = datagram;
        copy.replace(1, 4, key);
        QByteArray out;
        AppendByte(out, 10);
        AppendStringW8(out, session.Login);
        AppendStringA8(out, senderIp);
        out += copy;
        server.SendTo(name, 74, out);
    }
}

}  // namespace

TestServerCallOptions& CallOptions(TestServer& server)
{
    return options()[&server];
}

QByteArray ClientUdpAddress(const ServerSession& session)
{
    for (const ServerCommand& command : session.Received) {
        if (command.command != 224)
            continue;
        hvDataGet data;
        data.SetData(command.payload);
        data.ReadWord();
        const int flags = data.ReadByte();
        data.ReadStringA8();
        data.ReadStringW8();
        if (!(flags & 0x01))
            data.ReadBytes(16);
        if (flags & 0x10)
            data.ReadStringW8();
        data.ReadByte();
        data.ReadStringW8();
        return data.ReadBytes(6);
    }
    return QByteArray();
}

void RegisterCallsServerHandlers(TestServer& server)
{
    options()[&server] = TestServerCallOptions();
    forwarders().remove(&server);
    server.Register(214, 0, callRequest);
    server.Register(214, 1, callAnswer);
    server.Register(214, 2, hangUp);
    server.Register(214, 3, groupCallRequest);
    server.Register(214, 10, relayMedia);
}
