// The board window's actions on a shown post, against the test server over loopback: the editor
// opened for a new post, a new comment or an edit; thumbnails switched to their full pictures and
// back; attachments downloaded into the received-files folder, opened, saved and shown.
#include <gtest/gtest.h>

#include <QCryptographicHash>
#include <QImage>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>

#include "client/accounts/hvAccounts.h"
#include "client/chat/files/FileCache.h"
#include "client/model/hvChatUsers.h"
#include "client/composer/hvComposer.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/messages/BoardPostView.h"
#include "client/messages/TfAddBulletin.h"
#include "client/messages/TfForum.h"
#include "client/shell/DesktopOpen.h"
#include "richview/RVGraphic.h"
#include "richview/RichView.h"
#include "richview/RichViewEdit.h"
#include "tests/support/ChooserAnswers.h"
#include "tests/support/FullDiskSave.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/FakeScreenSaver.h"
#include "platform/ShowInFolder.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPictures.h"
#include "tests/support/TestServer.h"
#include "tests/support/TestServerBoardPosts.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/accounts/LoginPart.h"
#include "client/protocol/SessionPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/parts/ChatSurface.h"

namespace {

// The raw 16-byte digest, not its hex form. It serves as the id of an attached file, both as the
// key into server.Files and inside the file key built by ActionFileKey.
QByteArray ActionsMd5(const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Md5); }

// Builds a link tag the way BoardLinkTagKind takes it apart: one byte for the kind, then whatever
// that kind carries. An empty rest gives a tag of a single byte.
QByteArray ActionTag(int kind, const QByteArray& rest = QByteArray()) { return QByteArray(1, char(kind)) + rest; }

// The tag form for actions that name a post or comment by number: the kind byte, then the id as
// AppendInt writes it. ActionIdTag(TfForum::tagEditComment, 801) stands for a click on the edit
// icon of comment 801.
QByteArray ActionIdTag(int kind, qint32 id)
{
    QByteArray t(1, char(kind));
    AppendInt(t, id);
    return t;
}

// The payload of the attachment tags: id, then name, then size. The fields have to stay in this
// order and with these length prefixes, since the window's attachment actions take the key as one
// block of bytes.
QByteArray ActionFileKey(const QByteArray& id, const QString& name, qint32 size)
{
    QByteArray k;
    AppendStringA8(k, id);
    AppendStringW16(k, name);
    AppendInt(k, size);
    return k;
}

// Logs a real client in to a test server over loopback, then puts a board window and an editor on
// top of it. Tests show a post with Show or AttachedPost, act through PostItemJump or real mouse
// events, and judge the result by the view's items, the captured packets in sent, the targets in
// opened and the files on disk. Much of the client's state is global, so SetUp resets it before
// use and TearDown undoes what would reach the next test.
class BoardWindowActions : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(server.Listen());
        ASSERT_TRUE(folder.isValid());
        // The previous global is kept so that TearDown can put it back; the client under test
        // lives no longer than this fixture.
        formBefore = fChatClient;
        fChatClient = &c;
        // Server options, users and the board cache are globals that outlive a test. Without this
        // reset, flags or flood limits set by an earlier test would still apply here.
        sServerOptions = ServerOptionsRecord();
        ChatUsers.Clear();
        Accounts.BoardCache.clear();
        Accounts.CurrentLogin.clear();
        ASSERT_TRUE(c.languagePart().LanguageFile.LoadFromFile(testenv::sourceDir() + "data/Languages/English.lng"));
        c.connectionPart().ConnSettings.Server_address = server.Address();
        // Records packets as pairs of command and payload. The lambda holds this, so the list it
        // fills is a member of the fixture and not a local of SetUp.
        c.connectionPart().PacketCapture = [this](int command, const QByteArray& payload) { sent.append({command, payload}); };
        rig.ExpectNewConnection();
        c.connectionPart().Connect();
        // Connecting goes on in the event loop, so events are pumped until the link is up and the
        // client has also learned the server's version. The login is sent after that.
        ASSERT_TRUE(testpeer::PumpUntil([&] { return c.connectionPart().Connected && c.connectionPart().ServerVersionNumber() == server.ServerVersion; }));
        c.loginPart().SendAuthorisation(QStringLiteral("ann"), QByteArray(16, '\x11'), false, QString(), false);
        ASSERT_TRUE(server.WaitForLogin(QStringLiteral("ann")));
        ASSERT_TRUE(testpeer::PumpUntil([&] { return !c.sessionPart().OutOfSession; }));
        // Board files allowed, no rate limit in the way.
        sServerOptions.Flags2 |= 0x08;
        // 200 actions per period of 1 in each of the six slots is far more than a test performs,
        // so clicks in quick succession are not held back.
        // ABlockedQueryLeavesTheThumbnailAndSendsNothing narrows slot 4 again for itself.
        for (int k = 0; k < 6; ++k) {
            sServerOptions.FloodPeriod[k] = 1;
            sServerOptions.FloodCount[k] = 200;
        }
        // The trailing slash is part of the value: tests build paths as received + "minutes.txt",
        // with no separator of their own.
        received = folder.path() + QStringLiteral("/Received/");
        QDir().mkpath(received);
        c.foundationPart().ReceivedFilesFolder = received;
        QDir().mkpath(folder.path() + QStringLiteral("/Cache"));
        // A cache inside the temporary folder starts out empty, so a test knows whether a picture
        // or file must be fetched or is already held. TearDown sets the folder back to an empty
        // string.
        SetCacheFolder(folder.path() + QStringLiteral("/Cache/"));
        // What the client hands to the desktop for opening is collected in opened, where tests can
        // tell a file from a folder and count the calls.
        desktopopen::SetHook([this](const QString& target) { opened << target; });
        c.chatSurface().CreateTextStyles();
        forum = new TfForum(hvLinks::OfMainForm());
        // The client's own code reaches the two windows through these globals, so they have to
        // point at the objects the tests look at.
        fForum = forum;
        forum->resize(700, 500);
        editor = new TfAddBulletin(hvLinks::OfMainForm());
        fAddBulletin = editor;
        // Drops the packets of connecting and logging in, so that Sent reports what the test
        // itself caused.
        sent.clear();
    }

    void TearDown() override
    {
        // Runs even when an assertion stopped SetUp halfway; editor and forum start as nullptr, so
        // deleting them is harmless then. Both windows go while fChatClient still points to this
        // client, and the old value is restored last.
        delete editor;
        fAddBulletin = nullptr;
        delete forum;
        fForum = nullptr;
        desktopopen::SetHook(nullptr);
        SetCacheFolder(QString());
        c.connectionPart().CloseServerSocket();
        ChatUsers.Clear();
        Accounts.BoardCache.clear();
        fChatClient = formBefore;
    }

    // Expected captions are read from the loaded language file instead of being spelled out, so
    // rewording a text there does not break the tests.
    QString Lang(int index) const { return c.languageTexts().GetLangString(QStringLiteral("Board"), index); }
    QList<QByteArray> Sent(int command) const
    {
        // Filters the packets captured since the last sent.clear() by command and keeps their
        // order, so Sent(207)[0] is the earliest one with that command.
        QList<QByteArray> out;
        for (const auto& p : sent)
            if (p.first == command) out.append(p.second);
        return out;
    }
    // The post as the server keeps it, shown in the board window the way its reply arrives.
    void Show(const boardbytes::Post& p)
    {
        // Stored under its post id, so showing another post with the same id replaces the earlier
        // one. AttachedPost relies on this when a loop calls it repeatedly with id 70.
        BoardPostsOf(server).Posts[p.postId].post = p;
        const QByteArray page = BoardPostsOf(server).PageOf(p.postId, 0, 10, QStringLiteral("ann"));
        hvDataGet d;
        d.SetData(page);
        forum->ShowPost(d);
        // Anything sent while the post was being shown is dropped here. A test can therefore
        // expect exactly one packet after one click.
        sent.clear();
    }
    // The picture item of the shown post with this id, whatever its tag kind; its kind and size.
    bool PictureOf(const QByteArray& id, int& kind, QSize& size) const
    {
        const RichView& v = *forum->rvForumWindow;
        for (int item = 0; item < v.ItemCount(); ++item) {
            const RVTable* table = v.GetTable(item);
            // Pictures are looked for in table cells; items that lie directly in the view are
            // passed over.
            if (!table) continue;
            for (int row = 0; row < table->RowCount(); ++row)
                for (int col = 0; col < table->ColCount(); ++col)
                    for (const RVItem& it : table->Cell(row, col).doc.items) {
                        QByteArray rest;
                        const int k = BoardLinkTagKind(it.tag, &rest);
                        // The range covers the three states a post picture moves through:
                        // thumbnail, being fetched and full picture. Other links in the cells,
                        // such as edit icons and downloads, fall outside it.
                        if (k < 20 || k > 22) continue;
                        hvDataGet d;
                        d.SetData(rest);
                        // The picture id is the first field after the kind byte. The first match
                        // in view order wins, so for a picture shown in two places this reports
                        // just the earlier copy.
                        if (d.ReadStringA8() != id) continue;
                        kind = k;
                        // An item without a graphic yields an invalid QSize, not a leftover value.
                        // When no item matches at all, kind and size keep what the caller had in
                        // them.
                        size = it.data && it.data->graphic ? it.data->graphic->Size() : QSize();
                        return true;
                    }
        }
        return false;
    }
    static QByteArray ReadAll(const QString& path)
    {
        // A file that cannot be opened reads as empty. Comparing the result with non-empty content
        // thus proves that the file exists as well as what it holds.
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // A post with one attached file, held in the server's store.
    QByteArray AttachedPost(const QString& name, const QByteArray& content)
    {
        // The id depends on the content alone: the same bytes under another name get the same id.
        // Loops that attach one content under several names may therefore be served from the cache
        // after the first fetch.
        const QByteArray id = ActionsMd5(content);
        server.Files[id] = content;
        boardbytes::Post p;
        p.postId = 70;
        p.flags = 0x80;
        p.files = {{id, name, qint32(content.size())}};
        Show(p);
        // The returned key names the same id, name and size as the shown post's file entry. Show
        // has just cleared sent, so DownloadRequests counts from zero after this call.
        return ActionFileKey(id, name, qint32(content.size()));
    }
    // The download requests that went out for this file.
    int DownloadRequests(const QByteArray& id) const
    {
        int n = 0;
        for (const QByteArray& p : Sent(201)) {
            hvDataGet d;
            d.SetData(p);
            // A request counts when its first byte is 2 and the id behind it matches. The && also
            // keeps the reading in order: the id is read after the byte, and not at all for other
            // kinds of request.
            n += d.ReadByte() == 2 && d.ReadStringA8() == id;
        }
        return n;
    }

    TestServer server;
    ConnectionRig rig;
    // Bound to the client inside rig, so rig has to be declared before it. Members are destroyed
    // in reverse order, which takes the rig down before the server it is connected to.
    TfChatClient& c = *rig.client;
    TfChatClient* formBefore = nullptr;
    TfForum* forum = nullptr;
    TfAddBulletin* editor = nullptr;
    QTemporaryDir folder;
    QString received;
    QStringList opened;
    QList<QPair<int, QByteArray>> sent;
};

TEST_F(BoardWindowActions, NewPostAndNewCommentOpenAnEmptyEditorInTheirMode)
{
    boardbytes::Post p;
    p.sectionId = 3;
    p.postId = 60;
    Show(p);
    // An absent text would read as empty, and comparing one empty caption with another would prove
    // nothing.
    ASSERT_FALSE(Lang(21).isEmpty());
    // What an earlier use left in the editor does not come back.
    editor->eTitle->setText(QStringLiteral("left over"));
    // Together with the title above this imitates an interrupted edit. If opening did not reset
    // it, the new post would be sent as a change to an existing one.
    editor->Editing = true;
    QTest::mouseClick(forum->btAddPost, Qt::LeftButton);
    EXPECT_TRUE(editor->isVisible());
    // Mode 1 is a post and mode 2 a comment; Editing tells a change from a new entry. The edit
    // test below sees the same two modes with Editing true.
    EXPECT_EQ(editor->Mode, 1);
    EXPECT_FALSE(editor->Editing);
    EXPECT_EQ(editor->windowTitle(), Lang(21));
    EXPECT_EQ(editor->pcPost->tabText(editor->pcPost->indexOf(editor->tsText)), Lang(5));
    EXPECT_EQ(editor->SectionId, 3);
    EXPECT_EQ(editor->PostId, 60);
    EXPECT_TRUE(editor->eTitle->text().isEmpty());
    // isHidden reports the group box's own state, which is what differs between the modes: the
    // title is offered for a post and hidden for a comment.
    EXPECT_FALSE(editor->gbTitle->isHidden());
    // Closed here so that the isVisible check after the second click shows a fresh opening and not
    // the window left from the first.
    editor->close();

    // The post view's own Add comment button.
    QPushButton* addComment = nullptr;
    // The button is found by its caption among the window's children. btAddPost is excluded by
    // pointer, so it could not be picked even if both had the same text.
    for (QPushButton* b : forum->findChildren<QPushButton*>())
        if (b != forum->btAddPost && b->text() == Lang(22)) addComment = b;
    ASSERT_NE(addComment, nullptr);
    QTest::mouseClick(addComment, Qt::LeftButton);
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->Mode, 2);
    EXPECT_EQ(editor->windowTitle(), Lang(22));
    EXPECT_EQ(editor->pcPost->tabText(editor->pcPost->indexOf(editor->tsText)), Lang(17));
    EXPECT_EQ(editor->SectionId, 3);
    EXPECT_EQ(editor->PostId, 60);
    EXPECT_TRUE(editor->gbTitle->isHidden());

    // The comment written there goes out for this post.
    editor->rvText->SetPlainText(QStringLiteral("a reply"));
    // Brings the OK button up to date with the text just set, before the click handler is called
    // directly.
    editor->UpdateOKButton();
    editor->btOKClick();
    const QList<QByteArray> changes = Sent(207);
    ASSERT_EQ(changes.size(), 1);
    hvDataGet d;
    d.SetData(changes[0]);
    // The first byte of command 207 tells what is changed: 21 for a new comment here, 22 for an
    // edited post and 23 for an edited comment in the next test. The number after it is the post's
    // id for 21 and 22, and the comment's own id for 23.
    EXPECT_EQ(d.ReadByte(), 21);
    EXPECT_EQ(d.ReadInt(), 60);
}

TEST_F(BoardWindowActions, EditIconsLoadThePostOrTheClickedComment)
{
    boardbytes::Post p;
    p.sectionId = 2;
    p.postId = 61;
    p.title = QStringLiteral("Trip plans");
    p.body = QStringLiteral("We leave at nine.");
    // Two comments by the same user with different texts. Loading the wrong one would show up in
    // the editor's text as well as in the id.
    p.comments = {{800, false, 1, QStringLiteral("ann"), {}, 0, {}, QStringLiteral("first words"), {}},
                  {801, false, 2, QStringLiteral("ann"), {}, 0, {}, QStringLiteral("second words"), {}}};
    Show(p);

    // Stands in for a click on the post's edit icon; the tag alone says what to do and to which
    // post.
    forum->PostItemJump(-1, ActionIdTag(TfForum::tagEditPost, 61));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->Mode, 1);
    EXPECT_TRUE(editor->Editing);
    EXPECT_EQ(editor->SectionId, 2);
    EXPECT_EQ(editor->PostId, 61);
    EXPECT_EQ(editor->eTitle->text(), "Trip plans");
    EXPECT_EQ(editor->rvText->GetPlainText(), "We leave at nine.");
    editor->eTitle->setText(QStringLiteral("Trip plans, changed"));
    editor->btOKClick();
    QList<QByteArray> changes = Sent(207);
    ASSERT_EQ(changes.size(), 1);
    hvDataGet d;
    d.SetData(changes[0]);
    EXPECT_EQ(d.ReadByte(), 22) << "an edit of the post";
    EXPECT_EQ(d.ReadInt(), 61);

    // The second comment's icon: its text, not the first one's.
    sent.clear();
    // The tag carries just the comment's id. The post it belongs to, 61, and its text have to come
    // from the post currently shown.
    forum->PostItemJump(-1, ActionIdTag(TfForum::tagEditComment, 801));
    EXPECT_TRUE(editor->isVisible());
    EXPECT_EQ(editor->Mode, 2);
    EXPECT_TRUE(editor->Editing);
    EXPECT_EQ(editor->CommentId, 801);
    EXPECT_EQ(editor->PostId, 61);
    EXPECT_EQ(editor->rvText->GetPlainText(), "second words");
    editor->rvText->SetPlainText(QStringLiteral("second words, changed"));
    editor->btOKClick();
    changes = Sent(207);
    ASSERT_EQ(changes.size(), 1);
    // SetData starts the reader on the new packet, so nothing of the earlier one is read again.
    d.SetData(changes[0]);
    EXPECT_EQ(d.ReadByte(), 23) << "an edit of the comment";
    EXPECT_EQ(d.ReadInt(), 801);
}

TEST_F(BoardWindowActions, AThumbnailIsFetchedOrTakenFromTheCacheAndSwitchesBack)
{
    // The sizes all differ, so the size PictureOf reports tells which picture is in the view: 42
    // by 32 is the thumbnail of B and 200 by 150 its full picture.
    const QByteArray thumbA = testpeer::SolidJpeg(40, 30, Qt::red);
    const QByteArray thumbB = testpeer::SolidJpeg(42, 32, Qt::blue);
    const QByteArray fullB = testpeer::SolidJpeg(200, 150, Qt::blue);
    const QByteArray idA(16, 'a'), idB(16, 'b');
    boardbytes::Post p;
    p.postId = 62;
    p.pictures = {{idA, thumbA}, {idB, thumbB}};
    Show(p);
    int kind = 0;
    QSize size;

    // Not cached: asked for, and a placeholder waits for it.
    forum->PostItemJump(-1, ActionTag(TfForum::tagThumbnail, PackStringA8(idA)));
    // The expected request is built by hand: byte 20, the post id, then the picture id. Comparing
    // in hex makes a mismatch readable in the test output.
    QByteArray ask = ByteToBin(20);
    AppendInt(ask, 62);
    AppendStringA8(ask, idA);
    ASSERT_EQ(Sent(208).size(), 1);
    EXPECT_EQ(Sent(208)[0].toHex(' '), ask.toHex(' '));
    ASSERT_TRUE(PictureOf(idA, kind, size));
    EXPECT_EQ(kind, TfForum::tagPictureFetching);
    ASSERT_TRUE(PictureOf(idB, kind, size));
    EXPECT_EQ(kind, TfForum::tagThumbnail) << "the other picture stays";

    // Cached: shown at once, nothing asked.
    sent.clear();
    // Full pictures lie in the cache under the hex form of their id with the extension hvpic. Both
    // must match what the window looks up, or the click would send a request instead.
    StoreCachedFile(fullB, BinToHex16(idB), QStringLiteral("hvpic"));
    forum->PostItemJump(-1, ActionTag(TfForum::tagThumbnail, PackStringA8(idB)));
    EXPECT_TRUE(Sent(208).isEmpty());
    ASSERT_TRUE(PictureOf(idB, kind, size));
    EXPECT_EQ(kind, TfForum::tagFullPicture);
    EXPECT_EQ(size, QSize(200, 150));

    // A click on the full picture brings the thumbnail back.
    forum->PostItemJump(-1, ActionTag(TfForum::tagFullPicture, PackStringA8(idB)));
    ASSERT_TRUE(PictureOf(idB, kind, size));
    EXPECT_EQ(kind, TfForum::tagThumbnail);
    EXPECT_EQ(size, QSize(42, 32));

    // A full picture the post does not list stays as it is.
    forum->PostItemJump(-1, ActionTag(TfForum::tagFullPicture, PackStringA8(QByteArray(16, 'z'))));
    ASSERT_TRUE(PictureOf(idB, kind, size));
    EXPECT_EQ(kind, TfForum::tagThumbnail);
}

TEST_F(BoardWindowActions, APictureArrivingAfterThePostWasLeftChangesNothing)
{
    const QByteArray idA(16, 'a');
    boardbytes::Post p;
    p.postId = 63;
    p.pictures = {{idA, testpeer::SolidJpeg(40, 30, Qt::red)}};
    Show(p);
    forum->PostItemJump(-1, ActionTag(TfForum::tagThumbnail, PackStringA8(idA)));
    ASSERT_EQ(Sent(208).size(), 1);
    ASSERT_TRUE(forum->PostView.PostPictureList.size() > 0);

    // The user leaves the post before the picture comes: the view shows the refusal line only.
    const QByteArray nothing;
    // An empty reply is enough for a refusal. What matters is that the view no longer belongs to
    // post 63.
    hvDataGet refusal;
    refusal.SetData(nothing);
    forum->ShowRefusal(refusal);
    // Counted after the refusal line is in place, so that any item the late picture might add
    // would change the number.
    const int items = forum->rvForumWindow->ItemCount();
    EXPECT_TRUE(forum->PostView.PostPictureList.isEmpty()) << "the left post's pictures are forgotten";

    // The picture's reply is its id followed by the image bytes with a longer length prefix. It is
    // handed straight to ShowPostPicture, as if it had come in after the post was left.
    QByteArray late;
    AppendStringA8(late, idA);
    AppendStringA24(late, testpeer::SolidJpeg(200, 150, Qt::red));
    hvDataGet d;
    d.SetData(late);
    forum->ShowPostPicture(d);
    EXPECT_EQ(forum->rvForumWindow->ItemCount(), items);
    int kind = 0;
    QSize size;
    EXPECT_FALSE(PictureOf(idA, kind, size));
}

TEST_F(BoardWindowActions, APictureShownTwiceTogglesWhereItWasClicked)
{
    const QByteArray id(16, 'e');
    const QByteArray thumb = testpeer::SolidJpeg(40, 30, Qt::red);
    boardbytes::Post p;
    p.postId = 64;
    p.pictures = {{id, thumb}};
    // The comment carries the same id as the post itself, so both copies have identical tags. The
    // tag alone cannot tell which one was clicked.
    p.comments = {{900, false, 1, QStringLiteral("bob"), {}, 0, {}, QStringLiteral("the same one"), {{id, thumb}}}};
    Show(p);
    StoreCachedFile(testpeer::SolidJpeg(120, 90, Qt::red), BinToHex16(id), QStringLiteral("hvpic"));
    // Where the two copies sit, in the order of the view.
    std::vector<std::pair<hvBoardPostView::sPlace, int>> copies;
    const RichView& v = *forum->rvForumWindow;
    // Rebuilds the list from the view after each click, as switching a picture changes its tag. A
    // place is the item, the row, the column and the index within the cell. The fetching state is
    // not collected, so a copy that fell into it would fail the size check.
    const auto scan = [&] {
        copies.clear();
        for (int item = 0; item < v.ItemCount(); ++item) {
            const RVTable* table = v.GetTable(item);
            if (!table) continue;
            for (int row = 0; row < table->RowCount(); ++row)
                for (int col = 0; col < table->ColCount(); ++col) {
                    const RVDocData& doc = table->Cell(row, col).doc;
                    for (int i = 0; i < doc.ItemCount(); ++i) {
                        QByteArray rest;
                        const int k = BoardLinkTagKind(doc.items[size_t(i)].tag, &rest);
                        if ((k == 20 || k == 22) && rest == PackStringA8(id))
                            copies.push_back({{item, row, col, i}, k});
                    }
                }
        }
    };
    scan();
    ASSERT_EQ(copies.size(), 2u);
    // The click on the comment's copy changes that copy only.
    forum->ClickedCellItem = copies[1].first;
    forum->PostItemJump(-1, ActionTag(TfForum::tagThumbnail, PackStringA8(id)));
    scan();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].second, TfForum::tagThumbnail);
    EXPECT_EQ(copies[1].second, TfForum::tagFullPicture);
    // A remembered place one item past the picture is not taken for it: the first copy changes.
    hvBoardPostView::sPlace past = copies[1].first;
    // The first copy is still a thumbnail at this point and the second already full. Falling back
    // to the first item with this tag therefore changes copies[0], which the checks below see.
    past.CellItem += 1;
    forum->ClickedCellItem = past;
    forum->PostItemJump(-1, ActionTag(TfForum::tagThumbnail, PackStringA8(id)));
    scan();
    ASSERT_EQ(copies.size(), 2u);
    EXPECT_EQ(copies[0].second, TfForum::tagFullPicture);
    EXPECT_EQ(copies[1].second, TfForum::tagFullPicture);
    // Cleared so that no place from this post stays remembered.
    forum->ClickedCellItem = {};
}

TEST_F(BoardWindowActions, ABlockedQueryLeavesTheThumbnailAndSendsNothing)
{
    const QByteArray idC(16, 'c'), idD(16, 'd');
    boardbytes::Post p;
    p.postId = 63;
    p.pictures = {{idC, testpeer::SolidJpeg(40, 30, Qt::green)}, {idD, testpeer::SolidJpeg(40, 30, Qt::yellow)}};
    Show(p);
    // One board query within the period: the first picture is asked for, the second is not.
    sServerOptions.FloodCount[4] = 1;
    // With one query allowed in a period of 100, the click on idC uses up the allowance and the
    // click on idD, right after it, is refused.
    sServerOptions.FloodPeriod[4] = 100;
    forum->PostItemJump(-1, ActionTag(TfForum::tagThumbnail, PackStringA8(idC)));
    forum->PostItemJump(-1, ActionTag(TfForum::tagThumbnail, PackStringA8(idD)));
    const QList<QByteArray> asked = Sent(208);
    ASSERT_EQ(asked.size(), 1);
    hvDataGet d;
    d.SetData(asked[0]);
    // Steps over the kind byte and the post id to reach the picture id.
    d.ReadByte();
    d.ReadInt();
    EXPECT_EQ(d.ReadStringA8(), idC);
    int kind = 0;
    QSize size;
    ASSERT_TRUE(PictureOf(idC, kind, size));
    EXPECT_EQ(kind, TfForum::tagPictureFetching);
    ASSERT_TRUE(PictureOf(idD, kind, size));
    EXPECT_EQ(kind, TfForum::tagThumbnail) << "the blocked click changes nothing";
    EXPECT_EQ(size, QSize(40, 30));
}

TEST_F(BoardWindowActions, ADownloadLandsInTheReceivedFolderUnderItsPlainName)
{
    const QByteArray content("the minutes of the meeting\n");
    // The name comes from whoever wrote the post, so it may hold path parts. Taken literally,
    // received + "../../minutes.txt" would land above the temporary folder; the checks below look
    // there and one level up from received as well.
    const QByteArray key = AttachedPost(QStringLiteral("../../minutes.txt"), content);
    const QByteArray id = ActionsMd5(content);
    forum->PostItemJump(-1, ActionTag(TfForum::tagDownload, key));
    EXPECT_EQ(DownloadRequests(id), 1) << "fetched from the server's store";
    EXPECT_EQ(ReadAll(received + "minutes.txt"), content);
    EXPECT_FALSE(QFileInfo::exists(folder.path() + "/minutes.txt"));
    EXPECT_FALSE(QFileInfo::exists(QDir::cleanPath(received + "../../minutes.txt")));
    // Again: a numbered name beside it, the first file untouched.
    forum->PostItemJump(-1, ActionTag(TfForum::tagDownload, key));
    EXPECT_EQ(ReadAll(received + "minutes (2).txt"), content);
    // Two files in total: the plain name and the numbered one, with no stray third file left
    // behind.
    EXPECT_EQ(QDir(received).entryList(QDir::Files).size(), 2);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(BoardWindowActions, WithoutTheBoardFileRightNothingIsFetchedOrWritten)
{
    const QByteArray content("secret plans");
    const QByteArray key = AttachedPost(QStringLiteral("plans.txt"), content);
    // Taken away after the post is shown, so the links exist and the refusal has to happen in the
    // action itself.
    sServerOptions.Flags2 &= ~0x08;
    // An answer is ready although no dialog is expected. If the save dialog did come up, copy.txt
    // would be written and the test would notice.
    ChooserAnswers chooser({folder.path() + "/copy.txt"});
    for (int kind : {TfForum::tagDownload, TfForum::tagDownloadAndOpen, TfForum::tagSaveAs, TfForum::tagShowInFolder})
        forum->PostItemJump(-1, ActionTag(kind, key));
    EXPECT_TRUE(chooser.asked.isEmpty()) << "the save dialog is not even shown";
    EXPECT_EQ(DownloadRequests(ActionsMd5(content)), 0);
    EXPECT_TRUE(QDir(received).entryList(QDir::Files).isEmpty());
    EXPECT_FALSE(QFileInfo::exists(folder.path() + "/copy.txt"));
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(BoardWindowActions, OpeningAsksAboutWindowsProgramsAndNeverStartsAProgram)
{
    const QByteArray content("MZ not really");
    // asked says whether a question comes first, folderOnly whether the folder is opened in place
    // of the file. setup.EXE has an upper-case ending to show that case does not matter; tool.sh
    // brings no question, yet it is not opened itself either.
    const struct {
        QString name;
        bool asked;
        bool folderOnly;
    } cases[] = {{"setup.EXE", true, true}, {"run.cmd", true, true}, {"tool.sh", false, true},
                 {"notes.txt", false, false}};
    for (const auto& k : cases) {
        // Emptied for each case, and again between the two clicks, because a file left there would
        // make the next download take a numbered name and the path checks would miss it.
        QDir(received).removeRecursively();
        QDir().mkpath(received);
        const QByteArray key = AttachedPost(k.name, content);
        // Answered No: nothing fetched or opened.
        rig.questions = 0;
        rig.questionAnswer = false;
        opened.clear();
        forum->PostItemJump(-1, ActionTag(TfForum::tagDownloadAndOpen, key));
        EXPECT_EQ(rig.questions, k.asked ? 1 : 0) << qPrintable(k.name);
        // Without a question the answer No is never used, and the first click already downloads
        // and opens. Only the cases with a question can expect nothing to have happened.
        if (k.asked) {
            EXPECT_TRUE(opened.isEmpty()) << qPrintable(k.name);
            EXPECT_TRUE(QDir(received).entryList(QDir::Files).isEmpty()) << qPrintable(k.name);
        }
        rig.questionAnswer = true;
        opened.clear();
        QDir(received).removeRecursively();
        QDir().mkpath(received);
        forum->PostItemJump(-1, ActionTag(TfForum::tagDownloadAndOpen, key));
        ASSERT_EQ(opened.size(), 1) << qPrintable(k.name);
        EXPECT_EQ(ReadAll(received + k.name), content) << qPrintable(k.name);
        // The download itself succeeds in either case; the difference is whether the desktop is
        // handed the folder or the file.
        if (k.folderOnly)
            EXPECT_EQ(QDir::cleanPath(opened[0]), QDir::cleanPath(received)) << qPrintable(k.name);
        else
            EXPECT_EQ(opened[0], received + k.name);
    }
}

TEST_F(BoardWindowActions, SaveAsKeepsTheExtensionAndShowInFolderShowsTheFile)
{
    const QByteArray content("%PDF-1.4 tiny");
    const QByteArray key = AttachedPost(QStringLiteral("report.pdf"), content);
    const QString base = folder.path() + QStringLiteral("/");
    const qsizetype filesBefore = QDir(base).entryList(QDir::Files).size();
    {
        // Two answers for three dialogs: the third finds none left and counts as cancelled.
        ChooserAnswers chooser({base + "copy", base + "other.PDF"});
        forum->PostItemJump(-1, ActionTag(TfForum::tagSaveAs, key));
        forum->PostItemJump(-1, ActionTag(TfForum::tagSaveAs, key));
        const int fetched = DownloadRequests(ActionsMd5(content));
        // How many of the two saves went to the server is left open, since the second may come
        // from the cache. The count is kept to show that the cancelled one adds nothing.
        EXPECT_GE(fetched, 1);
        // The third dialog is cancelled: nothing more is fetched or written.
        forum->PostItemJump(-1, ActionTag(TfForum::tagSaveAs, key));
        EXPECT_EQ(DownloadRequests(ActionsMd5(content)), fetched);
        EXPECT_EQ(chooser.asked, QList<ChooserKind>(3, ChooserKind::SaveFile));
    }
    // A chosen name without the extension gets it, copy becoming copy.pdf, while other.PDF already
    // has it in another case and stays as typed.
    EXPECT_EQ(ReadAll(base + "copy.pdf"), content);
    EXPECT_EQ(ReadAll(base + "other.PDF"), content);
    EXPECT_FALSE(QFileInfo::exists(base + "other.PDF.pdf"));
    EXPECT_EQ(QDir(base).entryList(QDir::Files).size(), filesBefore + 2);
    EXPECT_TRUE(opened.isEmpty());

    // With no file manager to ask, the file is downloaded into the received folder and that folder
    // is opened.
    forum->PostItemJump(-1, ActionTag(TfForum::tagShowInFolder, key));
    EXPECT_EQ(ReadAll(received + "report.pdf"), content);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(QDir::cleanPath(opened[0]), QDir::cleanPath(received));

    // Where the desktop has a file manager, it is asked to show the file itself, selected.
    FakeScreenSaver desktop;
    // The checks above have already run by now; without a bus the test ends here as skipped.
    if (!desktop.Start(false) || !desktop.ServeFileManager())
        GTEST_SKIP() << "no dbus-daemon";
    // Resets the bus address on any way out, including a failed ASSERT, which returns early.
    // Declared after desktop, it is destroyed first, so the address is gone before the bus it
    // names.
    struct BusReset {
        ~BusReset() { showinfolder::SetBusAddress(QString()); }
    } reset;
    showinfolder::SetBusAddress(desktop.Address());
    opened.clear();
    forum->PostItemJump(-1, ActionTag(TfForum::tagShowInFolder, key));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !desktop.fileManager.shown.isEmpty(); }, 5000));
    ASSERT_EQ(desktop.fileManager.shown[0].size(), 1);
    // The file manager is given a URL. The name is not pinned down, because report.pdf already
    // exists from the step before; folder and content are checked instead.
    const QString shown = QUrl(desktop.fileManager.shown[0][0]).toLocalFile();
    EXPECT_EQ(QDir::cleanPath(QFileInfo(shown).absolutePath()), QDir::cleanPath(received));
    EXPECT_EQ(ReadAll(shown), content);
    EXPECT_TRUE(opened.isEmpty());
}

// On a disk that fills up, neither an attachment nor a held picture saved over a file the user
// already has cuts that file: it stays whole and a box says the new one was not written.
TEST_F(BoardWindowActions, SaveAsOnAFullDiskLeavesTheEarlierFileWholeAndSaysSo)
{
    const QString base = folder.path() + QStringLiteral("/");
    const QByteArray content("an attached report, longer than the room on the disk");
    const QByteArray key = AttachedPost(QStringLiteral("report.pdf"), content);
    {
        // Fetched once beforehand: the save then takes it from the cache.
        ChooserAnswers chooser({base + "first.pdf"});
        forum->PostItemJump(-1, ActionTag(TfForum::tagSaveAs, key));
        // If this first save failed, the attachment case below would have to fetch, and it would
        // no longer test writing alone.
        ASSERT_EQ(ReadAll(base + "first.pdf"), content);
    }
    const QByteArray gif =
        QByteArray::fromHex("474946383961010001008000 00ffffff000000 2c00000000010001000002024401003b");
    // The closures capture locals by reference, which holds because they run inside this function.
    // Both saves then go through the same checks.
    const struct {
        const char* name;
        const char* file;
        std::function<void()> save;
    } cases[] = {
        {"an attachment", "kept.pdf", [&] { forum->PostItemJump(-1, ActionTag(TfForum::tagSaveAs, key)); }},
        {"a held picture", "kept.gif",
         [&] {
             forum->HoldPicture(RVGraphic::FromBytes(gif, "gif"), QByteArray());
             forum->miSavePictureAsClick();
         }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const QString path = base + QLatin1String(k.file);
        ChooserAnswers chooser({path});
        // SaveOver puts the given text at path, runs the save and reports what the file holds
        // afterwards and which message boxes came up.
        const fulldisk::Outcome out = fulldisk::SaveOver(path, "the user's own file", 8, k.save);
        EXPECT_EQ(out.file, QByteArray("the user's own file"));
        ASSERT_EQ(out.boxes.size(), 1);
        // The box has to name the file in the platform's own path notation, so the user can tell
        // which save failed.
        EXPECT_TRUE(out.boxes[0].contains(QDir::toNativeSeparators(path))) << out.boxes[0].toStdString();
    }
}

TEST_F(BoardWindowActions, SaveAsTakesJpegAndJpgForOneExtension)
{
    const QByteArray content("\xff\xd8 a picture");
    struct Case {
        const char* name;     // the attachment's name
        const char* chosen;   // the path the user chose
        const char* written;  // the file written
    };
    // The rule in numbers of one: photo.jpeg saved as a.jpg stays a.jpg, since jpg and jpeg count
    // as the same. A name without an extension gets the attachment's own, so d becomes d.jpeg, and
    // a different one is kept and added to, e.png becoming e.png.jpeg.
    const Case cases[] = {
        {"photo.jpeg", "a.jpg", "a.jpg"},
        {"photo.jpeg", "b.JPEG", "b.JPEG"},
        {"photo.JPG", "c.jpeg", "c.jpeg"},
        {"photo.jpeg", "d", "d.jpeg"},
        {"photo.jpeg", "e.png", "e.png.jpeg"},
        {"notes.txt", "f.TXT", "f.TXT"},
    };
    const QString base = folder.path() + QStringLiteral("/");
    for (const Case& k : cases) {
        SCOPED_TRACE(k.chosen);
        const QByteArray key = AttachedPost(QString::fromLatin1(k.name), content);
        ChooserAnswers chooser({base + QLatin1String(k.chosen)});
        // Calls the action directly with the kind and the key, without the tag that PostItemJump
        // would take apart.
        forum->AttachmentAction(TfForum::tagSaveAs, key);
        EXPECT_EQ(ReadAll(base + QLatin1String(k.written)), content);
        // The listing is compared by exact spelling. On a file system that ignores case, reading
        // b.JPEG would also succeed for a file named b.jpeg.
        EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).count(QLatin1String(k.written)), 1);
    }
    // Nothing but the files above was written.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files).size(), int(std::size(cases)));
}

TEST_F(BoardWindowActions, APressOnAPictureTogglesItAndItsReleaseLeavesItSo)
{
    const QByteArray id(16, 'p');
    boardbytes::Post p;
    p.postId = 66;
    p.pictures = {{id, testpeer::SolidJpeg(40, 30, Qt::red)}};
    Show(p);
    StoreCachedFile(testpeer::SolidJpeg(120, 90, Qt::red), BinToHex16(id), QStringLiteral("hvpic"));
    forum->show();
    // Hit testing and mouse events need the window laid out on screen, so the test waits for that
    // before it looks for the picture.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(forum));
    RichView& v = *forum->rvForumWindow;
    // Where the thumbnail is on screen.
    const auto findPicture = [&](int wanted) {
        for (int y = 2; y < v.viewport()->height(); y += 3)
            for (int x = 2; x < v.viewport()->width(); x += 3) {
                const RVHitResult hit = v.HitTest(QPoint(x, y));
                const RVTable* table = v.GetTable(hit.item);
                if (!table || hit.row < 0 || hit.cellItem < 0)
                    continue;
                const RVItem& it = table->Cell(hit.row, hit.col).doc.items[size_t(hit.cellItem)];
                if (it.type == RVItemType::HotPicture && BoardLinkTagKind(it.tag) == wanted)
                    return QPoint(x, y);
            }
        return QPoint(-1, -1);
    };
    const QPoint at = findPicture(TfForum::tagThumbnail);
    ASSERT_GE(at.x(), 0);
    int kind = 0;
    QSize size;
    // Press and release are sent apart so the state can be checked in between. If both toggled, a
    // whole click would end where it began and look as if nothing had happened.
    QTest::mousePress(v.viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(PictureOf(id, kind, size));
    EXPECT_EQ(kind, TfForum::tagFullPicture) << "switched as the button went down";
    EXPECT_EQ(size, QSize(120, 90));
    QTest::mouseRelease(v.viewport(), Qt::LeftButton, {}, at);
    ASSERT_TRUE(PictureOf(id, kind, size));
    EXPECT_EQ(kind, TfForum::tagFullPicture) << "the release does not switch it back";
    // The next press on the full picture brings the thumbnail back, again on the press.
    const QPoint full = findPicture(TfForum::tagFullPicture);
    ASSERT_GE(full.x(), 0);
    QTest::mousePress(v.viewport(), Qt::LeftButton, {}, full);
    ASSERT_TRUE(PictureOf(id, kind, size));
    EXPECT_EQ(kind, TfForum::tagThumbnail);
    QTest::mouseRelease(v.viewport(), Qt::LeftButton, {}, full);
    ASSERT_TRUE(PictureOf(id, kind, size));
    EXPECT_EQ(kind, TfForum::tagThumbnail);
    EXPECT_EQ(size, QSize(40, 30));
    EXPECT_TRUE(Sent(208).isEmpty()) << "both pictures were at hand";
}

TEST_F(BoardWindowActions, AHeldPictureIsSavedUnderItsOwnExtension)
{
    const QString base = folder.path() + QStringLiteral("/");
    // A post's thumbnail is a JPEG picture even though the view holds it decoded.
    const QByteArray jpeg = testpeer::SolidJpeg(30, 20, Qt::red);
    QImage decoded;
    ASSERT_TRUE(decoded.loadFromData(jpeg, "JPEG"));
    // The graphic is made from a decoded image, so it carries no file bytes of its own. The
    // thumbnail tag is what marks it as savable as JPEG.
    forum->HoldPicture(RVGraphic::FromImage(decoded), ActionTag(TfForum::tagThumbnail, PackStringA8(QByteArray(16, 'a'))));
    {
        ChooserAnswers chooser({base + "thumb", base + "kept.JPEG"});
        forum->miSavePictureAsClick();
        forum->miSavePictureAsClick();
        EXPECT_EQ(chooser.asked, QList<ChooserKind>(2, ChooserKind::SaveFile));
    }
    QImage back;
    // Naming the format makes the load fail for a file that merely ends in .jpg but holds another
    // kind of picture.
    EXPECT_TRUE(back.load(base + "thumb.jpg", "JPEG"));
    EXPECT_EQ(back.size(), QSize(30, 20));
    EXPECT_TRUE(QFileInfo::exists(base + "kept.JPEG"));
    EXPECT_FALSE(QFileInfo::exists(base + "kept.JPEG.jpg"));

    // A GIF from the text keeps its bytes; a name ending in .png gets .gif appended.
    // The smallest GIF there is: one white pixel.
    const QByteArray gif =
        QByteArray::fromHex("474946383961010001008000 00ffffff000000 2c00000000010001000002024401003b");
    forum->HoldPicture(RVGraphic::FromBytes(gif, "gif"), QByteArray());
    {
        ChooserAnswers chooser({base + "smile.png"});
        forum->miSavePictureAsClick();
        // Cancelled: nothing written.
        forum->miSavePictureAsClick();
        EXPECT_EQ(chooser.asked.size(), 2);
    }
    // Equal bytes show that the picture was not decoded and written anew, which for an animated
    // GIF would matter.
    EXPECT_EQ(ReadAll(base + "smile.png.gif"), gif);
    EXPECT_EQ(QDir(base).entryList({"smile*"}, QDir::Files), QStringList{"smile.png.gif"});

    // An icon of the view (no picture kind it can be saved as) is not saved.
    QImage icon(8, 8, QImage::Format_ARGB32);
    icon.fill(Qt::blue);
    // Answers are supplied although none should be used: a dialog that did appear would leave icon
    // or empty files behind and an entry in asked.
    ChooserAnswers chooser({base + "icon", base + "empty"});
    forum->HoldPicture(RVGraphic::FromImage(icon), ActionIdTag(TfForum::tagEditPost, 1));
    forum->miSavePictureAsClick();
    EXPECT_TRUE(QDir(base).entryList({"icon*"}, QDir::Files).isEmpty());
    // Nor is a placeholder.
    forum->HoldPicture(RVGraphic::Placeholder(), ActionTag(TfForum::tagPictureFetching, PackStringA8(QByteArray(16, 'a'))));
    forum->miSavePictureAsClick();
    EXPECT_TRUE(QDir(base).entryList({"empty*"}, QDir::Files).isEmpty());
    EXPECT_TRUE(chooser.asked.isEmpty()) << "no save dialog for either";
}

}  // namespace

// A launcher attached to a post is kept as text where the desktop reads launchers (the received
// folder being such a folder), as a server file is; elsewhere it keeps its name.
TEST_F(BoardWindowActions, AnAttachedLauncherIsKeptAsTextWhereTheDesktopReadsLaunchers)
{
    // The variable belongs to the whole process, so it is saved and put back at the end. The loop
    // uses EXPECT checks, which do not return early, so the restoring lines are reached.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(folder.path() + QStringLiteral("/config")));
    const QByteArray content("[Desktop Entry]\nType=Application\nExec=sh -c true\n");
    // Lies beneath the configuration folder just set, which is what makes it a place where the
    // desktop reads launchers. The ordinary received folder is the counterexample.
    const QString autostart = folder.path() + QStringLiteral("/config/autostart/");
    QDir().mkpath(autostart);
    const struct {
        QString into;
        const char* name;
        const char* kept;
    } cases[] = {
        {autostart, "start.desktop", "start.desktop.txt"},
        {received, "start.desktop", "start.desktop"},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.into.toStdString() + k.name);
        c.foundationPart().ReceivedFilesFolder = k.into;
        const QByteArray key = AttachedPost(QString::fromLatin1(k.name), content);
        forum->PostItemJump(-1, ActionTag(TfForum::tagDownload, key));
        // Comparing the complete listing shows the kept name and also that no second copy exists
        // under the original one.
        EXPECT_EQ(QDir(k.into).entryList(QDir::Files), QStringList({QString::fromLatin1(k.kept)}));
        EXPECT_EQ(ReadAll(k.into + QString::fromLatin1(k.kept)), content);
    }
    c.foundationPart().ReceivedFilesFolder = received;
    qputenv("XDG_CONFIG_HOME", oldConfig);
    // qgetenv gives an empty result for a variable that was not set, and putting that back would
    // leave it set but empty. Unsetting it restores the earlier state.
    if (oldConfig.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
}
