#pragma once
// A small SOCKS5 server on loopback for the proxy tests (RFC 1928, with the user name and
// password login of RFC 1929). It takes one client at a time, answers the greeting, the login
// and the connect request, then relays bytes both ways to the target (which is usually a
// TestPeer). Every reply can be bent for fault tests, and SplitReplies sends each reply one byte
// at a time.

#include <QByteArray>
#include <QMap>
#include <QObject>
#include <QString>

#include "tests/support/SocketPump.h"

class QTcpServer;
class QTcpSocket;

class TestSocks5 : public QObject {
public:
    TestSocks5();
    ~TestSocks5() override;

    bool Listen();
    quint16 Port() const;

    // Behaviour.
    QByteArray Login;               // when not empty, method 2 is chosen if offered
    QByteArray Password;
    int MethodReply = -1;           // >= 0: answer the greeting with this method instead
    int VersionReply = 5;           // version byte of the method reply
    int ConnectReply = 0;           // reply code of the connect answer
    int ReplyAddressType = 1;       // 1, 3 or 4 in the connect answer
    bool SplitReplies = false;
    // Domain names the proxy resolves itself (address type 3); anything else is 127.0.0.1.
    QMap<QByteArray, QString> Hosts;

    // What the client asked for.
    QByteArray GreetingMethods;
    QByteArray SeenLogin;
    QByteArray SeenPassword;
    int SeenAddressType = 0;
    QByteArray SeenHost;            // 4 raw bytes for type 1, the name for type 3
    int SeenPort = 0;
    bool Relaying() const { return target != nullptr; }
    int Sessions() const { return sessions; }

private:
    void onNewConnection();
    void onClientData();
    void processClientData();
    void reply(const QByteArray& bytes);
    void closeSession();

    QTcpServer* server = nullptr;
    QTcpSocket* client = nullptr;
    QTcpSocket* target = nullptr;
    QByteArray buffer;
    int state = 0;  // 0 greeting, 1 login, 2 connect request, 3 relay
    int sessions = 0;
    testpeer::ReadyReadGuard readGuard;  // the split replies run the event loop: no nested processing
};
