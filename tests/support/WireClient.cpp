#include "tests/support/WireClient.h"

#include <QHostAddress>
#include <QTcpSocket>

#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "tests/support/TestServer.h"

WireClient::WireClient() = default;

WireClient::~WireClient()
{
    if (socket) {
        socket->disconnect();
        socket->abort();
        delete socket;
    }
}

bool WireClient::Connect(const TestServer& server)
{
    socket = new QTcpSocket;
    QObject::connect(socket, &QTcpSocket::readyRead, [this] { onReadyRead(); });
    socket->connectToHost(QHostAddress::LocalHost, server.Port());
    return testpeer::PumpUntil([this] { return socket->state() == QAbstractSocket::ConnectedState; });
}

bool WireClient::Connected() const { return socket && socket->state() == QAbstractSocket::ConnectedState; }

void WireClient::Disconnect()
{
    if (socket)
        socket->disconnectFromHost();
}

bool WireClient::Login(const TestServer& server, const QString& name, bool female, const QString& state,
                       const QByteArray& profileDigest)
{
    if (!Connect(server))
        return false;
    QByteArray hello;
    AppendWord(hello, 595);
    AppendByte(hello, 0);
    AppendByte(hello, 0);       // no key offered: the server stays in mode 1
    AppendStringA16(hello, QByteArray());
    Send(244, hello);
    if (!Take(8) || !Take(9))
        return false;
    QByteArray login;
    AppendWord(login, 0);
    AppendByte(login, 0x01 | (female ? 0x02 : 0));
    AppendStringA8(login, QByteArray(16, '\x11'));
    AppendStringW8(login, name);
    AppendByte(login, 0);
    AppendStringW8(login, QStringLiteral("5.92a"));
    login += QByteArray(6, '\0');
    AppendStringA8(login, profileDigest);
    AppendStringW8(login, QString());
    AppendStringW8(login, state);
    Send(224, login);
    // A refusal (29) ends the wait at once and stays for the test to take.
    testpeer::PumpUntil([this] { return Count(26) > 0 || Count(29) > 0; });
    return Count(26) > 0 && Take(26) && Take(33);
}

void WireClient::Send(int command, const QByteArray& payload)
{
    if (!Connected())
        return;
    QByteArray body;
    body.append(char(command));
    body.append(payload);
    if (body.size() < 40000) {
        // The scrambler is an exclusive or: the server's unscrambling is the client's scrambling.
        body = TestPeer::UnscrambleFromClient(body, counter);
        counter = TestPeer::NextCounter(counter);
    }
    QByteArray frame;
    frame.append(char(0xD6));
    frame.append(char(body.size() & 0xFF));
    frame.append(char((body.size() >> 8) & 0xFF));
    frame.append(char((body.size() >> 16) & 0xFF));
    frame.append(body);
    socket->write(frame);
}

void WireClient::onReadyRead()
{
    inbound.append(socket->readAll());
    while (inbound.size() >= 4) {
        const int length = quint8(inbound[1]) | quint8(inbound[2]) << 8 | quint8(inbound[3]) << 16;
        if (inbound.size() < 4 + length)
            return;
        QByteArray body = inbound.mid(4, length);
        inbound.remove(0, 4 + length);
        if (body.size() < 40000)
            body = TestPeer::ScrambleToClient(body);
        if (body.isEmpty())
            continue;
        const int command = quint8(body[0]);
        if (command == 8 && mode == 0)
            mode = body.size() > 1 ? quint8(body[1]) : 0;
        got.append({command, body.mid(1)});
    }
}

bool WireClient::Take(int command, QByteArray* payload, int timeoutMs)
{
    int found = -1;
    testpeer::PumpUntil(
        [&] {
            for (int i = 0; i < got.size(); ++i)
                if (!got[i].taken && got[i].command == command) {
                    found = i;
                    return true;
                }
            return false;
        },
        timeoutMs);
    if (found < 0)
        return false;
    got[found].taken = true;
    if (payload)
        *payload = got[found].payload;
    return true;
}

int WireClient::Count(int command) const
{
    int n = 0;
    for (const Got& g : got)
        if (!g.taken && g.command == command)
            ++n;
    return n;
}

bool WireClient::Settle()
{
    // Earlier lists stay where they are: only the newest one is the answer to this round trip.
    const int before = int(got.size());
    Send(232, QByteArray());
    const bool ok = testpeer::PumpUntil([&] {
        for (int i = before; i < got.size(); ++i)
            if (got[i].command == 36)
                return true;
        return false;
    });
    for (int i = before; i < got.size(); ++i)
        if (got[i].command == 36) {
            got[i].taken = true;
            break;
        }
    testpeer::PumpFor(50);
    return ok;
}

void WireClient::Forget()
{
    for (Got& g : got)
        g.taken = true;
}
