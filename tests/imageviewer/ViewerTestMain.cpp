// The viewer's test program: a QApplication on the offscreen platform, as the viewer runs.
#include <QApplication>
#include <QDir>
#include <gtest/gtest.h>

#include "tests/support/TestListeners.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // No desktop bus in the tests: "open with" then falls back to the desktop's URL handler,
    // which the tests replace.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/halvenor-test-bus");
    QApplication app(argc, argv);
    // The viewer reads the shipped language files from the program folder beside build/tests.
    if (qEnvironmentVariableIsEmpty("HALVENOR_PROGRAM_FOLDER"))
        qputenv("HALVENOR_PROGRAM_FOLDER", QDir(QCoreApplication::applicationDirPath() + "/../bin").absolutePath().toUtf8());
    ::testing::InitGoogleTest(&argc, argv);
    InstallTestListeners();
    return RUN_ALL_TESTS();
}
