// The main window and the board between two real clients, each its own process with its own
// profile, through the test server with its sample board: ann writes the welcome post's link into
// "main"; ben closes his main window, brings it back with a left click on the tray icon, and opens
// the post from the link in his chat: the post with its poll, pictures, file row and first page of
// comments, with no message box on the way.
#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QTemporaryDir>

#include "tests/support/E2eMediaRun.h"
#include "tests/support/TestServer.h"
#include "tests/support/TestServerBoardPosts.h"

using e2emedia::ClientRun;

TEST(BoardAndTrayBetweenClients, TheWindowComesBackFromTheTrayAndThePostOpensFromTheLinkInTheChat)
{
    QTemporaryDir dir;
    TestServer server;
    ClientRun ann, ben;
    ASSERT_TRUE(dir.isValid() && server.Listen() && e2emedia::PrepareClient(ann, dir.path(), QStringLiteral("ann"))
                && e2emedia::PrepareClient(ben, dir.path(), QStringLiteral("ben")));
    AddSampleBoardPosts(server);
    e2emedia::StartClient(ben, server.Address(), ann.name, {QStringLiteral("board")});
    e2emedia::StartClient(ann, server.Address(), ben.name, {QStringLiteral("post-link")});
    ASSERT_TRUE(e2emedia::WaitEnded({&ann, &ben})) << e2emedia::BothOutputs(ann, ben);
    const std::string log = e2emedia::BothOutputs(ann, ben);
    EXPECT_TRUE(e2emedia::EndedClean(ann)) << log;
    ASSERT_TRUE(e2emedia::EndedClean(ben)) << log;
    EXPECT_TRUE(ann.output.contains("ann: link written")) << log;
    EXPECT_TRUE(ben.output.contains("ben: main window: put away")) << log;
    EXPECT_TRUE(ben.output.contains("ben: main window: back in front")) << log;

    // The welcome post as the sample board holds it: two pictures, a poll of three answers, one
    // file with its row of icons, and the first page of its twelve comments.
    const QRegularExpression post(QStringLiteral(
        "^post 1: pictures (\\d+), poll answers (\\d+), files (\\d+), comments (\\d+) of (\\d+), file row icons (\\d+)$"));
    QRegularExpressionMatch found;
    for (const QString& line : QString::fromUtf8(ben.output).split(QLatin1Char('\n')))
        if (line.startsWith(QStringLiteral("ben: post ")) && (found = post.match(line.mid(5).trimmed())).hasMatch())
            break;
    ASSERT_TRUE(found.hasMatch()) << log;
    EXPECT_EQ(found.captured(1).toInt(), 2) << log;
    EXPECT_EQ(found.captured(2).toInt(), 3) << log;
    EXPECT_EQ(found.captured(3).toInt(), 1) << log;
    EXPECT_GT(found.captured(4).toInt(), 0) << log;
    EXPECT_EQ(found.captured(5).toInt(), 12) << log;
    EXPECT_GE(found.captured(6).toInt(), 4) << log;
    // Nothing was asked of either user on the way, and no picture was missing.
    EXPECT_FALSE(ben.output.contains("message box:")) << log;
    EXPECT_FALSE(ann.output.contains("message box:")) << log;
    EXPECT_EQ(e2emedia::LineAfter(ben, QStringLiteral("pictures missing: ")), QStringLiteral("0")) << log;
}
