// The session's message bus: only a socket named bus in the user's runtime folder (or an address
// in the environment) counts as one; without it the program tells the D-Bus library there is none,
// and that word stays with the program: what it starts gets the environment it was started with.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include "platform/Processes.h"
#include "platform/SessionBus.h"
#include "tests/support/TestPeer.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

const char kAddress[] = "DBUS_SESSION_BUS_ADDRESS";

// Each test gets a runtime folder of its own and no bus address; the process's own values come
// back afterwards.
class SessionBus : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir.isValid());
        hadAddress = qEnvironmentVariableIsSet(kAddress);
        address = qgetenv(kAddress);
        hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
        runtime = qgetenv("XDG_RUNTIME_DIR");
        qunsetenv(kAddress);
        qputenv("XDG_RUNTIME_DIR", QFile::encodeName(dir.path()));
    }
    void TearDown() override
    {
        if (socketFd >= 0)
            ::close(socketFd);
        hadAddress ? qputenv(kAddress, address) : qunsetenv(kAddress);
        hadRuntime ? qputenv("XDG_RUNTIME_DIR", runtime) : qunsetenv("XDG_RUNTIME_DIR");
    }

    QString busPath() const { return dir.path() + QStringLiteral("/bus"); }

    bool makeSocket()
    {
        socketFd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un a {};
        a.sun_family = AF_UNIX;
        const QByteArray path = QFile::encodeName(busPath());
        if (socketFd < 0 || size_t(path.size()) >= sizeof(a.sun_path))
            return false;
        memcpy(a.sun_path, path.constData(), size_t(path.size()));
        return ::bind(socketFd, reinterpret_cast<sockaddr*>(&a), sizeof(a)) == 0;
    }

    // What a started shell finds in the bus address variable ("unset" when it has none).
    QString seenByStarted(const std::function<bool(const QString& script)>& start)
    {
        const QString out = dir.path() + QStringLiteral("/seen");
        QFile::remove(out);
        const QString script = QStringLiteral("printf %s \"${DBUS_SESSION_BUS_ADDRESS-unset}\" > '%1.part' && mv '%1.part' '%1'").arg(out);
        if (!start(script))
            return QStringLiteral("not started");
        if (!testpeer::PumpUntil([&] { return QFile::exists(out); }, 10000))
            return QStringLiteral("no answer");
        QFile f(out);
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QStringLiteral("unreadable");
    }

    QTemporaryDir dir;
    bool hadAddress = false, hadRuntime = false;
    QByteArray address, runtime;
    int socketFd = -1;
};

}  // namespace

// Whatever lies at the bus's place, only a socket is a bus; for anything else the program says
// there is none, so that the library starts no bus of its own.
TEST_F(SessionBus, OnlyASocketInTheRuntimeFolderIsABus)
{
    struct Case {
        const char* what;
        std::function<bool()> make;
        bool bus;
    };
    const Case cases[] = {
        {"nothing", [] { return true; }, false},
        {"a plain file", [this] { QFile f(busPath()); return f.open(QIODevice::WriteOnly); }, false},
        {"a folder", [this] { return QDir().mkdir(busPath()); }, false},
        {"a pipe", [this] { return ::mkfifo(QFile::encodeName(busPath()).constData(), 0600) == 0; }, false},
        {"a link to a file",
         [this] {
             QFile f(dir.path() + QStringLiteral("/file"));
             return f.open(QIODevice::WriteOnly) && QFile::link(f.fileName(), busPath());
         },
         false},
        {"a socket", [this] { return makeSocket(); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        QDir(busPath()).removeRecursively();
        QFile::remove(busPath());
        QFile::remove(dir.path() + QStringLiteral("/file"));
        if (socketFd >= 0) {
            ::close(socketFd);
            socketFd = -1;
        }
        qunsetenv(kAddress);
        ASSERT_TRUE(c.make());
        EXPECT_EQ(SessionBusAvailable(), c.bus);
        KeepFromStartingSessionBus();
        if (c.bus)
            EXPECT_FALSE(qEnvironmentVariableIsSet(kAddress));
        else
            EXPECT_EQ(qgetenv(kAddress), QByteArray("disabled:"));
    }
}

TEST_F(SessionBus, AnAddressInTheEnvironmentDecides)
{
    qputenv(kAddress, "unix:path=/nonexistent/bus");
    EXPECT_TRUE(SessionBusAvailable());
    qputenv(kAddress, "disabled:");
    EXPECT_FALSE(SessionBusAvailable());
    qunsetenv("XDG_RUNTIME_DIR");
    qunsetenv(kAddress);
    EXPECT_FALSE(SessionBusAvailable());
}

// The "no bus" word is the program's own: a program it starts, directly or through the toolkit's
// desktop services, finds the environment the program was started with.
TEST_F(SessionBus, StartedProgramsGetTheEnvironmentTheProgramWasStartedWith)
{
    KeepFromStartingSessionBus();
    ASSERT_EQ(qgetenv(kAddress), QByteArray("disabled:"));
    EXPECT_FALSE(StartedProgramEnvironment().contains(QString::fromLatin1(kAddress)));
    EXPECT_EQ(seenByStarted([&](const QString& script) {
                  return StartProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, dir.path());
              }),
              QStringLiteral("unset"));
    bool started = false;
    EXPECT_EQ(seenByStarted([&](const QString& script) {
                  WithStartedProgramEnvironment([&] {
                      started = QProcess::startDetached(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script});
                  });
                  return started;
              }),
              QStringLiteral("unset"));
    // The program itself keeps the word, for the toolkit's later connections.
    EXPECT_EQ(qgetenv(kAddress), QByteArray("disabled:"));
    EXPECT_FALSE(SessionBusAvailable());
}

TEST_F(SessionBus, AUsersOwnAddressIsPassedOn)
{
    qputenv(kAddress, "unix:path=/run/user/1/bus");
    KeepFromStartingSessionBus();
    EXPECT_EQ(StartedProgramEnvironment().value(QString::fromLatin1(kAddress)), QStringLiteral("unix:path=/run/user/1/bus"));
    EXPECT_EQ(seenByStarted([&](const QString& script) {
                  return StartProgram(QStringLiteral("/bin/sh"), {QStringLiteral("-c"), script}, dir.path());
              }),
              QStringLiteral("unix:path=/run/user/1/bus"));
}
