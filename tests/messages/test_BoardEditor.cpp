// The board's post and comment editor as a real form against the test server over loopback:
// new and edited posts and comments (packet 207 byte for byte and as the server stores them),
// pictures, the poll's answer boxes, files uploaded into the server's store before the post, and
// the checks that keep a post in the editor.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QCheckBox>
#include <QGroupBox>
#include <QCryptographicHash>
#include <QDateTime>
#include <QFile>
#include <QImage>
#include <QLineEdit>
#include <QMenu>
#include <QScreen>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include "client/accounts/hvAccounts.h"
#include "client/model/hvChatUsers.h"
#include "client/composer/hvComposer.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/messages/BoardPostPacket.h"
#include "client/messages/PersonalMessagePackets.h"
#include "client/messages/TfAddBulletin.h"
#include "client/messages/TfForum.h"
#include "richview/RichViewEdit.h"
#include "tests/support/ChooserAnswers.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/TestServer.h"
#include "tests/support/TestServerBoardPosts.h"
#include "client/parts/LanguageTexts.h"
#include "client/accounts/LoginPart.h"
#include "client/protocol/SessionPart.h"
#include "client/mainform/ShellMenuPart.h"
#include "client/protocol/ConnectionPart.h"

namespace {

// Gives the 16 raw digest bytes, not hex text. Picture ids, the keys of server.Files and the
// digests in upload packets all have this form, so a test can work out from the content alone
// which id the editor must send.
QByteArray EditorMd5(const QByteArray& b) { return QCryptographicHash::hash(b, QCryptographicHash::Md5); }

// Runs one editor on the rig's client, which is logged in to a local TestServer as "ann". Each
// result can be checked from two sides: `sent` holds the payloads the client sent, and Store()
// holds what the server made of them. The client is reached through globals such as fChatClient,
// sServerOptions and Accounts, so SetUp puts them into a known state and TearDown hands the form
// pointer back.
class BoardEditor : public ::testing::Test {
protected:
    // The order matters. The server listens before its address is read, the capture is in place
    // before Connect, and the option changes come after the login, so they are the last word on
    // sServerOptions when the editor is made.
    void SetUp() override
    {
        ASSERT_TRUE(server.Listen());
        ASSERT_TRUE(files.isValid());
        // Kept so that TearDown can put back whatever form the global pointed to before this test.
        formBefore = fChatClient;
        fChatClient = &c;
        sServerOptions = ServerOptionsRecord();
        ChatUsers.Clear();
        Accounts.CurrentLogin.clear();
        c.connectionPart().ConnSettings.Server_address = server.Address();
        // The command number is stored apart from the payload, so offsets in a captured packet
        // start after it. In a 207 payload byte 0 is the kind, bytes 1 to 4 are an id and byte 5
        // holds the flags.
        c.connectionPart().PacketCapture = [this](int command, const QByteArray& payload) { sent.append({command, payload}); };
        rig.ExpectNewConnection();
        c.connectionPart().Connect();
        // Being connected is not enough: the server's version must have arrived too, because the
        // editor decides by it whether a post may have files.
        ASSERT_TRUE(testpeer::PumpUntil([&] { return c.connectionPart().Connected && c.connectionPart().ServerVersionNumber() == server.ServerVersion; }));
        c.loginPart().SendAuthorisation(QStringLiteral("ann"), QByteArray(16, '\x11'), false, QString(), false);
        ASSERT_TRUE(server.WaitForLogin(QStringLiteral("ann")));
        // WaitForLogin only shows that the server has seen the login. The client still has to
        // process the answer before it counts itself in session.
        ASSERT_TRUE(testpeer::PumpUntil([&] { return !c.sessionPart().OutOfSession; }));
        // Board attachments allowed, 100 KB for a post's files, no rate limit in the way.
        sServerOptions.Flags2 |= 0x08;
        sServerOptions.BoardFilesMaxKB = 100;
        for (int k = 0; k < 6; ++k) {
            sServerOptions.FloodPeriod[k] = 1;
            sServerOptions.FloodCount[k] = 200;
        }
        editor = new TfAddBulletin(hvLinks::OfMainForm());
        fAddBulletin = editor;
        // Drops the packets of the connection and login, so that the tests count only what the
        // editor sends.
        sent.clear();
    }

    // Also runs when an ASSERT in SetUp failed, in which case `editor` is still null and the
    // delete does nothing. The editor goes while its client is still there, and UploadOwner is set
    // back to 1 in case a test stopped in the middle of an upload.
    void TearDown() override
    {
        delete editor;
        fAddBulletin = nullptr;
        Composer.UploadOwner = 1;
        c.connectionPart().CloseServerSocket();
        ChatUsers.Clear();
        fChatClient = formBefore;
    }

    // Writes a picture file into the test's temporary folder; QImage picks the format from the
    // suffix of `name`. The plain colour is broken by differing pixels at every 5th column of
    // every 7th row, so the JPEG encoder gets more than a flat area. A failed save is an EXPECT
    // because ASSERT cannot be used in a function that returns a value.
    QString Picture(const QString& name, int w, int h, QColor colour)
    {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(colour);
        for (int y = 0; y < h; y += 7)
            for (int x = 0; x < w; x += 5)
                image.setPixelColor(x, y, QColor((x * 7) % 256, (y * 3) % 256, (x + y) % 256));
        const QString path = files.filePath(name);
        EXPECT_TRUE(image.save(path));
        return path;
    }
    // The bytes are on disk once the call returns, since QFile flushes and closes in its
    // destructor. Using a name again replaces the earlier file, which the rewritten-file test
    // relies on for its second round.
    QString File(const QString& name, const QByteArray& bytes)
    {
        const QString path = files.filePath(name);
        QFile f(path);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return path;
    }
    // Enters the text key by key, as a user would, and then lets pending events run, because
    // answer boxes are added and removed in reaction to the text. With an empty `text` only the
    // clear happens; the poll tests empty a box that way.
    void Type(QLineEdit* box, const QString& text)
    {
        box->clear();
        QTest::keyClicks(box, text);
        QCoreApplication::processEvents();
    }
    // Copies the payloads of one command in the order they were sent, counted from the last
    // sent.clear().
    QList<QByteArray> Sent(int command) const
    {
        QList<QByteArray> out;
        for (const auto& p : sent)
            if (p.first == command) out.append(p.second);
        return out;
    }
    // Expects exactly one board packet since the last sent.clear(). If the editor held the post
    // back, the message boxes it showed appear in the failure text. With no packet the result is
    // an empty array, so the test goes on to its next check.
    QByteArray Only207()
    {
        const QList<QByteArray> s = Sent(207);
        EXPECT_EQ(s.size(), 1) << rig.messageBoxes.join('|').toStdString();
        return s.isEmpty() ? QByteArray() : s[0];
    }
    // A reference to the server's own state, so tests can both plant posts in it and read the
    // results.
    BoardPostsStore& Store() { return BoardPostsOf(server); }
    // Waits until the server has taken n board changes.
    bool ServerTook(int n)
    {
        // Changes is not emptied by sent.clear(), so n counts from the start of the test: after a
        // new comment and then an edit, the second wait asks for 2.
        return testpeer::PumpUntil([&] { return Store().Changes.size() >= n; });
    }
    // A post on the server, and a reader's copy of its first page the way the board keeps it.
    QByteArray StoredPage(const boardbytes::Post& p, int first = 0, int count = 10)
    {
        // Replaces any post of the same id on the server, then builds the page as "ann", the
        // logged-in user, would get it. `first` and `count` select comments; the post itself comes
        // along whatever they are.
        Store().Posts[p.postId].post = p;
        return Store().PageOf(p.postId, first, count, QStringLiteral("ann"));
    }
    // Can be called again in the same test after the editor has closed. The text is set by the
    // program and not typed, so UpdateOKButton is called by hand to bring the button up to date.
    // The expiry is left as the editor has it.
    void NewPost(qint32 section, const QString& title, const QString& text)
    {
        editor->SectionId = section;
        editor->SetPostMode();
        editor->show();
        Type(editor->eTitle, title);
        editor->rvText->SetPlainText(text);
        editor->UpdateOKButton();
    }

    // The order of the members counts: they are destroyed from the bottom up, so the rig with its
    // client goes before the server it talks to.
    TestServer server;
    ConnectionRig rig;
    // Bound to an object inside `rig`, so it has to be declared after it.
    TfChatClient& c = *rig.client;
    TfChatClient* formBefore = nullptr;
    TfAddBulletin* editor = nullptr;
    QTemporaryDir files;
    // Command number and payload, oldest first.
    QList<QPair<int, QByteArray>> sent;
};

TEST_F(BoardEditor, ANewPostWithTwoPicturesGoesOutWhole)
{
    NewPost(3, QStringLiteral("Holiday"), QStringLiteral("Two pictures"));
    ASSERT_TRUE(editor->AddPictureFile(Picture("a.png", 900, 600, Qt::red)));
    ASSERT_TRUE(editor->AddPictureFile(Picture("b.jpg", 200, 150, Qt::blue)));
    ASSERT_EQ(editor->Pictures.size(), 2);
    // Shrunk to fit 440 x 440 and 100 x 100, within 80000 and 5000 bytes, named by the digest.
    QImage big, thumb;
    ASSERT_TRUE(big.loadFromData(editor->Pictures[0].Picture, "JPEG"));
    ASSERT_TRUE(thumb.loadFromData(editor->Pictures[0].Thumbnail, "JPEG"));
    // 900 x 600 is scaled by its longer side: 600 * 440 / 900 is 293.3 and 600 * 100 / 900 is
    // 66.7. The fraction is dropped, which gives heights of 293 and 66, not 67.
    EXPECT_EQ(big.size(), QSize(440, 293));
    EXPECT_EQ(thumb.size(), QSize(100, 66));
    EXPECT_LE(editor->Pictures[0].Picture.size(), 80000);
    EXPECT_LE(editor->Pictures[0].Thumbnail.size(), 5000);
    // The id is the digest of the shrunk JPEG that is sent, not of the file the user picked.
    EXPECT_EQ(editor->Pictures[0].Id, EditorMd5(editor->Pictures[0].Picture));
    ASSERT_TRUE(editor->btOK->isEnabled());
    // Copied before the click, because a sent post closes the editor and closing empties its
    // lists.
    const QList<sBoardNewPicture> pictures = editor->Pictures;
    QTest::mouseClick(editor->btOK, Qt::LeftButton);

    sBoardPostOut expected;
    expected.SectionId = 3;
    // NewPost does not touch the expiry boxes, so this is the editor's own starting value. The
    // expiry travels as a number of days, with hours and minutes as the fraction.
    expected.Expiry = 10;
    expected.Title = QStringLiteral("Holiday");
    expected.Text = QStringLiteral("Two pictures");
    expected.Pictures = pictures;
    const QByteArray packet = Only207();
    // Compared as spaced hex so that a mismatch shows which bytes differ.
    EXPECT_EQ(packet.toHex(' '), BuildBoardPost(expected).toHex(' '));
    EXPECT_EQ(quint8(packet[5]), 0) << "no flags: short text, no poll, no files";
    EXPECT_FALSE(editor->isVisible()) << "a sent post closes the editor";
    ASSERT_TRUE(ServerTook(1));
    ASSERT_EQ(Store().Posts.size(), 1u);
    const boardbytes::Post& stored = Store().Posts.begin()->second.post;
    EXPECT_EQ(stored.sectionId, 3);
    EXPECT_EQ(stored.title, "Holiday");
    EXPECT_EQ(stored.pictures.size(), 2);
    EXPECT_TRUE(stored.files.isEmpty());
    // The store holds the whole picture under its digest, so the bytes must have arrived
    // unchanged.
    EXPECT_EQ(Store().FullPictures.value(pictures[1].Id), pictures[1].Picture);
}

// One file has a kind the editor does not take, the other a fitting suffix but content that is no
// picture. Both give false and leave the list empty, so a caller can tell a refusal only by the
// result.
TEST_F(BoardEditor, PicturesOfOtherKindsOrBrokenFilesAreNotAdded)
{
    NewPost(1, QStringLiteral("t"), QStringLiteral("x"));
    EXPECT_FALSE(editor->AddPictureFile(File("a.gif", "GIF89a")));
    EXPECT_FALSE(editor->AddPictureFile(File("b.jpg", "not a picture")));
    EXPECT_TRUE(editor->Pictures.isEmpty());
    EXPECT_TRUE(rig.messageBoxes.isEmpty()) << "nothing is said";
}

// The limit depends on the mode: three pictures for a post, one for a comment. Two pictures are
// left when the mode changes, and the button is enabled all the same, so the post's pictures must
// not count towards the comment's limit.
TEST_F(BoardEditor, ThePictureButtonStopsAtThreeForAPostAndOneForAComment)
{
    NewPost(1, QStringLiteral("t"), QStringLiteral("x"));
    for (int i = 0; i < 3; ++i) {
        EXPECT_TRUE(editor->btAddPicture->isEnabled()) << i;
        ASSERT_TRUE(editor->AddPictureFile(Picture(QStringLiteral("p%1.png").arg(i), 40, 30, QColor(i * 80, 0, 0))));
    }
    EXPECT_FALSE(editor->btAddPicture->isEnabled());
    editor->PictureDeleteClick(0);
    QCoreApplication::processEvents();
    EXPECT_TRUE(editor->btAddPicture->isEnabled());

    editor->PostId = 7;
    editor->SetCommentMode();
    EXPECT_TRUE(editor->btAddPicture->isEnabled());
    ASSERT_TRUE(editor->AddPictureFile(Picture("c.png", 40, 30, Qt::green)));
    EXPECT_FALSE(editor->btAddPicture->isEnabled());
}

TEST_F(BoardEditor, ThePictureButtonAddsThePictureChosenInItsDialog)
{
    NewPost(1, QStringLiteral("t"), QStringLiteral("x"));
    const QString red = Picture("red.png", 40, 30, Qt::red);
    const QString gif = File("moving.gif", "GIF89a");
    // The rounds share one editor that is not emptied between them, so `pictures` is a running
    // total: 0, 1, 1, 1, 2. An empty answer list stands for a cancelled dialog.
    const struct {
        const char* what;
        QStringList answers;
        int pictures;  // held after the click
    } cases[] = {
        {"cancelled", {}, 0},
        {"a PNG picture", {red}, 1},
        {"a kind it does not take", {gif}, 1},
        {"a file that is gone", {files.filePath("gone.png")}, 1},
        {"another PNG picture", {red}, 2},
    };
    for (const auto& k : cases) {
        ChooserAnswers chooser(k.answers);
        QTest::mouseClick(editor->btAddPicture, Qt::LeftButton);
        // One dialog for each click, even when the chosen file is refused. The file button behaves
        // differently: its dialog comes back after a refusal.
        EXPECT_EQ(chooser.asked, QList<ChooserKind>{ChooserKind::OpenFile}) << k.what;
        EXPECT_EQ(editor->Pictures.size(), k.pictures) << k.what;
    }
    EXPECT_TRUE(rig.messageBoxes.isEmpty());
}

TEST_F(BoardEditor, TheFileDialogStaysOpenWhileTheChosenFileDoesNotFit)
{
    // 100 KB for a post's files: an empty file is refused without a word, one over the limit with one.
    NewPost(4, QStringLiteral("Files"), QStringLiteral("see attached"));
    const QString empty = File("empty.txt", QByteArray());
    const QString over = File("over.bin", QByteArray(100 * 1024 + 1, 'o'));
    const QString fits = File("fits.bin", QByteArray(100 * 1024, 'f'));
    // `asked` counts the dialogs opened by one click. Each refused file brings one more, and a
    // chooser that has run out of answers counts as cancelled. So {over, empty} makes three
    // dialogs: too big with a message, empty without one, then the cancel.
    const struct {
        const char* what;
        QStringList answers;
        int asked;
        QString added;  // empty: nothing
        int refusals;   // limit messages shown
    } cases[] = {
        {"cancelled at once", {}, 1, {}, 0},
        {"a file that fits to the byte", {fits}, 1, "fits.bin", 0},
        {"an empty file, then one that fits", {empty, fits}, 2, "fits.bin", 0},
        {"a file too big, then one that fits", {over, fits}, 2, "fits.bin", 1},
        {"a file too big, then cancelled", {over}, 2, {}, 1},
        {"refused twice, then cancelled", {over, empty}, 3, {}, 1},
    };
    for (const auto& k : cases) {
        // Files and FileData run in parallel, one entry of each for each attachment, so they are
        // emptied together. Each round then has the whole 102400 bytes free again.
        editor->Files.clear();
        editor->FileData.clear();
        rig.messageBoxes.clear();
        ChooserAnswers chooser(k.answers);
        QTest::mouseClick(editor->btAddFile, Qt::LeftButton);
        EXPECT_EQ(chooser.asked, QList<ChooserKind>(k.asked, ChooserKind::OpenFile)) << k.what;
        EXPECT_EQ(rig.messageBoxes.size(), k.refusals) << k.what << " " << rig.messageBoxes.join('|').toStdString();
        // The expected wording comes from the language texts, with the limit in KB put in for
        // %NUM%. The check thus follows the loaded language instead of fixing an English sentence.
        const QString limit = c.languageTexts().GetLangString(QStringLiteral("Messages"), 18).replace(QStringLiteral("%NUM%"), QStringLiteral("100"));
        for (const QString& box : rig.messageBoxes)
            EXPECT_EQ(box, limit) << k.what;
        ASSERT_EQ(editor->Files.size(), k.added.isEmpty() ? 0 : 1) << k.what;
        if (!k.added.isEmpty()) {
            EXPECT_EQ(editor->Files[0].Name, k.added) << k.what;
        }
    }
}

// Follows a poll from its empty boxes to the packet. The boxes give three different answers to
// whether they count: the button looks at the first two, a box stays while a filled one follows
// it, and the packet takes only those with text.
TEST_F(BoardEditor, APollSendsTheFilledAnswersInTheirOrder)
{
    NewPost(2, QStringLiteral("Poll"), QStringLiteral("Choose"));
    // The click goes to the left edge, where the check mark is. Qt reacts only on the mark and its
    // label, so a click in the middle of a wide box could miss.
    QTest::mouseClick(editor->cbIncludeVoting, Qt::LeftButton, {}, QPoint(5, editor->cbIncludeVoting->height() / 2));
    ASSERT_TRUE(editor->cbIncludeVoting->isChecked());
    EXPECT_FALSE(editor->btOK->isEnabled()) << "a poll needs a question and two answers";
    Type(editor->eVotingQuestion, QStringLiteral("  Which?  "));
    ASSERT_NE(editor->AnswerBoxes[0], nullptr);
    ASSERT_NE(editor->AnswerBoxes[1], nullptr);
    EXPECT_EQ(editor->AnswerBoxes[2], nullptr) << "a third box comes with text in the second";
    Type(editor->AnswerBoxes[0], QStringLiteral("red"));
    Type(editor->AnswerBoxes[1], QStringLiteral("green"));
    ASSERT_NE(editor->AnswerBoxes[2], nullptr);
    Type(editor->AnswerBoxes[2], QStringLiteral(" blue "));
    ASSERT_NE(editor->AnswerBoxes[3], nullptr);
    EXPECT_EQ(editor->AnswerBoxes[4], nullptr);
    EXPECT_TRUE(editor->btOK->isEnabled());
    // The middle box emptied: it stays (a filled box follows), and is left out of the packet.
    Type(editor->AnswerBoxes[1], QString());
    // An emptied box is not closed up by moving the later texts forward: "blue" stays in the third
    // box.
    ASSERT_NE(editor->AnswerBoxes[1], nullptr);
    ASSERT_NE(editor->AnswerBoxes[2], nullptr);
    EXPECT_FALSE(editor->btOK->isEnabled()) << "the second answer box is empty";
    editor->AnswerBoxes[1]->setText(QStringLiteral("   "));
    QCoreApplication::processEvents();
    EXPECT_FALSE(editor->btOK->isEnabled()) << "spaces are no answer";
    // The handler itself builds the packet from the boxes that hold text.
    editor->cbVotingShowUsers->setChecked(true);
    editor->cbVotingHideResults->setChecked(true);
    editor->seMaxVariants->setValue(2);
    // Called directly because the disabled button would ignore a click. The second box holds only
    // spaces, but "red" and "blue" still make two answers, so the post goes out.
    editor->btOKClick();
    const QByteArray packet = Only207();
    hvDataGet d;
    d.SetData(packet);
    // Kind 20 is a new post, and the number after it is the section.
    EXPECT_EQ(d.ReadByte(), 20);
    EXPECT_EQ(d.ReadInt(), 2);
    // 0x04 says that a poll follows; 0x08 and 0x20 carry the two options ticked above.
    EXPECT_EQ(d.ReadByte(), 0x04 | 0x08 | 0x20);
    d.ReadDouble();
    EXPECT_EQ(d.ReadStringW8(), "Poll");
    d.ReadStringA16();
    // The spaces typed around the question, and around "blue" below, are trimmed before sending.
    EXPECT_EQ(d.ReadStringW8(), "Which?");
    // The two bytes before the answers are the most choices allowed and the number of answers,
    // here 2 each.
    EXPECT_EQ(d.ReadByte(), 2);
    EXPECT_EQ(d.ReadByte(), 2);
    EXPECT_EQ(d.ReadStringW8(), "red");
    EXPECT_EQ(d.ReadStringW8(), "blue");
    EXPECT_EQ(d.ReadByte(), 0) << "no pictures";
    // Without flag 0x80 nothing follows the pictures, not even a file count of zero.
    EXPECT_EQ(d.Remaining(), 0);
    ASSERT_TRUE(ServerTook(1));
    EXPECT_EQ(Store().Posts.begin()->second.post.answers.size(), 2);
}

TEST_F(BoardEditor, EmptyAnswerBoxesAfterTheLastFilledOneGoAgain)
{
    NewPost(2, QStringLiteral("Poll"), QStringLiteral("Choose"));
    editor->cbIncludeVoting->setChecked(true);
    // setChecked does not emit clicked(), so the handler that sets up the poll boxes is called by
    // hand.
    editor->cbIncludeVotingClick();
    Type(editor->AnswerBoxes[0], QStringLiteral("a"));
    Type(editor->AnswerBoxes[1], QStringLiteral("b"));
    Type(editor->AnswerBoxes[2], QStringLiteral("c"));
    ASSERT_NE(editor->AnswerBoxes[3], nullptr);
    // Emptied from the end: one empty box stays after the last filled one, boxes 1 and 2 always.
    Type(editor->AnswerBoxes[2], QString());
    // The texts are now a, b and nothing. The third box stays as the one free box after the last
    // filled one, and the fourth is surplus.
    EXPECT_NE(editor->AnswerBoxes[2], nullptr);
    EXPECT_EQ(editor->AnswerBoxes[3], nullptr);
    Type(editor->AnswerBoxes[1], QString());
    EXPECT_NE(editor->AnswerBoxes[1], nullptr);
    EXPECT_EQ(editor->AnswerBoxes[2], nullptr) << "the third box goes once the second is empty";
    Type(editor->AnswerBoxes[0], QString());
    EXPECT_NE(editor->AnswerBoxes[0], nullptr);
    EXPECT_NE(editor->AnswerBoxes[1], nullptr);
    // Twenty is the most: the last box never gets a follower.
    for (int i = 0; i < BoardPollSlots; ++i) {
        // Typing into box i has to create box i + 1, so the check before each step covers the step
        // before it. Only the first two boxes exist without that.
        ASSERT_NE(editor->AnswerBoxes[size_t(i)], nullptr) << i;
        Type(editor->AnswerBoxes[size_t(i)], QStringLiteral("x%1").arg(i));
    }
    // Index 19 is the twentieth box, and it took its text like the others.
    EXPECT_EQ(editor->AnswerBoxes[19]->text(), "x19");
}

// Walks through the conditions one at a time, so each change of the button has a single cause. A
// post needs a title, a text and an expiry above zero; a comment only a text.
TEST_F(BoardEditor, TheOkButtonFollowsTitleTextAndExpiry)
{
    NewPost(1, QString(), QStringLiteral("text"));
    EXPECT_FALSE(editor->btOK->isEnabled()) << "no title";
    Type(editor->eTitle, QStringLiteral("t"));
    EXPECT_TRUE(editor->btOK->isEnabled());
    // Clearing the days alone brings the whole expiry to zero, so hours and minutes start at 0.
    editor->seDays->setValue(0);
    EXPECT_FALSE(editor->btOK->isEnabled()) << "0 days, 0 hours, 0 minutes";
    editor->seMins->setValue(1);
    EXPECT_TRUE(editor->btOK->isEnabled()) << "one minute is an expiry";
    editor->rvText->SetPlainText(QString());
    editor->UpdateOKButton();
    EXPECT_FALSE(editor->btOK->isEnabled()) << "no text";

    editor->SetCommentMode();
    EXPECT_FALSE(editor->btOK->isEnabled());
    editor->rvText->SetPlainText(QStringLiteral("c"));
    editor->UpdateOKButton();
    EXPECT_TRUE(editor->btOK->isEnabled()) << "a comment needs only its text";
}

// The button and the handler judge differently: four spaces count as text for the button, but the
// handler sends nothing for them and leaves the editor open. An enabled button is therefore no
// promise that a post goes out.
TEST_F(BoardEditor, TextOfOnlySpacesEnablesOkButSendsNothing)
{
    NewPost(1, QStringLiteral("t"), QStringLiteral("    "));
    ASSERT_TRUE(editor->btOK->isEnabled());
    editor->btOKClick();
    EXPECT_TRUE(Sent(207).isEmpty());
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(BoardEditor, ALongTextIsCutToSevenThousandWhenTheUserSaysYes)
{
    // 6999 + 2 makes 7001 characters, one over the limit. The two different last letters show
    // where the cut falls: "b" is the 7000th character and stays, "c" goes.
    const QString text = QString(6999, QLatin1Char('a')) + QStringLiteral("bc");
    NewPost(1, QStringLiteral("t"), text);
    rig.questionAnswer = false;
    editor->btOKClick();
    EXPECT_EQ(rig.questions, 1);
    EXPECT_TRUE(Sent(207).isEmpty()) << "No keeps the post in the editor";
    EXPECT_TRUE(editor->isVisible());
    rig.questionAnswer = true;
    editor->btOKClick();
    EXPECT_EQ(rig.questions, 2);
    hvDataGet d;
    const QByteArray packet = Only207();
    d.SetData(packet);
    // Steps over the kind and the section number to reach the flags.
    d.Skip(1 + 4);
    const int flags = d.ReadByte();
    d.ReadDouble();
    d.ReadStringW8();
    const QByteArray body = d.ReadStringA16();
    // Flag 0x40 tells the reader that the body must be decompressed before it is read as wide
    // text. Without it the body is the wide text itself, as in the test that edits a post.
    ASSERT_TRUE(flags & 0x40) << "a long repetitive text goes compressed";
    EXPECT_EQ(BinToStringW(DecompressString(body)), text.left(7000));
    // Exactly 7000 characters go without a question.
    sent.clear();
    // The sent post closed the editor, so NewPost opens it again. The limit itself is allowed, and
    // the count of questions stays at 2.
    NewPost(1, QStringLiteral("t"), QString(7000, QLatin1Char('z')));
    editor->btOKClick();
    EXPECT_EQ(rig.questions, 2);
    EXPECT_EQ(Sent(207).size(), 1);
}

TEST_F(BoardEditor, NothingGoesOutWhileDisconnected)
{
    NewPost(1, QStringLiteral("t"), QStringLiteral("text"));
    // Only the flag is lowered; the socket stays open. That tests the handler's own check, and the
    // flag is put back at once so that the rest of the test and TearDown find the connection as it
    // was.
    c.connectionPart().Connected = false;
    editor->btOKClick();
    c.connectionPart().Connected = true;
    EXPECT_TRUE(Sent(207).isEmpty());
    ASSERT_EQ(rig.messageBoxes.size(), 1);
    // The box is recognised by the section and number its text starts with, not by its wording.
    EXPECT_TRUE(rig.messageBoxes[0].startsWith(QStringLiteral("System#9|")));
    EXPECT_TRUE(editor->isVisible());
}

TEST_F(BoardEditor, NewFilesGoUpIntoTheBoardStoreFirstAndThePostNamesEveryFile)
{
    const QByteArray held("already on the server");
    const QByteArray fresh(200000, 'q');
    // The server finds a file by the digest of its content, so this one counts as already
    // uploaded.
    server.Files.insert(EditorMd5(held), held);
    // 200000 bytes would not fit the 100 KB, or 102400 bytes, that SetUp allows.
    sServerOptions.BoardFilesMaxKB = 1000;
    NewPost(4, QStringLiteral("Files"), QStringLiteral("see attached"));
    ASSERT_TRUE(editor->AddFile(File("held.txt", held)));
    ASSERT_TRUE(editor->AddFile(File("fresh.bin", fresh)));
    // Edited posts keep files already on the server: the first file stands for such a one.
    editor->FileData[0].clear();
    editor->btOKClick();
    // Only the new file is announced, with store 2, and goes up in pieces of 131072 bytes.
    const QList<QByteArray> uploads = Sent(201);
    // One announcement and two pieces: 131072 bytes and the remaining 68928. No waiting is needed
    // here, since btOKClick returns only after the upload has ended and the post has been sent.
    ASSERT_EQ(uploads.size(), 3);
    EXPECT_EQ(uploads[0], BuildFileAnnounce(EditorMd5(fresh), 200000, 2));
    EXPECT_EQ(uploads[1], BuildFilePiece(EditorMd5(fresh), fresh.left(131072)));
    EXPECT_EQ(uploads[2], BuildFilePiece(EditorMd5(fresh), fresh.mid(131072)));
    EXPECT_EQ(Composer.UploadOwner, 1) << "the chat windows own the next upload again";
    ASSERT_TRUE(ServerTook(1));
    EXPECT_EQ(server.Files.value(EditorMd5(fresh)), fresh);
    const boardbytes::Post& stored = Store().Posts.begin()->second.post;
    ASSERT_EQ(stored.files.size(), 2);
    EXPECT_EQ(stored.files[0].name, "held.txt");
    EXPECT_EQ(stored.files[1].name, "fresh.bin");
    EXPECT_EQ(stored.files[1].size, 200000);
    // Flag 0x80 says that the packet carries a file list.
    EXPECT_EQ(quint8(Only207()[5]) & 0x80, 0x80);
}

// The editor cannot know that the server holds the first file, because it was attached from disk
// like the second. It announces both, and the server's answer decides whether the pieces follow:
// none for `a`, one for `b`.
TEST_F(BoardEditor, AServerHoldingTheWholeFileMovesTheUploadOnWithoutItsBytes)
{
    const QByteArray a("first file"), b("second file");
    server.Files.insert(EditorMd5(a), a);
    NewPost(4, QStringLiteral("Files"), QStringLiteral("two"));
    ASSERT_TRUE(editor->AddFile(File("a", a)));
    ASSERT_TRUE(editor->AddFile(File("b", b)));
    editor->btOKClick();
    const QList<QByteArray> uploads = Sent(201);
    ASSERT_EQ(uploads.size(), 3);
    EXPECT_EQ(uploads[0], BuildFileAnnounce(EditorMd5(a), a.size(), 2));
    EXPECT_EQ(uploads[1], BuildFileAnnounce(EditorMd5(b), b.size(), 2));
    EXPECT_EQ(uploads[2], BuildFilePiece(EditorMd5(b), b));
    // The post waits for both files and then goes out once.
    EXPECT_EQ(Sent(207).size(), 1);
}

TEST_F(BoardEditor, ARefusedUploadKeepsThePostInTheEditor)
{
    // From here on the server meets every upload packet with a refusal, so the upload ends at its
    // announcement.
    server.Register(201, 0, [](TestServer&, ServerSession& session, hvDataGet&) {
        session.Send(95, QByteArray::fromHex("000b"));
    });
    NewPost(4, QStringLiteral("Files"), QStringLiteral("refused"));
    ASSERT_TRUE(editor->AddFile(File("a", "content")));
    editor->btOKClick();
    EXPECT_TRUE(Sent(207).isEmpty());
    EXPECT_TRUE(editor->isVisible());
    // The attachment stays in the list, so the user can try again or remove it.
    EXPECT_EQ(editor->Files.size(), 1);
    // Ownership of uploads has to go back on the failing path too, or the next upload from a chat
    // window would be taken for the board's.
    EXPECT_EQ(Composer.UploadOwner, 1);
}

// The digest is taken when the file is attached, but the bytes are read again when the post is
// sent. If they no longer match, the server would store other content under the old digest, so the
// post is held back. A newer file time alone is no reason to refuse.
TEST_F(BoardEditor, AFileRewrittenSinceItWasAttachedGoesUpOnlyWithItsOwnDigest)
{
    // The same size both times: only the content tells them apart.
    const struct {
        const char* what;
        QByteArray now;
        bool sent;
    } cases[] = {{"changed", "CONTENT", false}, {"written again unchanged", "content", true}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        rig.messageBoxes.clear();
        NewPost(4, QStringLiteral("Files"), QStringLiteral("rewritten"));
        const QString path = File("a", "content");
        ASSERT_TRUE(editor->AddFile(path));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(k.now);
            // Closed first so that the written bytes and their time are on disk; a later flush
            // could overwrite the time set below. Opening for reading and writing does not empty
            // the file.
            f.close();
            // Written later than it was attached, as an edit in another program is.
            ASSERT_TRUE(f.open(QIODevice::ReadWrite));
            // A minute ahead, so that the time differs from the attached one even on a file system
            // with coarse time stamps.
            ASSERT_TRUE(f.setFileTime(QDateTime::currentDateTime().addSecs(60), QFileDevice::FileModificationTime));
        }
        // `sent` is not cleared between the rounds, so each one compares with the counts it
        // started from.
        const int uploadsBefore = Sent(201).size();
        const int postsBefore = Sent(207).size();
        editor->btOKClick();
        if (k.sent) {
            EXPECT_EQ(Sent(207).size(), postsBefore + 1);
            ASSERT_GT(Sent(201).size(), uploadsBefore);
            // The first new upload packet announces the digest and size of the seven bytes of
            // "content", the same as when the file was attached.
            EXPECT_EQ(Sent(201)[uploadsBefore], BuildFileAnnounce(EditorMd5("content"), 7, 2));
        } else {
            EXPECT_EQ(Sent(201).size(), uploadsBefore) << "nothing goes up under the old digest";
            EXPECT_EQ(Sent(207).size(), postsBefore);
            ASSERT_EQ(rig.messageBoxes.size(), 1);
            EXPECT_TRUE(rig.messageBoxes[0].contains(path));
            EXPECT_TRUE(editor->isVisible());
            // The refused post is still open. Closing it empties the attachments, so the next
            // round starts with none.
            editor->close();
        }
    }
}

// Two limits apply: the total size of the files still to be uploaded, and ten files whatever their
// size.
TEST_F(BoardEditor, FilesAreCheckedAgainstThePostLimitAndTenIsTheMost)
{
    NewPost(4, QStringLiteral("Files"), QStringLiteral("limit"));
    EXPECT_FALSE(editor->AddFile(File("empty", QByteArray()))) << "an empty file is refused silently";
    EXPECT_TRUE(rig.messageBoxes.isEmpty());
    // 100 KB in all: exactly the limit fits, one byte more does not.
    ASSERT_TRUE(editor->AddFile(File("a", QByteArray(60 * 1024, 'a'))));
    // 61440 + 40961 is 102401, one byte over the 102400 allowed. The next file, with 40960 bytes,
    // fills the limit exactly. The refused file leaves no entry behind.
    EXPECT_FALSE(editor->AddFile(File("b", QByteArray(40 * 1024 + 1, 'b'))));
    ASSERT_EQ(rig.messageBoxes.size(), 1);
    EXPECT_TRUE(editor->AddFile(File("c", QByteArray(40 * 1024, 'c'))));
    EXPECT_EQ(editor->Files.size(), 2);
    // Files already on the server count nothing against the limit.
    editor->FileData[0].clear();
    editor->FileData[1].clear();
    for (int i = 0; i < 8; ++i)
        ASSERT_TRUE(editor->AddFile(File(QStringLiteral("s%1").arg(i), QByteArray(10, char('0' + i))))) << i;
    EXPECT_FALSE(editor->btAddFile->isEnabled());
    EXPECT_FALSE(editor->AddFile(File("eleventh", "x")));
    EXPECT_EQ(editor->Files.size(), 10);
    editor->FileDeleteClick(0);
    QCoreApplication::processEvents();
    EXPECT_EQ(editor->Files.size(), 9);
    // Both lists must lose the same entry, or the remaining files would be paired with the wrong
    // paths.
    EXPECT_EQ(editor->FileData.size(), 9);
    EXPECT_TRUE(editor->btAddFile->isEnabled());
}

// The page shows only when three things hold: flag 0x08 in Flags2, a server version of at least
// 573, and post mode. Each is taken away on its own.
TEST_F(BoardEditor, AFilesPageOnlyWhereTheServerAllowsBoardFiles)
{
    NewPost(1, QStringLiteral("t"), QStringLiteral("x"));
    EXPECT_TRUE(editor->pcPost->isTabVisible(editor->pcPost->indexOf(editor->tsFiles)));
    sServerOptions.Flags2 &= ~0x08;
    // The page is shown or hidden when the mode is set, so SetPostMode is called again after each
    // change. The page is hidden and not removed, which keeps indexOf valid.
    editor->SetPostMode();
    EXPECT_FALSE(editor->pcPost->isTabVisible(editor->pcPost->indexOf(editor->tsFiles)));
    sServerOptions.Flags2 |= 0x08;
    c.connectionPart().NoteServerVersion(572);
    editor->SetPostMode();
    EXPECT_FALSE(editor->pcPost->isTabVisible(editor->pcPost->indexOf(editor->tsFiles)));
    c.connectionPart().NoteServerVersion(573);
    editor->SetPostMode();
    EXPECT_TRUE(editor->pcPost->isTabVisible(editor->pcPost->indexOf(editor->tsFiles)));
    // Version and flag allow files at this point, so it is the comment mode alone that hides the
    // page.
    editor->SetCommentMode();
    EXPECT_FALSE(editor->pcPost->isTabVisible(editor->pcPost->indexOf(editor->tsFiles)));
    EXPECT_FALSE(editor->pcPost->isTabVisible(editor->pcPost->indexOf(editor->tsVoting)));
    EXPECT_FALSE(editor->gbTitle->isVisibleTo(editor));
}

TEST_F(BoardEditor, EditingAPostAndRemovingOneOfItsTwoPictures)
{
    boardbytes::Post p;
    p.postId = 40;
    p.flags = 0x01 | 0x02;
    // A day has 1440 minutes, so this is 2 days, 12 hours and 3 minutes, which the three boxes
    // must show after loading.
    p.expiry = 2.5 + 3.0 / 1440;
    p.author = QStringLiteral("ann");
    p.title = QStringLiteral("Old title");
    p.body = QStringLiteral("old text");
    // Each picture is given as an id and a thumbnail.
    p.pictures = {{QByteArray(16, 'a'), QByteArray("ta")}, {QByteArray(16, 'b'), QByteArray("tb")}};
    const QByteArray page = StoredPage(p);
    editor->SectionId = 1;
    editor->PostId = 40;
    editor->SetPostMode();
    hvDataGet d;
    d.SetData(page);
    editor->LoadPostForEdit(d);
    editor->show();
    EXPECT_EQ(editor->eTitle->text(), "Old title");
    EXPECT_EQ(editor->rvText->GetPlainText(), "old text");
    EXPECT_EQ(editor->seDays->value(), 2);
    EXPECT_EQ(editor->seHours->value(), 12);
    EXPECT_EQ(editor->seMins->value(), 3);
    EXPECT_TRUE(editor->cbImportantPost->isChecked());
    EXPECT_TRUE(editor->cbClosePost->isChecked());
    ASSERT_EQ(editor->Pictures.size(), 2);
    // A loaded picture has its id and thumbnail but no full bytes. That sets it apart from a newly
    // added one, which has to be sent.
    EXPECT_TRUE(editor->Pictures[0].Picture.isEmpty());
    editor->PictureDeleteClick(0);
    QCoreApplication::processEvents();
    Type(editor->eTitle, QStringLiteral("New title"));
    editor->btOKClick();
    const QByteArray packet = Only207();
    hvDataGet s;
    s.SetData(packet);
    // Kind 22 is an edit. The number after it is then the post's id, not its section.
    EXPECT_EQ(s.ReadByte(), 22);
    EXPECT_EQ(s.ReadInt(), 40);
    EXPECT_EQ(s.ReadByte(), 0x03);
    // The expiry went through the day, hour and minute boxes and was put together again, so it is
    // compared with the small tolerance for doubles.
    EXPECT_DOUBLE_EQ(s.ReadDouble(), 2.5 + 3.0 / 1440);
    EXPECT_EQ(s.ReadStringW8(), "New title");
    EXPECT_EQ(BinToStringW(s.ReadStringA16()), "old text");
    // An edit sends only the differences: the ids of removed pictures, then the new pictures. The
    // second picture is in neither list and so stays on the server.
    EXPECT_EQ(s.ReadByte(), 1) << "one removed picture";
    EXPECT_EQ(s.ReadStringA8(), QByteArray(16, 'a'));
    EXPECT_EQ(s.ReadByte(), 0) << "no new pictures";
    EXPECT_EQ(s.Remaining(), 0);
    ASSERT_TRUE(ServerTook(1));
    const boardbytes::Post& stored = Store().Posts[40].post;
    EXPECT_EQ(stored.title, "New title");
    ASSERT_EQ(stored.pictures.size(), 1);
    EXPECT_EQ(stored.pictures[0].id, QByteArray(16, 'b'));
    // The server notes the logged-in user as the one who edited the post.
    EXPECT_EQ(stored.editor, "ann");
}

TEST_F(BoardEditor, EditingAPostReadsPastTheHeldCommentsToItsFilesAndKeepsThePoll)
{
    boardbytes::Post p;
    p.postId = 41;
    // 0x04 is the poll, 0x10 its limit to one vote for an IP address, and 0x80 the file list.
    p.flags = 0x04 | 0x10 | 0x80;
    p.question = QStringLiteral("Q?");
    p.mostChoices = 2;
    p.answers = {{QStringLiteral("one"), 2, {}}, {QStringLiteral("two"), 0, {}}, {QStringLiteral("three"), 1, {}}};
    // The file list lies behind the comments on the page, so the loader has to step over each
    // comment exactly. The records differ on purpose, one with a picture and one with its second
    // field set; a wrong step would garble the file names checked below.
    p.comments = {{1, false, 1, QStringLiteral("x"), {}, 0, {}, QStringLiteral("c1"), {{QByteArray(16, 'k'), "t"}}},
                  {2, true, 2, QStringLiteral("y"), {}, 0, {}, QStringLiteral("c2"), {}},
                  {3, false, 3, QStringLiteral("z"), {}, 0, {}, QStringLiteral("c3"), {}}};
    p.files = {{QByteArray(16, 'f'), QStringLiteral("a.pdf"), 10}, {QByteArray(16, 'g'), QStringLiteral("b.txt"), 20}};
    // The server is given the content of both files, since the post refers to them by digest.
    server.Files.insert(QByteArray(16, 'f'), QByteArray(10, 'f'));
    server.Files.insert(QByteArray(16, 'g'), QByteArray(20, 'g'));
    const QByteArray page = StoredPage(p, 0, 2);  // three comments, the page holds two
    editor->PostId = 41;
    editor->SetPostMode();
    hvDataGet d;
    d.SetData(page);
    editor->LoadPostForEdit(d);
    ASSERT_EQ(editor->Files.size(), 2);
    EXPECT_EQ(editor->Files[0].Name, "a.pdf");
    EXPECT_EQ(editor->Files[1].Size, 20);
    // An empty path for each file marks it as held by the server. The list still has one entry for
    // each file.
    EXPECT_EQ(editor->FileData, QStringList({QString(), QString()}));
    EXPECT_TRUE(editor->cbIncludeVoting->isChecked());
    EXPECT_TRUE(editor->cbVotingForbidOneIP->isChecked());
    EXPECT_FALSE(editor->cbVotingShowUsers->isChecked());
    EXPECT_EQ(editor->eVotingQuestion->text(), "Q?");
    EXPECT_EQ(editor->seMaxVariants->value(), 2);
    ASSERT_NE(editor->AnswerBoxes[2], nullptr);
    EXPECT_EQ(editor->AnswerBoxes[2]->text(), "three");
    EXPECT_EQ(editor->AnswerBoxes[3], nullptr) << "a loaded poll gets no empty box";
    editor->show();
    editor->btOKClick();
    ASSERT_TRUE(ServerTook(1));
    EXPECT_TRUE(Sent(201).isEmpty()) << "files on the server are not uploaded again";
    const boardbytes::Post& stored = Store().Posts[41].post;
    EXPECT_EQ(stored.files.size(), 2);
    ASSERT_EQ(stored.answers.size(), 3);
    // The answers come back with the edited post, and the server must match them to the old ones
    // instead of starting the count again.
    EXPECT_EQ(stored.answers[0].votes, 2u) << "the votes stay";
}

TEST_F(BoardEditor, ANewCommentAndAnEditedOne)
{
    boardbytes::Post p;
    p.postId = 50;
    p.comments = {{700, false, 1, QStringLiteral("ann"), {}, 0, {}, QStringLiteral("mine"), {{QByteArray(16, 'm'), "t"}}},
                  {701, false, 2, QStringLiteral("bob"), {}, 0, {}, QStringLiteral("his"), {}}};
    // Built before the new comment is sent, so it holds comments 700 and 701 only, however the
    // post grows later.
    const QByteArray page = StoredPage(p);
    editor->PostId = 50;
    editor->SetCommentMode();
    editor->show();
    editor->rvText->SetPlainText(QStringLiteral("a new comment"));
    editor->UpdateOKButton();
    ASSERT_TRUE(editor->AddPictureFile(Picture("c.png", 60, 40, Qt::yellow)));
    // Copied while the editor still holds it; sending closes the editor and empties the list.
    const sBoardNewPicture picture = editor->Pictures[0];
    editor->btOKClick();
    sBoardCommentOut expected;
    expected.PostId = 50;
    expected.Text = QStringLiteral("a new comment");
    expected.Pictures = {picture};
    EXPECT_EQ(Only207().toHex(' '), BuildBoardComment(expected).toHex(' '));
    ASSERT_TRUE(ServerTook(1));
    ASSERT_EQ(Store().Posts[50].post.comments.size(), 3);
    EXPECT_EQ(Store().Posts[50].post.comments[2].body, "a new comment");

    // Needed because Only207 expects a single packet and the new comment has already been sent.
    sent.clear();
    editor->CommentId = 700;
    editor->SetCommentMode();
    hvDataGet d;
    d.SetData(page);
    editor->LoadCommentForEdit(d);
    editor->show();
    EXPECT_EQ(editor->rvText->GetPlainText(), "mine");
    ASSERT_EQ(editor->Pictures.size(), 1);
    // The loaded picture uses up the one picture a comment may have.
    EXPECT_FALSE(editor->btAddPicture->isEnabled());
    editor->rvText->SetPlainText(QStringLiteral("mine, edited"));
    editor->btOKClick();
    // No pictures are listed, because the edit neither adds nor removes one. PostId is left unset
    // too: an edit names the comment, not the post.
    sBoardCommentOut edit;
    edit.Editing = true;
    edit.CommentId = 700;
    edit.Text = QStringLiteral("mine, edited");
    EXPECT_EQ(Only207().toHex(' '), BuildBoardComment(edit).toHex(' '));
    ASSERT_TRUE(ServerTook(2));
    EXPECT_EQ(Store().Posts[50].post.comments[0].body, "mine, edited");
    EXPECT_EQ(Store().Posts[50].post.comments[0].pictures.size(), 1) << "its picture stays";

    // A comment the stored page does not hold leaves the editor empty.
    editor->CommentId = 999;
    editor->SetCommentMode();
    // The first load has moved the reader along the page, so the data is set again to start from
    // the beginning.
    d.SetData(page);
    editor->LoadCommentForEdit(d);
    EXPECT_TRUE(editor->rvText->GetPlainText().isEmpty());
    EXPECT_FALSE(editor->btOK->isEnabled());
}

// Escape takes the same way out as closing the window: attachments and text are dropped and
// nothing is sent.
TEST_F(BoardEditor, EscapeClosesTheEditorAndClosingEmptiesIt)
{
    NewPost(1, QStringLiteral("t"), QStringLiteral("x"));
    ASSERT_TRUE(editor->AddFile(File("f", "data")));
    QTest::keyClick(editor, Qt::Key_Escape);
    EXPECT_FALSE(editor->isVisible());
    EXPECT_TRUE(editor->Files.isEmpty());
    EXPECT_TRUE(editor->rvText->GetPlainText().isEmpty());
    EXPECT_TRUE(Sent(207).isEmpty());
}

// After a post or comment is sent, the board asks the server for the page where it can be seen.
// Query 0x0b asks for a section. Query 0x0c asks for a post and carries its id, the first comment
// and the number of comments, low byte first.
TEST_F(BoardEditor, TheBoardShowsWhatWasSent)
{
    TfForum forum(hvLinks::OfMainForm());
    // The global points to a local form and must be cleared before the test returns. This test
    // uses only EXPECT for that reason: an ASSERT would leave early and skip the last line.
    fForum = &forum;
    forum.FirstComment = 20;
    forum.CommentCount = 10;
    const auto lastQuery = [this] { const QList<QByteArray> q = Sent(208); return q.isEmpty() ? QByteArray() : q.last(); };
    NewPost(4, QStringLiteral("t"), QStringLiteral("new post"));
    editor->btOKClick();
    EXPECT_EQ(lastQuery().toHex(' '), QByteArray::fromHex("0b 04000000").toHex(' ')) << "the section after a new post";
    // Set once for all the rounds below; the post number survives each send, while the text has to
    // be set anew.
    editor->PostId = 9;
    editor->SetCommentMode();
    editor->rvText->SetPlainText(QStringLiteral("new comment"));
    editor->btOKClick();
    EXPECT_EQ(lastQuery().toHex(' '), QByteArray::fromHex("0c 09000000 0000 0a00 01").toHex(' '))
        << "the first page of a post the board did not show";
    // A new comment comes after the comments the shown post had: the board shows the page it
    // lands on. The post shown is another one: the first page.
    const struct {
        // The first comment asked for is the old number of comments rounded down to a full ten.
        // With 19 the new one is the 20th and still lands on the page from 10 (0a00); with 20 it
        // opens the page from 20 (1400).
        qint32 shownPost;
        int comments;
        const char* query;
    } pages[] = {{9, 0, "0c 09000000 0000 0a00 01"},  {9, 9, "0c 09000000 0000 0a00 01"},
                 {9, 10, "0c 09000000 0a00 0a00 01"}, {9, 12, "0c 09000000 0a00 0a00 01"},
                 {9, 19, "0c 09000000 0a00 0a00 01"}, {9, 20, "0c 09000000 1400 0a00 01"},
                 {8, 12, "0c 09000000 0000 0a00 01"}};
    for (const auto& page : pages) {
        SCOPED_TRACE(page.comments);
        boardbytes::Post shown;
        shown.postId = page.shownPost;
        for (int i = 0; i < page.comments; ++i)
            shown.comments.append({100 + i, false, 1, QStringLiteral("bob"), {}, 0, {}, QStringLiteral("c"), {}});
        // The board holds the last page of the post. With exactly 10 comments that page starts at
        // 10 and is empty, so the total must come from the reply and not from counting the
        // comments in it.
        forum.StoredPostReply = StoredPage(shown, page.comments / 10 * 10);
        // Makes the next send a new comment; the last part of the test sets it the other way.
        editor->Editing = false;
        editor->SetCommentMode();
        editor->rvText->SetPlainText(QStringLiteral("new comment"));
        editor->btOKClick();
        EXPECT_EQ(lastQuery().toHex(' '), QByteArray::fromHex(page.query).toHex(' '));
    }
    // The user went on to the third page and edits a comment there.
    forum.FirstComment = 20;
    // The editor is still in comment mode from the last round. An edited comment keeps its place,
    // so the board asks again for the page it was showing: FirstComment 20 is 1400 in the query.
    editor->Editing = true;
    editor->CommentId = 3;
    editor->rvText->SetPlainText(QStringLiteral("edited comment"));
    editor->btOKClick();
    EXPECT_EQ(lastQuery().toHex(' '), QByteArray::fromHex("0c 09000000 1400 0a00 01").toHex(' ')) << "the page it showed";
    fForum = nullptr;
}

}  // namespace

TEST_F(BoardEditor, TheTextHasTheInputMenuAndOnlyBoardAdministratorsMarkAPostImportant)
{
    // The shared menu of text inputs opens on the text.
    emit editor->rvText->customContextMenuRequested(QPoint(5, 5));
    QMenu* menu = nullptr;
    // The menu is found by the start of its object name, which leaves room for a suffix.
    for (QMenu* m : editor->findChildren<QMenu*>())
        if (m->objectName().startsWith(QStringLiteral("pmInputText")))
            menu = m;
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(menu->isVisible());
    // Hidden again so that the open popup does not take the input meant for other windows.
    menu->hide();
    // The rights of each login decide the important mark: bit 0x08 of the low byte, no other.
    struct Case {
        int rights;
        bool enabled;
    } cases[] = {{0x08, true}, {0x17, false}, {0xFF00, false}, {0x0108, true}, {0, false}};
    for (const Case& k : cases) {
        // The editor is already open to changes here: new rights must reach the existing form, not
        // just one made later.
        c.shellMenuPart().ApplyAdminRights(k.rights, {});
        EXPECT_EQ(editor->cbImportantPost->isEnabled(), k.enabled) << k.rights;
    }
    // A new editor takes the rights already known, and opens in the middle of the screen.
    Accounts.Rights = 0x08;
    TfAddBulletin second(hvLinks::OfMainForm());
    EXPECT_TRUE(second.cbImportantPost->isEnabled());
    // The rights are global, so they are cleared for the tests that follow. `second` has already
    // taken its own.
    Accounts.Rights = 0;
    if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QPoint middle = screen->availableGeometry().center();
        // Two pixels in all are allowed, since halving an odd width or height rounds.
        EXPECT_LE((second.geometry().center() - middle).manhattanLength(), 2);
    }
}
