// Video calls between two real clients, each its own process with its own profile, the test
// camera and the test sound devices, through the test server. Ann calls ben; each checks that the
// other's camera frames arrive and move on (the counter the test camera draws into each frame,
// read back from the picture shown); ben goes full screen and back, and picks a smaller size in
// the format dialog, which ann then sees; ann pauses her video and ben sees it stop, then he
// pauses his and she sees that; she hangs up. The same with the direct path blocked, where both
// turn to the server's relay. Last, ann sends her desktop (on a virtual display of its own) and
// ben sees its size and a coloured patch on it.
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include "tests/support/E2eMediaRun.h"
#include "tests/support/TestServer.h"
#include "tests/support/TestServerCalls.h"
#include "tests/support/VirtualDisplay.h"

using e2emedia::ClientRun;

namespace {

struct VideoRun {
    QTemporaryDir dir;
    TestServer server;
    ClientRun ann, ben;

    bool Prepare(bool directPathBlocked)
    {
        if (!dir.isValid() || !server.Listen() || !e2emedia::PrepareClient(ann, dir.path(), QStringLiteral("ann"))
            || !e2emedia::PrepareClient(ben, dir.path(), QStringLiteral("ben")))
            return false;
        CallOptions(server).DirectPathBlocked = directPathBlocked;
        for (ClientRun* run : {&ann, &ben})
            run->environment.insert(QStringLiteral("HALVENOR_CAMERA"), QStringLiteral("test"));
        return true;
    }
    bool Run(const QString& annRole, const QString& benRole)
    {
        e2emedia::StartClient(ben, server.Address(), ann.name, {benRole});
        e2emedia::StartClient(ann, server.Address(), ben.name, {annRole});
        return e2emedia::WaitEnded({&ann, &ben}, 150000);
    }
};

void expectVideoBothWays(const VideoRun& run, bool relayed)
{
    const std::string both = e2emedia::BothOutputs(run.ann, run.ben);
    ASSERT_TRUE(e2emedia::EndedClean(run.ann)) << both;
    ASSERT_TRUE(e2emedia::EndedClean(run.ben)) << both;
    for (const ClientRun* r : {&run.ann, &run.ben}) {
        const QString who = r->name + QStringLiteral(": ");
        EXPECT_TRUE(r->output.contains((who + QStringLiteral("saw the partner's camera")).toUtf8())) << both;
        EXPECT_TRUE(r->output.contains((who + QStringLiteral("the partner's video stopped")).toUtf8())) << both;
        EXPECT_EQ(e2emedia::LineAfter(*r, QStringLiteral("path: ")),
                  relayed ? QStringLiteral("relay 1") : QStringLiteral("relay 0"))
            << both;
    }
    EXPECT_TRUE(run.ben.output.contains("ben: full screen on and off")) << both;
    EXPECT_TRUE(run.ben.output.contains("ben: chose 160x120")) << both;
    EXPECT_TRUE(run.ann.output.contains("ann: saw the partner's frames at 160x120")) << both;
    EXPECT_TRUE(run.ann.output.contains("ann: hung up")) << both;
    EXPECT_TRUE(run.ben.output.contains("ben: the partner hung up")) << both;
    // With the call over, each side's own window stays open until its user closes it, but its
    // camera (and microphone) no longer captures.
    for (const ClientRun* r : {&run.ann, &run.ben}) {
        EXPECT_EQ(e2emedia::LineAfter(*r, QStringLiteral("call window: ")), QStringLiteral("open")) << both;
        EXPECT_EQ(e2emedia::LineAfter(*r, QStringLiteral("capture after the call: ")), QStringLiteral("stopped")) << both;
    }
}

}  // namespace

TEST(VideoCallsBetweenClients, EachSeesTheOthersCameraAndTheirChoicesReachTheOther)
{
    VideoRun run;
    ASSERT_TRUE(run.Prepare(false));
    ASSERT_TRUE(run.Run(QStringLiteral("video-call"), QStringLiteral("video-answer")))
        << e2emedia::BothOutputs(run.ann, run.ben);
    expectVideoBothWays(run, false);
}

TEST(VideoCallsBetweenClients, WithTheDirectPathBlockedTheFramesGoThroughTheRelay)
{
    VideoRun run;
    ASSERT_TRUE(run.Prepare(true));
    ASSERT_TRUE(run.Run(QStringLiteral("video-call"), QStringLiteral("video-answer")))
        << e2emedia::BothOutputs(run.ann, run.ben);
    expectVideoBothWays(run, true);
}

TEST(VideoCallsBetweenClients, AnnSendsHerDesktopAndBenSeesIt)
{
    testx11::VirtualDisplay display;
    if (!display.Start())
        GTEST_SKIP() << "no virtual display";
    VideoRun run;
    ASSERT_TRUE(run.Prepare(false));
    // Ann's client runs on the virtual display, so her desktop is a real screen.
    run.ann.display = display.Name();
    ASSERT_TRUE(run.Run(QStringLiteral("desktop-call"), QStringLiteral("desktop-answer")))
        << e2emedia::BothOutputs(run.ann, run.ben);
    const std::string both = e2emedia::BothOutputs(run.ann, run.ben);
    EXPECT_TRUE(e2emedia::EndedClean(run.ann)) << both;
    ASSERT_TRUE(e2emedia::EndedClean(run.ben)) << both;
    EXPECT_EQ(e2emedia::LineAfter(run.ben, QStringLiteral("saw the partner's desktop ")), QStringLiteral("800x600")) << both;
    EXPECT_TRUE(run.ann.output.contains("ann: the partner hung up")) << both;
}
