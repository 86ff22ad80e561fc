#include "historyviewer/LogFiles.h"
#include "HistoryFixtures.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace fixture;

namespace {
const double kNow = 46000.5;
QByteArray Rec(double t, const QString& text) { return EncodeLogRecord(Text(t, "ann", text)); }
}

TEST(LogRepair, RemovesTheDamagedStretchWithTheRecordThatLedIntoIt)
{
    const QByteArray a = Rec(kNow - 3, "a"), b = Rec(kNow - 2, "b"), c = Rec(kNow - 1, "c"), d = Rec(kNow - 0.5, "d");
    const QByteArray damaged = a + b + QByteArray("garbage") + c + d;
    EXPECT_EQ(LogFiles::RepairLogBytes(damaged, kNow), a + c + d);
    // Garbage at the very start goes up to the first plausible record.
    EXPECT_EQ(LogFiles::RepairLogBytes(QByteArray("xx") + a + b, kNow), a + b);
    // An intact file comes back unchanged.
    EXPECT_EQ(LogFiles::RepairLogBytes(a + b + c, kNow), a + b + c);
}

TEST(LogRepair, LengthThatDisagreesWithTheFileIsCutNotGuessed)
{
    const QByteArray a = Rec(kNow - 3, "a"), b = Rec(kNow - 2, "bbbb");
    // A torn last record is cut at the last good record.
    EXPECT_EQ(LogFiles::RepairLogBytes(a + b.left(b.size() - 3), kNow), a);
    // A head too short to hold a length.
    EXPECT_EQ(LogFiles::RepairLogBytes(a + b.left(2), kNow), a);
    // A length below 9 is cut up to the next plausible record.
    QByteArray bad = b;
    bad[1] = 3;
    bad[2] = 0;
    bad[3] = 0;
    EXPECT_EQ(LogFiles::RepairLogBytes(a + bad + a, kNow), a + a);
}

TEST(LogRepair, RecordStartsNeedPlausibleLengthAndTime)
{
    const QByteArray good = Rec(kNow - 1, "x");
    QByteArray future = Rec(kNow + 1, "y");            // later than now
    QByteArray ancient = Rec(kNow - 73001, "z");       // more than 73,000 days ago
    const QByteArray bytes = QByteArray("!") + future + ancient + good;
    EXPECT_EQ(LogFiles::FindNextRecordStart(bytes, 0, kNow), 1 + future.size() + ancient.size());
    EXPECT_EQ(LogFiles::FindNextRecordStart(QByteArray("\xBC\x05\x00\x00", 4), 0, kNow), 4);
}

TEST(LogRepair, RepairIsOnePassAndStable)
{
    QByteArray bytes;
    for (int i = 0; i < 50; ++i) {
        bytes += Rec(kNow - 10 + i * 0.1, QString("m%1").arg(i));
        if (i % 7 == 3)
            bytes += QByteArray(i, char(0x33));
    }
    const QByteArray once = LogFiles::RepairLogBytes(bytes, kNow);
    EXPECT_EQ(LogFiles::RepairLogBytes(once, kNow), once);
    EXPECT_LT(once.size(), bytes.size());
}

TEST(LogRepair, RewritesInPlaceUnderTheAppendLock)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/2026_12.hvlog";
    const QByteArray a = Rec(kNow - 3, "a"), b = Rec(kNow - 2, "b"), c = Rec(kNow - 1, "c");
    WriteFile(path, a + b + "junk" + c);
    struct stat before {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);

    // The client's writer holds the lock: the repair waits for it.
    const int fd = ::open(QFile::encodeName(path).constData(), O_WRONLY | O_APPEND);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);
    std::atomic<bool> done{false};
    std::thread repair([&] {
        LogFiles::RepairLogFile(path, kNow);
        done = true;
    });
    std::this_thread::sleep_for(std::chrono::milliseconds(150));
    EXPECT_FALSE(done.load());
    // An append made while the lock is held is kept by the repair.
    const QByteArray d = Rec(kNow - 0.5, "d");
    ASSERT_EQ(::write(fd, d.constData(), size_t(d.size())), d.size());
    ::flock(fd, LOCK_UN);
    ::close(fd);
    repair.join();
    EXPECT_TRUE(done.load());
    EXPECT_EQ(ReadFile(path), a + c + d);
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);

    // A file that is nothing but damage is removed.
    WriteFile(path, "nothing to keep here");
    EXPECT_TRUE(LogFiles::RepairLogFile(path, kNow));
    EXPECT_FALSE(QFileInfo::exists(path));
}

TEST(LogSearch, CountsRecordsWhoseTextHoldsTheWord)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/c.hvlog";
    const double t = VclNow() - 1;
    QByteArray log;
    log += EncodeLogRecord(fixture::Text(t, "ann", "a quasar here"));
    log += EncodeLogRecord(fixture::Text(t, "quasar", "the name alone does not count"));
    log += EncodeLogRecord(fixture::Text(t, "bob", "Quasar in capitals"));
    log += EncodeLogRecord(fixture::Text(t, "cid", "quasar quasar twice, one record"));
    // A record over 100 KB with the word at its end.
    log += EncodeLogRecord(fixture::Text(t, "dan", QString(60000, 'x') + " quasar"));
    fixture::WriteFile(path, log);
    EXPECT_EQ(LogFiles::CountRecordsWithText(path, "quasar", true), 3);
    EXPECT_EQ(LogFiles::CountRecordsWithText(path, "quasar", false), 4);
    EXPECT_EQ(LogFiles::CountRecordsWithText(path, "nothing", true), 0);
    EXPECT_EQ(LogFiles::CountRecordsWithText(dir.path() + "/missing.hvlog", "quasar", true), -1);
    // Damage ends the scan: a torn last record and a stray byte count nothing behind them.
    QByteArray torn = log + EncodeLogRecord(fixture::Text(t, "eve", "quasar torn"));
    torn.chop(3);
    fixture::WriteFile(path, torn);
    EXPECT_EQ(LogFiles::CountRecordsWithText(path, "quasar", true), 3);
    QByteArray stray = EncodeLogRecord(fixture::Text(t, "ann", "quasar")) + QByteArray("\x01", 1) + log;
    fixture::WriteFile(path, stray);
    EXPECT_EQ(LogFiles::CountRecordsWithText(path, "quasar", true), 1);
}

TEST(LogSearch, RecordsAcrossReadPiecesAreCountedOnce)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/big.hvlog";
    const double t = VclNow() - 1;
    QByteArray log;
    int expected = 0;
    // About 12 MB: several read pieces, with records cut at every piece boundary.
    for (int i = 0; log.size() < 12 * 1024 * 1024; ++i) {
        const bool with = i % 13 == 0;
        expected += with;
        log += EncodeLogRecord(fixture::Text(t, "ann", QString(200 + i % 977, 'y') + (with ? " quasar" : " nova")));
    }
    fixture::WriteFile(path, log);
    EXPECT_EQ(LogFiles::CountRecordsWithText(path, "quasar", true), expected);
    EXPECT_EQ(LogFiles::CountRecordsWithText(path, "QUASAR", false), expected);
}
