// The program-to-program channel: tag and bytes from one program to a named window, same user
// and right token only.
#include "platform/LocalSocket.h"
#include "platform/ProgramChannel.h"
#include "platform/Processes.h"
#include "platform/WindowMessages.h"
#include "tests/support/SendAndPump.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLocalSocket>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <cstring>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <vector>
#include <unistd.h>

namespace {

struct Received {
    int count = 0;
    quintptr tag = 0;
    QByteArray data;

    // A handler that keeps what arrives here and answers with `result`.
    hvProgramChannelServer::Handler Keep(qint32 result)
    {
        return [this, result](quintptr t, const QByteArray& d) {
            ++count;
            tag = t;
            data = d;
            return result;
        };
    }
};

class ProgramChannel : public ::testing::Test {
protected:
    void TearDown() override { SetPeerUidSourceForTest(nullptr); }
    QString name = QStringLiteral("test-window-%1").arg(QCoreApplication::applicationPid());
    QByteArray token = NewProgramChannelToken();
};

TEST_F(ProgramChannel, DeliversTagAndBytesAndReturnsTheResult)
{
    Received got;
    hvProgramChannelServer server;
    ASSERT_TRUE(server.Listen(name, token, got.Keep(77)));
    QByteArray payload("\x00\x01\x02hello", 8);
    payload += QByteArray(70000, 'z');  // more than one read's worth
    qint32 result = 0;
    ASSERT_TRUE(testpeer::SendCopyDataAndPump(name, token, 0xABCD, payload, &result));
    EXPECT_EQ(result, 77);
    EXPECT_EQ(got.count, 1);
    EXPECT_EQ(got.tag, quintptr(0xABCD));
    EXPECT_EQ(got.data, payload);
    EXPECT_EQ(server.RefusedCount(), 0);
}

TEST_F(ProgramChannel, WrongOrMissingTokenIsRefused)
{
    int count = 0;
    hvProgramChannelServer server;
    ASSERT_TRUE(server.Listen(name, token, [&](quintptr, const QByteArray&) { return ++count; }));
    EXPECT_FALSE(testpeer::SendCopyDataAndPump(name, NewProgramChannelToken(), 1, "x"));
    EXPECT_FALSE(testpeer::SendCopyDataAndPump(name, QByteArray(), 1, "x"));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(server.RefusedCount(), 2);
    EXPECT_TRUE(testpeer::SendCopyDataAndPump(name, token, 1, "x"));
    EXPECT_EQ(count, 1);
}

TEST_F(ProgramChannel, ForeignUserIsRefusedBeforeReading)
{
    int count = 0;
    hvProgramChannelServer server;
    ASSERT_TRUE(server.Listen(name, token, [&](quintptr, const QByteArray&) { return ++count; }));
    SetPeerUidSourceForTest([](qintptr) { return uid_t(getuid() + 1); });
    EXPECT_FALSE(testpeer::SendCopyDataAndPump(name, token, 1, "x"));
    EXPECT_EQ(count, 0);
    EXPECT_EQ(server.RefusedCount(), 1);
    // The real peer check lets this very user in.
    SetPeerUidSourceForTest(nullptr);
    EXPECT_TRUE(testpeer::SendCopyDataAndPump(name, token, 1, "x"));
    EXPECT_EQ(count, 1);
}

TEST_F(ProgramChannel, MalformedStreamsAreDroppedAndTheServerKeepsWorking)
{
    int count = 0;
    hvProgramChannelServer server;
    ASSERT_TRUE(server.Listen(name, token, [&](quintptr, const QByteArray&) { return ++count; }));
    const QList<QByteArray> garbage = {
        QByteArray("JUNKJUNKJUNKJUNK"),
        // Right magic, a data length far beyond any message.
        QByteArray("HVCD\x01\x00\x00\x00\x00\x00\xFF\xFF\xFF\xFF", 14),
    };
    for (const QByteArray& bytes : garbage) {
        QLocalSocket s;
        s.connectToServer(server.SocketPath());
        ASSERT_TRUE(s.waitForConnected(2000));
        s.write(bytes);
        s.flush();
        QElapsedTimer t;
        t.start();
        while (s.state() == QLocalSocket::ConnectedState && t.elapsed() < 3000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            if (s.state() == QLocalSocket::ConnectedState)
                s.waitForDisconnected(10);
        }
        EXPECT_NE(s.state(), QLocalSocket::ConnectedState);
    }
    EXPECT_EQ(server.RefusedCount(), 2);
    EXPECT_TRUE(testpeer::SendCopyDataAndPump(name, token, 1, "ok"));
    EXPECT_EQ(count, 1);
}

// A message that reaches the receiver a byte at a time is taken once, whole, and answered.
TEST_F(ProgramChannel, AMessageArrivingAByteAtATimeIsTakenWhole)
{
    Received got;
    hvProgramChannelServer server;
    ASSERT_TRUE(server.Listen(name, token, got.Keep(-2)));
    const QByteArray payload("piece by piece");
    QByteArray message("HVCD\x07\x00\x00\x00", 8);
    message += char(token.size());
    message += '\0';
    message += token;
    message += char(payload.size());
    message += QByteArray(3, '\0');
    message += payload;
    QLocalSocket s;
    s.connectToServer(server.SocketPath());
    ASSERT_TRUE(s.waitForConnected(2000));
    for (char byte : message) {
        ASSERT_EQ(got.count, 0);
        s.write(&byte, 1);
        s.flush();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    QElapsedTimer t;
    t.start();
    while (s.bytesAvailable() < 4 && t.elapsed() < 3000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        s.waitForReadyRead(10);
    }
    ASSERT_EQ(s.read(4), QByteArray("\xFE\xFF\xFF\xFF", 4));
    EXPECT_EQ(got.count, 1);
    EXPECT_EQ(got.tag, quintptr(7));
    EXPECT_EQ(got.data, payload);
    EXPECT_EQ(server.RefusedCount(), 0);
}

// A receiver that takes the connection and never answers costs the sender its time limit, no more.
TEST_F(ProgramChannel, ASilentReceiverFailsTheSendAtItsTimeLimit)
{
    hvLocalServer silent;
    ASSERT_TRUE(silent.Listen(ProgramChannelPath(name)));
    QElapsedTimer t;
    t.start();
    EXPECT_FALSE(SendCopyData(name, token, 1, "x", nullptr, 300));
    // The timer counts whole milliseconds.
    EXPECT_GE(t.elapsed(), 299);
    EXPECT_LT(t.elapsed(), 3000);
}

TEST_F(ProgramChannel, SocketLivesInAPrivateFolderNamedAfterTheWindow)
{
    const QString folder = ProgramChannelFolder();
    ASSERT_FALSE(folder.isEmpty());
    struct stat st {};
    ASSERT_EQ(stat(QFile::encodeName(folder).constData(), &st), 0);
    EXPECT_EQ(st.st_uid, getuid());
    EXPECT_EQ(st.st_mode & 0077, 0u);
    EXPECT_EQ(ProgramChannelPath(QStringLiteral("Tf/../x y")), folder + QStringLiteral("halvenor-Tf____x_y"));
    EXPECT_EQ(NewProgramChannelToken().size(), 32);
    EXPECT_NE(NewProgramChannelToken(), NewProgramChannelToken());
}

TEST_F(ProgramChannel, SendingToNobodyFailsQuickly)
{
    EXPECT_FALSE(SendCopyData(QStringLiteral("nobody-listens-here"), token, 1, "x", nullptr, 500));
}

// A listener whose queue of waiting connections is full turns new ones away for the moment; a
// client keeps trying until its time is up, and no longer.
TEST_F(ProgramChannel, AListenerThatTakesNoConnectionsFailsTheConnectAtItsTimeLimit)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/full");
    const int listener = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_GE(listener, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    const QByteArray encoded = QFile::encodeName(path);
    std::memcpy(address.sun_path, encoded.constData(), size_t(encoded.size()));
    ASSERT_EQ(::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(::listen(listener, 0), 0);
    // Connections that nobody accepts, until the queue is full.
    std::vector<int> waiting;
    for (int i = 0; i < 64; ++i) {
        const int c = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        if (::connect(c, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            ::close(c);
            break;
        }
        waiting.push_back(c);
    }
    ASSERT_LT(waiting.size(), 64u) << "the queue never filled";
    QElapsedTimer t;
    t.start();
    hvLocalClient client;
    EXPECT_FALSE(client.Connect(path, 200));
    EXPECT_GE(t.elapsed(), 199);
    EXPECT_LT(t.elapsed(), 3000);
    for (int c : waiting)
        ::close(c);
    ::close(listener);
}

// A window object receives the message through its message map as WM_COPYDATA.
class CopyDataWindow : public QObject, public hvMessageWindow {
public:
    void WndProc(TMessage& m) override
    {
        if (m.Msg != WM_COPYDATA)
            return;
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(m.LParam);
        tag = cds->dwData;
        data = QByteArray(static_cast<const char*>(cds->lpData), cds->cbData);
        m.Result = 5;
    }
    quintptr tag = 0;
    QByteArray data;
};

TEST_F(ProgramChannel, WindowsGetCopyDataThroughTheirMessageMap)
{
    CopyDataWindow window;
    hvProgramChannelServer server;
    ASSERT_TRUE(server.ListenForWindow(name, token, &window));
    qint32 result = 0;
    ASSERT_TRUE(testpeer::SendCopyDataAndPump(name, token, 9, "payload", &result));
    EXPECT_EQ(window.tag, quintptr(9));
    EXPECT_EQ(window.data, QByteArray("payload"));
    EXPECT_EQ(result, 5);
    server.Close();
    EXPECT_FALSE(QFileInfo::exists(server.SocketPath()));
}

// The programs the client starts get the channel token in their environment, their arguments
// untouched by any shell.
TEST(ProgramProcesses, StartedProgramGetsTheTokenAndItsArgumentsVerbatim)
{
    QTemporaryDir dir;
    const QString out = dir.path() + QStringLiteral("/out.txt");
    const QByteArray token = NewProgramChannelToken();
    qint64 pid = 0;
    const QString tricky = QStringLiteral("a b; echo no $HOME");
    ASSERT_TRUE(StartProgram(QStringLiteral("/bin/sh"),
                             {QStringLiteral("-c"), QStringLiteral("printf '%s|%s' \"$HALVENOR_CHANNEL_TOKEN\" \"$1\" > \"$2\""),
                              QStringLiteral("sh"), tricky, out},
                             dir.path(), &pid, token));
    EXPECT_GT(pid, 0);
    QElapsedTimer t;
    t.start();
    while (!QFileInfo::exists(out) && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    while (ProcessIsRunning(pid) && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromUtf8(f.readAll()), QString::fromLatin1(token) + QLatin1Char('|') + tricky);
}

TEST(ProgramProcesses, RunningProcessFacts)
{
    const qint64 self = QCoreApplication::applicationPid();
    EXPECT_TRUE(ProcessIsRunning(self));
    EXPECT_FALSE(ProcessIsRunning(0));
    EXPECT_FALSE(ProcessIsRunning(-1));
    EXPECT_EQ(ProcessExecutablePath(self), QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget());
    EXPECT_TRUE(ProcessExecutablePath(0).isEmpty());
}

}  // namespace
