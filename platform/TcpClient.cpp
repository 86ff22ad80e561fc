/*
 * Drives one IPv4 connection from lookup to stream end without blocking the owner's thread.
 * ConnectToHost leads to onResolved, directly for a literal address or by way of a pool thread for
 * a name; onResolved starts the connect, and onWritable learns how it went. From then on
 * onReadable hands over input while Write and flush drain the outgoing buffer. Failures go through
 * end(), which tears down before it calls OnEnded.
 */
#include "platform/TcpClient.h"
#include "platform/DnsSrv.h"
#include "platform/SocketReads.h"

#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThreadPool>

#include <arpa/inet.h>
#include <cerrno>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

hvTcpClient::hvTcpClient(QObject* parent) : QObject(parent) {}

hvTcpClient::~hvTcpClient() { closeSocket(); }

void hvTcpClient::ConnectToHost(const QString& host, quint16 toPort)
{
    Abort();
    port = toPort;
    const QByteArray name = host.trimmed().toLatin1();
    in_addr literal {};
    if (inet_pton(AF_INET, name.constData(), &literal) == 1) {
        state = LookingUp;
        // On this path a socket or connect call that fails at once runs OnEnded before
        // ConnectToHost has returned.
        onResolved(ntohl(literal.s_addr), true);
        return;
    }
    // A name is looked up on a pool thread: a slow or silent name server must not hold the
    // window. The answer comes back as a queued call, taken only if this lookup is still wanted.
    state = LookingUp;
    const quint64 mine = ++lookup;
    QPointer<hvTcpClient> self(this);
    QThreadPool::globalInstance()->start([self, mine, name] {
        quint32 address = 0;
        const bool found = !name.isEmpty() && NameResolver().ResolveHost(name, address);
        // The relay is moved to the application's thread, so the queued call runs there and self
        // is first tested there, not on the pool thread.
        auto* relay = new QObject;
        relay->moveToThread(QCoreApplication::instance() ? QCoreApplication::instance()->thread() : nullptr);
        QMetaObject::invokeMethod(relay, [relay, self, mine, address, found] {
            // The state check drops an answer that comes after Abort; the number drops one that
            // comes after Abort and a new lookup.
            if (self && self->state == LookingUp && self->lookup == mine)
                self->onResolved(address, found);
            relay->deleteLater();
        }, Qt::QueuedConnection);
    });
}

void hvTcpClient::onResolved(quint32 address, bool found)
{
    if (!found) {
        end();
        return;
    }
    fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) {
        end();
        return;
    }
    sockaddr_in to {};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = htonl(address);
    const int rc = ::connect(fd, reinterpret_cast<const sockaddr*>(&to), sizeof(to));
    if (rc != 0 && errno != EINPROGRESS) {
        end();
        return;
    }
    state = Connecting;
    readNotifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    // Reading stays off until onWritable has seen the connect succeed.
    readNotifier->setEnabled(false);
    connect(readNotifier, &QSocketNotifier::activated, this, [this] { onReadable(); });
    writeNotifier = new QSocketNotifier(fd, QSocketNotifier::Write, this);
    connect(writeNotifier, &QSocketNotifier::activated, this, [this] { onWritable(); });
}

void hvTcpClient::onWritable()
{
    if (state == Connecting) {
        int error = 0;
        socklen_t length = sizeof(error);
        // Writable only means that the connect has finished; SO_ERROR tells whether it succeeded.
        if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0 || error != 0) {
            end();
            return;
        }
        state = Connected;
        readNotifier->setEnabled(true);
        writeNotifier->setEnabled(false);
        if (OnConnected)
            OnConnected();
        // OnConnected may have called Abort or ConnectToHost, and then there is no connected
        // socket to flush.
        if (state != Connected)
            return;
    }
    flush();
}

void hvTcpClient::Write(const QByteArray& bytes)
{
    // Bytes queued during lookup or connect wait for the flush in onWritable; those queued before
    // ConnectToHost are dropped by its Abort.
    outgoing += bytes;
    if (state == Connected)
        flush();
}

void hvTcpClient::flush()
{
    while (!outgoing.isEmpty()) {
        const ssize_t n = ::send(fd, outgoing.constData(), size_t(outgoing.size()), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            outgoing.remove(0, n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            // The write notifier is on only while bytes are left over, since a socket with room
            // would otherwise keep firing it.
            writeNotifier->setEnabled(true);
            return;
        }
        end();
        return;
    }
    writeNotifier->setEnabled(false);
}

void hvTcpClient::onReadable()
{
    QByteArray bytes;
    const bool ended = ReadReadyBytes(fd, bytes);
    if (!bytes.isEmpty() && OnReceived) {
        OnReceived(bytes);
        // OnReceived may have ended this connection; ended then speaks of the old socket and must
        // not end a newer attempt.
        if (state != Connected)
            return;
    }
    if (ended)
        end();
}

void hvTcpClient::Abort()
{
    closeSocket();
    outgoing.clear();
}

void hvTcpClient::end()
{
    // Abort leaves the state Idle and the buffer empty before OnEnded runs, so the callback can
    // start a new connection.
    Abort();
    if (OnEnded)
        OnEnded();
}

void hvTcpClient::closeSocket()
{
    // The connection may end inside a notifier's own signal: the notifiers go later.
    for (QSocketNotifier* n : {readNotifier, writeNotifier}) {
        if (n) {
            n->setEnabled(false);
            n->deleteLater();
        }
    }
    readNotifier = nullptr;
    writeNotifier = nullptr;
    if (fd >= 0)
        ::close(fd);
    fd = -1;
    state = Idle;
}
