// The viewer's test program: a QApplication on the offscreen platform, as the viewer runs.
#include <QApplication>
#include <gtest/gtest.h>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    // No desktop bus in the tests: "open with" then falls back to the desktop's URL handler,
    // which the tests replace.
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/halvenor-test-bus");
    QApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
