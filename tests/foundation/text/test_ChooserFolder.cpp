// Where file choosers open: the last folder chosen in, else the home folder; never the working
// folder, and a suggested name never moves the chooser elsewhere.
#include "client/foundation/text/ChooserFolder.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// The remembered folder belongs to the whole process, so it is reset before each test and again
// after it, and nothing carries over into other tests.
class ChooserFolderTest : public ::testing::Test {
protected:
    void SetUp() override { chooserfolder::Reset(); }
    void TearDown() override { chooserfolder::Reset(); }
};

TEST_F(ChooserFolderTest, FirstChooserOpensAtHomeNotInTheWorkingFolder)
{
    QTemporaryDir elsewhere;
    ASSERT_TRUE(elsewhere.isValid());
    const QString working = QDir::currentPath();
    ASSERT_TRUE(QDir::setCurrent(elsewhere.path()));
    // An EXPECT lets the test go on after a mismatch, so the working folder, which is also
    // process-wide, is put back in either case.
    EXPECT_EQ(chooserfolder::StartFolder(), QDir::homePath());
    QDir::setCurrent(working);
}

TEST_F(ChooserFolderTest, AChosenFileOrFolderIsWhereTheNextOneOpens)
{
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString inner = dir.path() + QStringLiteral("/inner");
    ASSERT_TRUE(QDir().mkpath(inner));
    // The photo itself is never created: only its folder has to exist.
    chooserfolder::RememberFile(inner + QStringLiteral("/photo.jpg"));
    EXPECT_EQ(chooserfolder::StartFolder(), inner);
    chooserfolder::RememberFile(QString());  // a cancelled chooser changes nothing
    EXPECT_EQ(chooserfolder::StartFolder(), inner);
    chooserfolder::RememberFolder(dir.path());
    // The folder comes back in its cleaned form, so the expected path is cleaned too.
    EXPECT_EQ(chooserfolder::StartFolder(), QDir::cleanPath(dir.path()));
    chooserfolder::RememberFolder(QString());
    EXPECT_EQ(chooserfolder::StartFolder(), QDir::cleanPath(dir.path()));
}

TEST_F(ChooserFolderTest, ARemovedFolderFallsBackToHome)
{
    QString gone;
    {
        QTemporaryDir dir;
        ASSERT_TRUE(dir.isValid());
        gone = dir.path();
        chooserfolder::RememberFolder(gone);
        EXPECT_EQ(chooserfolder::StartFolder(), QDir::cleanPath(gone));
    }
    // The temporary folder was deleted at the end of the block. Whether the remembered folder
    // still exists is therefore decided when a chooser asks, not when the folder is stored.
    EXPECT_EQ(chooserfolder::StartFolder(), QDir::homePath());
}

TEST_F(ChooserFolderTest, ASuggestedNameKeepsOnlyItsLastPart)
{
    const QString home = QDir::homePath();
    struct Case {
        QString suggested;
        QString expected;
    };
    // The part after the last slash is joined to the start folder, so ../../etc/passwd leaves only
    // passwd. A last part of .. names no file and would lead to the parent of home, so the folder
    // alone is returned, as for an empty name.
    const Case cases[] = {
        {QStringLiteral("report.txt"), home + QStringLiteral("/report.txt")},
        {QStringLiteral("../../etc/passwd"), home + QStringLiteral("/passwd")},
        {QStringLiteral("/tmp/x/y.png"), home + QStringLiteral("/y.png")},
        {QStringLiteral(".."), home},
        {QString(), home},
    };
    for (const Case& c : cases)
        EXPECT_EQ(chooserfolder::StartPath(c.suggested), c.expected) << c.suggested.toStdString();
}

}  // namespace
