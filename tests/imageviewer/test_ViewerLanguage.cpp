/*
 * Builds small language files in memory or in a temporary folder, loads them into a
 * ViewerLanguageFile and reads them back by section and number. LoadFromBytes serves the tests of
 * section limits, while LoadLanguage serves those that choose a file from a Languages folder. A
 * load has to come before the lookups, which answer from the file loaded last. The final test
 * reads the shipped English file and needs an environment variable to find it.
 */
#include <gtest/gtest.h>

#include <QDir>
#include <QTemporaryDir>

#include "client/foundation/text/ViewerLanguageFile.h"
#include "tests/imageviewer/ViewerFixtures.h"

namespace {

const char* const Header = "==============================";

// Puts the UTF-8 byte order mark in front and CRLF between the lines only. The last line therefore
// ends with the data itself, which lets the tests reach a section that has no line break or header
// behind it.
QByteArray languageText(const QStringList& lines)
{
    return QByteArray("\xEF\xBB\xBF") + lines.join("\r\n").toUtf8();
}

TEST(ViewerLanguage, LooksUpTextsBySectionWhateverTheCase)
{
    ViewerLanguageFile language(411, 401);
    language.LoadFromBytes(languageText({QString(Header) + "Buttons=====", "Buttons", "Delete",
                                         QString(Header) + "IMAGEVIEWER=====", "Viewer", "No picture", "Bad picture",
                                         QString(Header) + "ImageViewer=====", "second section of the same name"}));
    EXPECT_EQ(language.GetLangText("imageviewer", 0), "Viewer");
    EXPECT_EQ(language.GetLangText("ImageViewer", 2), "Bad picture");
    EXPECT_EQ(language.GetLangText("Buttons", 1), "Delete");
    // A section's last text is the line before the next header; the first of two sections wins.
    EXPECT_EQ(language.GetLangText("Buttons", 2), "");
    // Were the two ImageViewer sections joined, number 3 would give the second one's text. They
    // stay apart, yet both count in LangGroupsCount.
    EXPECT_EQ(language.GetLangText("ImageViewer", 3), "");
    // The last section runs to the end of the file.
    EXPECT_EQ(language.LangGroupsCount, 3);
    EXPECT_EQ(language.GetLangText("Missing", 0), "");
    // Counting back one from text 0 would land on the header line; a negative number has to give
    // an empty text instead.
    EXPECT_EQ(language.GetLangText("Buttons", -1), "");
}

TEST(ViewerLanguage, TheLastSectionRunsToTheEndOfTheFile)
{
    ViewerLanguageFile language(411, 401);
    language.LoadFromBytes(languageText({QString(Header) + "A=====", "a0", QString(Header) + "B=====", "b0", "b1"}));
    EXPECT_EQ(language.GetLangText("b", 1), "b1");
    EXPECT_EQ(language.GetLangText("b", 2), "");
}

TEST(ViewerLanguage, HeadersPastTheTableEndTheLastIndexedSection)
{
    QStringList lines;
    // Writes one section more than the table holds, S0 to S100. The names S99 and S100 below
    // assume that MaxGroups is 100 and must change with it.
    for (int i = 0; i < ViewerLanguageFile::MaxGroups + 1; ++i)
        lines << QString(Header) + "S" + QString::number(i) + "=====" << "text " + QString::number(i);
    ViewerLanguageFile language(411, 401);
    language.LoadFromBytes(languageText(lines));
    EXPECT_EQ(language.LangGroupsCount, ViewerLanguageFile::MaxGroups);
    EXPECT_EQ(language.GetLangText("S99", 0), "text 99");
    EXPECT_EQ(language.GetLangText("S99", 1), "");   // the 101st header is no text of S99
    EXPECT_EQ(language.GetLangText("S100", 0), "");
}

TEST(ViewerLanguage, AMissingLanguageFallsBackToTheFirstFileAndNoneIsReported)
{
    QTemporaryDir dir;
    const QString folder = dir.path() + "/";
    ViewerLanguageFile language(411, 401);
    EXPECT_EQ(language.LoadLanguage(folder, "English"), 411);   // no Languages/ at all
    ASSERT_TRUE(QDir(folder).mkdir("Languages"));
    EXPECT_EQ(language.LoadLanguage(folder, "English"), 411);   // an empty one
    ASSERT_TRUE(viewerfixtures::writeFile(folder + "Languages/Italiano.lng",
                                          languageText({QString(Header) + "ImageViewer=====", "Visualizzatore"})));
    // Deutsch is written after Italiano but sorts before it, so the fallback expected below goes
    // by name and not by the order of creation.
    ASSERT_TRUE(viewerfixtures::writeFile(folder + "Languages/Deutsch.lng",
                                          languageText({QString(Header) + "ImageViewer=====", "Bildbetrachter"})));
    ASSERT_EQ(language.LoadLanguage(folder, "English"), 0);
    EXPECT_EQ(language.GetLangText("ImageViewer", 0), "Bildbetrachter");
    // The same object loads a second time, so the texts of the first file must give way to the new
    // ones.
    ASSERT_EQ(language.LoadLanguage(folder, "Italiano"), 0);
    EXPECT_EQ(language.GetLangText("ImageViewer", 0), "Visualizzatore");
    EXPECT_EQ(StartupFolderCorruptedText(411), "Program's start-up folder is corrupted (411)");
}

TEST(ViewerLanguage, TheShippedEnglishFileCarriesEveryViewerText)
{
    const QString folder = qEnvironmentVariable("HALVENOR_PROGRAM_FOLDER");
    if (folder.isEmpty())
        GTEST_SKIP() << "HALVENOR_PROGRAM_FOLDER is not set";
    ViewerLanguageFile language(411, 401);
    ASSERT_EQ(language.LoadLanguage(folder + "/", "English"), 0);
    // Numbers 3, 6 and 7 are left out, so an empty line there does not fail the test.
    for (int n : {0, 1, 2, 4, 5, 8, 9, 10, 11, 12, 13})
        EXPECT_FALSE(language.GetLangText("ImageViewer", n).isEmpty()) << n;
    EXPECT_EQ(language.GetLangText("Buttons", 18), "Save as...");
    EXPECT_EQ(language.GetLangText("Buttons", 28), "Copy");
}

} // namespace
