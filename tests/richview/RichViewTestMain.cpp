// The main() of the rich view's tests: a QApplication on the offscreen platform, one device pixel
// per pixel, as the programs run.
#include <QApplication>
#include <gtest/gtest.h>

#include "tests/support/TestListeners.h"

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    InstallTestListeners();
    return RUN_ALL_TESTS();
}
