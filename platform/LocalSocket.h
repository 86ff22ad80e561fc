#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>

class QSocketNotifier;

// Local (Unix-domain) stream sockets for the channels between this user's own programs: a
// socket file that only its owner may use, connections accepted and read as events on the
// owner's thread, and a client that blocks its caller for at most the time it is given.

// One accepted connection. It belongs to its server and deletes itself once closed.
class hvLocalConnection : public QObject {
    Q_OBJECT
public:
    hvLocalConnection(int descriptor, QObject* parent);
    ~hvLocalConnection() override;

    int Descriptor() const { return fd; }
    // The bytes received and not yet taken; the owner removes what it has read.
    QByteArray& Received() { return received; }
    // Runs whenever new bytes have arrived, also for the last ones before the peer ended.
    std::function<void()> OnReadable;
    // Sends a short answer, waiting a moment at most when the socket is full. False when the
    // connection is closed or the peer is gone.
    bool Write(const QByteArray& bytes);
    // Reads nothing more; an answer can still be written.
    void StopReading();
    // Ends the connection at once; the object goes when control is back in the event loop.
    void Close();
    bool IsOpen() const { return fd >= 0; }

private:
    void onReadable();

    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    QByteArray received;
};

class hvLocalServer : public QObject {
    Q_OBJECT
public:
    explicit hvLocalServer(QObject* parent = nullptr);
    ~hvLocalServer() override;

    // Listens at the path, in place of whatever file was there; only this user may connect.
    bool Listen(const QString& path);
    // Stops listening, closes the accepted connections and removes the socket file.
    void Close();
    bool IsListening() const { return fd >= 0; }
    QString Path() const { return path; }
    // Runs for each accepted connection.
    std::function<void(hvLocalConnection*)> OnConnection;

private:
    void onAcceptable();

    int fd = -1;
    QSocketNotifier* notifier = nullptr;
    QString path;
};

// A connection owned by the calling thread; every step waits at most the time it is given.
class hvLocalClient {
public:
    hvLocalClient() = default;
    ~hvLocalClient();
    hvLocalClient(const hvLocalClient&) = delete;
    hvLocalClient& operator=(const hvLocalClient&) = delete;

    // False at once when nobody listens at the path.
    bool Connect(const QString& path, int timeoutMs);
    bool WriteAll(const QByteArray& bytes, int timeoutMs);
    // Exactly `count` bytes, or an empty array when the stream ends or the time runs out first.
    QByteArray Read(int count, int timeoutMs);
    void Close();

private:
    int fd = -1;
};
