#include "platform/AsyncSocket.h"
#include "platform/SocketSendFile.h"
#include "platform/WindowMessages.h"
#include "tests/support/TestPeer.h"

#include <QHostAddress>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/stat.h>
#include <functional>
#include <set>
#include <unistd.h>
#include <sys/socket.h>
#include <thread>
#include <vector>

namespace {
class Recorder : public QObject, public hvMessageWindow {
public:
    std::vector<TMessage> seen;
    void WndProc(TMessage& m) override { seen.push_back(m); }
    bool event(QEvent* e) override { return DeliverWindowMessage(this, e) || QObject::event(e); }
    int count(long ev) const
    {
        int n = 0;
        for (auto& m : seen)
            if (WSAGetSelectEvent(m.LParam) == ev)
                ++n;
        return n;
    }
    int error(long ev) const
    {
        for (auto& m : seen)
            if (WSAGetSelectEvent(m.LParam) == ev)
                return WSAGetSelectError(m.LParam);
        return -1;
    }
};
constexpr quint32 Loopback = 0x7F000001;
}

TEST(AsyncSocket, ConnectReadWriteAndCloseArriveAsMessages)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    Recorder w;
    SOCKET s = hvSocketCreate(SOCK_STREAM);
    ASSERT_NE(s, INVALID_SOCKET);
    ASSERT_EQ(WSAAsyncSelect(s, &w, 0x8001, FD_READ | FD_CONNECT | FD_CLOSE), 0);
    int rc = hvSocketConnect(s, Loopback, server.serverPort());
    EXPECT_TRUE(rc == 0 || WSAGetLastError() == WSAEWOULDBLOCK);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return w.count(FD_CONNECT) == 1; }));
    EXPECT_EQ(w.error(FD_CONNECT), 0);
    EXPECT_EQ(w.seen[0].WParam, s);
    EXPECT_EQ(w.count(FD_WRITE), 0) << "write events were not asked for";

    ASSERT_TRUE(server.hasPendingConnections() || server.waitForNewConnection(2000));
    QTcpSocket* peer = server.nextPendingConnection();
    EXPECT_EQ(hvSocketSend(s, "hello", 5), 5);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return peer->bytesAvailable() == 5; }));

    peer->write("abc");
    peer->flush();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return w.count(FD_READ) >= 1; }));
    testpeer::PumpFor(20);
    EXPECT_EQ(w.count(FD_READ), 1) << "one read event until recv is called";
    char buf[16];
    EXPECT_EQ(hvSocketRecv(s, buf, 16), 3);
    EXPECT_EQ(QByteArray(buf, 3), "abc");
    EXPECT_EQ(hvSocketRecv(s, buf, 16), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);

    peer->disconnectFromHost();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return w.count(FD_CLOSE) == 1; }));
    EXPECT_EQ(w.error(FD_CLOSE), 0);
    EXPECT_EQ(closesocket(s), 0);
    EXPECT_EQ(closesocket(s), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
}

TEST(AsyncSocket, RefusedConnectReportsTheWinsockCode)
{
    quint16 port;
    {
        QTcpServer s;
        ASSERT_TRUE(s.listen(QHostAddress::LocalHost, 0));
        port = s.serverPort();
    }
    Recorder w;
    SOCKET s = hvSocketCreate(SOCK_STREAM);
    WSAAsyncSelect(s, &w, 0x8001, FD_READ | FD_CONNECT | FD_CLOSE);
    int rc = hvSocketConnect(s, Loopback, port);
    if (rc == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK) {
        EXPECT_EQ(WSAGetLastError(), WSAECONNREFUSED);
    } else {
        ASSERT_TRUE(testpeer::PumpUntil([&] { return w.count(FD_CONNECT) == 1; }));
        EXPECT_EQ(w.error(FD_CONNECT), WSAECONNREFUSED);
    }
    closesocket(s);
}

TEST(AsyncSocket, HandlesAreNeverReusedSoStaleMessagesCannotHitANewSocket)
{
    SOCKET a = hvSocketCreate(SOCK_STREAM);
    closesocket(a);
    SOCKET b = hvSocketCreate(SOCK_STREAM);
    EXPECT_NE(a, b);
    closesocket(b);
}

TEST(AsyncSocket, WriteEventAfterRegisteringForItAndUdpRoundTrip)
{
    Recorder w;
    SOCKET u = hvSocketCreate(SOCK_DGRAM);
    ASSERT_EQ(hvSocketBind(u, Loopback, 0), 0);
    quint32 addr = 0;
    quint16 port = 0;
    ASSERT_EQ(hvSocketGetName(u, addr, port), 0);
    EXPECT_EQ(addr, Loopback);
    WSAAsyncSelect(u, &w, 0x8002, FD_READ | FD_WRITE);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return w.count(FD_WRITE) == 1; }));

    QUdpSocket other;
    ASSERT_TRUE(other.bind(QHostAddress::LocalHost, 0));
    other.writeDatagram("datagram", QHostAddress::LocalHost, port);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return w.count(FD_READ) == 1; }));
    char buf[64];
    quint32 from = 0;
    quint16 fromPort = 0;
    EXPECT_EQ(hvSocketRecvFrom(u, buf, 64, from, fromPort), 8);
    EXPECT_EQ(from, Loopback);
    EXPECT_EQ(fromPort, other.localPort());
    EXPECT_EQ(hvSocketSendTo(u, "back", 4, Loopback, other.localPort()), 4);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return other.hasPendingDatagrams(); }));
    closesocket(u);
}

TEST(AsyncSocket, ErrnoValuesMapToWinsockNumbers)
{
    EXPECT_EQ(WinsockErrorFromErrno(ECONNREFUSED), 10061);
    EXPECT_EQ(WinsockErrorFromErrno(EADDRINUSE), 10048);
    EXPECT_EQ(WinsockErrorFromErrno(EAGAIN), 10035);
    EXPECT_EQ(WinsockErrorFromErrno(EINPROGRESS), 10035);
    EXPECT_EQ(WinsockErrorFromErrno(ETIMEDOUT), 10060);
    EXPECT_EQ(WinsockErrorFromErrno(ENETUNREACH), 10051);
    EXPECT_EQ(WinsockErrorFromErrno(EHOSTUNREACH), 10065);
    EXPECT_EQ(WinsockErrorFromErrno(ENETDOWN), 10050);
    EXPECT_EQ(WinsockErrorFromErrno(EADDRNOTAVAIL), 10049);
    EXPECT_EQ(WinsockErrorFromErrno(EFAULT), 10014);
    EXPECT_EQ(WinsockErrorFromErrno(ECONNRESET), 10054);
}

TEST(AsyncSocket, PairSendPutsBothPiecesOnTheStreamInOrder)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    Recorder w;
    SOCKET s = hvSocketCreate(SOCK_STREAM);
    ASSERT_EQ(WSAAsyncSelect(s, &w, 0x8001, FD_READ | FD_CONNECT | FD_CLOSE), 0);
    hvSocketConnect(s, Loopback, server.serverPort());
    ASSERT_TRUE(testpeer::PumpUntil([&] { return w.count(FD_CONNECT) == 1; }));
    ASSERT_TRUE(server.hasPendingConnections() || server.waitForNewConnection(2000));
    QTcpSocket* peer = server.nextPendingConnection();

    EXPECT_EQ(hvSocketSendPair(s, "\x05\x00\x00", 3, "\x00" "data", 5), 8);
    // Either piece may be empty: only the other goes.
    EXPECT_EQ(hvSocketSendPair(s, nullptr, 0, "tail", 4), 4);
    EXPECT_EQ(hvSocketSendPair(s, "x", 1, nullptr, 0), 1);
    EXPECT_EQ(hvSocketSendPair(s, nullptr, 0, nullptr, 0), 0);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return peer->bytesAvailable() == 13; }));
    EXPECT_EQ(peer->readAll(), QByteArray("\x05\x00\x00\x00" "datatailx", 13));

    EXPECT_EQ(hvSocketSendPair(0x7FFFFFF0, "a", 1, "b", 1), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAENOTSOCK);
    closesocket(s);
}

TEST(AsyncSocket, PairSendOnAFullSocketTakesWhatFitsThenWouldBlockAndAsksForAWriteEvent)
{
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    Recorder w;
    SOCKET s = hvSocketCreate(SOCK_STREAM);
    ASSERT_EQ(WSAAsyncSelect(s, &w, 0x8001, FD_READ | FD_WRITE | FD_CONNECT | FD_CLOSE), 0);
    hvSocketConnect(s, Loopback, server.serverPort());
    ASSERT_TRUE(testpeer::PumpUntil([&] { return w.count(FD_CONNECT) == 1; }));
    ASSERT_TRUE(server.hasPendingConnections() || server.waitForNewConnection(2000));
    QTcpSocket* peer = server.nextPendingConnection();
    peer->setReadBufferSize(1);   // the peer takes almost nothing

    const QByteArray big(64 * 1024 * 1024, 'b');
    const int taken = hvSocketSendPair(s, "head", 4, big.constData(), int(big.size()));
    ASSERT_GT(taken, 0);
    ASSERT_LT(taken, 4 + big.size());
    int again = 0;
    while ((again = hvSocketSendPair(s, nullptr, 0, big.constData(), int(big.size()))) > 0) {
    }
    EXPECT_EQ(again, SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    const int writesBefore = w.count(FD_WRITE);
    peer->setReadBufferSize(0);
    ASSERT_TRUE(testpeer::PumpUntil(
        [&] {
            peer->readAll();
            return w.count(FD_WRITE) > writesBefore;
        },
        5000));
    closesocket(s);
}

TEST(AsyncSocket, TwoThreadsMakingAndClosingSocketsAtOnceGetDistinctHandles)
{
    constexpr int kEach = 1500;
    std::vector<SOCKET> made[2];
    std::thread threads[2];
    for (int t = 0; t < 2; ++t)
        threads[t] = std::thread([&made, t] {
            for (int i = 0; i < kEach; ++i) {
                const SOCKET a = hvSocketCreate(SOCK_DGRAM);
                made[t].push_back(a);
                closesocket(a);
            }
        });
    for (std::thread& t : threads)
        t.join();
    std::set<SOCKET> all;
    for (const auto& list : made)
        for (SOCKET s : list) {
            EXPECT_NE(s, INVALID_SOCKET);
            all.insert(s);
        }
    EXPECT_EQ(all.size(), size_t(2 * kEach));
    // Every one of them was closed: none is left in the table.
    for (SOCKET s : all)
        EXPECT_EQ(hvSocketDescriptor(s), -1);
}

namespace {

// A connected pair: ours (registered for read events) and the peer's plain socket.
struct FileSocketPair {
    QTcpServer server;
    Recorder w;
    SOCKET s = INVALID_SOCKET;
    QTcpSocket* peer = nullptr;
    // The file the socket's bytes are received into, empty, opened for reading and writing.
    QTemporaryDir dir;
    QString path;
    int fd = -1;
    bool Open()
    {
        path = dir.path() + QStringLiteral("/r.bin");
        fd = ::open(QFile::encodeName(path).constData(), O_RDWR | O_CREAT | O_TRUNC, 0600);
        if (fd < 0)
            return false;
        if (!server.listen(QHostAddress::LocalHost, 0))
            return false;
        s = hvSocketCreate(SOCK_STREAM);
        WSAAsyncSelect(s, &w, 0x8001, FD_READ | FD_CONNECT | FD_CLOSE);
        hvSocketConnect(s, Loopback, server.serverPort());
        if (!testpeer::PumpUntil([&] { return w.count(FD_CONNECT) == 1; }))
            return false;
        if (!server.hasPendingConnections() && !server.waitForNewConnection(2000))
            return false;
        peer = server.nextPendingConnection();
        return peer != nullptr;
    }
    ~FileSocketPair()
    {
        if (s != INVALID_SOCKET)
            closesocket(s);
        if (fd >= 0)
            ::close(fd);
    }
};

}  // namespace

// Bytes from the socket land in the file at the offset asked for, no more than asked for; an
// empty socket would block, the end of the stream reads as 0, and a file that refuses the bytes
// is told apart from the socket's own errors.
TEST(AsyncSocket, ReceivingIntoAFileTakesNoMoreThanAskedAndTellsAFileErrorApart)
{
    FileSocketPair p;
    ASSERT_TRUE(p.Open());
    const int fd = p.fd;
    int writeError = -1;
    EXPECT_EQ(hvSocketRecvToFile(p.s, fd, 0, 10, writeError), SOCKET_ERROR);
    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
    EXPECT_EQ(writeError, 0);

    p.peer->write("0123456789abcdef");
    p.peer->flush();
    int got = 0;
    ASSERT_TRUE(testpeer::PumpUntil([&] {
        const int n = hvSocketRecvToFile(p.s, fd, 100 + got, 10 - got, writeError);
        if (n > 0)
            got += n;
        return got == 10;
    }));
    // One byte more was asked for nowhere: the rest stays in the socket for the next reader.
    char rest[16] = {};
    EXPECT_EQ(hvSocketRecv(p.s, rest, sizeof rest), 6);
    EXPECT_EQ(QByteArray(rest, 6), QByteArray("abcdef"));
    QFile f(p.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray(100, '\0') + QByteArray("0123456789"));

    // A file that takes nothing: the bytes are gone and the file's errno says why.
    const int full = ::open("/dev/full", O_WRONLY);
    ASSERT_GE(full, 0);
    p.peer->write("more");
    p.peer->flush();
    int n = 0;
    ASSERT_TRUE(testpeer::PumpUntil([&] {
        n = hvSocketRecvToFile(p.s, full, 0, 4, writeError);
        return !(n == SOCKET_ERROR && WSAGetLastError() == WSAEWOULDBLOCK && writeError == 0);
    }));
    EXPECT_EQ(n, SOCKET_ERROR);
    EXPECT_EQ(writeError, ENOSPC);
    ::close(full);

    // Nothing is left over from the failed write: the next bytes land where asked.
    p.peer->write("xyz");
    p.peer->flush();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return hvSocketRecvToFile(p.s, fd, 0, 3, writeError) == 3; }));
    f.seek(0);
    EXPECT_EQ(f.read(3), QByteArray("xyz"));

    p.peer->close();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return hvSocketRecvToFile(p.s, fd, 0, 3, writeError) == 0; }));
}

// The caller hears how many bytes left the socket before they are in the file, so that it can
// answer the peer while they are written; then they are written all the same.
TEST(AsyncSocket, ReceivingIntoAFileTellsTheCountBeforeTheBytesAreWritten)
{
    FileSocketPair p;
    ASSERT_TRUE(p.Open());
    const int fd = p.fd;
    p.peer->write("0123456789");
    p.peer->flush();
    int got = 0;
    QList<int> told;
    QList<qint64> sizesWhenTold;
    int writeError = -1;
    ASSERT_TRUE(testpeer::PumpUntil([&] {
        const int n = hvSocketRecvToFile(p.s, fd, got, 10 - got, writeError, [&](int taken) {
            told << taken;
            struct stat st {};
            ::fstat(fd, &st);
            sizesWhenTold << qint64(st.st_size);
        });
        if (n > 0) {
            EXPECT_EQ(told.value(told.size() - 1), n);
            got += n;
        }
        return got == 10;
    }));
    qint64 before = 0;
    for (int i = 0; i < told.size(); ++i) {
        EXPECT_EQ(sizesWhenTold[i], before) << i;
        before += told[i];
    }
    EXPECT_EQ(before, 10);
    QFile f(p.path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("0123456789"));

    // The end of the stream takes nothing, and nothing is told.
    p.peer->close();
    ASSERT_TRUE(testpeer::PumpUntil([&] {
        return hvSocketRecvToFile(p.s, fd, 10, 5, writeError, [&](int taken) { told << taken; }) == 0;
    }));
    EXPECT_EQ(told.size(), sizesWhenTold.size());
}

// A stretch of a file arrives byte for byte from where it was asked, over as many calls as the
// socket and the chunk take; a call at the file's end sends nothing and says 0, so a file that
// shrank after it was offered is noticed.
TEST(AsyncSocket, SendingAStretchOfAFileDeliversExactlyItsBytes)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/s.bin");
    const qint64 size = 2 * qint64(kSendFileChunk) + 3;
    QByteArray content(int(size), Qt::Uninitialized);
    for (qint64 i = 0; i < size; ++i)
        content[int(i)] = char((i * 131 + i / 7) & 0xff);
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_EQ(f.write(content), size);
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const struct {
        qint64 offset;
        qint64 length;
        qint64 expected;
    } cases[] = {
        {0, kSendFileChunk - 1, kSendFileChunk - 1},
        {0, kSendFileChunk, kSendFileChunk},
        {1, kSendFileChunk + 1, kSendFileChunk + 1},
        {5, size - 5, size - 5},
        {size - 2, 10, 2},
        {size, 10, 0},
    };
    for (const auto& c : cases) {
        FileSocketPair p;
        ASSERT_TRUE(p.Open());
        QByteArray got;
        qint64 at = c.offset, left = c.length;
        bool ended = false;
        ASSERT_TRUE(testpeer::PumpUntil([&] {
            while (left > 0 && !ended) {
                const int n = hvSocketSendFile(p.s, fd, at, int(left));
                if (n == SOCKET_ERROR) {
                    EXPECT_EQ(WSAGetLastError(), WSAEWOULDBLOCK);
                    break;
                }
                EXPECT_LE(n, kSendFileChunk);
                ended = n == 0;
                at += n;
                left -= n;
            }
            got += p.peer->readAll();
            return (left == 0 || ended) && got.size() >= c.expected;
        })) << "offset " << c.offset << ", length " << c.length;
        EXPECT_EQ(got.size(), c.expected) << "offset " << c.offset;
        EXPECT_TRUE(got == content.mid(int(c.offset), int(c.expected))) << "offset " << c.offset;
        EXPECT_EQ(ended, c.expected < c.length) << "offset " << c.offset;
    }
    ::close(fd);
}

// A peer that has gone while bytes are sent to it is an error of the call, never a signal that
// ends the program: on every send path, with SIGPIPE at its default action (which ends the
// process) whatever an earlier test or library did to it. A file sent to such a peer may report
// its first bytes as sent and meet the broken pipe in a later step of the same call.
TEST(AsyncSocket, SendingToAPeerThatHasGoneIsAnErrorNotTheEndOfTheProgram)
{
    struct sigaction defaultAction {}, previous {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    ASSERT_EQ(::sigaction(SIGPIPE, &defaultAction, &previous), 0);
    const struct RestoreSigpipe {
        struct sigaction& action;
        ~RestoreSigpipe() { ::sigaction(SIGPIPE, &action, nullptr); }
    } restore{previous};
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/s.bin");
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(QByteArray(1 << 20, 's'));
    }
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    ASSERT_GE(fd, 0);
    const QByteArray bytes(1 << 20, 'b');
    const struct {
        const char* path;
        std::function<int(SOCKET)> send;
    } paths[] = {
        {"sendfile", [&](SOCKET s) { return hvSocketSendFile(s, fd, 0, 1 << 20); }},
        {"send", [&](SOCKET s) { return hvSocketSend(s, bytes.constData(), int(bytes.size())); }},
        {"send pair", [&](SOCKET s) { return hvSocketSendPair(s, bytes.constData(), 100, bytes.constData(), int(bytes.size()) - 100); }},
    };
    for (const auto& k : paths) {
        FileSocketPair p;
        ASSERT_TRUE(p.Open()) << k.path;
        p.peer->abort();
        // The reset reaches us after a send or two; the broken pipe follows.
        ASSERT_TRUE(testpeer::PumpUntil([&] {
            const int n = k.send(p.s);
            return n == SOCKET_ERROR && WSAGetLastError() != WSAEWOULDBLOCK;
        })) << k.path << ": the send never failed";
        EXPECT_EQ(WSAGetLastError(), WSAECONNRESET) << k.path;
        // Once the reset is taken, each further send meets a broken pipe.
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(k.send(p.s), SOCKET_ERROR) << k.path;
            EXPECT_EQ(WSAGetLastError(), WSAECONNRESET) << k.path;
        }
    }
    ::close(fd);
    // No broken-pipe signal is left waiting for whoever unblocks it next.
    sigset_t waiting;
    sigemptyset(&waiting);
    ::sigpending(&waiting);
    EXPECT_EQ(sigismember(&waiting, SIGPIPE), 0);
}
