#pragma once
#include <QByteArray>
#include <QObject>
#include <QString>

#include <functional>
#include <sys/types.h>

class hvLocalConnection;
class hvLocalServer;

// Program-to-program messages (a tag number and bytes, the way WM_COPYDATA carries them) between
// the client and the programs it starts. A receiving window listens on a local socket named after
// it in the user's private runtime folder; only peers of the same user are accepted, and every
// message carries the per-launch token that the receiver handed to the programs it started.

constexpr quint32 WM_COPYDATA = 0x004A;

// What a receiving window's message map gets as the lParam of WM_COPYDATA. The block is valid
// only during the call; handlers copy what they keep.
struct COPYDATASTRUCT {
    quintptr dwData = 0;
    quint32 cbData = 0;
    const void* lpData = nullptr;
};

// The private runtime folder with a trailing '/': $XDG_RUNTIME_DIR when it is a folder of ours
// that nobody else may enter, else a 0700 folder of our own under the temporary folder, else (when
// another user holds that name) one under the user's cache folder. Empty when none can be had.
QString ProgramChannelFolder();
// The socket path of the window with that name.
QString ProgramChannelPath(const QString& windowName);
// A fresh random token for one launch (32 hexadecimal digits).
QByteArray NewProgramChannelToken();

// Tests stand in for the kernel's peer-credential answer to simulate a foreign user.
void SetPeerUidSourceForTest(std::function<uid_t(qintptr socketDescriptor)> source);

class hvProgramChannelServer : public QObject {
    Q_OBJECT
public:
    // Runs for each accepted message on the receiver's thread; its value goes back to the sender.
    using Handler = std::function<qint32(quintptr dwData, const QByteArray& data)>;

    explicit hvProgramChannelServer(QObject* parent = nullptr);
    ~hvProgramChannelServer() override;

    bool Listen(const QString& windowName, const QByteArray& token, Handler handler);
    // Delivers every accepted message to the window's message map as WM_COPYDATA.
    bool ListenForWindow(const QString& windowName, const QByteArray& token, QObject* window);
    void Close();
    bool IsListening() const;
    QString SocketPath() const { return path; }
    QByteArray Token() const { return token; }
    // Connections and messages turned away (foreign user, wrong token, malformed).
    int RefusedCount() const { return refused; }

private:
    void onNewConnection(hvLocalConnection* connection);
    void onReadable(hvLocalConnection* connection);

    hvLocalServer* server = nullptr;
    QString path;
    QByteArray token;
    Handler handler;
    int refused = 0;
};

// Sends one message to the named window and waits for its answer. False when the window is not
// there, refused the message or did not answer in time. Blocks the calling thread: a program
// that also receives on the same thread must not send to itself.
bool SendCopyData(const QString& windowName, const QByteArray& token, quintptr dwData,
                  const QByteArray& data, qint32* result = nullptr, int timeoutMs = 3000);
