/*
 * Gives IPv4 sockets small handles and reports their readiness to a QObject as posted window
 * messages. A call looks its handle up in a shared, locked table, works on the non-blocking
 * descriptor behind it, and on failure leaves a Winsock number in a per-thread variable.
 * WSAAsyncSelect makes a read and a write notifier; one that fires is switched off before its
 * event is posted. Receiving or accepting switches reading back on, and a send that would block
 * switches writing back on, so an owner is not flooded while it has yet to react.
 */
#include "platform/AsyncSocket.h"
#include "platform/SocketSendFile.h"

#include "platform/WindowMessages.h"

#include <QObject>
#include <QPointer>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <memory>
#include <mutex>

namespace {

// Successful calls leave the old value standing, so it means something only right after a call
// that failed on the same thread.
thread_local int lastError = 0;

// One socket and the state that turns readiness into window messages.
struct SocketEntry {
    int fd = -1;
    int type = SOCK_STREAM;
    // Turns null when the receiver is destroyed, after which post drops the socket's events.
    QPointer<QObject> window;
    quint32 msg = 0;
    long events = 0;
    // Set from the connect call until onWritable has fetched the outcome; reading and ordinary
    // write events stay off meanwhile.
    bool connecting = false;
    bool connected = false;
    // Once set, armRead no longer switches reading on. An ended stream stays readable, so the
    // close would otherwise be posted again after every receive.
    bool closeReported = false;
    bool listening = false;
    std::unique_ptr<QSocketNotifier> readNotifier;
    std::unique_ptr<QSocketNotifier> writeNotifier;
};

// Every socket is used on the thread that made it, but two threads may each have their own (the
// two sides of a transfer benchmarked side by side): the table itself is shared and locked. An
// entry stays where it is while other entries come and go, so a found entry needs no lock.
std::map<SOCKET, std::unique_ptr<SocketEntry>>& registry()
{
    static std::map<SOCKET, std::unique_ptr<SocketEntry>> entries;
    return entries;
}

std::mutex& registryMutex()
{
    static std::mutex m;
    return m;
}

// Counting starts above 0, which is INVALID_SOCKET, and only goes up. It is atomic because enter
// draws a number before it takes the table's lock.
std::atomic<SOCKET> nextSocketHandle{0x100};

// Leaves the thread's last error alone, which suits the notifier callbacks: a handle that is gone
// there is no failed call of the owner's.
SocketEntry* find(SOCKET s)
{
    std::lock_guard<std::mutex> lock(registryMutex());
    auto& r = registry();
    auto it = r.find(s);
    return it == r.end() ? nullptr : it->second.get();
}

SOCKET enter(std::unique_ptr<SocketEntry> e)
{
    const SOCKET s = nextSocketHandle++;
    std::lock_guard<std::mutex> lock(registryMutex());
    registry()[s] = std::move(e);
    return s;
}

// As find, and a socket that is not ours is the caller's last error.
SocketEntry* findSocket(SOCKET s)
{
    SocketEntry* e = find(s);
    if (!e)
        lastError = WSAENOTSOCK;
    return e;
}

// Returns SOCKET_ERROR so that a caller can translate errno and leave in one statement; functions
// that return a handle ignore the result.
int fail(int err)
{
    lastError = WinsockErrorFromErrno(err);
    return SOCKET_ERROR;
}

// Events outside the registered mask are dropped here, so callers post without checking. A refused
// connection packs FD_CONNECT (16) and 10061 into 0x274D0010.
void post(SOCKET s, SocketEntry& e, long event, int error)
{
    if (e.window && (e.events & event))
        PostMessage(e.window, e.msg, WPARAM(s), WSAMakeSelectReply(event, error));
}

// Takes host byte order and stores network order: 0x7F000001 becomes the bytes 127, 0, 0, 1.
sockaddr_in makeAddress(quint32 address, quint16 port)
{
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(address);
    a.sin_port = htons(port);
    return a;
}

// A stream socket that is readable has data, has reached its end or has failed; only the first
// is a read event, the other two are the close event.
void onReadable(SOCKET s)
{
    SocketEntry* e = find(s);
    if (!e)
        return;
    // The notifier would go on firing for as long as the data lies unread. It stays off until a
    // receive or accept calls armRead.
    e->readNotifier->setEnabled(false);
    if (e->listening) {
        post(s, *e, FD_ACCEPT, 0);
        return;
    }
    // No probe for datagrams: an empty datagram also gives a count of 0, which must not pass for
    // the end of a stream.
    if (e->type != SOCK_STREAM) {
        post(s, *e, FD_READ, 0);
        return;
    }
    // Peeking leaves the byte in the socket, so the owner's own receive still gets it.
    char probe;
    ssize_t n = ::recv(e->fd, &probe, 1, MSG_PEEK | MSG_DONTWAIT);
    if (n > 0) {
        post(s, *e, FD_READ, 0);
    } else if (n == 0) {
        e->closeReported = true;
        post(s, *e, FD_CLOSE, 0);
    } else if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
        // Nothing was there after all. No message goes out, so no receive would follow to switch
        // the notifier on again; it has to happen here.
        e->readNotifier->setEnabled(true);
    } else {
        e->closeReported = true;
        post(s, *e, FD_CLOSE, WinsockErrorFromErrno(errno));
    }
}

// Does nothing before WSAAsyncSelect has made the notifiers. A stream that is not connected is
// left off, because the probe in onReadable would fail on it and report the close of a connection
// that never stood.
void armRead(SocketEntry& e)
{
    if (e.listening) {
        if (e.readNotifier && (e.events & FD_ACCEPT))
            e.readNotifier->setEnabled(true);
        return;
    }
    if (e.readNotifier && (e.events & (FD_READ | FD_CLOSE)) && !e.closeReported && !e.connecting
        && (e.connected || e.type != SOCK_STREAM))
        e.readNotifier->setEnabled(true);
}

void onWritable(SOCKET s)
{
    SocketEntry* e = find(s);
    if (!e)
        return;
    e->writeNotifier->setEnabled(false);
    // A pending connect turns writable when it is settled, whether it succeeded or failed;
    // SO_ERROR tells which.
    if (e->connecting) {
        e->connecting = false;
        int err = 0;
        socklen_t len = sizeof err;
        if (::getsockopt(e->fd, SOL_SOCKET, SO_ERROR, &err, &len) != 0)
            err = errno;
        post(s, *e, FD_CONNECT, err ? WinsockErrorFromErrno(err) : 0);
        // After a failed connect both notifiers stay off, and FD_CONNECT with its error is the
        // last event.
        if (err)
            return;
        // Must be set before armRead, which refuses an unconnected stream. FD_WRITE is posted
        // after FD_CONNECT so that the owner learns of the connection first.
        e->connected = true;
        armRead(*e);
        post(s, *e, FD_WRITE, 0);
        return;
    }
    post(s, *e, FD_WRITE, 0);
}

// An idle socket is writable nearly all the time, so this is called only on registration or after
// a send that would block. It yields one FD_WRITE, since onWritable switches the notifier off
// again.
void armWrite(SocketEntry& e)
{
    if (e.writeNotifier && (e.events & FD_WRITE) && !e.connecting
        && (e.connected || e.type != SOCK_STREAM))
        e.writeNotifier->setEnabled(true);
}

}

int WinsockErrorFromErrno(int err)
{
    switch (err) {
    case 0: return 0;
    case EINTR: return WSAEINTR;
    case EBADF: return WSAEBADF;
    case EACCES: case EPERM: return WSAEACCES;
    case EFAULT: return WSAEFAULT;
    case EINVAL: return WSAEINVAL;
    case EMFILE: case ENFILE: return WSAEMFILE;
    // EWOULDBLOCK is the same number as EAGAIN on Linux and would be a duplicate case.
    case EAGAIN: return WSAEWOULDBLOCK;
    // A non-blocking connect under way is reported as "would block", as Winsock does, not as
    // WSAEINPROGRESS.
    case EINPROGRESS: return WSAEWOULDBLOCK;
    case EALREADY: return WSAEALREADY;
    case ENOTSOCK: return WSAENOTSOCK;
    case EMSGSIZE: return WSAEMSGSIZE;
    case EAFNOSUPPORT: return WSAEAFNOSUPPORT;
    case EADDRINUSE: return WSAEADDRINUSE;
    case EADDRNOTAVAIL: return WSAEADDRNOTAVAIL;
    case ENETDOWN: return WSAENETDOWN;
    case ENETUNREACH: return WSAENETUNREACH;
    case ENETRESET: return WSAENETRESET;
    case ECONNABORTED: return WSAECONNABORTED;
    case ECONNRESET: case EPIPE: return WSAECONNRESET;
    case ENOBUFS: case ENOMEM: return WSAENOBUFS;
    case EISCONN: return WSAEISCONN;
    case ENOTCONN: return WSAENOTCONN;
    case ESHUTDOWN: return WSAESHUTDOWN;
    case ETIMEDOUT: return WSAETIMEDOUT;
    case ECONNREFUSED: return WSAECONNREFUSED;
    case EHOSTDOWN: return WSAEHOSTDOWN;
    case EHOSTUNREACH: return WSAEHOSTUNREACH;
    // For example EIO, 5 on Linux, becomes 10005.
    default: return 10000 + err;
    }
}

int WSAGetLastError() { return lastError; }
void WSASetLastError(int error) { lastError = error; }

SOCKET hvSocketCreate(int type)
{
    // The type is checked by itself, before the creation flags are merged into the same argument.
    // Those flags make the descriptor non-blocking from the start and keep it out of programs
    // started with exec.
    if (type != SOCK_STREAM && type != SOCK_DGRAM) {
        lastError = WSAEINVAL;
        return INVALID_SOCKET;
    }
    int fd = ::socket(AF_INET, type | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        fail(errno);
        return INVALID_SOCKET;
    }
    auto e = std::make_unique<SocketEntry>();
    e->fd = fd;
    e->type = type;
    return enter(std::move(e));
}

// May be called again at any time: window, message and mask are replaced, while the notifiers are
// made once. They belong to the thread of the first call, whose event loop has to run for events
// to arrive.
int WSAAsyncSelect(SOCKET s, QObject* window, quint32 msg, long events)
{
    SocketEntry* e = findSocket(s);
    if (!e)
        return SOCKET_ERROR;
    e->window = window;
    e->msg = msg;
    e->events = events;
    if (!e->readNotifier) {
        e->readNotifier = std::make_unique<QSocketNotifier>(e->fd, QSocketNotifier::Read);
        // A new notifier starts enabled, so it is silenced until the state below says it may run.
        e->readNotifier->setEnabled(false);
        // The callback captures the handle and looks the entry up afresh, so it holds no pointer
        // to an entry that closesocket may have freed.
        QObject::connect(e->readNotifier.get(), &QSocketNotifier::activated, [s] { onReadable(s); });
        e->writeNotifier = std::make_unique<QSocketNotifier>(e->fd, QSocketNotifier::Write);
        e->writeNotifier->setEnabled(false);
        QObject::connect(e->writeNotifier.get(), &QSocketNotifier::activated, [s] { onWritable(s); });
    }
    if (events & (FD_READ | FD_CLOSE | FD_ACCEPT))
        armRead(*e);
    else
        e->readNotifier->setEnabled(false);
    // While a connect is pending the write notifier runs whatever the mask says, because
    // onWritable is also what moves the entry from connecting to connected.
    if (e->connecting)
        e->writeNotifier->setEnabled(true);
    else if (events & FD_WRITE)
        armWrite(*e);
    else
        e->writeNotifier->setEnabled(false);
    return 0;
}

// SOCKET_ERROR with WSAEWOULDBLOCK is the usual answer and means the attempt is under way; the
// outcome comes as FD_CONNECT. If no notifier exists yet, WSAAsyncSelect starts the watch later
// from the connecting flag.
int hvSocketConnect(SOCKET s, quint32 address, quint16 port)
{
    SocketEntry* e = findSocket(s);
    if (!e)
        return SOCKET_ERROR;
    sockaddr_in a = makeAddress(address, port);
    int rc = ::connect(e->fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (rc == 0) {
        // Loopback connections can stand at once; the connect event still arrives as a message.
        e->connecting = true;
        if (e->writeNotifier)
            e->writeNotifier->setEnabled(true);
        return 0;
    }
    if (errno == EINPROGRESS) {
        e->connecting = true;
        if (e->writeNotifier)
            e->writeNotifier->setEnabled(true);
    }
    return fail(errno);
}

int hvSocketBind(SOCKET s, quint32 address, quint16 port)
{
    SocketEntry* e = findSocket(s);
    if (!e)
        return SOCKET_ERROR;
    sockaddr_in a = makeAddress(address, port);
    // Streams only: on Linux, address reuse on datagram sockets would let two of them share one
    // port.
    if (e->type == SOCK_STREAM) {
        int on = 1;
        ::setsockopt(e->fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    }
    if (::bind(e->fd, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0)
        return fail(errno);
    return 0;
}

// After a bind to port 0 this tells which port the system chose.
int hvSocketGetName(SOCKET s, quint32& address, quint16& port)
{
    SocketEntry* e = findSocket(s);
    if (!e)
        return SOCKET_ERROR;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    if (::getsockname(e->fd, reinterpret_cast<sockaddr*>(&a), &len) != 0)
        return fail(errno);
    address = ntohl(a.sin_addr.s_addr);
    port = ntohs(a.sin_port);
    return 0;
}

int hvSocketListen(SOCKET s, int backlog)
{
    SocketEntry* e = findSocket(s);
    if (!e)
        return SOCKET_ERROR;
    if (::listen(e->fd, backlog) != 0)
        return fail(errno);
    // Has to precede armRead: it makes readiness mean a waiting connection, and without it the
    // unconnected stream would not be armed.
    e->listening = true;
    armRead(*e);
    return 0;
}

SOCKET hvSocketAccept(SOCKET s, quint32& address, quint16& port)
{
    SocketEntry* e = findSocket(s);
    if (!e)
        return INVALID_SOCKET;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    int fd = ::accept4(e->fd, reinterpret_cast<sockaddr*>(&a), &len, SOCK_NONBLOCK | SOCK_CLOEXEC);
    // Saved at once, because switching the notifier on may overwrite errno.
    const int err = errno;
    // Armed even when the accept failed, so one failure does not end the accept events. If more
    // connections wait, the next FD_ACCEPT follows by itself.
    armRead(*e);
    if (fd < 0) {
        fail(err);
        return INVALID_SOCKET;
    }
    auto entry = std::make_unique<SocketEntry>();
    entry->fd = fd;
    entry->type = SOCK_STREAM;
    // An accepted socket gets no connect event, so it has to count as connected from birth for
    // armRead and armWrite to work on it.
    entry->connected = true;
    const SOCKET n = enter(std::move(entry));
    address = ntohl(a.sin_addr.s_addr);
    port = ntohs(a.sin_port);
    return n;
}

// May take fewer bytes than offered. A short count does not arm FD_WRITE; only a send that would
// block does, so a caller keeps sending until WSAEWOULDBLOCK before it waits for the event.
// MSG_NOSIGNAL turns a broken connection into an error code instead of a SIGPIPE.
int hvSocketSend(SOCKET s, const char* data, int length)
{
    SocketEntry* e = findSocket(s);
    if (!e)
        return SOCKET_ERROR;
    if (length <= 0)
        return 0;
    ssize_t n = ::send(e->fd, data, size_t(length), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            armWrite(*e);
        return fail(errno);
    }
    return int(n);
}

// The count runs across both pieces: with a first piece of 8 bytes and a second of 100, a result
// of 50 means all of the first and 42 of the second. Empty pieces are left out.
int hvSocketSendPair(SOCKET s, const char* first, int firstLength, const char* second, int secondLength)
{
    SocketEntry* e = findSocket(s);
    if (!e)
        return SOCKET_ERROR;
    iovec pieces[2];
    int count = 0;
    if (firstLength > 0)
        pieces[count++] = {const_cast<char*>(first), size_t(firstLength)};
    if (secondLength > 0)
        pieces[count++] = {const_cast<char*>(second), size_t(secondLength)};
    if (count == 0)
        return 0;
    // The result is an int, so the sum is formed in 64 bits and refused when too large. Two pieces
    // of 0x40000000 bytes make 0x80000000, and nothing is sent.
    if (qint64(qMax(firstLength, 0)) + qMax(secondLength, 0) > 0x7FFFFFFF) {
        lastError = WSAEMSGSIZE;
        return SOCKET_ERROR;
    }
    msghdr message{};
    message.msg_iov = pieces;
    message.msg_iovlen = size_t(count);
    ssize_t n = ::sendmsg(e->fd, &message, MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            armWrite(*e);
        return fail(errno);
    }
    return int(n);
}

// Sends at most kSendFileChunk bytes per call. Bytes read but not taken by the socket are
// forgotten, so the caller advances its offset by the returned count and they are read again.
// pread leaves the descriptor's file position alone.
int hvSocketSendFile(SOCKET s, int fileDescriptor, qint64 offset, int length)
{
    SocketEntry* e = findSocket(s);
    if (!e)
        return SOCKET_ERROR;
    if (length <= 0)
        return 0;
    // The stretch is read through a buffer of the thread's and sent, rather than handed to the
    // socket as the file's own pages (sendfile): measured between two programs on one machine,
    // sendfile spent most of the sender's time handing pages over one batch at a time and moved
    // the bytes more slowly than the copy does. send also takes a flag against SIGPIPE, which
    // sendfile does not.
    static thread_local QByteArray buffer;
    if (buffer.size() < kSendFileChunk)
        buffer.resize(kSendFileChunk);
    ssize_t r;
    do
        r = ::pread(fileDescriptor, buffer.data(), size_t(qMin(length, kSendFileChunk)), off_t(offset));
    while (r < 0 && errno == EINTR);
    if (r < 0)
        return fail(errno);
    // The offset is at or past the end of the file; 0 is therefore no sign of progress.
    if (r == 0)
        return 0;
    const ssize_t n = ::send(e->fd, buffer.constData(), size_t(r), MSG_NOSIGNAL | MSG_DONTWAIT);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            armWrite(*e);
        return fail(errno);
    }
    return int(n);
}

namespace {

// The pipe that received bytes pass through on their way from a socket to a file, one for each
// thread that receives; empty after a write that failed, so that no stale bytes stay in it.
struct ReceivePipe {
    int read = -1;
    int write = -1;
    // Keeps this thread on the buffer path once a pipe could not be made or splice was refused.
    bool unusable = false;
    ~ReceivePipe() { drop(); }
    // Discards whatever the pipe still holds. The next ready makes a new one unless unusable is
    // set.
    void drop()
    {
        if (read >= 0)
            ::close(read);
        if (write >= 0)
            ::close(write);
        read = write = -1;
    }
    bool ready()
    {
        if (read >= 0)
            return true;
        if (unusable)
            return false;
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) {
            unusable = true;
            return false;
        }
        read = fds[0];
        write = fds[1];
        // A larger pipe moves more per call; the system's limit holds where it is smaller.
        ::fcntl(write, F_SETPIPE_SZ, 1 << 20);
        return true;
    }
};

thread_local ReceivePipe receivePipe;

}  // namespace

// Returns 0 or an errno value, not a count, and repeats short writes until all is stored. One call
// writes at most 1 GiB; the file position does not move.
int hvWriteFileAt(int fileDescriptor, const char* data, qint64 length, qint64 offset)
{
    for (qint64 done = 0; done < length;) {
        const ssize_t n = ::pwrite(fileDescriptor, data + done, size_t(qMin<qint64>(length - done, qint64(1) << 30)),
                                   off_t(offset + done));
        if (n < 0 && errno == EINTR)
            continue;
        // A write that makes no progress would loop forever, so it counts as a full disk.
        if (n <= 0)
            return n < 0 ? errno : ENOSPC;
        done += n;
    }
    return 0;
}

int hvSocketRecvToFile(SOCKET s, int fileDescriptor, qint64 offset, int length, int& writeError,
                       const std::function<void(int)>& taken)
{
    // Tells the two kinds of failure apart: SOCKET_ERROR with this at 0 came from the socket,
    // otherwise it holds the errno of the file side.
    writeError = 0;
    SocketEntry* e = findSocket(s);
    if (!e)
        return SOCKET_ERROR;
    if (length <= 0)
        return 0;
    if (receivePipe.ready()) {
        // Moves what the socket has, up to the pipe's room, without passing it through the
        // program's memory.
        const ssize_t n = ::splice(e->fd, nullptr, receivePipe.write, nullptr, size_t(length),
                                   SPLICE_F_MOVE | SPLICE_F_NONBLOCK);
        const int err = errno;
        armRead(*e);
        if (n < 0) {
            if (err == EINVAL || err == ENOSYS) {
                // This kind of socket cannot be spliced: the buffer from now on.
                receivePipe.drop();
                // Nothing has left the socket yet, so the call can start over. With this set,
                // ready returns false and the second run takes the buffer path, which ends the
                // recursion.
                receivePipe.unusable = true;
                return hvSocketRecvToFile(s, fileDescriptor, offset, length, writeError, taken);
            }
            return fail(err);
        }
        // Called before the file is written, so the count is reported even when the write then
        // fails.
        if (n > 0 && taken)
            taken(int(n));
        // splice advances this offset itself, so the loop only counts down what is left. At the
        // end of the stream n is 0 and the loop is skipped.
        loff_t at = loff_t(offset);
        for (ssize_t left = n; left > 0;) {
            const ssize_t k = ::splice(receivePipe.read, nullptr, fileDescriptor, &at, size_t(left), SPLICE_F_MOVE);
            if (k > 0) {
                left -= k;
                continue;
            }
            if (k < 0 && errno == EINTR)
                continue;
            if (k < 0 && (errno == EINVAL || errno == ENOSYS)) {
                // A file that cannot be spliced into takes the bytes from the pipe by a copy.
                char buffer[65536];
                while (left > 0) {
                    const ssize_t r = ::read(receivePipe.read, buffer, size_t(qMin<ssize_t>(left, sizeof buffer)));
                    if (r <= 0) {
                        writeError = r < 0 ? errno : EIO;
                        break;
                    }
                    writeError = hvWriteFileAt(fileDescriptor, buffer, r, qint64(at));
                    if (writeError != 0)
                        break;
                    at += r;
                    left -= r;
                }
                // Everything was copied, so this leaves the outer loop for the normal return.
                if (writeError == 0)
                    break;
            } else {
                writeError = k < 0 ? errno : ENOSPC;
            }
            // Bytes left in the pipe would otherwise land in front of the next receive's data, at
            // the wrong place in the file.
            receivePipe.drop();
            lastError = WSAEFAULT;
            return SOCKET_ERROR;
        }
        return int(n);
    }
    static thread_local QByteArray buffer;
    if (buffer.size() < (256 << 10))
        buffer.resize(256 << 10);
    const ssize_t n = ::recv(e->fd, buffer.data(), size_t(qMin(length, int(buffer.size()))), MSG_DONTWAIT);
    const int err = errno;
    armRead(*e);
    if (n < 0)
        return fail(err);
    if (n > 0 && taken)
        taken(int(n));
    // At the end of the stream the length is 0, nothing is written and 0 is returned.
    writeError = hvWriteFileAt(fileDescriptor, buffer.constData(), n, offset);
    if (writeError != 0) {
        lastError = WSAEFAULT;
        return SOCKET_ERROR;
    }
    return int(n);
}

int hvSocketRecv(SOCKET s, char* data, int length)
{
    SocketEntry* e = findSocket(s);
    if (!e)
        return SOCKET_ERROR;
    ssize_t n = ::recv(e->fd, data, size_t(qMax(length, 0)), MSG_DONTWAIT);
    int err = errno;
    // Armed after the read, whatever its result, so leftovers raise a new event: with 10 bytes
    // waiting and 4 read, another FD_READ comes for the other 6. One receive per message is
    // enough.
    armRead(*e);
    if (n < 0)
        return fail(err);
    return int(n);
}

// Unlike hvSocketSend, a length of 0 still reaches the system and sends an empty datagram.
int hvSocketSendTo(SOCKET s, const char* data, int length, quint32 address, quint16 port)
{
    SocketEntry* e = findSocket(s);
    if (!e)
        return SOCKET_ERROR;
    sockaddr_in a = makeAddress(address, port);
    ssize_t n = ::sendto(e->fd, data, size_t(qMax(length, 0)), MSG_NOSIGNAL | MSG_DONTWAIT,
                         reinterpret_cast<sockaddr*>(&a), sizeof a);
    if (n < 0) {
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            armWrite(*e);
        return fail(errno);
    }
    return int(n);
}

// The sender's address and port are written only on success. A datagram longer than the buffer is
// cut, and its rest is lost.
int hvSocketRecvFrom(SOCKET s, char* data, int length, quint32& address, quint16& port)
{
    SocketEntry* e = findSocket(s);
    if (!e)
        return SOCKET_ERROR;
    sockaddr_in a{};
    socklen_t len = sizeof a;
    ssize_t n = ::recvfrom(e->fd, data, size_t(qMax(length, 0)), MSG_DONTWAIT,
                           reinterpret_cast<sockaddr*>(&a), &len);
    int err = errno;
    armRead(*e);
    if (n < 0)
        return fail(err);
    address = ntohl(a.sin_addr.s_addr);
    port = ntohs(a.sin_port);
    return int(n);
}

int closesocket(SOCKET s)
{
    std::unique_ptr<SocketEntry> e;
    {
        // The lock covers only the removal from the table; from here on no lookup finds the
        // handle, and this function owns the entry.
        std::lock_guard<std::mutex> lock(registryMutex());
        auto& r = registry();
        auto it = r.find(s);
        if (it == r.end()) {
            lastError = WSAENOTSOCK;
            return SOCKET_ERROR;
        }
        e = std::move(it->second);
        r.erase(it);
    }
    // The notifiers go before the descriptor is closed, because the system may give the same
    // number to the next file or socket opened.
    e->readNotifier.reset();
    e->writeNotifier.reset();
    ::close(e->fd);
    return 0;
}

int hvSocketSetReceiveBuffer(SOCKET s, int bytes)
{
    SocketEntry* e = findSocket(s);
    if (!e)
        return SOCKET_ERROR;
    // The forcing form passes the system's ceiling and is open to privileged processes only;
    // any other takes what the ceiling allows.
    if (::setsockopt(e->fd, SOL_SOCKET, SO_RCVBUFFORCE, &bytes, sizeof bytes) != 0
        && ::setsockopt(e->fd, SOL_SOCKET, SO_RCVBUF, &bytes, sizeof bytes) != 0)
        return fail(errno);
    int given = 0;
    socklen_t length = sizeof given;
    if (::getsockopt(e->fd, SOL_SOCKET, SO_RCVBUF, &given, &length) != 0)
        return fail(errno);
    // Linux doubles the requested size for its own bookkeeping, so a request for 65536 reads back
    // as 131072 where the limits allow it.
    return given;
}

int hvSocketDescriptor(SOCKET s)
{
    SocketEntry* e = find(s);
    return e ? e->fd : -1;
}
