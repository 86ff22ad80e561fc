// Folders only their owner may enter, and the nearest place on a path that anybody may write to.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include "platform/PrivateFolder.h"

#include <sys/stat.h>

namespace {

int modeOf(const QString& path)
{
    return int(QFileInfo(path).permissions() & 0x7077);   // the owner's, group's and others' bits
}

constexpr int kOwnerOnly = 0x7000;

TEST(PrivateFolder, MadeClosedToOthersAndAnOpenOneOfOursIsClosed)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString root = dir.path() + QStringLiteral("/a");
    // Missing levels above it are made closed too.
    ASSERT_TRUE(MakePrivateFolder(root + QStringLiteral("/b/c/")));
    for (const char* level : {"/a", "/a/b", "/a/b/c"})
        EXPECT_EQ(modeOf(dir.path() + QLatin1String(level)), kOwnerOnly) << level;

    // Left open by an older start (or by hand): closed, and nothing else of its mode changes.
    const QString open = dir.path() + QStringLiteral("/open");
    ASSERT_TRUE(QDir().mkpath(open));
    ASSERT_TRUE(QFile::setPermissions(open, QFileDevice::Permissions(0x7775)));
    ASSERT_TRUE(MakePrivateFolder(open));
    EXPECT_EQ(modeOf(open), kOwnerOnly);
    // Only the group's read bit open: one step from closed is still open.
    ASSERT_TRUE(QFile::setPermissions(open, QFileDevice::Permissions(0x7740)));
    ASSERT_TRUE(MakePrivateFolder(open));
    EXPECT_EQ(modeOf(open), kOwnerOnly);

    // No path is no folder: not the working folder either.
    EXPECT_FALSE(MakePrivateFolder(QString()));

    // A file in the folder's place is no folder; a link to a folder is left as it is.
    const QString file = dir.path() + QStringLiteral("/file");
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    EXPECT_FALSE(MakePrivateFolder(file));
    const QString target = dir.path() + QStringLiteral("/target");
    ASSERT_TRUE(QDir().mkpath(target));
    ASSERT_TRUE(QFile::setPermissions(target, QFileDevice::Permissions(0x7755)));
    ASSERT_TRUE(QFile::link(target, dir.path() + QStringLiteral("/link")));
    EXPECT_TRUE(MakePrivateFolder(dir.path() + QStringLiteral("/link")));
    EXPECT_EQ(modeOf(target), 0x7055);
}

// The path itself or the nearest folder above it that all users may write to. The temporary
// folder is such a place on this machine or lies below one (or not at all): whatever it answers
// for the test's own folder is what everything inside it that is not open answers too.
TEST(PrivateFolder, TheNearestPlaceAnybodyMayWrite)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString base = QDir(dir.path()).canonicalPath();
    ASSERT_TRUE(QFile::setPermissions(base, QFileDevice::Permissions(0x7700)));
    const QString above = NearestPlaceAnybodyMayWrite(base);
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/closed/inner")));
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/open/inner")));
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/sticky/inner")));
    ASSERT_TRUE(QDir().mkpath(base + QStringLiteral("/group")));
    QFile::setPermissions(base + QStringLiteral("/closed"), QFileDevice::Permissions(0x7755));
    QFile::setPermissions(base + QStringLiteral("/open"), QFileDevice::Permissions(0x7777));
    // The temporary folder's own mode: open to all, with the sticky bit.
    ASSERT_EQ(::chmod(QFile::encodeName(base + QStringLiteral("/sticky")).constData(), 01777), 0);
    // Writable by its group only: not every user.
    QFile::setPermissions(base + QStringLiteral("/group"), QFileDevice::Permissions(0x7775));
    // Writable by others, not by the group: others are everybody else.
    ASSERT_EQ(::chmod(QFile::encodeName(base + QStringLiteral("/closed/inner")).constData(), 0702), 0);
    QFile file(base + QStringLiteral("/closed/program"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    QFile::setPermissions(file.fileName(), QFileDevice::Permissions(0x6666));
    const struct {
        QString path;
        QString expected;
    } cases[] = {
        {base + QStringLiteral("/open/inner/halvenor"), base + QStringLiteral("/open")},
        {base + QStringLiteral("/open/"), base + QStringLiteral("/open")},
        {base + QStringLiteral("/sticky/inner/halvenor"), base + QStringLiteral("/sticky")},
        {base + QStringLiteral("/closed/inner/halvenor"), base + QStringLiteral("/closed/inner")},
        {base + QStringLiteral("/closed/program"), base + QStringLiteral("/closed/program")},
        {base + QStringLiteral("/group/halvenor"), above},
        // Parts that do not exist are judged by the folders that would hold them.
        {base + QStringLiteral("/open/missing/deeper/halvenor"), base + QStringLiteral("/open")},
        {base + QStringLiteral("/closed/missing/halvenor"), above},
        {base + QStringLiteral("/open/inner/../../closed/halvenor"), above},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NearestPlaceAnybodyMayWrite(c.path), c.expected) << c.path.toStdString();
    // The system's own programs lie where only their owner writes.
    EXPECT_EQ(NearestPlaceAnybodyMayWrite(QStringLiteral("/usr/bin/env")), QString());
    EXPECT_EQ(NearestPlaceAnybodyMayWrite(QStringLiteral("/usr/bin/no-such-program")), QString());
}

}  // namespace
