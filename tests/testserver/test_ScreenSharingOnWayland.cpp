// Screen sharing from a Wayland desktop, end to end with the real pieces: sway on its headless
// back end with software rendering, its own session bus, PipeWire with WirePlumber, the desktop
// portal with its wlroots screen-cast back end (configured to cast the one output without a
// dialog), all as an unprivileged user. ben's client runs there as a native Wayland program and
// shows a full-screen pattern; ann's client, under Xvfb, asks to see his screen through the test
// server, and the pattern's colours arrive in her picture. Then the cast is taken away (its back
// end ends, as when the monitor goes): ben's sharing ends as his own stop would, and ann sees
// the end.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "tests/support/E2eMediaRun.h"
#include "tests/support/HeadlessWayland.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPeer.h"
#include "tests/support/TestServer.h"
#include "tests/support/VirtualDisplay.h"

using e2emedia::ClientRun;

TEST(ScreenSharingOnWayland, ThePatternOnTheWaylandDesktopArrivesInTheViewersPictureAndALostCastEndsTheSharing)
{
    const QString missing = HeadlessWayland::Missing();
    if (!missing.isEmpty())
        GTEST_SKIP() << "blocked: " << missing.toStdString();
    HeadlessWayland desktop;
    ASSERT_TRUE(desktop.Start(QSize(1280, 720), testenv::sourceDir())) << desktop.Error().toStdString();
    testx11::VirtualDisplay annScreen;
    if (!annScreen.Start(QSize(1440, 900)))
        GTEST_SKIP() << "no Xvfb";
    TestServer server;
    ASSERT_TRUE(server.Listen());

    ClientRun ann, ben;
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    ASSERT_TRUE(e2emedia::PrepareClient(ann, dir.path(), QStringLiteral("ann")));
    ASSERT_TRUE(e2emedia::PrepareClient(ben, desktop.Folder(), QStringLiteral("ben")));
    ASSERT_TRUE(HeadlessWayland::GiveToUser(desktop.Folder()));
    ann.display = annScreen.Name();
    ben.runAs = HeadlessWayland::RunAs();
    ben.environment = desktop.Environment();
    ben.environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("wayland"));
    ben.environment.insert(QStringLiteral("DISPLAY"), QString());
    e2emedia::StartClient(ben, server.Address(), ann.name, {QStringLiteral("share-cast")});
    e2emedia::StartClient(ann, server.Address(), ben.name, {QStringLiteral("watch-pattern")});

    // Once ann has the pattern, the cast goes away.
    const bool seen = testpeer::PumpUntil(
        [&] {
            return e2emedia::Said(ann, QStringLiteral("the pattern's colours arrived")) || ann.process.state() == QProcess::NotRunning
                   || ben.process.state() == QProcess::NotRunning;
        },
        150000);
    const bool ended = seen && e2emedia::Said(ann, QStringLiteral("the pattern's colours arrived")) && desktop.EndScreenCastBackEnd();
    ASSERT_TRUE(e2emedia::WaitEnded({&ann, &ben}, ended ? 60000 : 1000)) << e2emedia::BothOutputs(ann, ben) << desktop.Logs().toStdString();
    ASSERT_TRUE(ended) << e2emedia::BothOutputs(ann, ben) << desktop.Logs().toStdString();
    ASSERT_TRUE(e2emedia::EndedClean(ann) && e2emedia::EndedClean(ben)) << e2emedia::BothOutputs(ann, ben) << desktop.Logs().toStdString();

    EXPECT_TRUE(e2emedia::Said(ben, QStringLiteral("capture: portal")));
    EXPECT_TRUE(e2emedia::Said(ben, QStringLiteral("the partner watches through the desktop's screen cast")));
    // ann's picture is ben's whole output (the colours she saw are in the test's record).
    const QString view = e2emedia::LineAfter(ann, QStringLiteral("view "));
    RecordProperty("view", view.toStdString());
    RecordProperty("sharer", e2emedia::LineAfter(ben, QStringLiteral("sharing ended:")).toStdString());
    EXPECT_TRUE(view.startsWith(QStringLiteral("1280x720 "))) << view.toStdString();
    // The lost cast ended the sharing on both sides and closed the portal's session.
    EXPECT_FALSE(e2emedia::LineAfter(ben, QStringLiteral("sharing ended:")).isNull());
    EXPECT_TRUE(e2emedia::Said(ben, QStringLiteral("the cast is closed")));
    EXPECT_FALSE(e2emedia::LineAfter(ann, QStringLiteral("sharing ended:")).isNull());
    EXPECT_TRUE(e2emedia::Said(ann, QStringLiteral("viewer closed")));
}
