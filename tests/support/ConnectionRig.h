#pragma once
// A main form ready for protocol tests: the connection's test seams recorded, a small language
// file whose every text is "<Section>#<index>|%SERV%|%CODE%|..." (the placeholders follow in
// that order: SERV CODE PORT PORT DAYS HOURS MINS REASON CHAN), a private data
// folder, a private runtime folder for the single-instance names, "-repeat" on (so tests do not
// fight over the instance name unless they want to), and a hand-driven tick clock.
//
//     ConnectionRig rig;
//     TestPeer peer;  peer.Listen();
//     rig.ConnectTo(peer);                // Server_address = peer.Address(), Connect()
//     ASSERT_TRUE(peer.TakePacket(244));  // the hello
//     ASSERT_TRUE(rig.WaitForMode(1));    // command 8 handled
//     rig.client->SendPacket(200, {});

#include <QByteArray>
#include <QList>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <memory>

#include "client/protocol/ConnectionPart.h"
#include "tests/support/TestPeer.h"

class TfChatClient;
class TestPeer;

class ConnectionRig {
public:
    ConnectionRig();
    ~ConnectionRig();

    std::unique_ptr<TfChatClient> client;
    QTemporaryDir dataFolder;
    QTemporaryDir runtimeFolder;

    // What the connection showed and reported.
    QList<ConnectionLineInfo> lines;
    QList<QPair<int, int>> moduleErrors;
    QList<QByteArray> bodies;     // every decrypted body handed to the dispatcher
    QList<QString> messageBoxes;
    bool questionAnswer = true;   // answer of the question box
    int questions = 0;
    int terminations = 0;

    // The tick clock the connection reads; Advance moves it.
    uint32_t now = 100000000;
    void Advance(uint32_t ms) { now += ms; }

    void ConnectTo(const TestPeer& peer);
    // Waits until the client holds a connected socket / until it handled the server's command 8
    // of the newest connection and its cipher mode is m.
    bool WaitConnected(int timeoutMs = testpeer::kWaitMs);
    bool WaitForMode(int m, int timeoutMs = testpeer::kWaitMs);
    // Marks the start of a connection the test makes without ConnectTo (a reconnect).
    void ExpectNewConnection();
    int cipherCommands = 0;          // command 8 bodies handled
    int cipherCommandsAtConnect = 0;
    bool WaitForBodies(int count, int timeoutMs = testpeer::kWaitMs);
    // True when a line of that language text was shown (optionally with that style).
    bool HasLine(const QString& section, int index, const QString& style = QString()) const;
    int CountLines(const QString& section, int index) const;
};
