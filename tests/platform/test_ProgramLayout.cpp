// Where a program of the set finds its data and its companions, from its own folder alone: the
// build tree's one folder, or an installed layout below any root.
#include "platform/ProgramLayout.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

class ProgramLayoutTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(dir.isValid()); }
    // Makes the folders (relative to the scratch folder); the path of the first, with "/".
    QString make(const QStringList& folders)
    {
        for (const QString& f : folders)
            EXPECT_TRUE(QDir().mkpath(dir.path() + QLatin1Char('/') + f)) << f.toStdString();
        return folders.isEmpty() ? QString() : dir.path() + QLatin1Char('/') + folders.first() + QLatin1Char('/');
    }
    QString at(const QString& relative) const { return dir.path() + QLatin1Char('/') + relative; }

    QTemporaryDir dir;
};

}  // namespace

TEST_F(ProgramLayoutTest, EachPlaceAProgramMayRunFrom)
{
    const struct {
        const char* name;
        QStringList folders;   // made in a fresh root; the first is the program's own
        const char* data;      // relative to the root
        const char* companions;
    } cases[] = {
        // A build tree: everything in bin/, which holds the languages.
        {"build tree", {"build/bin", "build/bin/Languages"}, "build/bin/", "build/bin/"},
        // The installed client and an installed companion, below any root.
        {"installed client", {"opt/x/usr/bin", "opt/x/usr/share/halvenor", "opt/x/usr/lib/halvenor"},
         "opt/x/usr/share/halvenor/", "opt/x/usr/lib/halvenor/"},
        {"installed companion", {"opt/x/usr/lib/halvenor", "opt/x/usr/share/halvenor", "opt/x/usr/bin"},
         "opt/x/usr/share/halvenor/", "opt/x/usr/lib/halvenor/"},
        // A bin/ that holds the data is a program folder, even with an installed copy beside it.
        {"program folder in bin", {"usr/bin", "usr/bin/Languages", "usr/share/halvenor"}, "usr/bin/", "usr/bin/"},
        // No installed data beside it: the folder alone (which then says it is incomplete).
        {"bin without data", {"usr/bin", "usr/lib/halvenor"}, "usr/bin/", "usr/bin/"},
        {"companion without data", {"usr/lib/halvenor"}, "usr/lib/halvenor/", "usr/lib/halvenor/"},
        // Folders that only end like the installed ones are no installed layout.
        {"xbin", {"usr/xbin", "usr/share/halvenor"}, "usr/xbin/", "usr/xbin/"},
        {"lib/halvenor2", {"usr/lib/halvenor2", "usr/share/halvenor"}, "usr/lib/halvenor2/", "usr/lib/halvenor2/"},
        {"xlib/halvenor", {"usr/xlib/halvenor", "usr/share/halvenor"}, "usr/xlib/halvenor/", "usr/xlib/halvenor/"},
        // The data must be a folder.
        {"data is a file", {"usr/bin", "usr/share"}, "usr/bin/", "usr/bin/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        QTemporaryDir root;
        ASSERT_TRUE(root.isValid());
        for (const QString& f : c.folders)
            ASSERT_TRUE(QDir().mkpath(root.path() + QLatin1Char('/') + f));
        if (QLatin1String(c.name) == QLatin1String("data is a file")) {
            QFile file(root.path() + QStringLiteral("/usr/share/halvenor"));
            ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        }
        const QString own = root.path() + QLatin1Char('/') + c.folders.first();
        for (const QString& asGiven : {own, own + QLatin1Char('/')}) {
            const ProgramLayout layout = ProgramLayoutFor(asGiven);
            EXPECT_EQ(layout.DataFolder, root.path() + QLatin1Char('/') + QLatin1String(c.data)) << asGiven.toStdString();
            EXPECT_EQ(layout.CompanionFolder, root.path() + QLatin1Char('/') + QLatin1String(c.companions)) << asGiven.toStdString();
            EXPECT_EQ(layout.SingleFolder(), QLatin1String(c.data) == QLatin1String(c.companions));
        }
    }
}

// A path with "." and ".." in it (a program started by a relative or roundabout path) gives the
// same, clean folders.
TEST_F(ProgramLayoutTest, RoundaboutPathsGiveCleanFolders)
{
    make({"r/usr/bin", "r/usr/share/halvenor", "r/usr/lib/halvenor"});
    const ProgramLayout layout = ProgramLayoutFor(at(QStringLiteral("r/usr/lib/../bin/./")));
    EXPECT_EQ(layout.DataFolder, at(QStringLiteral("r/usr/share/halvenor/")));
    EXPECT_EQ(layout.CompanionFolder, at(QStringLiteral("r/usr/lib/halvenor/")));
}

// The running test program lies in the build tree's tests/ folder, where neither data nor an
// installed layout is: it is its own folder, as the multimedia module's tests rely on.
TEST(ProgramLayout, TheRunningProgramsFolderComesFromTheKernel)
{
    const QString own = RunningExecutableFolder();
    EXPECT_TRUE(own.endsWith(QLatin1Char('/')));
    EXPECT_TRUE(QFile::exists(own + QStringLiteral("platform"))) << own.toStdString();
    EXPECT_TRUE(ProgramLayoutFor(own).SingleFolder());
    EXPECT_EQ(DesktopEntryId(), QStringLiteral("chat.halvenor.halvenor"));
}
