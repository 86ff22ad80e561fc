/*
 * Plays a SOCKS5 proxy as a small state machine over one buffer. Bytes from the client are
 * appended and taken off one whole message at a time: greeting, login if chosen, connect request,
 * then plain relay. A message that is still incomplete stays in the buffer until more bytes
 * arrive. What the client sent is kept in the public fields for the test to check, and a new
 * client ends the session before it.
 */
#include "tests/support/TestSocks5.h"

#include "tests/support/TestPeer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>

TestSocks5::TestSocks5() : server(new QTcpServer(this)) {}

TestSocks5::~TestSocks5() { closeSession(); }

bool TestSocks5::Listen()
{
    // Port 0 lets the system pick a free port, so Port() is of use only after this succeeded.
    if (!server->listen(QHostAddress::LocalHost, 0))
        return false;
    connect(server, &QTcpServer::newConnection, this, &TestSocks5::onNewConnection);
    return true;
}

quint16 TestSocks5::Port() const { return server->serverPort(); }

// Signals are cut before abort(), or the disconnected handlers would run in the middle of the
// clean-up. Deletion is put off because a socket may still be inside one of its own signals. The
// recorded requests and the session count stay.
void TestSocks5::closeSession()
{
    if (target) {
        target->disconnect(this);
        target->abort();
        target->deleteLater();
        target = nullptr;
    }
    if (client) {
        client->disconnect(this);
        client->abort();
        client->deleteLater();
        client = nullptr;
    }
    buffer.clear();
    state = 0;
}

void TestSocks5::onNewConnection()
{
    // Of several waiting connections the last one stays, since each takes the place of the one
    // before.
    while (QTcpSocket* s = server->nextPendingConnection()) {
        closeSession();
        client = s;
        ++sessions;
        client->setSocketOption(QAbstractSocket::LowDelayOption, 1);
        connect(client, &QTcpSocket::readyRead, this, &TestSocks5::onClientData);
        // Only the target's connection is ended here; both sockets live on until the next
        // closeSession().
        connect(client, &QTcpSocket::disconnected, this, [this] {
            if (target)
                target->disconnectFromHost();
        });
    }
}

void TestSocks5::reply(const QByteArray& bytes)
{
    testpeer::WriteToSocket(client, bytes, SplitReplies, 2);
}

void TestSocks5::onClientData()
{
    readGuard.Run(client, [this] { processClientData(); });
}

void TestSocks5::processClientData()
{
    if (!client)
        return;
    buffer.append(client->readAll());
    for (;;) {
        // Bytes that came in the same read as the connect request are still in the buffer and go
        // to the target first.
        if (state == 3) {
            if (target && !buffer.isEmpty())
                target->write(buffer);
            buffer.clear();
            return;
        }
        if (state == 0) {
            // For 05 02 00 02 the count is 2: four bytes are needed, the methods are the last two,
            // and all four are removed.
            if (buffer.size() < 2 || buffer.size() < 2 + quint8(buffer[1]))
                return;
            const int count = quint8(buffer[1]);
            GreetingMethods = buffer.mid(2, count);
            buffer.remove(0, 2 + count);
            int method = 0xFF;
            if (!Login.isEmpty() && GreetingMethods.contains('\x02'))
                method = 2;
            else if (Login.isEmpty() && GreetingMethods.contains('\x00'))
                method = 0;
            // The forced method also steers the next state: 2 expects a login, 0 a connect
            // request, and any other leaves the session in the greeting.
            if (MethodReply >= 0)
                method = MethodReply;
            QByteArray r;
            r.append(char(VersionReply));
            r.append(char(method));
            reply(r);
            if (method == 2)
                state = 1;
            else if (method == 0)
                state = 2;
            else
                return;
            continue;
        }
        if (state == 1) {
            if (buffer.size() < 2)
                return;
            const int userLength = quint8(buffer[1]);
            if (buffer.size() < 2 + userLength + 1)
                return;
            const int passLength = quint8(buffer[2 + userLength]);
            if (buffer.size() < 3 + userLength + passLength)
                return;
            SeenLogin = buffer.mid(2, userLength);
            SeenPassword = buffer.mid(3 + userLength, passLength);
            buffer.remove(0, 3 + userLength + passLength);
            const bool good = SeenLogin == Login && SeenPassword == Password;
            // The length is given because the good answer contains a zero byte.
            reply(QByteArray(good ? "\x01\x00" : "\x01\x01", 2));
            if (!good)
                return;
            state = 2;
            continue;
        }
        if (state == 2) {
            if (buffer.size() < 5)
                return;
            const int type = quint8(buffer[3]);
            // The name's length byte counts: "localhost" needs 4 + 1 + 9 + 2 = 16 bytes. Any type
            // other than 1 and 3 is measured as a 16-byte address.
            int need = type == 1 ? 10 : type == 3 ? 4 + 1 + quint8(buffer[4]) + 2 : 4 + 16 + 2;
            if (buffer.size() < need)
                return;
            SeenAddressType = type;
            QString host = QStringLiteral("127.0.0.1");
            if (type == 1) {
                SeenHost = buffer.mid(4, 4);
            } else if (type == 3) {
                SeenHost = buffer.mid(5, quint8(buffer[4]));
                // Only names listed in Hosts change the destination; a raw address is recorded,
                // yet the connection goes to 127.0.0.1.
                host = Hosts.value(SeenHost, host);
            }
            // High byte first: 0x1F 0x90 is port 8080.
            SeenPort = quint8(buffer[need - 2]) << 8 | quint8(buffer[need - 1]);
            buffer.remove(0, need);

            QByteArray r("\x05", 1);
            r.append(char(ConnectReply));
            r.append('\0');
            r.append(char(ReplyAddressType));
            if (ReplyAddressType == 1)
                r.append(QByteArray("\x7F\x00\x00\x01", 4));
            else if (ReplyAddressType == 3)
                r.append(QByteArray("\x09localhost", 10));
            else
                r.append(QByteArray(16, '\0'));
            r.append(QByteArray("\x04\x38", 2));
            if (ConnectReply != 0) {
                reply(r);
                return;
            }
            target = new QTcpSocket(this);
            target->connectToHost(host, quint16(SeenPort));
            // Blocks for up to three seconds, so that the reply can tell the real outcome.
            if (!target->waitForConnected(3000)) {
                r[1] = char(5);
                reply(r);
                return;
            }
            connect(target, &QTcpSocket::readyRead, this, [this] {
                if (client && target)
                    client->write(target->readAll());
            });
            connect(target, &QTcpSocket::disconnected, this, [this] {
                if (client)
                    client->disconnectFromHost();
            });
            state = 3;
            reply(r);
            continue;
        }
        return;
    }
}
