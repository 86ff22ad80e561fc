// Showing a file in the file manager against a file manager of the test's own on a private bus:
// it is asked to show the file itself (so that it is selected there); where no file manager
// answers, or no bus is there at all, the fallback opens the folder instead.
#include <gtest/gtest.h>

#include <QUrl>

#include "platform/ShowInFolder.h"
#include "tests/support/FakeScreenSaver.h"
#include "tests/support/TestPeer.h"

namespace {

struct BusReset {
    ~BusReset() { showinfolder::SetBusAddress(QString()); }
};

}  // namespace

TEST(ShowInFolder, AFileManagerIsAskedToShowTheFileItself)
{
    FakeScreenSaver desktop;
    if (!desktop.Start(false))
        GTEST_SKIP() << "no dbus-daemon";
    ASSERT_TRUE(desktop.ServeFileManager());
    BusReset reset;
    showinfolder::SetBusAddress(desktop.Address());
    int fallbacks = 0;
    const QString path = QStringLiteral("/tmp/received files/report #1.pdf");
    showinfolder::ShowItem(path, [&] { ++fallbacks; });
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !desktop.fileManager.shown.isEmpty(); }, 5000)) << "never asked";
    ASSERT_EQ(desktop.fileManager.shown.size(), 1);
    ASSERT_EQ(desktop.fileManager.shown[0].size(), 1);
    EXPECT_EQ(QUrl(desktop.fileManager.shown[0][0]).toLocalFile(), path);
    // The answer came back as success: nothing else is opened.
    testpeer::PumpFor(50);
    EXPECT_EQ(fallbacks, 0);
}

TEST(ShowInFolder, WithoutAFileManagerOrABusTheFallbackRuns)
{
    FakeScreenSaver desktop;
    if (!desktop.Start(false))
        GTEST_SKIP() << "no dbus-daemon";
    BusReset reset;
    struct Case {
        const char* name;
        QString address;
    } cases[] = {{"a bus without a file manager", desktop.Address()},
                 {"no bus at all", QStringLiteral("unix:path=/nonexistent/halvenor-test-bus")}};
    for (const Case& c : cases) {
        showinfolder::SetBusAddress(c.address);
        int fallbacks = 0;
        showinfolder::ShowItem(QStringLiteral("/tmp/a.txt"), [&] { ++fallbacks; });
        EXPECT_TRUE(testpeer::PumpUntil([&] { return fallbacks == 1; }, 10000)) << c.name;
        testpeer::PumpFor(50);
        EXPECT_EQ(fallbacks, 1) << c.name;
    }
}
