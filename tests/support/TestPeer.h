#pragma once
// A scriptable chat server on loopback for protocol tests.
//
// The peer accepts the client's TCP connection (the newest one replaces an older one), cuts the
// client's frames (data 0xD6, keepalive 0xD5, void 0xD7), decrypts them with its own, independent
// implementation of the server's side of both cipher modes, and keeps every frame for the test
// to look at. It answers the hello (command 244) with command 8 choosing the cipher mode
// (HelloReplyMode), and for mode 2 wraps a fresh AES-128 session key for the public key the
// client sent. Everything runs on the test's thread: the waiting calls pump the Qt event loop
// until what they wait for happened or their time ran out.
//
// Typical use:
//     TestPeer peer;
//     ASSERT_TRUE(peer.Listen());
//     client.connectionPart().ConnSettings.Server_address = peer.Address();
//     client.connectionPart().Connect();
//     PeerFrame hello;
//     ASSERT_TRUE(peer.TakePacket(244, &hello));
//     peer.SendCommand(9, greetingPayload);
//
// The peer can misbehave on purpose: SplitWrites sends every byte in a write of its own,
// SendRaw puts any bytes on the wire (bad headers), DropClient closes the connection, and
// HelloReplyMode = -1 leaves the hello unanswered.

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include <functional>

#include "tests/support/SocketPump.h"

class QTcpServer;
class QTcpSocket;

namespace testpeer {
// How long the waiting calls wait by default. They return as soon as what they wait for
// happened, so a generous bound costs passing tests nothing; on a machine busy with parallel
// builds and sanitizer runs a key generation and a loopback round trip can take seconds.
constexpr int kWaitMs = 30000;
// Runs the event loop until cond() is true or timeoutMs passed; returns cond().
bool PumpUntil(const std::function<bool()>& cond, int timeoutMs = kWaitMs);
// Runs the event loop for about ms milliseconds.
void PumpFor(int ms);
}

// One frame the client sent.
struct PeerFrame {
    quint8 type = 0;         // 0xD6 data, 0xD5 keepalive, 0xD7 void
    QByteArray wireBody;     // the body as it travelled
    QByteArray body;         // decrypted: command byte and payload
    int command = -1;        // first byte of body, -1 for frames without a body
    QByteArray payload;      // body without the command byte
    int counterBefore = 0;   // the peer's scrambler counter when the frame arrived
    int modeAtArrival = 1;   // the peer's receive mode when the frame arrived
};

// The fields of the hello packet (244).
struct PeerHello {
    int build = 0;
    int clientFlags = 0;
    int helloFlags = 0;
    QByteArray publicKey;
    bool valid = false;
};

class TestPeer : public QObject {
public:
    TestPeer();
    ~TestPeer() override;

    // Listens on 127.0.0.1 at a free port.
    bool Listen();
    // Listens on 127.0.0.1 at that port (the hand-run peer program).
    bool Listen(quint16 port);
    quint16 Port() const;
    // "127.0.0.1:<port>", ready for the server address setting.
    QString Address() const;
    void StopListening();

    // Behaviour.
    int HelloReplyMode = 1;          // mode sent in command 8 after the hello; -1 = no answer
    quint32 SessionAlgorithm = 0x660E;  // algorithm of the mode 2 session key (AES-128)
    bool CorruptSessionKey = false;  // send a session-key blob that does not decrypt
    bool SplitWrites = false;        // every byte goes out on its own, with the loop run between
    // Large frames (40,000 bytes and more, which mode 1 leaves unscrambled; in mode 2 decrypted
    // where they arrived) are kept as their payload alone (wireBody and body stay empty): the memory benchmark measures
    // the client's copies of a big message, which the peer's own would otherwise hide.
    bool KeepLargePayloadsOnly = false;
    // Called for every complete frame, after it was recorded.
    std::function<void(const PeerFrame&)> OnFrame;

    // Connection.
    bool HasClient() const;
    bool WaitForClient(int timeoutMs = testpeer::kWaitMs);
    bool WaitForDisconnect(int timeoutMs = testpeer::kWaitMs);
    int Connections() const { return connections; }
    void DropClient();
    // Stops taking the client's bytes, as a server that no longer reads: the socket's buffers
    // fill and the client's sends block.
    void StopReading();

    // Sending to the client. SendCommand encrypts with the mode in force towards the client.
    void SendCommand(int command, const QByteArray& payload);
    void SendRaw(const QByteArray& bytes);
    // Command 8 with the mode (for 2 with the wrapped session key); switches the peer's mode.
    void SendCipherMode(int mode);

    // Receiving. TakePacket waits for the oldest not yet taken data frame with this command,
    // hands it out and marks it taken.
    bool TakePacket(int command, PeerFrame* out = nullptr, int timeoutMs = testpeer::kWaitMs);
    bool WaitForFrames(int count, int timeoutMs = testpeer::kWaitMs);
    const QList<PeerFrame>& Frames() const { return frames; }
    int CountFrames(quint8 type) const;
    void ClearFrames();
    PeerHello LastHello() const { return hello; }

    // The peer's view of the cipher.
    int Mode() const { return mode; }
    int ReceiveCounter() const { return counter; }
    QByteArray SessionKey() const { return sessionKey; }
    // Set when a frame could not be cut or decrypted (then the connection is dropped).
    QString Fault() const { return fault; }

    // The server's side of the scrambler, written independently of the client's.
    static QByteArray ScrambleToClient(const QByteArray& body);
    static QByteArray UnscrambleFromClient(const QByteArray& body, int counter);
    static int NextCounter(int counter);
    // AES-128-CBC (zero IV, PKCS#7), the way the server encrypts in mode 2.
    static QByteArray AesEncrypt(const QByteArray& key, const QByteArray& plain);
    static QByteArray AesDecrypt(const QByteArray& key, const QByteArray& cipher, bool* ok);
    // A session-key blob for the client's public-key blob; empty when the blob is not one.
    static QByteArray WrapSessionKey(const QByteArray& publicKeyBlob, const QByteArray& key, quint32 algorithm);

private:
    void onNewConnection();
    void onReadyRead();
    void processInbound();
    void writeToClient(const QByteArray& bytes);
    void handleFrame(quint8 type, const QByteArray& wire);
    // A large frame, header included, taken over whole: decrypted in place in mode 2, kept as its
    // payload.
    void handleLargeFrame(QByteArray frame);
    void frameRecorded(PeerFrame& f);
    void resetConnectionState();

    QTcpServer* server = nullptr;
    QTcpSocket* client = nullptr;
    QByteArray inbound;
    QList<PeerFrame> frames;
    QList<bool> taken;
    PeerHello hello;
    int connections = 0;
    bool readingStopped = false;
    int mode = 1;
    int counter = 0;
    QByteArray sessionKey;
    QString fault;
    testpeer::ReadyReadGuard readGuard;  // split writes run the event loop: no nested frame handling
};
