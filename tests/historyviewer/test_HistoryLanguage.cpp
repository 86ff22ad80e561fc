#include "client/foundation/text/ViewerLanguageFile.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>

TEST(HistoryLanguage, LooksUpTextsBySectionWhateverTheCase)
{
    ViewerLanguageFile lang(410, 400);
    lang.LoadFromBytes(QByteArray("\xEF\xBB\xBF"
                                  "==============================HISTORY=====\r\n"
                                  "Source\r\nEvents\r\n"
                                  "==============================Buttons=====\r\n"
                                  "OK\r\n"
                                  "==============================history=====\r\n"
                                  "second\r\n"
                                  "==============================Last=====\r\n"
                                  "a\r\nb\r\n"));
    EXPECT_EQ(lang.LangGroupsCount, 4);
    EXPECT_EQ(lang.GetLangText("History", 0), "Source");
    EXPECT_EQ(lang.GetLangText("hIsToRy", 1), "Events");
    // The section's last text is the line before the next header; a look-up past it is empty.
    EXPECT_EQ(lang.GetLangText("History", 2), "");
    // Two sections of one name: the first serves.
    EXPECT_EQ(lang.GetLangText("history", 0), "Source");
    // The last section runs to the end of the file.
    EXPECT_EQ(lang.GetLangText("Last", 1), "b");
    EXPECT_EQ(lang.GetLangText("Last", 2), "");
    EXPECT_EQ(lang.GetLangText("Missing", 0), "");
}

TEST(HistoryLanguage, FallsBackToAnyLanguageFileAndReportsMissingOnes)
{
    QTemporaryDir dir;
    const QString program = dir.path() + "/";
    ViewerLanguageFile lang(410, 400);
    // No Languages folder at all.
    EXPECT_EQ(lang.LoadLanguage(program, "English"), 410);
    EXPECT_EQ(StartupFolderCorruptedText(410), "Program's start-up folder is corrupted (410)");
    QDir().mkpath(program + "Languages");
    QFile f(program + "Languages/Other.lng");
    f.open(QIODevice::WriteOnly);
    f.write("==============================History=====\r\nQuelle\r\n");
    f.close();
    // The named file is missing: the first .lng file of the folder is used.
    EXPECT_EQ(lang.LoadLanguage(program, "English"), 0);
    EXPECT_EQ(lang.GetLangText("History", 0), "Quelle");
}

TEST(HistoryLanguage, AnUnreadableFallbackGivesTheViewersOwnCode)
{
    QTemporaryDir dir;
    const QString program = dir.path() + "/";
    QDir().mkpath(program + "Languages");
    // Far larger than any language file: listed, but not read.
    QFile f(program + "Languages/Huge.lng");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    ASSERT_TRUE(f.resize(17 * 1024 * 1024));
    f.close();
    ViewerLanguageFile history(410, 400);
    EXPECT_EQ(history.LoadLanguage(program, "English"), 400);
    // The image viewer reads the same files with codes of its own.
    ViewerLanguageFile image(411, 401);
    EXPECT_EQ(image.LoadLanguage(program, "English"), 401);
    EXPECT_EQ(image.LoadLanguage(program + "nowhere/", "English"), 411);
}

TEST(HistoryLanguage, ShippedEnglishHasTheViewerTexts)
{
    ViewerLanguageFile lang(410, 400);
    const QString program = QString::fromLocal8Bit(qgetenv("HALVENOR_PROGRAM_FOLDER")) + "/";
    ASSERT_EQ(lang.LoadLanguage(program, "English"), 0);
    EXPECT_EQ(lang.GetLangText("History", 36), "Halvenor History Viewer");
    EXPECT_EQ(lang.GetLangText("History", 1), "Events");
    EXPECT_FALSE(lang.GetLangText("History", 42).isEmpty());
    EXPECT_EQ(lang.GetLangText("MainWindow", 17), "The message was deleted by a moderator.");
}
