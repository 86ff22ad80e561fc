#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

// A TCP connection to a named service, run as events on its owner's thread: the host name is
// looked up away from that thread (through the program's name resolver, IPv4), the connection is
// made without blocking, and what arrives is handed over as it comes.
class hvTcpClient : public QObject {
    Q_OBJECT
public:
    explicit hvTcpClient(QObject* parent = nullptr);
    ~hvTcpClient() override;

    // Starts looking up the host and connecting; ends any earlier connection first.
    void ConnectToHost(const QString& host, quint16 port);
    // Queues the bytes; they leave as the connection takes them (once it is made).
    void Write(const QByteArray& bytes);
    // Ends the connection at once, with no callback.
    void Abort();
    bool IsConnected() const { return state == Connected; }
    // The system's descriptor while connected, -1 otherwise (tests).
    int Descriptor() const { return state == Connected ? fd : -1; }

    std::function<void()> OnConnected;
    std::function<void(const QByteArray& bytes)> OnReceived;
    // The lookup or the connection failed, or the service ended the stream. Bytes that arrived
    // before went to OnReceived first.
    std::function<void()> OnEnded;

private:
    enum State { Idle, LookingUp, Connecting, Connected };
    void onResolved(quint32 address, bool found);
    void onWritable();
    void onReadable();
    void flush();
    void end();
    void closeSocket();

    State state = Idle;
    int fd = -1;
    quint16 port = 0;
    // Counts the lookups, so that the answer of one given up on is not taken for the current one.
    quint64 lookup = 0;
    QByteArray outgoing;
    QSocketNotifier* readNotifier = nullptr;
    QSocketNotifier* writeNotifier = nullptr;
};
