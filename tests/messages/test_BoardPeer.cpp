// The board window against the test server over loopback, with the real frames and cipher: the
// login announces the newest post, the section list and a section's post list come as code 80
// and are opened by clicks on their names, a section the user may not read is refused, and what
// was seen stays seen after the window closed.
#include <gtest/gtest.h>

#include <QTest>

#include "client/accounts/hvAccounts.h"
#include "client/model/hvChatUsers.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/foundation/dialogs/OnDemandForm.h"
#include "client/messages/MessagesPart.h"
#include "client/messages/TfForum.h"
#include "richview/RVDocument.h"
#include "richview/RichView.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/TestServer.h"
#include "tests/support/TestServerBoard.h"
#include "tests/support/TestServerBoardPosts.h"
#include "client/messages/TfAddBulletin.h"
#include "richview/RichViewEdit.h"

#include <QImage>
#include <QLineEdit>
#include <QTemporaryDir>
#include "client/parts/LanguageTexts.h"
#include "client/accounts/LoginPart.h"
#include "client/protocol/SessionPart.h"
#include "client/mainform/ShellMenuPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/parts/ChatSurface.h"

namespace {

class BoardPeer : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Listen());
        AddSampleBoardPosts(server);
        formBefore = fChatClient;
        fChatClient = &c;
        sServerOptions = ServerOptionsRecord();
        ChatUsers.Clear();
        Accounts.BoardCache.clear();
        c.chatSurface().CreateTextStyles();
        forum = new TfForum(hvLinks::OfMainForm());
        fForum = forum;
        forum->resize(700, 500);
        c.connectionPart().ConnSettings.Server_address = server.Address();
        c.connectionPart().PacketCapture = [this](int command, const QByteArray& payload) { sent.append({command, payload}); };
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

    RVTable* Table()
    {
        for (int i = 0; i < forum->rvForumWindow->ItemCount(); ++i)
            if (forum->rvForumWindow->GetItemType(i) == RVItemType::Table)
                return forum->rvForumWindow->GetTable(i);
        return nullptr;
    }

    // Waits for a reply of this view kind that replaced the waiting text with a table.
    bool WaitForTable(int viewKind)
    {
        return testpeer::PumpUntil([&] { return forum->ViewKind == viewKind && Table() != nullptr; });
    }

    // Clicks the first item of a table cell where the user sees it.
    void ClickCell(int row, int col)
    {
        RichView& v = *forum->rvForumWindow;
        v.DocumentHeight();
        ASSERT_TRUE(v.Doc().paras[0].layout && v.Doc().paras[0].layout->table);
        RVTable* table = Table();
        const QRect cell = v.Doc().paras[0].layout->table->cellRects[size_t(row * table->ColCount() + col)];
        // The item's first characters: inside the cell's padding, on its first line.
        QPoint at = cell.topLeft() + QPoint(table->CellPadding + 4, table->CellPadding + 4);
        for (int dy = 0; dy < cell.height(); ++dy) {
            const RVHitResult hit = v.HitTest(at + QPoint(0, dy));
            if (hit.row == row && hit.col == col && hit.cellItem == 0) {
                at += QPoint(0, dy);
                break;
            }
        }
        QTest::mouseClick(v.viewport(), Qt::LeftButton, Qt::NoModifier, at);
    }

    QStringList SectionNames()
    {
        QStringList names;
        RVTable* t = Table();
        for (int r = 1; t && r < t->RowCount(); ++r)
            names << t->Cell(r, 0).doc.items.front().text;
        return names;
    }

    // The ids of the posts the shown post list links to, top to bottom.
    QList<qint32> ListedPostIds()
    {
        QList<qint32> ids;
        RVTable* t = Table();
        for (int r = 1; t && r < t->RowCount(); ++r) {
            for (const RVItem& item : t->Cell(r, 1).doc.items) {
                const QByteArray tag = UnpackBytesFromStringW(item.tag);
                if (tag.size() >= 5 && tag[0] == 12) {
                    const QByteArray body = tag.mid(1);
                    hvDataGet d;
                    d.SetData(body);
                    ids << d.ReadInt();
                }
            }
        }
        return ids;
    }
    bool Refused()
    {
        return forum->rvForumWindow->ItemCount() == 1
            && forum->rvForumWindow->GetItemText(0) == c.languageTexts().GetLangString(QStringLiteral("Board"), 30);
    }
    // Opens a post and waits until the server's answer is drawn: the post, or the refusal.
    bool OpenPost(qint32 id)
    {
        forum->RequestPostById(id);
        return testpeer::PumpUntil([&] { return (forum->ViewKind == 2 && Table() != nullptr) || Refused(); });
    }
    // No rate limit in the way of a walk through the whole board.
    void NoRateLimit()
    {
        for (int k = 0; k < 6; ++k) {
            sServerOptions.FloodPeriod[k] = 1;
            sServerOptions.FloodCount[k] = 200;
        }
    }

    QByteArray LastSent(int command) const
    {
        for (auto it = sent.rbegin(); it != sent.rend(); ++it)
            if (it->first == command)
                return it->second;
        return QByteArray();
    }

    TestServer server;
    ConnectionRig rig;
    TfChatClient& c = *rig.client;
    TfChatClient* formBefore = nullptr;
    TfForum* forum = nullptr;
    QList<QPair<int, QByteArray>> sent;
};

}  // namespace

TEST_F(BoardPeer, TheSectionListComesFromTheServerAndTheBoardButtonLosesItsNewLook)
{
    // The login announced a newest post the account has not seen.
    EXPECT_TRUE(c.shellMenuPart().BoardNewPosts);
    forum->show();
    forum->RequestSections();
    EXPECT_EQ(LastSent(208).toHex(), QByteArray("0a"));
    ASSERT_TRUE(WaitForTable(0));
    EXPECT_EQ(SectionNames(), (QStringList{"News", "Talk", "Empty", "Staff"}));
    RVTable* t = Table();
    // News: its description in two paragraphs; Empty: nothing posted.
    ASSERT_EQ(t->Cell(1, 0).doc.ItemCount(), 3);
    EXPECT_EQ(t->Cell(1, 0).doc.items[2].text, QStringLiteral("Read it first."));
    EXPECT_EQ(t->Cell(3, 1).doc.items.front().text, QStringLiteral("-"));
    // Talk's newest post, "Hello everyone".
    const double newest = BoardPostsOf(server).Posts[202].post.time;
    EXPECT_EQ(t->Cell(2, 1).doc.items.front().text, TfForum::BoardTimeText(newest));
    EXPECT_EQ(t->Cell(2, 1).doc.items.front().style, 8);
    EXPECT_EQ(t->Cell(2, 2).doc.items[1].text, QStringLiteral("carl"));
    EXPECT_FALSE(c.shellMenuPart().BoardNewPosts);
    EXPECT_DOUBLE_EQ(forum->GetVisitTimes(true, 0).Post, newest);
}

TEST_F(BoardPeer, ClickingASectionOpensItsPostsAndClickingARefusedOneShowsTheRefusal)
{
    forum->show();
    forum->RequestSections();
    ASSERT_TRUE(WaitForTable(0));
    ClickCell(2, 0);  // "Talk"
    EXPECT_EQ(LastSent(208).toHex(), QByteArray("0b02000000"));
    ASSERT_TRUE(WaitForTable(1));
    EXPECT_EQ(forum->CurrentSectionId, 2);
    EXPECT_EQ(forum->NavSectionName, QStringLiteral("Talk"));
    RVTable* t = Table();
    ASSERT_EQ(t->RowCount(), 3);
    EXPECT_EQ(t->Cell(1, 1).doc.items.back().text, QStringLiteral("Hello everyone"));
    EXPECT_EQ(t->Cell(2, 1).doc.items.back().text, QStringLiteral("Which day suits you?"));
    EXPECT_EQ(t->Cell(1, 2).doc.items.front().text, QStringLiteral("2"));
    EXPECT_TRUE(forum->pButtons->isVisible());

    forum->llNavigation1LinkClick(QStringLiteral("1"));
    ASSERT_TRUE(WaitForTable(0));
    rig.Advance(60000);
    ClickCell(4, 0);  // "Staff"
    EXPECT_EQ(LastSent(208).toHex(), QByteArray("0b04000000"));
    ASSERT_TRUE(testpeer::PumpUntil([&] {
        return forum->rvForumWindow->ItemCount() == 1
            && forum->rvForumWindow->GetItemText(0) == c.languageTexts().GetLangString(QStringLiteral("Board"), 30);
    }));
    // The refused page still leads back: a link to the sections, Backspace and Alt+Left.
    EXPECT_TRUE(forum->pNavigation->isVisible());
    EXPECT_TRUE(forum->llNavigation1->text().contains(QStringLiteral("href=\"1\"")));
    for (const QKeyCombination key : {QKeyCombination(Qt::Key_Backspace), QKeyCombination(Qt::AltModifier, Qt::Key_Left)}) {
        rig.Advance(60000);
        QTest::keyClick(forum, key.key(), key.keyboardModifiers());
        ASSERT_TRUE(WaitForTable(0));
        rig.Advance(60000);
        ClickCell(4, 0);
        ASSERT_TRUE(testpeer::PumpUntil([&] {
            return forum->rvForumWindow->ItemCount() == 1
                && forum->rvForumWindow->GetItemText(0) == c.languageTexts().GetLangString(QStringLiteral("Board"), 30);
        }));
    }
}

// The board window is built when the user first opens it. Replies of every kind the board shows
// (section list, post list, post, refusal) that reach a client whose window was never opened are
// dropped without building it; opened later, each request goes out again and each reply is shown.
TEST_F(BoardPeer, RepliesBeforeTheWindowIsOpenedAreDroppedAndComeAgainWhenTheUserOpensIt)
{
    delete forum;
    forum = nullptr;
    fForum = nullptr;
    // The program's windows on first use, as at run time; the window built here goes with them.
    struct WindowsOnFirstUse {
        TfForum*& forum;
        explicit WindowsOnFirstUse(TfForum*& f) : forum(f) { FormsOnDemand::Begin(nullptr); }
        ~WindowsOnFirstUse()
        {
            forum = nullptr;
            FormsOnDemand::End();
        }
    } windows(forum);
    NoRateLimit();
    auto countBoardReplies = [&] {
        int n = 0;
        for (const QByteArray& body : rig.bodies)
            n += !body.isEmpty() && quint8(body[0]) == 80 ? 1 : 0;
        return n;
    };
    QByteArray section = ByteToBin(11);
    AppendInt(section, 2);
    QByteArray refused = ByteToBin(11);
    AppendInt(refused, 4);
    QByteArray post = ByteToBin(13);
    AppendInt(post, 202);
    AppendWord(post, 0);
    AppendWord(post, TfForum::BoardPageSize);
    AppendByte(post, TfForum::BoardRequestMode);
    for (const QByteArray& request : {ByteToBin(10), section, refused, post})
        c.connectionPart().SendPacket(208, request);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return countBoardReplies() == 4; }));
    testpeer::PumpFor(50);
    EXPECT_EQ(fForum.Made(), nullptr) << "a reply built the window";

    // The user opens the board, a section, a section he may not read, and a post.
    c.messagesPart().ShowForumSections();
    forum = fForum.Made();
    ASSERT_NE(forum, nullptr);
    ASSERT_TRUE(WaitForTable(0));
    EXPECT_TRUE(SectionNames().contains(QStringLiteral("Talk")));
    c.messagesPart().ShowForumSection(2);
    ASSERT_TRUE(WaitForTable(1));
    EXPECT_TRUE(ListedPostIds().contains(202));
    c.messagesPart().ShowForumSection(4);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Refused(); }));
    c.messagesPart().ShowForumPost(202);
    ASSERT_TRUE(WaitForTable(2));
    EXPECT_EQ(forum->CurrentPostId, 202);
    EXPECT_EQ(countBoardReplies(), 8);
}

TEST_F(BoardPeer, PostsSeenBeforeTheWindowClosedAreNotNewOnTheNextVisit)
{
    forum->show();
    forum->RequestSection(2);
    ASSERT_TRUE(WaitForTable(1));
    RVTable* t = Table();
    EXPECT_EQ(t->Cell(1, 0).doc.items.front().style, 8);
    EXPECT_EQ(t->Cell(1, 3).doc.items.front().style, 8);
    forum->close();
    forum->show();
    forum->RequestSection(2);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return forum->ViewKind == 1 && Table() != nullptr; }));
    t = Table();
    for (int r = 1; r < t->RowCount(); ++r) {
        EXPECT_EQ(t->Cell(r, 0).doc.items.front().style, 0) << r;
        EXPECT_EQ(t->Cell(r, 3).doc.items.front().style, 0) << r;
    }
    // Another section is still new.
    forum->RequestSection(1);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return forum->CurrentSectionId == 1 && Table() != nullptr; }));
    EXPECT_EQ(Table()->Cell(1, 0).doc.items.front().style, 8);
}

// What a section lists can be opened: every post of every section the user may read comes up
// as a post, none as the refusal, and the post names its own section.
TEST_F(BoardPeer, EveryListedPostOpens)
{
    NoRateLimit();
    forum->show();
    int opened = 0;
    for (qint32 section : {1, 2}) {
        SCOPED_TRACE(section);
        forum->RequestSection(section);
        ASSERT_TRUE(testpeer::PumpUntil([&] { return forum->ViewKind == 1 && forum->CurrentSectionId == section && Table(); }))
            << "the section's list never came";
        const QList<qint32> ids = ListedPostIds();
        for (qint32 id : ids) {
            SCOPED_TRACE(id);
            ASSERT_TRUE(OpenPost(id)) << "no answer for the post";
            EXPECT_FALSE(Refused());
            EXPECT_EQ(forum->CurrentPostId, id);
            EXPECT_EQ(forum->CurrentSectionId, section);
            ++opened;
        }
    }
    EXPECT_EQ(opened, 5) << "News holds three posts and Talk two";
    // A post of the section the user may not read is refused like the section.
    boardbytes::Post hidden;
    hidden.sectionId = 4;
    hidden.postId = 400;
    BoardPostsOf(server).Posts[400].post = hidden;
    ASSERT_TRUE(OpenPost(400));
    EXPECT_TRUE(Refused());
}

// A new post with a picture, written in the editor, is in its section's list when the board
// reloads it after the send, newest first and new, and opens with its picture.
TEST_F(BoardPeer, ANewPostWithAPictureIsListedAndOpens)
{
    NoRateLimit();
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    QImage image(300, 200, QImage::Format_RGB32);
    image.fill(QColor(40, 160, 90));
    const QString path = files.filePath(QStringLiteral("green.png"));
    ASSERT_TRUE(image.save(path));
    forum->show();
    forum->RequestSection(2);
    ASSERT_TRUE(WaitForTable(1));
    const QList<qint32> before = ListedPostIds();

    TfAddBulletin editor(hvLinks::OfMainForm());
    fAddBulletin = &editor;
    editor.SectionId = 2;
    editor.SetPostMode();
    editor.show();
    editor.eTitle->setText(QStringLiteral("Photos from Friday"));
    editor.rvText->SetPlainText(QStringLiteral("One picture."));
    ASSERT_TRUE(editor.AddPictureFile(path));
    editor.UpdateOKButton();
    ASSERT_TRUE(editor.btOK->isEnabled());
    QTest::mouseClick(editor.btOK, Qt::LeftButton);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return forum->ViewKind == 1 && Table() && ListedPostIds().size() == before.size() + 1; }))
        << "the new post never appeared in the list";
    fAddBulletin = nullptr;
    const qint32 id = ListedPostIds().front();
    EXPECT_FALSE(before.contains(id));
    EXPECT_EQ(Table()->Cell(1, 1).doc.items.back().text, QStringLiteral("Photos from Friday"));
    EXPECT_EQ(Table()->Cell(1, 0).doc.items.front().style, 8) << "a post the user has not seen is new";
    ASSERT_TRUE(OpenPost(id));
    EXPECT_FALSE(Refused());
    EXPECT_EQ(forum->PostView.PostPictureList.size(), 1);
}
