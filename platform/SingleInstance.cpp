#include "platform/SingleInstance.h"
#include "platform/LocalSocket.h"
#include "platform/ProgramChannel.h"

#include <QCryptographicHash>
#include <QDir>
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
    // The folder the program's channels use: one that is the user's own and closed to others.
    // A folder of the predictable name in the shared temporary folder that another user made
    // first is not taken (he could refuse the socket or answer in the owner's place).
    return ProgramChannelFolder();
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
    if (RuntimeFolder().isEmpty())
        return Failed;
    const QString path = SocketPath(name);
    {
        hvLocalClient probe;
        if (probe.Connect(path, 1000))
            return AlreadyExists;
    }
    auto s = std::make_unique<hvLocalServer>();
    if (!s->Listen(path))
        return Failed;
    s->OnConnection = [this](hvLocalConnection* peer) { onNewConnection(peer); };
    server = std::move(s);
    return Created;
}

void hvInstanceMutex::onNewConnection(hvLocalConnection* peer)
{
    peer->OnReadable = [this, peer] {
        const QByteArray& buffered = peer->Received();
        if (buffered.size() > 64) {
            peer->Close();
            return;
        }
        qsizetype end;
        while (peer->IsOpen() && (end = buffered.indexOf('\n')) >= 0) {
            const QByteArray line = buffered.left(end + 1);
            peer->Received().remove(0, end + 1);
            if (line == restoreRequest && OnRestoreRequest)
                OnRestoreRequest();
            peer->Write("ok\n");
        }
    };
}

bool hvInstanceMutex::AskOwnerToRestore(const QString& name)
{
    hvLocalClient socket;
    if (!socket.Connect(SocketPath(name), 1000) || !socket.WriteAll(restoreRequest, 1000))
        return false;
    return socket.Read(3, 2000) == "ok\n";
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
