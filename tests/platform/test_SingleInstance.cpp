#include "platform/SingleInstance.h"
#include "tests/support/TestPeer.h"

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
