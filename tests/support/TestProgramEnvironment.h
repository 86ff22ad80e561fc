#pragma once
// What every test program sets before its QApplication: the offscreen platform (unless the run
// names another), one device pixel per pixel, and no desktop bus. Without a bus address the
// desktop bus library starts one itself by forking the process; in a client a test starts under
// the sanitizers that fork can stop on an allocator lock another thread held, and the client
// hangs at start. The address leads nowhere, so nothing a test runs reaches the user's desktop.
#include <QtGlobal>

inline void SetTestProgramEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/halvenor-test-bus");
}
