#include "platform/LocalSocket.h"
#include "platform/SocketReads.h"

#include <QFile>
#include <QSocketNotifier>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The socket address of a path; false when the path does not fit one.
bool localAddress(const QString& path, sockaddr_un& address)
{
    const QByteArray encoded = QFile::encodeName(path);
    if (encoded.isEmpty() || size_t(encoded.size()) >= sizeof(address.sun_path))
        return false;
    std::memset(&address, 0, sizeof(address));
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    return true;
}

// Milliseconds left before the deadline, never below zero.
int msLeft(Clock::time_point deadline)
{
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? int(left) : 0;
}

// Waits for the events on the descriptor until the deadline; false when they did not come.
bool waitFor(int fd, short events, Clock::time_point deadline)
{
    for (;;) {
        pollfd p{fd, events, 0};
        const int n = poll(&p, 1, msLeft(deadline));
        if (n > 0)
            return true;
        if (n == 0 || errno != EINTR)
            return false;
    }
}

// Sends every byte, waiting for room until the deadline.
bool sendAll(int fd, const char* data, qsizetype length, Clock::time_point deadline)
{
    while (length > 0) {
        const ssize_t n = ::send(fd, data, size_t(length), MSG_NOSIGNAL | MSG_DONTWAIT);
        if (n > 0) {
            data += n;
            length -= n;
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLOUT, deadline))
            continue;
        return false;
    }
    return true;
}

}  // namespace

hvLocalConnection::hvLocalConnection(int descriptor, QObject* parent) : QObject(parent), fd(descriptor)
{
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] { onReadable(); });
}

hvLocalConnection::~hvLocalConnection()
{
    if (fd >= 0)
        ::close(fd);
}

void hvLocalConnection::onReadable()
{
    const qsizetype before = received.size();
    const bool ended = ReadReadyBytes(fd, received);
    if (received.size() > before && OnReadable)
        OnReadable();
    if (ended)
        Close();
}

bool hvLocalConnection::Write(const QByteArray& bytes)
{
    return fd >= 0 && sendAll(fd, bytes.constData(), bytes.size(), Clock::now() + std::chrono::seconds(1));
}

void hvLocalConnection::StopReading() { notifier->setEnabled(false); }

void hvLocalConnection::Close()
{
    if (fd < 0)
        return;
    notifier->setEnabled(false);
    ::close(fd);
    fd = -1;
    deleteLater();
}

hvLocalServer::hvLocalServer(QObject* parent) : QObject(parent) {}

hvLocalServer::~hvLocalServer() { Close(); }

bool hvLocalServer::Listen(const QString& socketPath)
{
    Close();
    sockaddr_un address;
    if (!localAddress(socketPath, address))
        return false;
    const int s = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (s < 0)
        return false;
    ::unlink(address.sun_path);
    // The socket file is the user's alone: nobody else may connect to it.
    if (::bind(s, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) != 0
        || ::chmod(address.sun_path, 0600) != 0 || ::listen(s, 64) != 0) {
        ::close(s);
        return false;
    }
    fd = s;
    path = socketPath;
    notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    connect(notifier, &QSocketNotifier::activated, this, [this] { onAcceptable(); });
    return true;
}

void hvLocalServer::Close()
{
    for (hvLocalConnection* c : findChildren<hvLocalConnection*>(Qt::FindDirectChildrenOnly))
        c->Close();
    if (fd < 0)
        return;
    delete notifier;
    notifier = nullptr;
    ::close(fd);
    fd = -1;
    ::unlink(QFile::encodeName(path).constData());
    path.clear();
}

void hvLocalServer::onAcceptable()
{
    for (;;) {
        const int c = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (c < 0) {
            if (errno == EINTR || errno == ECONNABORTED)
                continue;
            return;
        }
        auto* connection = new hvLocalConnection(c, this);
        if (OnConnection)
            OnConnection(connection);
        else
            connection->Close();
    }
}

hvLocalClient::~hvLocalClient() { Close(); }

bool hvLocalClient::Connect(const QString& socketPath, int timeoutMs)
{
    Close();
    sockaddr_un address;
    if (!localAddress(socketPath, address))
        return false;
    fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0)
        return false;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof(address)) == 0)
            return true;
        // A listener whose queue is full turns a connection away for now; try again shortly.
        if ((errno == EAGAIN || errno == EINTR) && msLeft(deadline) > 0) {
            ::usleep(errno == EINTR ? 0 : 5000);
            continue;
        }
        Close();
        return false;
    }
}

bool hvLocalClient::WriteAll(const QByteArray& bytes, int timeoutMs)
{
    return fd >= 0 && sendAll(fd, bytes.constData(), bytes.size(), Clock::now() + std::chrono::milliseconds(timeoutMs));
}

QByteArray hvLocalClient::Read(int count, int timeoutMs)
{
    if (fd < 0 || count <= 0)
        return {};
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    QByteArray out(count, Qt::Uninitialized);
    int have = 0;
    while (have < count) {
        const ssize_t n = ::recv(fd, out.data() + have, size_t(count - have), MSG_DONTWAIT);
        if (n > 0) {
            have += int(n);
            continue;
        }
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK) && waitFor(fd, POLLIN, deadline))
            continue;
        return {};
    }
    return out;
}

void hvLocalClient::Close()
{
    if (fd >= 0)
        ::close(fd);
    fd = -1;
}
