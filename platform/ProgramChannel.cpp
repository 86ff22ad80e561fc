#include "platform/ProgramChannel.h"
#include "platform/LocalSocket.h"
#include "platform/WindowMessages.h"

#include <QDir>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QtEndian>

#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr char Magic[4] = {'H', 'V', 'C', 'D'};
constexpr int HeaderSize = 4 + 4 + 2;           // magic, tag, token length
constexpr quint32 MaxMessageBytes = 16u << 20;  // far above any notification's payload

std::function<uid_t(qintptr)>& peerUidSource()
{
    static std::function<uid_t(qintptr)> source;
    return source;
}

// The uid of the process at the other end of the socket; (uid_t)-1 when it cannot be learned.
uid_t peerUid(qintptr fd)
{
    if (peerUidSource())
        return peerUidSource()(fd);
    struct ucred cred {};
    socklen_t len = sizeof(cred);
    if (getsockopt(int(fd), SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0 || len != sizeof(cred))
        return uid_t(-1);
    return cred.uid;
}

bool privateFolder(const QString& folder)
{
    struct stat st {};
    const QByteArray p = QFile::encodeName(folder);
    if (lstat(p.constData(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != getuid())
        return false;
    if ((st.st_mode & 0077) != 0 && chmod(p.constData(), 0700) != 0)
        return false;
    return true;
}

QString sanitize(const QString& windowName)
{
    QString out;
    for (QChar ch : windowName) {
        if (ch.isLetterOrNumber() && ch.unicode() < 128)
            out += ch;
        else if (ch == QLatin1Char('-') || ch == QLatin1Char('_'))
            out += ch;
        else
            out += QLatin1Char('_');
    }
    return out.left(64);
}

QByteArray encode(const QByteArray& token, quintptr dwData, const QByteArray& data)
{
    QByteArray out;
    out.append(Magic, 4);
    char b[4];
    qToLittleEndian<quint32>(quint32(dwData), b);
    out.append(b, 4);
    qToLittleEndian<quint16>(quint16(token.size()), b);
    out.append(b, 2);
    out.append(token);
    qToLittleEndian<quint32>(quint32(data.size()), b);
    out.append(b, 4);
    out.append(data);
    return out;
}

}  // namespace

QString ProgramChannelFolder()
{
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty() && QDir::isAbsolutePath(runtime) && privateFolder(runtime))
        return QDir(runtime).absolutePath() + QLatin1Char('/');
    // The shared temporary folder first; another user may have made its name first (it is
    // known in advance), and then a folder below the user's own cache folder, which nobody else
    // can take.
    const QString name = QStringLiteral("/halvenor-%1").arg(getuid());
    const QString cache = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    for (const QString& own : {QDir::tempPath() + name, cache.isEmpty() ? QString() : cache + name}) {
        if (own.isEmpty() || !QDir::isAbsolutePath(own))
            continue;
        if (own != QDir::tempPath() + name)
            QDir().mkpath(QFileInfo(own).absolutePath());
        const QByteArray p = QFile::encodeName(own);
        if (mkdir(p.constData(), 0700) != 0 && errno != EEXIST)
            continue;
        if (privateFolder(own))
            return own + QLatin1Char('/');
    }
    return QString();
}

QString ProgramChannelPath(const QString& windowName)
{
    const QString folder = ProgramChannelFolder();
    if (folder.isEmpty() || windowName.isEmpty())
        return QString();
    return folder + QStringLiteral("halvenor-") + sanitize(windowName);
}

QByteArray NewProgramChannelToken()
{
    quint32 words[4];
    QRandomGenerator::system()->fillRange(words);
    return QByteArray(reinterpret_cast<const char*>(words), sizeof(words)).toHex();
}

void SetPeerUidSourceForTest(std::function<uid_t(qintptr)> source)
{
    peerUidSource() = std::move(source);
}

hvProgramChannelServer::hvProgramChannelServer(QObject* parent) : QObject(parent) {}

hvProgramChannelServer::~hvProgramChannelServer() { Close(); }

bool hvProgramChannelServer::Listen(const QString& windowName, const QByteArray& tok, Handler h)
{
    Close();
    path = ProgramChannelPath(windowName);
    if (path.isEmpty())
        return false;
    token = tok;
    handler = std::move(h);
    server = new hvLocalServer(this);
    if (!server->Listen(path)) {
        delete server;
        server = nullptr;
        return false;
    }
    server->OnConnection = [this](hvLocalConnection* connection) { onNewConnection(connection); };
    return true;
}

bool hvProgramChannelServer::ListenForWindow(const QString& windowName, const QByteArray& tok, QObject* window)
{
    return Listen(windowName, tok, [window](quintptr dwData, const QByteArray& data) -> qint32 {
        COPYDATASTRUCT cds;
        cds.dwData = dwData;
        cds.cbData = quint32(data.size());
        cds.lpData = data.constData();
        return qint32(SendMessage(window, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds)));
    });
}

void hvProgramChannelServer::Close()
{
    delete server;
    server = nullptr;
}

bool hvProgramChannelServer::IsListening() const { return server && server->IsListening(); }

void hvProgramChannelServer::onNewConnection(hvLocalConnection* connection)
{
    if (peerUid(connection->Descriptor()) != getuid()) {
        ++refused;
        connection->Close();
        return;
    }
    connection->OnReadable = [this, connection] { onReadable(connection); };
}

void hvProgramChannelServer::onReadable(hvLocalConnection* connection)
{
    const QByteArray& buffered = connection->Received();
    auto refuse = [&] {
        ++refused;
        connection->Close();
    };
    if (buffered.size() >= 4 && memcmp(buffered.constData(), Magic, 4) != 0)
        return refuse();
    if (buffered.size() < HeaderSize)
        return;
    const quint32 tag = qFromLittleEndian<quint32>(buffered.constData() + 4);
    const int tokenLength = qFromLittleEndian<quint16>(buffered.constData() + 8);
    if (buffered.size() < HeaderSize + tokenLength + 4)
        return;
    const quint32 dataLength = qFromLittleEndian<quint32>(buffered.constData() + HeaderSize + tokenLength);
    if (dataLength > MaxMessageBytes)
        return refuse();
    const qsizetype total = HeaderSize + tokenLength + 4 + qsizetype(dataLength);
    if (buffered.size() < total)
        return;
    const QByteArray sentToken = buffered.mid(HeaderSize, tokenLength);
    if (token.isEmpty() || sentToken != token)
        return refuse();
    const QByteArray data = buffered.mid(HeaderSize + tokenLength + 4, dataLength);
    connection->Received().clear();
    // One message per connection: the answer ends it, so nothing sent after it is read.
    connection->StopReading();
    const qint32 result = handler ? handler(tag, data) : 0;
    char reply[4];
    qToLittleEndian<qint32>(result, reply);
    connection->Write(QByteArray(reply, 4));
    connection->Close();
}

bool SendCopyData(const QString& windowName, const QByteArray& token, quintptr dwData,
                  const QByteArray& data, qint32* result, int timeoutMs)
{
    const QString path = ProgramChannelPath(windowName);
    if (path.isEmpty())
        return false;
    hvLocalClient socket;
    if (!socket.Connect(path, timeoutMs) || !socket.WriteAll(encode(token, dwData, data), timeoutMs))
        return false;
    const QByteArray reply = socket.Read(4, timeoutMs);
    if (reply.size() != 4)
        return false;
    if (result)
        *result = qFromLittleEndian<qint32>(reply.constData());
    return true;
}
