// Names from outside opened below a folder: links put in the folder (to a sibling whose name
// starts with the folder's, to a place elsewhere, to a file) are never followed, ".." never
// climbs out, and both the kernel's one-step resolution and the walk older kernels get say the
// same.
#include "platform/ConfinedFolder.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <gtest/gtest.h>

#include <cerrno>
#include <fcntl.h>
#include <linux/openat2.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace {

// Says how names below the folder get resolved in a run: Kernel leaves the seam unset, Walk sets
// it to answer false. Each Confined test is instantiated once for either value, so both ways must
// meet the same expectations.
enum class Resolution { Kernel, Walk };

// in/ is the folder; in2/ shares its name's start, out/ lies elsewhere. Inside in/: a real
// folder sub/, and links to each of them and to a file in the sibling.
class Confined : public ::testing::TestWithParam<Resolution> {
protected:
    // Builds the tree anew for each test and opens the folder last, when all links are in place. A
    // failed ASSERT here ends the setup and keeps the test body from running.
    void SetUp() override
    {
        // Asks the kernel directly, not through ConfinedFolder, whether openat2 exists. Only
        // ENOSYS skips the test; with another error the test still runs and shows what the folder
        // makes of it.
        if (GetParam() == Resolution::Kernel) {
            // Must be zeroed: openat2 refuses a mode left non-zero when nothing is created.
            open_how how{};
            how.flags = O_PATH;
            how.resolve = RESOLVE_BENEATH;
            const long fd = ::syscall(SYS_openat2, AT_FDCWD, ".", &how, sizeof how);
            if (fd < 0 && errno == ENOSYS)
                GTEST_SKIP() << "this kernel has no openat2; the walk is tested on its own";
            if (fd >= 0)
                ::close(int(fd));
        } else {
            // Answering false turns the one-step resolution down, which leaves the walk; the count
            // lets expectResolution() prove that the question was asked. The lambda holds this, so
            // TearDown has to take it out before the fixture goes.
            testseams::SetBeneathResolutionSeam([this] {
                ++walks;
                return false;
            });
        }
        root = dir.path() + QStringLiteral("/in");
        for (const char* folder : {"in/sub", "in2", "out"})
            ASSERT_TRUE(QDir().mkpath(dir.path() + QLatin1Char('/') + QLatin1String(folder)));
        // The known content lets siblingTarget() notice a file emptied, overwritten or removed
        // through fileLink.
        QFile target(dir.path() + QStringLiteral("/in2/target.txt"));
        ASSERT_TRUE(target.open(QIODevice::WriteOnly));
        target.write("sibling's own");
        target.close();
        // Relative targets count from in/, where the links lie: "../in2" is the sibling and "sub"
        // is in/sub. The last one stays inside the folder, to show that even a harmless target is
        // not followed.
        const struct {
            const char* link;
            QString to;
        } links[] = {
            {"sibling", QStringLiteral("../in2")},
            {"siblingAbsolute", dir.path() + QStringLiteral("/in2")},
            {"out", dir.path() + QStringLiteral("/out")},
            {"fileLink", QStringLiteral("../in2/target.txt")},
            {"inward", QStringLiteral("sub")},
        };
        for (const auto& l : links)
            ASSERT_TRUE(QFile::link(l.to, root + QLatin1Char('/') + QLatin1String(l.link))) << l.link;
        ASSERT_TRUE(folder.Open(root));
    }
    void TearDown() override { testseams::SetBeneathResolutionSeam(nullptr); }

    // Everything below the temporary folder that is not below in/, except what SetUp made.
    QStringList outside() const
    {
        QStringList out;
        // Links are listed but not entered, as FollowSymlinks is not given; otherwise in/out and
        // in/sibling would be walked as well.
        for (QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                             QDirIterator::Subdirectories);
             it.hasNext();) {
            // Cuts off the temporary path and its "/", leaving for example "in2/x.txt". The test
            // below compares with "in/", slash included, so that this name is reported and not
            // taken for something inside in/.
            const QString rel = it.next().mid(dir.path().size() + 1);
            if (!rel.startsWith(QLatin1String("in/")) && rel != QLatin1String("in") && rel != QLatin1String("in2")
                && rel != QLatin1String("out") && rel != QLatin1String("in2/target.txt"))
                out.append(rel);
        }
        return out;
    }
    QByteArray siblingTarget() const
    {
        QFile f(dir.path() + QStringLiteral("/in2/target.txt"));
        // A file that cannot be read gives a text that differs from the expected content, so a
        // removal fails the comparison too.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray("(gone)");
    }
    // The walk ran when asked for, and only then.
    void expectResolution()
    {
        // Kernel runs set no seam and walks stays 0 there, so only Walk runs have something to
        // check.
        if (GetParam() == Resolution::Walk) {
            EXPECT_GT(walks, 0) << "the walk was never asked for";
        }
    }

    QTemporaryDir dir;
    QString root;
    ConfinedFolder folder;
    int walks = 0;
};

struct OpenCase {
    // Serves both as the path to open and as the content written, so each file tells which case
    // made it.
    const char* name;
    const char* landsAs;   // below in/; nullptr: refused
};

}  // namespace

TEST_P(Confined, NewFilesLandOnlyBelowTheFolder)
{
    // "sub/../back.txt" goes down one level and up one, ending in in/back.txt.
    // "sub/../../in2/x.txt" goes up once more than it went down and is refused. "inward/x.txt"
    // would end in in/sub, yet is refused because a link lies on the way.
    const OpenCase cases[] = {
        {"plain.txt", "plain.txt"},
        {"sub/deeper.txt", "sub/deeper.txt"},
        {"sub/../back.txt", "back.txt"},
        {"./sub/./dot.txt", "sub/dot.txt"},
        {"sibling/x.txt", nullptr},
        {"siblingAbsolute/x.txt", nullptr},
        {"out/x.txt", nullptr},
        {"inward/x.txt", nullptr},
        {"fileLink", nullptr},
        {"../in2/x.txt", nullptr},
        {"sub/../../in2/x.txt", nullptr},
        {"..", nullptr},
        {"/tmp/x.txt", nullptr},
        {"", nullptr},
    };
    for (const OpenCase& c : cases) {
        // With O_TRUNC a followed fileLink would empty the sibling's file, which the
        // siblingTarget() check at the end would show.
        const int fd = folder.OpenFile(QString::fromUtf8(c.name), O_WRONLY | O_CREAT | O_TRUNC);
        // Written before the expectation is looked at: a file opened against it then leaves its
        // name behind, for outside() and siblingTarget() to find.
        if (fd >= 0) {
            EXPECT_EQ(::write(fd, c.name, strlen(c.name)), ssize_t(strlen(c.name)));
            ::close(fd);
        }
        if (!c.landsAs) {
            EXPECT_LT(fd, 0) << c.name;
            continue;
        }
        EXPECT_GE(fd, 0) << c.name << ": " << strerror(errno);
        // Read back by its plain path: "./sub/./dot.txt" must be found as in/sub/dot.txt, holding
        // the name as it was asked for.
        QFile written(root + QLatin1Char('/') + QLatin1String(c.landsAs));
        ASSERT_TRUE(written.open(QIODevice::ReadOnly)) << c.name;
        EXPECT_EQ(written.readAll(), QByteArray(c.name));
    }
    EXPECT_EQ(outside(), QStringList());
    EXPECT_EQ(siblingTarget(), QByteArray("sibling's own"));
    expectResolution();
}

// One level of a folder opened as the folder: a real folder is, a link (wherever it points) or
// anything but one plain name is not, and names opened below it land in it.
TEST_P(Confined, ALevelIsOpenedOnlyWhenItIsARealFolder)
{
    // "sub/" and "sub/.." begin with a real folder but are more than one plain name, and so
    // refused like "." and the empty name.
    const struct {
        const char* level;
        bool opens;
    } cases[] = {
        {"sub", true},
        {"sibling", false},
        {"siblingAbsolute", false},
        {"out", false},
        {"inward", false},
        {"fileLink", false},
        {"missing", false},
        {"..", false},
        {".", false},
        {"", false},
        {"sub/", false},
        {"sub/..", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.level);
        // A new object for each row, so that IsOpen() tells of this call alone and not of a folder
        // opened by an earlier row.
        ConfinedFolder level;
        ASSERT_EQ(level.OpenLevel(root + QLatin1Char('/'), QString::fromUtf8(c.level)), c.opens);
        EXPECT_EQ(level.IsOpen(), c.opens);
        if (!c.opens)
            continue;
        // OpenLevel gives a path ending in "/", while Open keeps the path as it was given.
        EXPECT_EQ(level.Path(), root + QStringLiteral("/sub/"));
        const int fd = level.OpenFile(QStringLiteral("in-level.txt"), O_WRONLY | O_CREAT | O_EXCL);
        ASSERT_GE(fd, 0) << strerror(errno);
        ::close(fd);
        EXPECT_TRUE(QFileInfo(root + QStringLiteral("/sub/in-level.txt")).isFile());
    }
    // The folder above may be given without its "/".
    ConfinedFolder level;
    EXPECT_TRUE(level.OpenLevel(root, QStringLiteral("sub")));
    EXPECT_EQ(level.Path(), root + QStringLiteral("/sub/"));
    EXPECT_EQ(outside(), QStringList());
    EXPECT_EQ(siblingTarget(), QByteArray("sibling's own"));
    expectResolution();
}

TEST_P(Confined, RefusalsSayWhyAsTheKernelDoes)
{
    // More than one error is allowed where a link stands in the middle of the name: it may be
    // reported as a link (ELOOP) or as something that is no folder (ENOTDIR). Names that climb out
    // or start at "/" give EXDEV, as openat2 does under RESOLVE_BENEATH.
    const struct {
        const char* name;
        int flags;
        std::initializer_list<int> errors;
    } cases[] = {
        {"../x", O_WRONLY | O_CREAT, {EXDEV}},
        {"sub/../../x", O_WRONLY | O_CREAT, {EXDEV}},
        {"/x", O_WRONLY | O_CREAT, {EXDEV}},
        {"sibling/x", O_WRONLY | O_CREAT, {ELOOP, ENOTDIR}},
        {"fileLink", O_WRONLY, {ELOOP}},
        {"missing/x", O_WRONLY | O_CREAT, {ENOENT}},
        {"plain-missing.txt", O_RDONLY, {ENOENT}},
    };
    for (const auto& c : cases) {
        // Cleared so that an error left by the row before cannot pass for this one's.
        errno = 0;
        EXPECT_EQ(folder.OpenFile(QString::fromUtf8(c.name), c.flags), -1) << c.name;
        // Kept before the check and its message make calls that could change errno.
        const int err = errno;
        EXPECT_NE(std::find(c.errors.begin(), c.errors.end(), err), c.errors.end()) << c.name << ": " << strerror(err);
    }
    // An existing file refuses a new creation with EEXIST, which callers take as "ask first".
    const int fd = folder.OpenFile(QStringLiteral("once.txt"), O_WRONLY | O_CREAT | O_EXCL);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_EQ(folder.OpenFile(QStringLiteral("once.txt"), O_WRONLY | O_CREAT | O_EXCL), -1);
    EXPECT_EQ(errno, EEXIST);
    expectResolution();
}

TEST_P(Confined, StatDescribesALinkWithoutFollowingIt)
{
    struct stat status {};
    ASSERT_TRUE(folder.Stat(QStringLiteral("fileLink"), status));
    EXPECT_TRUE(S_ISLNK(status.st_mode));
    ASSERT_TRUE(folder.Stat(QStringLiteral("sub"), status));
    EXPECT_TRUE(S_ISDIR(status.st_mode));
    // Only the last part of a name may be a link; here it comes earlier, so the call fails
    // although the file exists.
    EXPECT_FALSE(folder.Stat(QStringLiteral("sibling/target.txt"), status));
    EXPECT_FALSE(folder.Stat(QStringLiteral("nothing"), status));
    EXPECT_EQ(errno, ENOENT);
    expectResolution();
}

TEST_P(Confined, FoldersAreMadeOnlyBelowTheFolderAndNeverThroughALink)
{
    // One call makes all three levels, and the "/" at the end is accepted.
    EXPECT_TRUE(folder.MakeFolders(QStringLiteral("a/b/c/")));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/a/b/c")).isDir());
    // Made again: nothing to do, still true.
    EXPECT_TRUE(folder.MakeFolders(QStringLiteral("a/b")));
    // "a/../../made" needs the folder a made above: it enters a, returns to in/, then tries to
    // leave it.
    for (const char* refused : {"sibling/made", "siblingAbsolute/made", "out/made", "inward/made", "fileLink/made",
                                "a/../../made", "../in2/made", "/tmp/made"})
        EXPECT_FALSE(folder.MakeFolders(QString::fromUtf8(refused))) << refused;
    EXPECT_EQ(outside(), QStringList());
    // Following "inward" would have made in/sub/made, which outside() leaves out since it lies
    // below in/; hence a check of its own.
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/sub/made")));
}

TEST_P(Confined, RemovingTakesTheLinkItselfAndNothingBeyondIt)
{
    EXPECT_FALSE(folder.RemoveFile(QStringLiteral("sibling/target.txt")));
    EXPECT_EQ(siblingTarget(), QByteArray("sibling's own"));
    EXPECT_TRUE(folder.RemoveFile(QStringLiteral("fileLink")));
    // Asks about the link itself, since exists() would follow it and speak of the target.
    EXPECT_FALSE(QFileInfo(root + QStringLiteral("/fileLink")).isSymLink());
    EXPECT_EQ(siblingTarget(), QByteArray("sibling's own"));
    // RemoveFile takes no folders, with or without the "/" at the end.
    EXPECT_FALSE(folder.RemoveFile(QStringLiteral("sub")));
    EXPECT_FALSE(folder.RemoveFile(QStringLiteral("sub/")));
    EXPECT_TRUE(QFileInfo(root + QStringLiteral("/sub")).isDir());
    // Shows that a name with a real folder in it can be removed, so the refusal of
    // "sibling/target.txt" is owed to the link.
    const int fd = folder.OpenFile(QStringLiteral("sub/made.txt"), O_WRONLY | O_CREAT);
    ASSERT_GE(fd, 0);
    ::close(fd);
    EXPECT_TRUE(folder.RemoveFile(QStringLiteral("sub/made.txt")));
    EXPECT_FALSE(QFileInfo::exists(root + QStringLiteral("/sub/made.txt")));
}

// The lambda puts the name of the resolution at the end of each test's name in place of an index.
INSTANTIATE_TEST_SUITE_P(Platform, Confined, ::testing::Values(Resolution::Kernel, Resolution::Walk),
                         [](const auto& info) { return info.param == Resolution::Kernel ? "Kernel" : "Walk"; });

TEST(ConfinedFolderState, NothingOpensWithoutAFolder)
{
    ConfinedFolder none;
    EXPECT_FALSE(none.IsOpen());
    EXPECT_EQ(none.OpenFile(QStringLiteral("x"), O_RDONLY), -1);
    // Without a folder the error is EBADF, which tells this state from a name that is missing or
    // refused.
    EXPECT_EQ(errno, EBADF);
    EXPECT_FALSE(none.MakeFolders(QStringLiteral("x")));
    EXPECT_FALSE(none.RemoveFile(QStringLiteral("x")));
    EXPECT_FALSE(none.Open(QString()));
    QTemporaryDir dir;
    EXPECT_FALSE(none.Open(dir.path() + QStringLiteral("/missing")));
    QFile file(dir.path() + QStringLiteral("/file"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    EXPECT_FALSE(none.Open(file.fileName())) << "a file is not a folder";
    // The same object still opens after three failed attempts.
    ASSERT_TRUE(none.Open(dir.path()));
    EXPECT_EQ(none.Path(), dir.path());
    none.Close();
    EXPECT_FALSE(none.IsOpen());
    EXPECT_TRUE(none.Path().isEmpty());
}
