// A board post from the test server over loopback, drawn by the board window: its poll voted on
// and answered with the results, as the server counts them.
#include <gtest/gtest.h>
#include <QTest>
#include "client/accounts/hvAccounts.h"
#include "client/chat/hvChatUsers.h"
#include "client/foundation/startup/TfChatClient.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/messages/TfForum.h"
#include "richview/RVDocument.h"
#include "richview/RichView.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/TestServer.h"
#include <QRadioButton>
#include <QPushButton>
#include "client/foundation/wire/hvDataGet.h"
#include "tests/support/TestServerBoardPosts.h"

namespace {

class BoardPostPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Listen());
        AddSampleBoardPosts(server);
        formBefore = fChatClient;
        fChatClient = &c;
        sServerOptions = ServerOptionsRecord();
        for (int k = 0; k < 6; ++k) {
            sServerOptions.FloodPeriod[k] = 1;
            sServerOptions.FloodCount[k] = 200;
        }
        ChatUsers.Clear();
        Accounts.BoardCache.clear();
        c.CreateTextStyles();
        forum = new TfForum();
        fForum = forum;
        forum->resize(700, 500);
        c.ConnSettings.Server_address = server.Address();
        rig.ExpectNewConnection();
        c.Connect();
        ASSERT_TRUE(testpeer::PumpUntil([&] { return c.Connected && c.ServerVersion == server.ServerVersion; }));
        c.SendAuthorisation(QStringLiteral("ann"), QByteArray(16, '\x11'), false, QString(), false);
        ASSERT_TRUE(server.WaitForLogin(QStringLiteral("ann")));
        ASSERT_TRUE(testpeer::PumpUntil([&] { return !c.OutOfSession; }));
    }
    void TearDown() override
    {
        delete forum;
        fForum = nullptr;
        ChatUsers.Clear();
        Accounts.BoardCache.clear();
        fChatClient = formBefore;
    }
    int PostTables() const
    {
        int n = 0;
        for (int i = 0; i < forum->rvForumWindow->ItemCount(); ++i)
            n += forum->rvForumWindow->GetItemType(i) == RVItemType::Table;
        return n;
    }

    TestServer server;
    ConnectionRig rig;
    TfChatClient& c = *rig.client;
    TfChatClient* formBefore = nullptr;
    TfForum* forum = nullptr;
};

TEST_F(BoardPostPeer, APostIsDrawnVotedOnAndAnsweredWithItsResults)
{
    forum->RequestPostById(1);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return forum->ViewKind == 2 && PostTables() == 2; }));
    EXPECT_EQ(forum->CurrentPostId, 1);
    EXPECT_EQ(forum->CurrentSectionId, 1);
    EXPECT_EQ(forum->PostView.PostPictureList.size(), 2);
    EXPECT_EQ(forum->ViewedPostList.size(), 1);
    auto* wednesday = forum->findChild<QRadioButton*>(QStringLiteral("pollAnswer1"));
    ASSERT_NE(wednesday, nullptr);
    ASSERT_TRUE(forum->PostView.VoteButton);
    EXPECT_FALSE(forum->PostView.VoteButton->isEnabled());
    wednesday->setChecked(true);
    ASSERT_TRUE(forum->PostView.VoteButton->isEnabled());
    forum->PostView.VoteButton->click();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return server.User(QStringLiteral("ann")) &&
                                                  BoardPostsOf(server).Posts[1].votes.contains(QStringLiteral("ann")); }));
    // The answer is the post again, now with the results: no form, and the count went up.
    ASSERT_TRUE(testpeer::PumpUntil([&] { return PostTables() == 2 && !forum->PostView.VoteButton; }));
    hvDataGet d;
    d.SetData(forum->StoredPostReply);
    const sBoardPost post = ReadBoardPost(d);
    EXPECT_TRUE(post.Poll.Voted);
    ASSERT_EQ(post.Poll.Answers.size(), 3);
    EXPECT_EQ(post.Poll.Answers[1].Votes, 2u);
    EXPECT_EQ(forum->findChild<QRadioButton*>(QStringLiteral("pollAnswer1")), nullptr);
}

TEST_F(BoardPostPeer, PollAnswersFollowTheWidthOfTheBoardView)
{
    forum->RequestPostById(1);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return forum->ViewKind == 2 && PostTables() == 2; }));
    auto* answer = forum->findChild<QRadioButton*>(QStringLiteral("pollAnswer0"));
    ASSERT_NE(answer, nullptr);
    forum->show();
    const int margin = int(40 * forum->PostView.Scale);
    int before = -1;
    for (int width : {900, 520, 760}) {
        forum->resize(width, 500);
        ASSERT_TRUE(testpeer::PumpUntil([&] {
            return forum->rvForumWindow->width() != before && answer->width() == forum->rvForumWindow->width() - margin;
        })) << width << " " << answer->width() << " " << forum->rvForumWindow->width();
        before = forum->rvForumWindow->width();
        EXPECT_EQ(forum->findChild<QRadioButton*>(QStringLiteral("pollAnswer1"))->width(), answer->width());
    }
}

}  // namespace
