/*
 * Exercises the file helpers against real files in temporary folders that vanish with each test:
 * path tests, whole-file reading and writing, text lists, environment expansion, folder trees and
 * files protected by a digest. Most helpers report trouble only through an empty or zero result,
 * so the tests look at the disk as well as at what is returned. The environment, the file size
 * limit and the holding of replacements reach beyond a single call, so the order of steps matters
 * where they are used.
 */
#include "client/foundation/text/CheckedFile.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/Md5Hex.h"
#include "platform/FileWrite.h"
#include "tests/support/FileSizeLimit.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {
// Writes a test file without the helpers under test. A failed ASSERT leaves only this function,
// not the calling test. The file is closed, and its bytes flushed, when f goes out of scope.
void put(const QString& path, const QByteArray& bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}
// Builds the layout of a checked file: the content followed by its 16 byte binary MD5 digest, so
// "content" becomes 7 + 16 = 23 bytes.
QByteArray checked(const QByteArray& content)
{
    return content + HexToBin16(MD5Hex(content));
}
}

TEST(FileHelpers, PathTestsAndNames)
{
    QTemporaryDir dir;
    // The closing slash is what marks a path as a folder, so it is added here, and dir.path()
    // without it serves as the counterexample.
    const QString folder = dir.path() + "/";
    put(folder + "a.txt", "x");
    EXPECT_TRUE(IsFolderPath(folder));
    EXPECT_FALSE(IsFolderPath(folder + "a.txt"));
    EXPECT_FALSE(IsFolderPath(QString()));
    EXPECT_TRUE(FileOrFolderExists(folder));
    EXPECT_FALSE(FileOrFolderExists(dir.path())) << "a folder without its slash is asked for as a file";
    EXPECT_TRUE(FileOrFolderExists(folder + "a.txt"));
    // The slash asks for a folder, and a file of that name does not count as one.
    EXPECT_FALSE(FileOrFolderExists(folder + "a.txt/"));
    EXPECT_FALSE(FileOrFolderExists(QString()));

    EXPECT_EQ(GetLastPathPart("/home/u/file.bin"), "file.bin");
    EXPECT_EQ(GetLastPathPart("plain"), "plain");
    EXPECT_EQ(GetLastPathPart("folder/"), "");
    // The extension is lower-cased and taken after the last dot, and jpeg is shortened to jpg so
    // that both spellings compare equal.
    EXPECT_EQ(GetNormalisedExtension("PHOTO.JPEG"), "jpg");
    EXPECT_EQ(GetNormalisedExtension("a.b.PNG"), "png");
    EXPECT_EQ(GetNormalisedExtension("noext"), "");
    EXPECT_EQ(GetNormalisedExtension("/some.folder/file"), "folder/file");

    EXPECT_EQ(GetFileSizeOf(folder + "a.txt"), 1u);
    // Folders, missing files and an empty path all give 0, so a size of 0 does not prove that an
    // empty file is there.
    EXPECT_EQ(GetFileSizeOf(folder), 0u);
    EXPECT_EQ(GetFileSizeOf(dir.path()), 0u);
    EXPECT_EQ(GetFileSizeOf(folder + "missing"), 0u);
    EXPECT_EQ(GetFileSizeOf(QString()), 0u);
}

TEST(FileHelpers, WholeFileBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("data.bin");
    // The length is given because the bytes contain a zero, at which a plain C string would end.
    const QByteArray bytes("a\0b\xFF", 4);
    WriteFileBytes(bytes, path);
    EXPECT_EQ(ReadFileBytes(path), bytes);
    AppendFileBytes(QByteArray("cd"), path);
    AppendFileBytes(QByteArray(), path);
    EXPECT_EQ(ReadFileBytes(path), bytes + "cd");
    WriteFileBytes(QByteArray("new"), path);
    EXPECT_EQ(ReadFileBytes(path), "new");

    // Writing no bytes removes the file instead of leaving an empty one.
    WriteFileBytes(QByteArray(), path);
    EXPECT_FALSE(QFile::exists(path));
    WriteFileBytes(QByteArray(), path);   // nothing there: nothing happens
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).size(), 0);

    // Appending creates the file if it is not there yet.
    AppendFileBytes(QByteArray("first"), dir.filePath("log.txt"));
    EXPECT_EQ(ReadFileBytes(dir.filePath("log.txt")), "first");
    EXPECT_TRUE(ReadFileBytes(dir.filePath("missing")).isEmpty());
    EXPECT_TRUE(ReadFileBytes(dir.path()).isEmpty());
    EXPECT_TRUE(ReadFileBytes("/dev/zero").isEmpty()) << "a device has no end to read to";
    // Opening a pipe for reading normally blocks until somebody writes to it, so a reader that did
    // not check the file type would hang the test here.
    ASSERT_EQ(::mkfifo(QFile::encodeName(dir.filePath("fifo")).constData(), 0600), 0);
    EXPECT_TRUE(ReadFileBytes(dir.filePath("fifo")).isEmpty()) << "a pipe is not waited on";
    // Missing parent folders are not created.
    WriteFileBytes(QByteArray("x"), dir.filePath("no/folder/x"));   // silently left alone
    EXPECT_FALSE(QFile::exists(dir.filePath("no/folder/x")));

    WriteFileBytes(QByteArray("secret"), dir.filePath("key.bin"), 0600);
    struct stat st {};
    ASSERT_EQ(::stat(QFile::encodeName(dir.filePath("key.bin")).constData(), &st), 0);
    // The mask drops the file type bits, so just the permissions are compared.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
}

// The input box's history and the administration's reason lists: what the user typed is
// replaced whole or not at all, on the disk at once even while the start holds its files.
TEST(FileHelpers, TextLinesReplaceTheWholeFileOrLeaveItAsItWas)
{
    QTemporaryDir dir;
    const QString path = dir.filePath("history.txt");
    // Reads through a plain QFile, so that the tests see what is really on the disk. The marker
    // text tells a missing file from an empty one.
    auto onDisk = [&path] {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("<missing>");
    };
    // The expected 14 bytes are 2 for the mark and 6 for each line: one UTF-16 unit for the
    // letter, one for CR and one for LF. U+0431 is stored low byte first, as 31 04.
    ASSERT_TRUE(WriteTextLines({QStringLiteral("a"), QStringLiteral("\u0431")}, path));
    // UTF-16LE with its byte-order mark, every line ended by CR LF.
    EXPECT_EQ(onDisk(), QByteArray("\xFF\xFE" "a\0\r\0\n\0" "\x31\x04\r\0\n\0", 14));
    EXPECT_EQ(ReadTextLines(path), (QStringList{QStringLiteral("a"), QStringLiteral("\u0431")}));
    const QByteArray before = onDisk();
    {
        // The limit is 14 + 2 = 16 bytes, while the new list needs 2 + 50 * 60 = 3,002, so the
        // write fails after it has begun.
        const FileSizeLimit full(rlim_t(before.size()) + 2);
        EXPECT_FALSE(WriteTextLines(QStringList(50, QStringLiteral("a longer line of the history")), path));
    }
    EXPECT_EQ(onDisk(), before) << "a full disk leaves the old list whole";
    // Hidden files are listed too, so a leftover temporary file of the failed write would be
    // noticed.
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"history.txt"});

    hvHoldReplacements();
    EXPECT_TRUE(WriteTextLines({QStringLiteral("typed")}, path));
    EXPECT_FALSE(hvHeldReplacement(path));
    // The disk is read before the release, because afterwards a write that had been held back
    // could no longer be told from one made at once.
    EXPECT_EQ(onDisk(), QByteArray("\xFF\xFE" "t\0y\0p\0e\0d\0\r\0\n\0", 16));
    hvReleaseReplacements();
    EXPECT_FALSE(WriteTextLines({QStringLiteral("x")}, dir.filePath("no/folder/list.txt")));
    EXPECT_FALSE(WriteTextLines({QStringLiteral("x")}, QString()));
}

TEST(FileHelpers, EnvironmentExpansion)
{
    qputenv("HV_TEST_HOME", "/home/tester");
    qunsetenv("HV_TEST_UNSET");
    // An unknown name stays with its percent signs, but its closing percent may open the next
    // name. In the last case HV_TEST_UNSET is not found, so a%HV_TEST_UNSET is copied, and the
    // percent after it starts %HV_TEST_HOME%, which is replaced.
    struct Case { const char* in; const char* out; } cases[] = {
        {"no percent", "no percent"},
        {"%HV_TEST_HOME%/x", "/home/tester/x"},
        {"%HV_TEST_UNSET%/x", "%HV_TEST_UNSET%/x"},
        {"100%", "100%"},
        {"%%", "%%"},
        {"a%HV_TEST_UNSET%HV_TEST_HOME%", "a%HV_TEST_UNSET/home/tester"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ExpandEnvironmentText(c.in), QString(c.out)) << c.in;
    // Longer than the room the expansion has: the text comes back as it was.
    qputenv("HV_TEST_BIG", QByteArray(20000, 'b'));
    // Two values of 20,000 characters make 40,000. The result is the unexpanded text, not a part
    // of the expansion.
    EXPECT_EQ(ExpandEnvironmentText("%HV_TEST_BIG%%HV_TEST_BIG%"), "%HV_TEST_BIG%%HV_TEST_BIG%");
}

TEST(FileHelpers, FolderTreeListingAndDeletion)
{
    QTemporaryDir dir;
    const QString top = dir.path() + "/top/";
    ASSERT_TRUE(QDir().mkpath(top + "sub/deeper"));
    put(top + "a.txt", "1");
    put(top + "sub/b.TXT", "2");
    put(top + "sub/deeper/c.bin", "3");
    put(top + ".hidden", "4");

    // The old entry must be gone afterwards: the list is replaced, not added to. The folder itself
    // comes first, followed by the six entries below it, which makes 7.
    QStringList list{"stale"};
    ListFolderTree(list, top);
    EXPECT_EQ(list.first(), top);
    EXPECT_EQ(list.size(), 7);
    for (const char* p : {"a.txt", "sub/", "sub/b.TXT", "sub/deeper/", "sub/deeper/c.bin", ".hidden"})
        EXPECT_TRUE(list.contains(top + p)) << p;
    // Depth-first: a folder's contents follow the folder at once.
    const qsizetype sub = list.indexOf(top + "sub/");
    EXPECT_TRUE(list.at(sub + 1).startsWith(top + "sub/"));

    QStringList bases, names;
    int count = 0;
    // Each path is split at this length, the slash included: the first part goes to bases and the
    // rest to names at the same index.
    const int baseLength = int(dir.path().size()) + 1;
    ListFolderTreeLimited(top, baseLength, bases, count, 1000, "txt", names);
    EXPECT_EQ(count, 4);
    EXPECT_EQ(bases.size(), names.size());
    EXPECT_TRUE(names.contains("top/a.txt"));
    // The extension filter ignores case and applies to files only: b.TXT passes for txt and c.bin
    // does not, while the folder deeper is listed regardless.
    EXPECT_TRUE(names.contains("top/sub/b.TXT"));
    EXPECT_TRUE(names.contains("top/sub/deeper/"));
    EXPECT_FALSE(names.contains("top/sub/deeper/c.bin"));
    EXPECT_EQ(bases.first(), dir.path() + "/");

    bases.clear(); names.clear(); count = 0;
    // With a limit of 1 the listing stops after a single entry, although the tree holds more.
    ListFolderTreeLimited(top, baseLength, bases, count, 1, QString(), names);
    EXPECT_EQ(count, 1);
    EXPECT_EQ(names.size(), 1);

    // Read-only files and folders go too; a link's target stays.
    const QString outside = dir.path() + "/outside.txt";
    put(outside, "keep");
    ASSERT_TRUE(QFile::link(outside, top + "link"));
    QFile::setPermissions(top + "a.txt", QFileDevice::ReadOwner);
    // An ordinary user cannot remove c.bin from a folder without write permission, so the deletion
    // has to restore that permission first.
    QFile::setPermissions(top + "sub/deeper", QFileDevice::ReadOwner | QFileDevice::ExeOwner);
    EXPECT_TRUE(DeleteFolderTree(dir.path() + "/top"));
    EXPECT_FALSE(QFileInfo::exists(top));
    EXPECT_TRUE(QFile::exists(outside));
    // A folder that is not there counts as deleted.
    EXPECT_TRUE(DeleteFolderTree(dir.path() + "/nothing-here"));
}

TEST(CheckedFile, PrimaryThenSpare)
{
    QTemporaryDir dir;
    const QString primary = dir.filePath("data_0.hvcd");
    const QString spare = dir.filePath("data_1.hvcd");

    // Primary valid: returned, spare removed.
    WriteCheckedFile("content", primary, spare);
    EXPECT_EQ(ReadFileBytes(primary), checked("content"));
    EXPECT_TRUE(QFile::exists(spare));
    // The write leaves two equal copies. Once the primary has passed its digest check, reading
    // removes the spare.
    EXPECT_EQ(ReadCheckedFile(primary, spare), "content");
    EXPECT_FALSE(QFile::exists(spare));

    // Primary corrupt, spare valid: spare content, both stay.
    QByteArray bad = checked("content");
    // One changed letter is enough: the content no longer matches the digest behind it.
    bad[0] = 'C';
    put(primary, bad);
    put(spare, checked("content"));
    // Reading does not repair the primary, so the spare has to stay as the one valid copy.
    EXPECT_EQ(ReadCheckedFile(primary, spare), "content");
    EXPECT_TRUE(QFile::exists(primary));
    EXPECT_TRUE(QFile::exists(spare));

    // Both corrupt, too short or missing: empty.
    put(spare, bad);
    EXPECT_TRUE(ReadCheckedFile(primary, spare).isEmpty());
    EXPECT_TRUE(QFile::exists(primary) && QFile::exists(spare));
    // 15 bytes are one short of a digest, so there is nothing to check the content against.
    put(primary, QByteArray(15, 'x'));
    QFile::remove(spare);
    EXPECT_TRUE(ReadCheckedFile(primary, spare).isEmpty());
    EXPECT_TRUE(ReadCheckedFile(dir.filePath("none"), dir.filePath("none2")).isEmpty());

    // Exactly the digest of nothing: valid, empty content.
    put(primary, checked(QByteArray()));
    EXPECT_EQ(ReadFileBytes(primary).size(), 16);
    EXPECT_TRUE(ReadCheckedFile(primary, spare).isEmpty());
}
