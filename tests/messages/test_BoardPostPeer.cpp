// A board post from the test server over loopback, drawn by the board window: its poll voted on
// and answered with the results, as the server counts them.
#include <gtest/gtest.h>
#include <QTest>
#include <algorithm>
#include <map>
#include "client/accounts/hvAccounts.h"
#include "client/model/hvChatUsers.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/messages/TfAddBulletin.h"
#include "client/messages/TfForum.h"
#include "richview/RichViewEdit.h"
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
#include "tests/support/SystemLinesHeard.h"
#include "client/accounts/LoginPart.h"
#include "client/protocol/SessionPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/parts/ChatSurface.h"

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
        c.chatSurface().CreateTextStyles();
        forum = new TfForum(hvLinks::OfMainForm());
        fForum = forum;
        forum->resize(700, 500);
        c.connectionPart().ConnSettings.Server_address = server.Address();
        rig.ExpectNewConnection();
        c.connectionPart().Connect();
        ASSERT_TRUE(testpeer::PumpUntil([&] { return c.connectionPart().Connected && c.connectionPart().ServerVersionNumber() == server.ServerVersion; }));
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

// The comments of the post as the board shows them now: their bodies in the reply it drew, and
// the rows of the post's table (the post, the page row and one row per comment).
QStringList ShownComments(const TfForum& forum, int& first, int& total)
{
    hvDataGet d;
    d.SetData(forum.StoredPostReply);
    const sBoardPost post = ReadBoardPost(d);
    first = post.FirstComment;
    total = post.CommentTotal;
    QStringList bodies;
    for (const sBoardComment& c : post.Comments)
        bodies << c.Body;
    return bodies;
}

QStringList WelcomeComments(int from, int to)
{
    QStringList out;
    for (int i = from; i <= to; ++i)
        out << QStringLiteral("Comment number %1.").arg(i);
    return out;
}

// A vote is answered with the post at the page of comments on show: also when the post was opened
// by its link, which asks for no page of its own, and when the board showed another post's second
// page before.
TEST_F(BoardPostPeer, AVoteKeepsThePageOfCommentsOnShow)
{
    const struct {
        const char* before;
        qint32 postBefore;
        int firstBefore;
    } cases[] = {{"nothing", 0, 0}, {"the second page of another post", 202, 10}, {"the first page of this post", 1, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.before);
        // A vote of its own each time.
        BoardPostsOf(server).Posts[1].votes.remove(QStringLiteral("ann"));
        if (c.postBefore != 0) {
            forum->RequestPost(c.postBefore, c.firstBefore, 10);
            ASSERT_TRUE(testpeer::PumpUntil([&] { return forum->ViewKind == 2 && forum->CurrentPostId == c.postBefore; }));
        }
        forum->CurrentPostId = 0;
        forum->RequestPostById(1);
        ASSERT_TRUE(testpeer::PumpUntil([&] { return forum->ViewKind == 2 && forum->CurrentPostId == 1 && forum->PostView.VoteButton; }));
        int first = -1, total = -1;
        ASSERT_EQ(ShownComments(*forum, first, total), WelcomeComments(1, 10));
        auto* monday = forum->findChild<QRadioButton*>(QStringLiteral("pollAnswer0"));
        ASSERT_NE(monday, nullptr);
        monday->setChecked(true);
        ASSERT_TRUE(forum->PostView.VoteButton->isEnabled());
        forum->PostView.VoteButton->click();
        ASSERT_TRUE(testpeer::PumpUntil([&] { return PostTables() == 2 && !forum->PostView.VoteButton; }));
        EXPECT_TRUE(BoardPostsOf(server).Posts[1].votes.contains(QStringLiteral("ann")));
        EXPECT_EQ(ShownComments(*forum, first, total), WelcomeComments(1, 10));
        EXPECT_EQ(first, 0);
        EXPECT_EQ(total, 12);
    }
}

// A comment added to a post is shown on its page: the second page of the welcome post, whose
// first page is full; a post with room on its first page shows it there.
TEST_F(BoardPostPeer, ANewCommentIsShownOnItsPage)
{
    auto* editor = new TfAddBulletin(hvLinks::OfMainForm());
    fAddBulletin = editor;
    const struct {
        qint32 post;
        int first;
        QStringList comments;
    } cases[] = {
        {1, 10, WelcomeComments(11, 12) << QStringLiteral("A new comment on 1.")},
        {202, 0, {QStringLiteral("Hi!"), QStringLiteral("Welcome."), QStringLiteral("A new comment on 202.")}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.post);
        forum->RequestPostById(c.post);
        ASSERT_TRUE(testpeer::PumpUntil([&] { return forum->ViewKind == 2 && forum->CurrentPostId == c.post && PostTables() >= 1; }));
        forum->AddCommentClick();
        ASSERT_TRUE(editor->isVisible());
        const QString text = QStringLiteral("A new comment on %1.").arg(c.post);
        editor->rvText->SetPlainText(text);
        editor->UpdateOKButton();
        ASSERT_TRUE(editor->btOK->isEnabled());
        editor->btOKClick();
        int first = -1, total = -1;
        ASSERT_TRUE(testpeer::PumpUntil([&] { return ShownComments(*forum, first, total).contains(text); }))
            << "shown from comment " << first << " of " << total;
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(ShownComments(*forum, first, total), c.comments);
    }
    fAddBulletin = nullptr;
    delete editor;
}

// What a user writes is dated as the server's clock reads when it arrives, and the sample board is
// older than that: a new post and a new comment are the newest things on the board, and dated now.
TEST_F(BoardPostPeer, WhatAUserWritesIsDatedNowAfterTheSampleBoard)
{
    const double before = TestServer::Now();
    for (const auto& [id, stored] : BoardPostsOf(server).Posts) {
        SCOPED_TRACE(id);
        EXPECT_LT(stored.post.time, before);
        for (const boardbytes::Comment& c : stored.post.comments)
            EXPECT_LT(c.time, before);
    }
    auto* editor = new TfAddBulletin(hvLinks::OfMainForm());
    fAddBulletin = editor;
    editor->SectionId = 2;
    editor->SetPostMode();
    editor->show();
    editor->eTitle->setText(QStringLiteral("Lunch"));
    editor->rvText->SetPlainText(QStringLiteral("Who comes along?"));
    editor->UpdateOKButton();
    ASSERT_TRUE(editor->btOK->isEnabled());
    editor->btOKClick();
    editor->PostId = 1;
    editor->SetCommentMode();
    editor->show();
    editor->rvText->SetPlainText(QStringLiteral("Count me in."));
    editor->UpdateOKButton();
    editor->btOKClick();
    BoardPostsStore& store = BoardPostsOf(server);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return store.Changes.size() >= 2 && store.Posts[1].post.comments.size() == 13; }));
    const double after = TestServer::Now();
    const auto added = std::find_if(store.Posts.begin(), store.Posts.end(),
                                    [](const auto& p) { return p.second.post.title == QStringLiteral("Lunch"); });
    ASSERT_NE(added, store.Posts.end());
    EXPECT_GE(added->second.post.time, before);
    EXPECT_LE(added->second.post.time, after);
    EXPECT_GE(store.Posts[1].post.comments.last().time, before);
    EXPECT_LE(store.Posts[1].post.comments.last().time, after);
    fAddBulletin = nullptr;
    delete editor;
}

// The sample board's posts, comments and votes are by none of the names the README has its users
// log in with: such a user finds no post of his own he did not write and every poll open to him.
TEST_F(BoardPostPeer, TheSampleBoardHasNothingByTheUsersTheReadmeNames)
{
    for (const QString name : {QStringLiteral("ann"), QStringLiteral("ben"), QStringLiteral("cid"), QStringLiteral("root")}) {
        SCOPED_TRACE(name.toStdString());
        for (const auto& [id, stored] : BoardPostsOf(server).Posts) {
            EXPECT_NE(stored.post.author.toLower(), name) << id;
            EXPECT_FALSE(stored.votes.contains(name)) << id;
            for (const boardbytes::Comment& c : stored.post.comments)
                EXPECT_NE(c.author.toLower(), name) << id;
            for (const boardbytes::Answer& a : stored.post.answers)
                for (const auto& voter : a.voters)
                    EXPECT_NE(voter.name.toLower(), name) << id;
        }
    }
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
    testpeer::SystemLines().Clear();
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
    EXPECT_EQ(testpeer::SystemLines().Count(QStringLiteral(";sys")), 0)
        << testpeer::SystemLines().Texts(QStringLiteral(";sys")).join(QLatin1Char('\n')).toStdString();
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
