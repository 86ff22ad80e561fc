#include "historyviewer/LogFiles.h"
#include "HistoryFixtures.h"
#include "client/chat/files/hvClientLogs.h"
#include "tests/support/ThreadDeadline.h"

#include <QFileInfo>
#include <QScopeGuard>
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
// A whole record of a kind no version of the writer uses yet: stepped over by its length.
QByteArray Unknown(double t)
{
    QByteArray r("\xBC\x0C\x00\x00", 4);
    r.append(reinterpret_cast<const char*>(&t), 8);
    return r + QByteArray("q\x01\x02\x03", 4);
}
}

TEST(LogRepair, KeepsEveryWholeRecordAndDropsOnlyTheDamage)
{
    const QByteArray a = Rec(kNow - 3, "a"), b = Rec(kNow - 2, "b"), c = Rec(kNow - 1, "c"), d = Rec(kNow - 0.5, "d");
    struct Case {
        const char* what;
        QByteArray damaged, repaired;
    } cases[] = {
        {"garbage between records", a + b + QByteArray("garbage") + c + d, a + b + c + d},
        {"garbage at the start", QByteArray("xx") + a + b, a + b},
        {"a lead byte inside the garbage", a + QByteArray("\xBC\x01\x02", 3) + b, a + b},
        {"intact", a + b + c, a + b + c},
        {"a torn last record", a + b.left(b.size() - 1), a},
        {"a head too short to hold a length", a + b.left(2), a},
        {"only damage", QByteArray("nothing to keep"), QByteArray()},
        {"a kind this program does not know", a + Unknown(kNow - 2.5) + b, a + Unknown(kNow - 2.5) + b},
        {"a stray head that swallows the next record", a + QByteArray("\xBC\x20\x00\x00", 4) + b + c, a + b + c},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LogFiles::RepairLogBytes(c.damaged, kNow), c.repaired) << c.what;
}

TEST(LogRepair, ARecordWhoseLengthDisagreesWithItsFieldsIsDroppedAloneWithItsNeighboursKept)
{
    const QByteArray a = Rec(kNow - 3, "a"), b = Rec(kNow - 2, "bbbb"), c = Rec(kNow - 1, "c");
    // One too long and one too short: either way the fields and the length disagree.
    for (int delta : {1, -1}) {
        QByteArray bad = b;
        bad[1] = char(quint8(bad[1]) + delta);
        EXPECT_EQ(LogFiles::RepairLogBytes(a + bad + c, kNow), a + c) << delta;
    }
    // A length below the smallest (9) and the smallest itself.
    QByteArray short8 = b;
    short8[1] = 8;
    short8[2] = short8[3] = 0;
    EXPECT_EQ(LogFiles::RepairLogBytes(a + short8 + c, kNow), a + c);
    const QByteArray marker = EncodeSessionMarker(kNow - 2);
    EXPECT_EQ(LogFiles::RepairLogBytes(a + marker + c, kNow), a + marker + c);
}

TEST(LogRepair, ResynchronisesOnlyOnPlausibleRecords)
{
    const QByteArray good = Rec(kNow - 1, "x");
    // After damage, a record from the future or from more than 73,000 days ago is not trusted as a
    // place to start again; met in sequence, the same records are kept.
    const QByteArray future = Rec(kNow + 1, "y");
    const QByteArray ancient = Rec(kNow - 73001, "z");
    EXPECT_EQ(LogFiles::RepairLogBytes(QByteArray("!") + future + ancient + good, kNow), good);
    EXPECT_EQ(LogFiles::RepairLogBytes(future + ancient + good, kNow), future + ancient + good);
}

TEST(LogRepair, ManyDamagedStretchesLoseNoRecord)
{
    QByteArray bytes, records;
    for (int i = 0; i < 50; ++i) {
        const QByteArray r = Rec(kNow - 10 + i * 0.1, QString("m%1").arg(i));
        bytes += r;
        records += r;
        if (i % 7 == 3)
            bytes += QByteArray(i, char(0x33));
        if (i % 11 == 5)
            bytes += QByteArray("\xBC\x20\x00\x00", 4);   // a head whose record runs into the next one
    }
    const QByteArray once = LogFiles::RepairLogBytes(bytes, kNow);
    EXPECT_EQ(once, records);
    EXPECT_EQ(LogFiles::RepairLogBytes(once, kNow), once);
}

namespace {
// A whole record of an unknown kind whose last 12 bytes are a lead byte, a length of 9 and a
// plausible time: the head of a record whose kind byte is whatever follows it.
QByteArray UnknownEndingInAHead(double t, double innerTime)
{
    QByteArray body;
    body.append(reinterpret_cast<const char*>(&t), 8);
    body += QByteArray("q\x01\x02\x03\xBC\x09\x00\x00", 8);
    body.append(reinterpret_cast<const char*>(&innerTime), 8);
    QByteArray r("\xBC", 1);
    r += char(body.size());
    r += QByteArray(2, '\0');
    return r + body;
}
}

// The repair's output repairs to itself: a second repair of a repaired log loses nothing more. A
// record the reader can read past is dropped only when it is of an unknown kind and a whole record
// lies inside it, which is kept.
TEST(LogRepair, RepairingARepairedLogChangesNothing)
{
    const QByteArray a = Rec(kNow - 3, "a"), b = Rec(kNow - 1, "b");
    const QByteArray tail = UnknownEndingInAHead(kNow - 2, kNow - 1.5);
    // A record of a known kind inside an unknown one that another record follows.
    const QByteArray holding = [&] {
        QByteArray body;
        const double t = kNow - 2;
        body.append(reinterpret_cast<const char*>(&t), 8);
        body += 'q';
        body += Rec(kNow - 1.8, "inside");
        QByteArray r("\xBC", 1);
        r += char(body.size());
        r += QByteArray(2, '\0');
        return r + body;
    }();
    struct Case {
        const char* what;
        QByteArray damaged, repaired;
    } cases[] = {
        // The head at the unknown record's end takes the next byte as its kind: after the damage
        // a known kind that cannot fit, after the repair the next record's lead byte.
        {"an unknown record ending in a head, then damage", a + tail + "Z" + b, a + tail + b},
        // A record wholly inside one of a kind this program does not know is the one kept.
        {"an unknown record holding a whole record, then a record", a + holding + b, a + Rec(kNow - 1.8, "inside") + b},
        {"an unknown record holding a whole record, at the end", a + holding, a + Rec(kNow - 1.8, "inside")},
        {"an unknown record ending in a head, then a record", a + tail + b, a + tail + b},
        {"an unknown record holding a whole record, then damage", a + holding + "Z" + b, a + Rec(kNow - 1.8, "inside") + b},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QByteArray once = LogFiles::RepairLogBytes(c.damaged, kNow);
        EXPECT_EQ(once, c.repaired);
        EXPECT_EQ(LogFiles::RepairLogBytes(once, kNow), once);
    }
}

TEST(LogRepair, WaitsForTheAppendLockKeepsACopyAndReplacesTheFileWhole)
{
    QTemporaryDir dir;
    const QString path = dir.path() + "/2026_12.hvlog";
    const QString copy = LogFiles::DamagedCopyPath(path);
    EXPECT_EQ(copy, path + ".damaged");
    const QByteArray a = Rec(kNow - 3, "a"), b = Rec(kNow - 2, "b"), c = Rec(kNow - 1, "c");
    WriteFile(path, a + b + "junk" + c);
    ASSERT_EQ(::chmod(QFile::encodeName(path).constData(), 0640), 0);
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
    testthreads::JoinWithin(repair, done, 10000, "The repair");
    EXPECT_TRUE(done.load());
    EXPECT_EQ(ReadFile(path), a + b + c + d);
    EXPECT_EQ(ReadFile(copy), a + b + "junk" + c + d);
    // A new file took the old one's place, with its mode, and no temporary file is left behind.
    struct stat after {};
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_NE(before.st_ino, after.st_ino);
    EXPECT_EQ(after.st_mode & 0777, 0640u);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
    // The copy holds the log's records: it is its owner's alone.
    struct stat copied {};
    ASSERT_EQ(::stat(QFile::encodeName(copy).constData(), &copied), 0);
    EXPECT_EQ(copied.st_mode & 0777, 0600u);

    // A second repair keeps the first copy: it holds the oldest original.
    WriteFile(path, a + "more junk" + b);
    EXPECT_TRUE(LogFiles::RepairLogFile(path, kNow));
    EXPECT_EQ(ReadFile(path), a + b);
    EXPECT_EQ(ReadFile(copy), a + b + "junk" + c + d);
    // An intact file is neither rewritten nor copied.
    QFile::remove(copy);
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &before), 0);
    EXPECT_TRUE(LogFiles::RepairLogFile(path, kNow));
    ASSERT_EQ(::stat(QFile::encodeName(path).constData(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
    EXPECT_FALSE(QFileInfo::exists(copy));

    // Where no copy can be made, the damaged file is left exactly as it is.
    QFile::remove(copy);
    ASSERT_TRUE(QDir().mkpath(copy));
    WriteFile(path, a + "junk" + b);
    EXPECT_FALSE(LogFiles::RepairLogFile(path, kNow));
    EXPECT_EQ(ReadFile(path), a + "junk" + b);
    ASSERT_TRUE(QDir(copy).removeRecursively());

    // A file that is nothing but damage is removed; its copy stays.
    WriteFile(path, "nothing to keep here");
    EXPECT_TRUE(LogFiles::RepairLogFile(path, kNow));
    EXPECT_FALSE(QFileInfo::exists(path));
    EXPECT_EQ(ReadFile(copy), "nothing to keep here");
}

TEST(LogRewrite, AnAppendThatWaitedForTheLockLandsInTheNewFile)
{
    QTemporaryDir dir;
    hvClientLogs logs;
    testseams::SetFreeSpaceSeam([](const QString&) { return qint64(100000000000LL); });
    const auto plentyOfSpace = qScopeGuard([] { testseams::SetFreeSpaceSeam({}); });
    logs.PrepareHistoryFolder(dir.path() + "/hist/");
    logs.SetAccount("acc");
    logs.WriteTextMessage(1, "ann", "first", QByteArray(4, '\0'), "ann", 0, 0x09);
    const QString path = logs.BuildLogPath("ann", 1);
    const QByteArray first = ReadFile(path);
    ASSERT_FALSE(first.isEmpty());
    const QByteArray added = Rec(VclNow() - 1, "added by the rewrite");

    std::atomic<bool> editing{false};
    std::atomic<bool> rewritten{false};
    std::thread rewrite([&] {
        LogFiles::RewriteLockedFile(path, [&](QByteArray& bytes) {
            editing = true;
            // The client's append comes while the lock is held.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            bytes += added;
            return true;
        });
        rewritten = true;
    });
    EXPECT_TRUE(testthreads::WaitForFlag(editing, 10000)) << "the rewrite never began its edit";
    logs.WriteTextMessage(1, "ann", "second", QByteArray(4, '\0'), "ann", 0, 0x09);
    testthreads::JoinWithin(rewrite, rewritten, 10000, "The rewrite");
    const QByteArray now = ReadFile(path);
    ASSERT_TRUE(now.startsWith(first + added));
    sLogRecord r;
    qint64 used = 0;
    const QByteArray tail = now.mid(first.size() + added.size());
    ASSERT_EQ(DecodeWholeLogRecord(tail.constData(), tail.size(), r, used), LogDecode::Record);
    EXPECT_EQ(r.text, "second");
    EXPECT_EQ(used, tail.size());

    // A file removed by a rewrite is created anew by the next append.
    LogFiles::RewriteLockedFile(path, [](QByteArray& bytes) {
        bytes.clear();
        return true;
    });
    EXPECT_FALSE(QFileInfo::exists(path));
    logs.WriteTextMessage(1, "ann", "third", QByteArray(4, '\0'), "ann", 0, 0x09);
    const QByteArray fresh = ReadFile(path);
    ASSERT_EQ(DecodeWholeLogRecord(fresh.constData(), fresh.size(), r, used), LogDecode::Record);
    EXPECT_EQ(r.text, "third");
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
