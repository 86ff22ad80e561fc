// A board post from the test server over loopback, drawn by the board window: its poll voted on
// and answered with the results, as the server counts them.
#include <gtest/gtest.h>
#include <QTest>
#include <map>
#include "client/accounts/hvAccounts.h"
#include "client/model/hvChatUsers.h"
#include "client/mainform/TfChatClient.h"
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
#include "client/chat/ChatViewItems.h"
#include "client/chat/hvChanVis.h"
#include "client/composer/hvComposer.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/shell/hvGraphics.h"
#include "richview/RVGraphic.h"
#include "tests/support/TestEnvironment.h"
#include "client/chat/SystemLineStore.h"
#include "client/parts/ChatLines.h"
#include "client/protocol/LoginPart.h"
#include "client/protocol/SessionPart.h"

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
        c.chatLines().CreateTextStyles();
        forum = new TfForum();
        fForum = forum;
        forum->resize(700, 500);
        c.connectionPart().ConnSettings.Server_address = server.Address();
        rig.ExpectNewConnection();
        c.connectionPart().Connect();
        ASSERT_TRUE(testpeer::PumpUntil([&] { return c.connectionPart().Connected && c.loginPart().ServerVersion == server.ServerVersion; }));
        c.loginPart().SendAuthorisation(QStringLiteral("ann"), QByteArray(16, '\x11'), false, QString(), false);
        ASSERT_TRUE(server.WaitForLogin(QStringLiteral("ann")));
        ASSERT_TRUE(testpeer::PumpUntil([&] { return !c.sessionPart().OutOfSession; }));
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

// The pictures of the post's file row, by name, from every table cell of the view.
std::map<QString, QImage> FileRowPictures(RichView& view)
{
    std::map<QString, QImage> out;
    for (int i = 0; i < view.ItemCount(); ++i) {
        if (view.GetItemType(i) != RVItemType::Table)
            continue;
        const RVTable& t = *view.GetTable(i);
        for (int r = 0; r < t.RowCount(); ++r)
            for (int k = 0; k < t.ColCount(); ++k)
                for (const RVItem& item : t.Cell(r, k).doc.items)
                    if (item.type != RVItemType::Text && item.text.startsWith(QLatin1String("File")) && item.data
                        && item.data->graphic)
                        out[item.text] = item.data->graphic->CurrentImage();
    }
    return out;
}

// A post with a file draws its file row with the shipped pack's pictures: nothing is missing,
// nothing is asked of the user while the server's reply is being handled.
TEST_F(BoardPostPeer, APostWithAFileShowsItsFileRowWithTheShippedIcons)
{
    QStringList boxes;
    SetMessageBoxHook([&boxes](const sShownMessageBox& box) {
        boxes << box.text;
        return mbResultOK;
    });
    MainGraphics.Cleanup();
    MainGraphics.LoadGraphicPacks(testenv::programFolder());
    c.chatLines().SystemLines().Clear();
    forum->RequestPostById(1);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return forum->ViewKind == 2 && PostTables() == 2; }))
        << "the post never came";
    const std::map<QString, QImage> row = FileRowPictures(*forum->rvForumWindow);
    const auto argb = [](const QImage& i) { return i.convertToFormat(QImage::Format_ARGB32); };
    const QImage missing = argb(hvGraphics::MissingPicture());
    for (const char* name : {"FileDownload", "FilePlay", "FileSave", "FileShowInFolder"}) {
        SCOPED_TRACE(name);
        const auto it = row.find(QLatin1String(name));
        ASSERT_NE(it, row.end());
        EXPECT_FALSE(it->second.isNull());
        EXPECT_NE(argb(it->second), missing);
        EXPECT_EQ(argb(it->second), argb(MainGraphics.GetIcon(QStringLiteral("Channels"), QLatin1String(name))));
    }
    QCoreApplication::processEvents();
    EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(c.chatLines().SystemLines().Count(QStringLiteral(";sys")), 0)
        << c.chatLines().SystemLines().Texts(QStringLiteral(";sys")).join(QLatin1Char('\n')).toStdString();
    SetMessageBoxHook(nullptr);
    MainGraphics.Cleanup();
    MainGraphics.ProgramFolder.clear();
}

// The way to the sample post the README gives: its link, written in a chat as markup, comes back
// from the server as a link in the channel, and a click on that link opens the post from the
// server, with its pictures.
TEST_F(BoardPostPeer, APostLinkWrittenInAChatOpensThePost)
{
    const QString channel = QStringLiteral("main");
    ASSERT_TRUE(testpeer::PumpUntil([&] { return ChanVis.ViewOf(channel) != nullptr; })) << "the channel never opened";
    Composer.SendChatText(c, QStringLiteral("[url=/bboard: 01000000]the welcome post[/url]"), channel, false);
    RichView* view = ChanVis.ViewOf(channel);
    int link = -1;
    ASSERT_TRUE(testpeer::PumpUntil([&] {
        for (int i = 0; i < view->ItemCount(); ++i)
            if (view->GetItemText(i) == QLatin1String("the welcome post")
                && ChatViewItems::TagKind(view->GetItemTag(i)) == ChatViewItems::tagLink)
                link = i;
        return link >= 0;
    })) << "no link came back";
    emit view->Jump(link);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return forum->ViewKind == 2 && forum->CurrentPostId == 1 && PostTables() == 2; }))
        << "the post did not open";
    EXPECT_TRUE(forum->isVisible());
    EXPECT_EQ(forum->PostView.PostPictureList.size(), 2);
}

}  // namespace
