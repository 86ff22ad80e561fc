// Replacements held in memory while the client's start runs up to its first painted window: the
// program reads what it wrote, nothing reaches the disk before the release, and the release (or
// the end of the hold any other way) writes every held file whole, or reports the one it could not.
#include "platform/FileWrite.h"
#include "platform/IniFile.h"
#include "tests/support/FileSizeLimit.h"

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

#include <sys/stat.h>

namespace {

QByteArray heldTestRead(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
}

void heldTestWrite(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_EQ(f.write(bytes), bytes.size());
}

// Ends a hold a failing test left behind, so the next test starts without one.
struct HoldGuard {
    ~HoldGuard() { hvReleaseReplacements(); }
};

}  // namespace

TEST(FileWriteHold, HeldFilesStayOffTheDiskAreReadBackAndLandOnRelease)
{
    QTemporaryDir dir;
    HoldGuard guard;
    const QString fresh = dir.filePath("Main.ini");
    const QString existing = dir.filePath("List.txt");
    heldTestWrite(existing, "old");
    hvHoldReplacements();
    TMemIniFile ini(fresh);
    ini.WriteString("Main", "Language", "English");
    EXPECT_TRUE(ini.UpdateFile(0600));
    EXPECT_TRUE(hvReplaceFile(existing, "first"));
    // The later bytes of a file replace its held ones, under any spelling of its path.
    EXPECT_TRUE(hvReplaceFile(dir.path() + "/./List.txt", "second"));
    EXPECT_FALSE(QFileInfo::exists(fresh)) << "nothing is written while held";
    EXPECT_EQ(heldTestRead(existing), "old");
    EXPECT_TRUE(hvHeldReplacement(existing));
    EXPECT_FALSE(hvHeldReplacement(dir.filePath("Other.txt")));
    // The settings reader sees what the program wrote, and a save of the same settings is
    // recognised as no change.
    EXPECT_EQ(TMemIniFile(fresh).ReadString("Main", "Language", ""), "English");
    EXPECT_TRUE(ini.UpdateFile(0600));

    ASSERT_TRUE(hvReleaseReplacements());
    EXPECT_FALSE(hvHeldReplacement(existing));
    EXPECT_EQ(heldTestRead(existing), "second");
    EXPECT_EQ(TMemIniFile(fresh).ReadString("Main", "Language", ""), "English");
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(fresh).constData(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "the held mode is applied on release";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"List.txt", "Main.ini"}));
    // After the release a replacement writes at once.
    ASSERT_TRUE(hvReplaceFile(existing, "third"));
    EXPECT_EQ(heldTestRead(existing), "third");
}

TEST(FileWriteHold, OneFileLetOutEarlyLandsAndTheOthersStayHeld)
{
    QTemporaryDir dir;
    HoldGuard guard;
    const QString a = dir.filePath("a"), b = dir.filePath("b");
    hvHoldReplacements();
    ASSERT_TRUE(hvReplaceFile(a, "A"));
    ASSERT_TRUE(hvReplaceFile(b, "B"));
    EXPECT_TRUE(hvReleaseReplacement(a));
    EXPECT_EQ(heldTestRead(a), "A");
    EXPECT_FALSE(QFileInfo::exists(b));
    EXPECT_TRUE(hvReleaseReplacement(dir.filePath("never-held"))) << "nothing held: nothing to fail";
    EXPECT_FALSE(QFileInfo::exists(dir.filePath("never-held")));
    // Still holding: a new replacement of the file let out is held again.
    ASSERT_TRUE(hvReplaceFile(a, "A2"));
    EXPECT_EQ(heldTestRead(a), "A");
    ASSERT_TRUE(hvReleaseReplacements());
    EXPECT_EQ(heldTestRead(a), "A2");
    EXPECT_EQ(heldTestRead(b), "B");
}

TEST(FileWriteHold, AnotherThreadWritesAtOnce)
{
    QTemporaryDir dir;
    HoldGuard guard;
    const QString path = dir.filePath("worker");
    hvHoldReplacements();
    bool written = false;
    std::thread worker([&] { written = hvReplaceFile(path, "now"); });
    worker.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(heldTestRead(path), "now");
    EXPECT_FALSE(hvHeldReplacement(path));
}

TEST(FileWriteHold, AReleaseTheDiskRefusesIsReportedAndLeavesTheOldFileWhole)
{
    QTemporaryDir dir;
    HoldGuard guard;
    const QString small = dir.filePath("small"), big = dir.filePath("big");
    heldTestWrite(big, "old contents");
    const QByteArray large(4096, 'x');
    hvHoldReplacements();
    ASSERT_TRUE(hvReplaceFile(big, large));
    ASSERT_TRUE(hvReplaceFile(small, "fits"));
    {
        const FileSizeLimit limit(large.size() - 1);
        EXPECT_FALSE(hvReleaseReplacements());
    }
    EXPECT_EQ(heldTestRead(big), "old contents");
    EXPECT_EQ(heldTestRead(small), "fits") << "one refused file does not keep the others from landing";
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"big", "small"}));
    EXPECT_FALSE(hvHeldReplacement(big)) << "the hold is over either way";
}

// What the user made or received is written at once during the hold, and the release never puts
// a held older version back over it; the other files stay held.
TEST(FileWriteHold, AWriteAtOnceLandsDuringTheHoldAndOutranksTheHeldBytes)
{
    QTemporaryDir dir;
    HoldGuard guard;
    const QString store = dir.filePath("store"), settings = dir.filePath("settings");
    hvReplaceFileOptions atOnce;
    atOnce.writeAtOnce = true;
    hvHoldReplacements();
    ASSERT_TRUE(hvReplaceFile(store, "older, held"));
    ASSERT_TRUE(hvReplaceFile(settings, "held"));
    ASSERT_TRUE(hvReplaceFile(dir.path() + "/./store", "received", atOnce));
    EXPECT_EQ(heldTestRead(store), "received");
    EXPECT_FALSE(hvHeldReplacement(store));
    EXPECT_TRUE(hvHeldReplacement(settings));
    EXPECT_FALSE(QFileInfo::exists(settings));
    ASSERT_TRUE(hvReleaseReplacements());
    EXPECT_EQ(heldTestRead(store), "received");
    EXPECT_EQ(heldTestRead(settings), "held");
    // A write at once that the disk refuses says so and leaves the file as it was.
    {
        const FileSizeLimit full(4);
        QString error;
        EXPECT_FALSE(hvReplaceFile(store, "longer than the disk takes", atOnce, &error));
        EXPECT_FALSE(error.isEmpty());
    }
    EXPECT_EQ(heldTestRead(store), "received");
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files), (QStringList{"settings", "store"}));
}

TEST(FileWriteHold, AFolderIsSyncedOnlyWhenItIsThere)
{
    QTemporaryDir dir;
    EXPECT_TRUE(hvSyncFolder(dir.path()));
    EXPECT_FALSE(hvSyncFolder(dir.filePath("missing")));
    heldTestWrite(dir.filePath("file"), "x");
    EXPECT_FALSE(hvSyncFolder(dir.filePath("file"))) << "a file is no folder";
}
