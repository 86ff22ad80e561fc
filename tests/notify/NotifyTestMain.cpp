// The notifier's test program: a QApplication on the offscreen platform, as CI runs it.
#include <QApplication>
#include <gtest/gtest.h>

#include "tests/support/TestListeners.h"
#include "tests/support/TestProgramEnvironment.h"

int main(int argc, char** argv)
{
    SetTestProgramEnvironment();
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    InstallTestListeners();
    return RUN_ALL_TESTS();
}
