#include "platform/SingleInstance.h"
#include "tests/support/TestPeer.h"

#include <QLocalSocket>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <future>

TEST(SingleInstance, SecondOwnerOfANameIsRefusedAndCanAskTheFirstToComeForward)
{
    QTemporaryDir runtime;
    hvInstanceMutex::SetRuntimeFolder(runtime.path());
    hvInstanceMutex first;
    ASSERT_EQ(first.Create(QStringLiteral("HALVENOR CLIENT chat.example:9750")), hvInstanceMutex::Created);
    int restores = 0;
    first.OnRestoreRequest = [&] { ++restores; };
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
    hvInstanceMutex::SetRuntimeFolder(QString());
}

// Requests that arrive together are each answered, an empty line among them too; only the
// restore request brings the window forward, and a line that never ends is cut off.
TEST(SingleInstance, EveryRequestLineThatArrivesTogetherIsAnswered)
{
    QTemporaryDir runtime;
    hvInstanceMutex::SetRuntimeFolder(runtime.path());
    hvInstanceMutex owner;
    ASSERT_EQ(owner.Create(QStringLiteral("lines")), hvInstanceMutex::Created);
    int restores = 0;
    owner.OnRestoreRequest = [&] { ++restores; };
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
    hvInstanceMutex::SetRuntimeFolder(QString());
}

TEST(SingleInstance, NameLeftByADeadOwnerIsTakenOver)
{
    QTemporaryDir runtime;
    hvInstanceMutex::SetRuntimeFolder(runtime.path());
    {
        hvInstanceMutex gone;
        ASSERT_EQ(gone.Create(QStringLiteral("n")), hvInstanceMutex::Created);
    }
    hvInstanceMutex next;
    EXPECT_EQ(next.Create(QStringLiteral("n")), hvInstanceMutex::Created);
    EXPECT_FALSE(hvInstanceMutex::AskOwnerToRestore(QStringLiteral("nobody")));
    hvInstanceMutex::SetRuntimeFolder(QString());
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
