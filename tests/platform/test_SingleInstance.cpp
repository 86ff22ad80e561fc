#include "platform/SingleInstance.h"
#include "tests/support/TestPeer.h"

#include <QLocalSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <future>

#include <sys/stat.h>
#include <unistd.h>

// Each test owns names in a runtime folder of its own, given back whatever the test's outcome.
class SingleInstance : public ::testing::Test {
protected:
    void SetUp() override { hvInstanceMutex::SetRuntimeFolder(runtime.path()); }
    void TearDown() override { hvInstanceMutex::SetRuntimeFolder(QString()); }
    // Makes owner the owner of name; restores counts the requests to come forward it answers.
    static bool Own(hvInstanceMutex& owner, const QString& name, int& restores)
    {
        owner.OnRestoreRequest = [&restores] { ++restores; };
        return owner.Create(name) == hvInstanceMutex::Created;
    }
    QTemporaryDir runtime;
};

TEST_F(SingleInstance, SecondOwnerOfANameIsRefusedAndCanAskTheFirstToComeForward)
{
    hvInstanceMutex first;
    int restores = 0;
    ASSERT_TRUE(Own(first, QStringLiteral("HALVENOR CLIENT chat.example:9750"), restores));
    EXPECT_TRUE(hvInstanceMutex::SocketPath(QStringLiteral("x")).startsWith(runtime.path()));

    hvInstanceMutex second;
    EXPECT_EQ(second.Create(QStringLiteral("HALVENOR CLIENT chat.example:9750")), hvInstanceMutex::AlreadyExists);
    hvInstanceMutex other;
    EXPECT_EQ(other.Create(QStringLiteral("HALVENOR CLIENT other.example")), hvInstanceMutex::Created);

    // The asking side blocks, as a second process would; the owner answers from the event loop.
    auto asked = std::async(std::launch::async, [] {
        return hvInstanceMutex::AskOwnerToRestore(QStringLiteral("HALVENOR CLIENT chat.example:9750"));
    });
    ASSERT_TRUE(testpeer::PumpUntil([&] {
        return asked.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
    }));
    EXPECT_TRUE(asked.get());
    EXPECT_EQ(restores, 1);
}

// Requests that arrive together are each answered, an empty line among them too; only the
// restore request brings the window forward, and a line that never ends is cut off.
TEST_F(SingleInstance, EveryRequestLineThatArrivesTogetherIsAnswered)
{
    hvInstanceMutex owner;
    int restores = 0;
    ASSERT_TRUE(Own(owner, QStringLiteral("lines"), restores));
    QLocalSocket peer;
    peer.connectToServer(hvInstanceMutex::SocketPath(QStringLiteral("lines")));
    ASSERT_TRUE(peer.waitForConnected(2000));
    peer.write("\nrestore\nother\n");
    peer.flush();
    QByteArray answers;
    ASSERT_TRUE(testpeer::PumpUntil([&] {
        peer.waitForReadyRead(5);
        answers += peer.readAll();
        return answers.size() >= 9;
    }));
    EXPECT_EQ(answers, QByteArray("ok\nok\nok\n"));
    EXPECT_EQ(restores, 1);
    // More than a line's worth with no end ends the connection.
    peer.write(QByteArray(65, 'x'));
    peer.flush();
    EXPECT_TRUE(testpeer::PumpUntil([&] {
        peer.waitForDisconnected(5);
        return peer.state() == QLocalSocket::UnconnectedState;
    }));
}

TEST_F(SingleInstance, NameLeftByADeadOwnerIsTakenOver)
{
    {
        hvInstanceMutex gone;
        ASSERT_EQ(gone.Create(QStringLiteral("n")), hvInstanceMutex::Created);
    }
    hvInstanceMutex next;
    EXPECT_EQ(next.Create(QStringLiteral("n")), hvInstanceMutex::Created);
    EXPECT_FALSE(hvInstanceMutex::AskOwnerToRestore(QStringLiteral("nobody")));
}

TEST(FileLock, SecondLockFailsUntilTheFirstIsReleased)
{
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/access.hvch");
    hvFileLock a, b;
    ASSERT_TRUE(a.Lock(path));
    EXPECT_TRUE(QFile::exists(path));
    EXPECT_FALSE(b.Lock(path));
    a.Unlock();
    EXPECT_TRUE(b.Lock(path));
    hvFileLock c;
    EXPECT_FALSE(c.Lock(dir.path() + QStringLiteral("/missing/folder/access.hvch")));
}

// Without a runtime folder of the session the socket goes below the shared temporary folder,
// under a name anyone can predict. Another user who made that folder first neither stops the
// program from starting nor gets its socket: a folder of the user's own is used instead.
TEST(SingleInstanceFolder, AFolderAnotherUserMadeFirstIsNotUsed)
{
    QTemporaryDir tmp, cache;
    ASSERT_TRUE(tmp.isValid() && cache.isValid());
    const QByteArray oldRuntime = qgetenv("XDG_RUNTIME_DIR"), oldTmp = qgetenv("TMPDIR"), oldCache = qgetenv("XDG_CACHE_HOME");
    qunsetenv("XDG_RUNTIME_DIR");
    qputenv("TMPDIR", QFile::encodeName(tmp.path()));
    qputenv("XDG_CACHE_HOME", QFile::encodeName(cache.path()));
    hvInstanceMutex::SetRuntimeFolder(QString());
    const QString squatted = tmp.path() + QStringLiteral("/halvenor-") + QString::number(getuid());
    ASSERT_TRUE(QDir().mkpath(squatted));
    // Another user's folder, open to him: as root it can be given to him; otherwise a file of
    // the name stands in the way the same.
    const bool given = ::chown(QFile::encodeName(squatted).constData(), getuid() + 4242, getgid()) == 0;
    if (!given) {
        ASSERT_TRUE(QDir().rmdir(squatted));
        QFile file(squatted);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    } else {
        ::chmod(QFile::encodeName(squatted).constData(), 0777);
    }
    {
        hvInstanceMutex first;
        EXPECT_EQ(first.Create(QStringLiteral("HALVENOR CLIENT squat.example")), hvInstanceMutex::Created);
        const QString path = hvInstanceMutex::SocketPath(QStringLiteral("HALVENOR CLIENT squat.example"));
        EXPECT_FALSE(path.startsWith(squatted)) << path.toStdString();
        EXPECT_TRUE(path.startsWith(cache.path() + QLatin1Char('/'))) << path.toStdString();
        struct stat st {};
        ASSERT_EQ(::stat(QFile::encodeName(hvInstanceMutex::RuntimeFolder()).constData(), &st), 0);
        EXPECT_EQ(st.st_uid, getuid());
        EXPECT_EQ(st.st_mode & 0077, 0u);
        hvInstanceMutex second;
        EXPECT_EQ(second.Create(QStringLiteral("HALVENOR CLIENT squat.example")), hvInstanceMutex::AlreadyExists);
    }
    if (given)
        EXPECT_TRUE(QDir(squatted).isEmpty()) << "nothing was put in the other user's folder";
    const auto restore = [](const char* name, const QByteArray& value) {
        if (value.isNull())
            qunsetenv(name);
        else
            qputenv(name, value);
    };
    restore("XDG_RUNTIME_DIR", oldRuntime);
    restore("TMPDIR", oldTmp);
    restore("XDG_CACHE_HOME", oldCache);
}
