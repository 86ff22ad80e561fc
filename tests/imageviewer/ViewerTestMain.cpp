// The viewer's test program: a QApplication on the offscreen platform, as the viewer runs.
#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

#include "tests/support/TestListeners.h"
#include "tests/support/TestProgramEnvironment.h"

int main(int argc, char** argv)
{
    SetTestProgramEnvironment();
    // No desktop bus (set above): "open with" falls back to the desktop's URL handler, which the
    // tests replace.
    QApplication app(argc, argv);
    // The viewer reads the shipped language files from the program folder beside build/tests.
    if (qEnvironmentVariableIsEmpty("HALVENOR_PROGRAM_FOLDER"))
        qputenv("HALVENOR_PROGRAM_FOLDER", QDir(QCoreApplication::applicationDirPath() + "/../bin").absolutePath().toUtf8());
    ::testing::InitGoogleTest(&argc, argv);
    InstallTestListeners();
    return RUN_ALL_TESTS();
}
