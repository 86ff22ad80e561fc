// The shipped viewer program, started the way the client starts it: from the program folder
// (build/bin), with the client's command line and no variable naming the folder.
#include "historyviewer/LogFiles.h"
#include "HistoryFixtures.h"
#include "platform/IniFile.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>

using namespace fixture;

TEST(ViewerProgram, StartsFromTheProgramFolderAndShowsTheChosenHistory)
{
    const QString program = QDir::cleanPath(QCoreApplication::applicationDirPath() + "/../bin/halvenor-history-viewer");
    ASSERT_TRUE(QFileInfo(program).isExecutable()) << program.toStdString();
    QTemporaryDir dir;
    const QString hist = dir.path() + "/hist/";
    QDir().mkpath(hist + "acc/System");
    TMemIniFile ini(hist + "ViewerSettings.ini");
    ini.WriteString("Main", "CurrentUser", "acc");
    ini.UpdateFile();
    // A user's history with a damaged stretch: the viewer repairs it once it shows the user, which
    // it only gets to when it found its language file in its own folder (without it, the start
    // stops at an error box).
    const double now = VclNow();
    const QByteArray a = EncodeLogRecord(Text(now - 0.02, "ann", "hello")), b = EncodeLogRecord(Text(now - 0.01, "ann", "bye"));
    const QString log = MonthLog(hist, "acc", now - 0.02, false, "ann");
    WriteFile(log, a + QByteArray("\x01\x02 damage") + b);

    QProcess viewer;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.remove("HALVENOR_PROGRAM_FOLDER");
    env.insert("QT_QPA_PLATFORM", "offscreen");
    viewer.setProcessEnvironment(env);
    // Not the program folder: the viewer must not find its files by the working folder.
    viewer.setWorkingDirectory(dir.path());
    viewer.setProgram(program);
    viewer.setArguments({"-halvenor", "-ld", hist, "-language", "English", "-source", "user", "ann", "-monitor", "0"});
    viewer.start();
    ASSERT_TRUE(viewer.waitForStarted(10000));
    const QString copy = LogFiles::DamagedCopyPath(log);
    for (int i = 0; i < 600 && !(QFileInfo::exists(copy) && ReadFile(log) == a + b); ++i)
        QTest::qWait(50);
    EXPECT_EQ(viewer.state(), QProcess::Running) << viewer.readAllStandardError().toStdString();
    EXPECT_EQ(ReadFile(log), a + b);
    EXPECT_TRUE(QFileInfo::exists(copy));
    viewer.kill();
    viewer.waitForFinished(10000);
}
