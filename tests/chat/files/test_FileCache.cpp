/*
 * Drives the cache's free functions against a real temporary folder and then compares both the
 * in-memory table and the files on disk. The folder, the clock, the protected pack and the table
 * are shared state outside the fixture, so SetUp points them at this test and TearDown takes them
 * back. Time is a number of days that a test moves by changing `now`. Calling SetCacheFolder again
 * drops the table, which makes the next cache operation read the index from disk as a fresh start
 * would. Several tests therefore write index files by hand, call SetCacheFolder and look at what
 * was kept.
 */
#include <gtest/gtest.h>

#include "client/chat/files/FileCache.h"
#include "client/chat/files/VclTime.h"
#include "client/foundation/text/CheckedFile.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

namespace {

// Holds the state the cache functions work on during one test. The clock callback points into this
// object, so it must not stay installed after the object is gone.
class FileCacheTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The callback reads `now` each time it is called, so a test moves the cache's time just
        // by assigning to the member.
        SetVclClock([this] { return now; });
        // The trailing slash is needed: the tests build file paths by plain concatenation of
        // folder and name.
        folder = dir.path() + QStringLiteral("/Cache/");
        QDir().mkpath(folder);
        SetCacheFolder(folder);
        SetCacheProtectedPack({});
    }
    void TearDown() override
    {
        // The clock lambda captured `this`; left in place it would read a destroyed fixture in a
        // later test.
        SetVclClock({});
        SetCacheFolder(QString());
        SetCacheProtectedPack({});
    }
    // Gives a stable hex name for a number, so a test can find the file on disk again as folder +
    // key(i) + extension.
    QByteArray key(int i) const { return MD5Hex(QByteArray::number(i)); }

    QTemporaryDir dir;
    QString folder;
    // In days: adding 1 is a day, and adding 0.001 is 86.4 seconds.
    double now = 46000;
};

TEST_F(FileCacheTest, IndexBytesAreExact)
{
    const std::vector<sCacheFileItem> items = {{QStringLiteral("ab.jpg"), 5, 46000.25}};
    const QByteArray bytes = EncodeCacheIndex(items);
    QByteArray expected;
    // The index body is a two-byte entry count, then name, size and last use for an entry.
    // EncodeCacheIndex gives this body without a checksum.
    AppendWord(expected, 1);
    AppendStringW8(expected, QStringLiteral("ab.jpg"));
    AppendInt(expected, 5);
    AppendDouble(expected, 46000.25);
    EXPECT_EQ(bytes, expected);
    // Storing writes the index to disk. The entry has the same name as the one encoded by hand,
    // but its time comes from the clock, so it is 46000 and not 46000.25.
    StoreCachedFile(QByteArray("hello"), "ab", QStringLiteral("jpg"));
    const QByteArray file = ReadFileBytes(folder + QStringLiteral("data_0.hvcd"));
    // On disk the body is followed by 16 bytes, the MD5 of all that precedes them.
    EXPECT_EQ(file.right(16), QCryptographicHash::hash(file.left(file.size() - 16), QCryptographicHash::Md5));
    std::vector<sCacheFileItem> back;
    ASSERT_TRUE(DecodeCacheIndex(file, back));
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0].name, QStringLiteral("ab.jpg"));
    EXPECT_EQ(back[0].lastUse, now);
    // The second copy is byte for byte the same, so either can stand in for the other.
    EXPECT_EQ(ReadFileBytes(folder + QStringLiteral("data_1.hvcd")), file);
    QByteArray damaged = file;
    // One flipped bit in the body is enough, as the MD5 at the end no longer matches it.
    damaged[3] = char(damaged[3] ^ 1);
    EXPECT_FALSE(DecodeCacheIndex(damaged, back));
}

TEST_F(FileCacheTest, StoreLoadAndDamage)
{
    StoreCachedFile(QByteArray("first"), key(1), QStringLiteral("jpg"));
    now += 1;
    StoreCachedFile(QByteArray("second"), key(1), QStringLiteral("jpg"));   // kept as it was
    QByteArray data;
    EXPECT_EQ(LoadCachedFile(data, key(1), QStringLiteral("jpg")), 1);
    EXPECT_EQ(data, QByteArray("first"));
    // The time of use has moved on to 46001 although the contents stayed as first stored.
    EXPECT_EQ(CacheFiles()[0].lastUse, now);
    // A file whose size no longer matches its entry is taken as damaged.
    WriteFileBytes(QByteArray("firsX!"), folder + QString::fromLatin1(key(1)) + QStringLiteral(".jpg"));
    // The entry says 5 bytes and the file now has 6. The load returns 0, clears the buffer that
    // still held "first", and removes both the file and its entry.
    EXPECT_EQ(LoadCachedFile(data, key(1), QStringLiteral("jpg")), 0);
    EXPECT_TRUE(data.isEmpty());
    EXPECT_FALSE(QFile::exists(folder + QString::fromLatin1(key(1)) + QStringLiteral(".jpg")));
    EXPECT_TRUE(CacheFiles().empty());
    EXPECT_FALSE(IsFileCached(key(1), QStringLiteral("jpg")));
}

TEST_F(FileCacheTest, AnEntryWhoseFileIsMissingIsStoredAgain)
{
    StoreCachedFile(QByteArray("picture"), key(2), QStringLiteral("jpg"));
    // Deleting the file behind the cache's back leaves an entry that points at nothing. The next
    // store must not take that entry as proof that the contents are there.
    QFile::remove(folder + QString::fromLatin1(key(2)) + QStringLiteral(".jpg"));
    StoreCachedFile(QByteArray("picture"), key(2), QStringLiteral("jpg"));
    QByteArray data;
    EXPECT_EQ(LoadCachedFile(data, key(2), QStringLiteral("jpg")), 1);
    EXPECT_EQ(data, QByteArray("picture"));
    // The old entry is used again; a second one with the same name would count the file twice.
    EXPECT_EQ(CacheFiles().size(), 1u);
}

TEST_F(FileCacheTest, TheHundredFiftyFirstFileEvictsTheLeastRecentlyUsed)
{
    for (int i = 0; i < 150; ++i) {
        // Distinct times give a clear order of age, with key 0 the oldest. The whole run spans
        // 0.149 days, so expiry plays no part.
        now = 46000 + i * 0.001;
        StoreCachedFile(QByteArray("x"), key(i), QStringLiteral("jpg"));
    }
    EXPECT_EQ(CacheFiles().size(), 150u);
    QByteArray data;
    // Loading stamps key 0 with 46000.149, which leaves key 1, at 46000.001, as the oldest.
    ASSERT_EQ(LoadCachedFile(data, key(0), QStringLiteral("jpg")), 1);   // key 0 is used again
    StoreCachedFile(QByteArray("y"), key(150), QStringLiteral("jpg"));
    EXPECT_EQ(CacheFiles().size(), 150u);
    EXPECT_TRUE(IsFileCached(key(0), QStringLiteral("jpg")));
    EXPECT_FALSE(QFile::exists(folder + QString::fromLatin1(key(1)) + QStringLiteral(".jpg")));
}

TEST_F(FileCacheTest, TheCurrentPackIsNeverEvicted)
{
    const QByteArray packId = QByteArray::fromHex("00112233445566778899aabbccddeeff");
    // The callback gives the raw 16 bytes, while the stored file is named by their hex form; the
    // cache has to match the two.
    SetCacheProtectedPack([&] { return packId; });
    StoreCachedFile(QByteArray("pack"), BinToHex16(packId), QStringLiteral("hvpack"));
    now += 1;
    StoreCachedFile(QByteArray("newer"), key(1), QStringLiteral("jpg"));
    // The pack is a day older than the picture and would be the first to go by age alone. The
    // eviction has to pass over it and take the newer picture.
    EvictLeastRecentlyUsed();
    ASSERT_EQ(CacheFiles().size(), 1u);
    EXPECT_EQ(CacheFiles()[0].name, QString::fromLatin1(BinToHex16(packId)) + QStringLiteral(".hvpack"));
}

TEST_F(FileCacheTest, ExpiryKeepsPacksLonger)
{
    StoreCachedFile(QByteArray("pack"), key(1), QStringLiteral("hvpack"));
    StoreCachedFile(QByteArray("pic"), key(2), QStringLiteral("jpg"));
    StoreCachedFile(QByteArray("pic"), key(3), QStringLiteral("jpg"));
    now += 31;
    QByteArray data;
    // Day 31: the table is still in memory, so the picture is found and its last use becomes day
    // 31. On day 60 it is therefore 29 days old.
    ASSERT_EQ(LoadCachedFile(data, key(3), QStringLiteral("jpg")), 1);   // used again today
    now += 29;   // pack 60 days old, picture 2 60 days old, picture 3 29 days old
    SetCacheFolder(folder);   // forget the table: the next operation loads and expires
    // This call must come before the checks on the disk, since it is the one that loads the index
    // and removes what has expired.
    EXPECT_TRUE(IsFileCached(key(1), QStringLiteral("hvpack")));
    EXPECT_FALSE(QFile::exists(folder + QString::fromLatin1(key(2)) + QStringLiteral(".jpg")));
    EXPECT_TRUE(QFile::exists(folder + QString::fromLatin1(key(3)) + QStringLiteral(".jpg")));
}

TEST_F(FileCacheTest, LegacyIndexIsTakenOverOnce)
{
    QByteArray legacy;
    // The legacy layout is a count, then name, size and age in hours. An age of 48 becomes a last
    // use of now - 2.
    AppendWord(legacy, 2);
    AppendStringW8(legacy, QStringLiteral("aa.jpg"));
    AppendInt(legacy, 3);
    AppendInt(legacy, 48);
    AppendStringW8(legacy, QStringLiteral("bb.hvpack"));
    AppendInt(legacy, 4);
    AppendInt(legacy, 0);
    WriteFileBytes(legacy, folder + QStringLiteral("data.hvcd"));
    WriteFileBytes(QByteArray("abc"), folder + QStringLiteral("aa.jpg"));
    LoadCacheIndex();
    // No bb.hvpack was written to the folder, yet its entry is there: reading the index does not
    // ask whether the files exist.
    ASSERT_EQ(CacheFiles().size(), 2u);
    EXPECT_DOUBLE_EQ(CacheFiles()[0].lastUse, now - 2);
    EXPECT_FALSE(QFile::exists(folder + QStringLiteral("data.hvcd")));
    EXPECT_TRUE(QFile::exists(folder + QStringLiteral("data_0.hvcd")));
    // A legacy file that claims more entries than it holds reads what is there.
    std::vector<sCacheFileItem> items;
    // The missing byte belongs to the last entry's age, so that entry is torn and just the first
    // is given.
    DecodeLegacyCacheIndex(legacy.left(legacy.size() - 1), items, now);
    EXPECT_EQ(items.size(), 1u);
}

// An index entry whose name is not one plain file name is dropped when the index is read, so that
// expiring it never removes a file outside the cache folder (nor one in a folder below it); the
// plain entries around it are kept. The same holds for the legacy index.
TEST_F(FileCacheTest, EveryNameTheIndexGivesIsAPlainFileNameOrTheEntryIsDropped)
{
    QDir().mkpath(folder + QStringLiteral("sub"));
    // The cache folder is dir/Cache/, so the entry "../victim.txt" would resolve to exactly this
    // file.
    const QString outside = dir.path() + QStringLiteral("/victim.txt");
    const QString below = folder + QStringLiteral("sub/x.jpg");
    const QString plain = folder + QStringLiteral("old.jpg");
    const QStringList bad = {QStringLiteral("../victim.txt"), QStringLiteral(".."), QStringLiteral("."),
                             QStringLiteral("sub/x.jpg"), QStringLiteral("sub/"), QStringLiteral("/tmp"), QString(),
                             QStringLiteral("a") + QChar(0) + QStringLiteral("b")};
    for (const bool legacy : {false, true}) {
        SCOPED_TRACE(legacy ? "legacy index" : "index");
        // Drops the table of the round before, so that the index written below is really read.
        SetCacheFolder(folder);
        // Written anew in each round because the first one removes the plain file. The 4 bytes
        // match the size the entries give.
        for (const QString& path : {outside, below, plain})
            WriteFileBytes(QByteArray("keep"), path);
        // Every entry 40 days old: each is expired as soon as the index is read.
        std::vector<sCacheFileItem> items;
        // The recent entries at both ends show that the reader carries on in step after a dropped
        // entry.
        items.push_back({QStringLiteral("first.jpg"), 3, now - 1});
        for (const QString& name : bad)
            items.push_back({name, 4, now - 40});
        items.push_back({QStringLiteral("old.jpg"), 4, now - 40});
        items.push_back({QStringLiteral("last.hvpic"), 5, now - 1});
        if (legacy) {
            // count, then name, size and age in whole hours
            QByteArray file;
            AppendWord(file, int(items.size()));
            for (const sCacheFileItem& item : items) {
                AppendStringW8(file, item.name);
                AppendInt(file, item.size);
                // 40 days become 960 hours and 1 day becomes 24.
                AppendInt(file, qint32((now - item.lastUse) * 24));
            }
            WriteFileBytes(file, folder + QStringLiteral("data.hvcd"));
        } else {
            // EncodeCacheIndex gives the bare body, so the index has to be written with its
            // checksum to be accepted.
            WriteCheckedFile(EncodeCacheIndex(items), folder + QStringLiteral("data_0.hvcd"), folder + QStringLiteral("data_1.hvcd"));
        }
        LoadCacheIndex();
        ExpireCachedFiles();
        EXPECT_TRUE(QFile::exists(outside));
        EXPECT_TRUE(QFile::exists(below));
        EXPECT_FALSE(QFile::exists(plain)) << "a plain expired entry is removed as before";
        QStringList kept;
        for (const sCacheFileItem& item : CacheFiles())
            kept << item.name;
        EXPECT_EQ(kept, (QStringList{QStringLiteral("first.jpg"), QStringLiteral("last.hvpic")}));
        // The legacy round must start with data.hvcd alone, without the index of the round before.
        QFile::remove(folder + QStringLiteral("data_0.hvcd"));
        QFile::remove(folder + QStringLiteral("data_1.hvcd"));
    }
}

// A name that is not one plain file name is dropped as the index is read, not only once its
// entry expires: a recent entry named so is no entry either (its size would count against the
// cache and it would be written back into the index for good).
TEST_F(FileCacheTest, ARecentEntryWhoseNameIsNoPlainFileNameIsDroppedToo)
{
    const QStringList bad = {QStringLiteral(".."), QStringLiteral("."), QStringLiteral("../x.jpg"),
                             QStringLiteral("sub/x.jpg"), QString(), QStringLiteral("a") + QChar(0) + QStringLiteral("b")};
    for (const QString& name : bad) {
        SCOPED_TRACE(name.toStdString());
        SetCacheFolder(folder);
        std::vector<sCacheFileItem> items;
        items.push_back({QStringLiteral("first.jpg"), 3, now - 1});
        // One day old, so expiry would not touch it, and 1,073,741,824 bytes large, so it would
        // show at once in the total.
        items.push_back({name, 1 << 30, now - 1});
        items.push_back({QStringLiteral("last.hvpic"), 5, now - 1});
        WriteCheckedFile(EncodeCacheIndex(items), folder + QStringLiteral("data_0.hvcd"), folder + QStringLiteral("data_1.hvcd"));
        LoadCacheIndex();
        QStringList kept;
        for (const sCacheFileItem& item : CacheFiles())
            kept << item.name;
        EXPECT_EQ(kept, (QStringList{QStringLiteral("first.jpg"), QStringLiteral("last.hvpic")}));
        // 3 + 5, the sizes of the two plain entries.
        EXPECT_EQ(CachedBytesTotal(), 8);
        QFile::remove(folder + QStringLiteral("data_0.hvcd"));
        QFile::remove(folder + QStringLiteral("data_1.hvcd"));
    }
}

TEST_F(FileCacheTest, BothCopiesBadStartsEmptyButFilesAreStillFound)
{
    StoreCachedFile(QByteArray("data"), key(1), QStringLiteral("hvfp"));
    // These 19 bytes are long enough to hold a 16-byte checksum but do not match it; the 4 bytes
    // of the other copy cannot even hold one.
    WriteFileBytes(QByteArray("junk-junk-junk-junk"), folder + QStringLiteral("data_0.hvcd"));
    WriteFileBytes(QByteArray("junk"), folder + QStringLiteral("data_1.hvcd"));
    SetCacheFolder(folder);
    LoadCacheIndex();
    EXPECT_TRUE(CacheFiles().empty());
    QByteArray data;
    // The table is empty, but key and extension give the file's name, which is enough to find it
    // on disk.
    EXPECT_EQ(LoadCachedFile(data, key(1), QStringLiteral("hvfp")), 1);
}

} // namespace
