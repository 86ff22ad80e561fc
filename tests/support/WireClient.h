#pragma once
// A bare client of the test server for its own tests: it speaks the client's side of the frames
// and of cipher mode 1 (it offers no public key), logs in with a name and keeps every command the
// server sent, so a test can look at exact bodies without a whole main form.
//
//     WireClient ann;
//     ASSERT_TRUE(ann.Login(server, "ann"));
//     ann.Send(248, ...);
//     QByteArray body;
//     ASSERT_TRUE(ann.Take(13, &body));

#include <QByteArray>
#include <QList>
#include <QString>

#include "tests/support/TestPeer.h"

class QTcpSocket;
class TestServer;

class WireClient {
public:
    WireClient();
    ~WireClient();

    bool Connect(const TestServer& server);
    // Connects, sends the hello and a login for a new name, and waits for the acceptance (26)
    // and the session's beginning (33); false at once when the server refuses (29, left to be
    // taken). Female sets the login's female flag.
    bool Login(const TestServer& server, const QString& name, bool female = false, const QString& state = QString(),
               const QByteArray& profileDigest = QByteArray());
    void Send(int command, const QByteArray& payload);
    void Disconnect();
    bool Connected() const;

    // Waits for the oldest command of this code not taken yet and hands its payload out.
    bool Take(int command, QByteArray* payload = nullptr, int timeoutMs = testpeer::kWaitMs);
    // How many commands of this code came and were not taken.
    int Count(int command) const;
    // A round trip: asks for the channel list and waits for it, so everything the server sent
    // this client before has arrived (the list itself is not kept); then runs the loop a little
    // longer for what went to the other clients. For "nothing came" checks.
    bool Settle();
    // Marks everything received so far as taken.
    void Forget();

    int CipherMode() const { return mode; }

private:
    void onReadyRead();

    QTcpSocket* socket = nullptr;
    QByteArray inbound;
    int mode = 0;       // 0 until command 8 came
    int counter = 0;
    struct Got {
        int command;
        QByteArray payload;
        bool taken = false;
    };
    QList<Got> got;
};
