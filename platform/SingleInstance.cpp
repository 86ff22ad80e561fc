#include "platform/SingleInstance.h"

#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QStandardPaths>

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace {
QString& runtimeOverride()
{
    static QString folder;
    return folder;
}
const QByteArray restoreRequest = "restore\n";
}

hvInstanceMutex::hvInstanceMutex(QObject* parent) : QObject(parent) {}
hvInstanceMutex::~hvInstanceMutex() = default;

QString hvInstanceMutex::RuntimeFolder()
{
    if (!runtimeOverride().isEmpty())
        return runtimeOverride();
    QString folder = qEnvironmentVariable("XDG_RUNTIME_DIR");
    if (folder.isEmpty() || !QDir(folder).exists()) {
        folder = QDir::tempPath() + QStringLiteral("/halvenor-") + QString::number(getuid());
        QDir().mkpath(folder);
        QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    if (!folder.endsWith(QLatin1Char('/')))
        folder += QLatin1Char('/');
    return folder;
}

void hvInstanceMutex::SetRuntimeFolder(const QString& folder)
{
    runtimeOverride() = folder.isEmpty() || folder.endsWith(QLatin1Char('/')) ? folder : folder + QLatin1Char('/');
}

QString hvInstanceMutex::SocketPath(const QString& name)
{
    // The name holds a server address typed by the user; a digest keeps the file name tame.
    QByteArray digest = QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Md5).toHex();
    return RuntimeFolder() + QStringLiteral("halvenor-mutex-") + QString::fromLatin1(digest);
}

hvInstanceMutex::Result hvInstanceMutex::Create(const QString& name)
{
    if (server)
        return Created;
    const QString path = SocketPath(name);
    {
        QLocalSocket probe;
        probe.connectToServer(path);
        if (probe.waitForConnected(1000)) {
            probe.disconnectFromServer();
            return AlreadyExists;
        }
    }
    QLocalServer::removeServer(path);
    auto s = std::make_unique<QLocalServer>();
    s->setSocketOptions(QLocalServer::UserAccessOption);
    if (!s->listen(path))
        return Failed;
    connect(s.get(), &QLocalServer::newConnection, this, &hvInstanceMutex::onNewConnection);
    server = std::move(s);
    return Created;
}

void hvInstanceMutex::onNewConnection()
{
    while (QLocalSocket* peer = server->nextPendingConnection()) {
        connect(peer, &QLocalSocket::disconnected, peer, &QObject::deleteLater);
        connect(peer, &QLocalSocket::readyRead, this, [this, peer] {
            if (peer->bytesAvailable() > 64) {
                peer->abort();
                return;
            }
            if (!peer->canReadLine())
                return;
            QByteArray line = peer->readLine(64);
            if (line == restoreRequest && OnRestoreRequest)
                OnRestoreRequest();
            peer->write("ok\n");
            peer->flush();
        });
    }
}

bool hvInstanceMutex::AskOwnerToRestore(const QString& name)
{
    QLocalSocket socket;
    socket.connectToServer(SocketPath(name));
    if (!socket.waitForConnected(1000))
        return false;
    socket.write(restoreRequest);
    if (!socket.waitForBytesWritten(1000))
        return false;
    bool answered = socket.waitForReadyRead(2000) && socket.readAll().startsWith("ok");
    socket.disconnectFromServer();
    return answered;
}

hvFileLock::~hvFileLock() { Unlock(); }

bool hvFileLock::Lock(const QString& path)
{
    Unlock();
    int f = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (f < 0)
        return false;
    if (::flock(f, LOCK_EX | LOCK_NB) != 0) {
        ::close(f);
        return false;
    }
    fd = f;
    return true;
}

void hvFileLock::Unlock()
{
    if (fd >= 0) {
        ::flock(fd, LOCK_UN);
        ::close(fd);
        fd = -1;
    }
}
