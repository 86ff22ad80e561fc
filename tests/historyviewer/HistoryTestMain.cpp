// The viewer's test program: a QApplication on the offscreen platform, as the viewer runs.
#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

#include <limits>

#include "historyviewer/TfLogViewerMain.h"
#include "tests/support/TestListeners.h"
#include "tests/support/TestProgramEnvironment.h"

int main(int argc, char** argv)
{
    SetTestProgramEnvironment();
    QApplication app(argc, argv);
    // The viewer reads the shipped language files from the program folder beside build/tests.
    if (qEnvironmentVariableIsEmpty("HALVENOR_PROGRAM_FOLDER"))
        qputenv("HALVENOR_PROGRAM_FOLDER", QDir(QCoreApplication::applicationDirPath() + "/../bin").absolutePath().toUtf8());
    // The guard on the viewer's own size would measure this program, which holds what every test
    // before the running one left; the guard's own test sets a limit of its own.
    TfLogViewerMain::WorkingSetLimit = std::numeric_limits<qint64>::max();
    ::testing::InitGoogleTest(&argc, argv);
    InstallTestListeners();
    return RUN_ALL_TESTS();
}
