// The received-messages window as a real widget: what it shows of a message (text, quote,
// picture, attachment rows), paging, closing and removing, and the attachment commands with their
// safe file names.
#include "tests/messages/MessagesFixture.h"

#include <QMenu>
#include <QMimeData>
#include <QUrl>
#include <QCryptographicHash>
#include <QTimer>
#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QtTest/QTest>

#include "client/chat/files/FileCache.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/shell/DesktopOpen.h"
#include "client/foundation/dialogs/TfSendImageProgress.h"
#include "client/parts/MediaLines.h"
#include "platform/ScreenSaverInhibit.h"
#include "platform/ShowInFolder.h"
#include "tests/support/FakeScreenSaver.h"
#include "tests/support/TestPeer.h"
#include "richview/RVGraphic.h"
#include "richview/RichView.h"
#include "tests/support/ChooserAnswers.h"
#include "tests/support/FullDiskSave.h"
#include "tests/support/TestPictures.h"
#include "client/mainform/FoundationPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/transfer/TfChoseFiles.h"
#include "client/transfer/TfFilesTransfer.h"
#include "client/transfer/TransferPart.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/parts/ChatInput.h"
#include "client/protocol/ConnectionPart.h"

namespace {

using msgtest::Packed;

// Drives the received-messages window against the real message list, with its files kept in a
// temporary folder. Add stores a message as if it had arrived, and the tests then click, call menu
// handlers or call the window's methods and read back the widgets, the list, the packets sent and
// the boxes shown. CachedFile puts an attachment's bytes into the local cache first, so the file
// commands finish without a transfer. The list and fMessages are globals, so a test that loops
// over cases empties the list and sets Current to -1 itself before each Add.
class MessagesWindow : public MessagesTest {
protected:
    // The base fixture comes first; the folders, the server flags and the open hook are then set
    // before a test body adds its first message.
    void SetUp() override {
        MessagesTest::SetUp();
        ASSERT_TRUE(data.isValid());
        client->foundationPart().DataFolder = data.path() + QLatin1Char('/');
        client->foundationPart().ReceivedFilesFolder = data.path() + QStringLiteral("/Received/");
        // While this setting is empty, files go to the ReceivedFilesFolder set above. The launcher
        // test near the end fills it and finds its files in that folder instead.
        client->shellSettingsPart().MainSettingsStore().Change()->ReceivedFilesDirectory.clear();
        QDir().mkpath(data.path() + QStringLiteral("/Cache"));
        SetCacheFolder(data.path() + QStringLiteral("/Cache/"));
        sServerOptions.Flags2 = 0x02;  // private files allowed
        // The hook captures this fixture and collects each target in opened, so it must not
        // outlive the object; TearDown takes it out.
        desktopopen::SetHook([this](const QString& target) { opened << target; });
    }
    // The hook and the cache folder are not members of this fixture, so they are put back here,
    // before the base class is torn down.
    void TearDown() override {
        desktopopen::SetHook(nullptr);
        SetCacheFolder(QString());
        MessagesTest::TearDown();
    }
    // Both files and picture are blocks that are already packed. Left empty, they give a message
    // of text alone.
    void Add(const QString& sender, const QByteArray& body, const QByteArray& files = QByteArray(),
             const QByteArray& picture = QByteArray()) {
        ReceivedMessageStore.AddMessage(sender, body, -1, 0, 1, files, picture, 46000.5);
    }
    // A file the server store would deliver, put into the local cache so no transfer is needed.
    QByteArray CachedFile(const QByteArray& content) {
        // The id is the raw 16-byte MD5 of the content. The cache is keyed by its hex form, while
        // the attachment entry carries the raw bytes, so the caller gets the raw form back.
        const QByteArray id = QCryptographicHash::hash(content, QCryptographicHash::Md5);
        StoreCachedFile(content, BinToHex16(id), QStringLiteral("hvfp"));
        return id;
    }
    // An item without a picture gives null, so each comparison adds 0 or 1 to the count.
    int PictureItems() const {
        int n = 0;
        for (int i = 0; i < fMessages->rvMes->ItemCount(); ++i)
            n += fMessages->rvMes->GetPicture(i) != nullptr;
        return n;
    }
    QTemporaryDir data;
    QStringList opened;
};

// With three messages and the first one shown, btNext carries the number of messages after it and
// btLast the number before it. A later arrival must not replace the text being read, only change
// these captions.
TEST_F(MessagesWindow, TheFirstMessageFillsTheHiddenWindowAndLaterOnesOnlyTheCaptions) {
    Add("ann", Packed({"first"}));
    EXPECT_TRUE(fMessages->isHidden());
    EXPECT_EQ(fMessages->rvMes->GetPlainText().trimmed(), "first");
    EXPECT_EQ(fMessages->windowTitle(), "Message from ann");
    EXPECT_FALSE(fMessages->btNext->isEnabled());
    // The caption of the disabled button is kept to show that it changes once there is a message
    // to go to.
    const QString disabledNext = fMessages->btNext->text();
    Add("bob", Packed({"second"}));
    Add("cy", Packed({"third"}));
    EXPECT_EQ(fMessages->rvMes->GetPlainText().trimmed(), "first");
    EXPECT_TRUE(fMessages->btNext->isEnabled());
    EXPECT_NE(fMessages->btNext->text(), disabledNext);
    EXPECT_TRUE(fMessages->btNext->text().contains("2"));
    EXPECT_FALSE(fMessages->btLast->isEnabled());
    EXPECT_TRUE(fMessages->miAdditionalOptionsCloseAll->isEnabled());
    // The fast button jumps from the first message to the third, past bob. Two messages then lie
    // before the shown one, so btLast says 2; one step back to bob leaves 1.
    QTest::mouseClick(fMessages->btNextFast, Qt::LeftButton);
    EXPECT_EQ(fMessages->rvMes->GetPlainText().trimmed(), "third");
    EXPECT_TRUE(fMessages->btLast->text().contains("2"));
    QTest::mouseClick(fMessages->btLast, Qt::LeftButton);
    EXPECT_EQ(fMessages->GetShownSenderName(), "bob");
    EXPECT_TRUE(fMessages->btLast->text().contains("1"));
}

TEST_F(MessagesWindow, AQuoteGoesIntoTheQuoteParagraphsAfterTheText) {
    Add("ann", Packed({"answer", "question"}));
    RichView* view = fMessages->rvMes;
    // Starting at -1 makes a missing text fail the asserts below: answer must be at least 0, and
    // question must come after it.
    int answer = -1, question = -1;
    for (int i = 0; i < view->ItemCount(); ++i) {
        if (view->GetItemText(i).contains("answer")) answer = i;
        if (view->GetItemText(i).contains("question")) question = i;
    }
    ASSERT_GE(answer, 0);
    ASSERT_GT(question, answer);
    // Paragraph styles below 3 belong to the message's own text, those from 3 up to the quote. The
    // limit of 3 has to follow the view's style list if that is ever reordered.
    EXPECT_LT(view->GetItemParaStyle(answer), 3);
    EXPECT_GE(view->GetItemParaStyle(question), 3);
}

TEST_F(MessagesWindow, APictureStandsAtItsPositionAndOnlyWhenItFits) {
    sServerOptions.PrivatePictureLevel = 1;
    int maxBytes = 0, pixels = 0;
    client->chatInput().GetPictureLimits(QStringLiteral("&message"), maxBytes, pixels);
    // The picture has 40 * 30 = 1200 pixels. If the limit were near that, the picture could be
    // left out for its size and the position checks below would say nothing.
    ASSERT_GT(pixels, 40 * 30 + 100);
    const QByteArray jpeg = testpeer::SolidJpeg(40, 30, Qt::red);
    QByteArray kinded(1, '\x01');
    kinded += jpeg;
    // Position 3 counts characters of the text, so "abcdef" is split into "abc", the picture and
    // "def". The byte 1 in front of the data marks it as JPEG.
    Add("ann", Packed({"abcdef"}), QByteArray(), BuildPictureBlock(3, QByteArray(16, 'k'), kinded));
    EXPECT_EQ(PictureItems(), 1);
    RichView* view = fMessages->rvMes;
    // Collects the text of the items in front of the first picture, however many items the view
    // made of it.
    QString before;
    int picture = -1;
    for (int i = 0; i < view->ItemCount(); ++i) {
        if (view->GetPicture(i)) {
            picture = i;
            break;
        }
        before += view->GetItemText(i);
    }
    EXPECT_EQ(before, "abc");
    // The item's tag holds one byte of value 70 and then the 16-byte picture id, packed into a
    // wide string. It has to be unpacked to bytes before it can be compared.
    EXPECT_EQ(UnpackBytesFromStringW(view->GetItemTag(picture)), QByteArray(1, char(70)) + QByteArray(16, 'k'));

    // A position past the text, a type other than JPEG, or bytes that are no JPEG: text only.
    const QByteArray bad[] = {BuildPictureBlock(7, QByteArray(), kinded),
                              BuildPictureBlock(1, QByteArray(), QByteArray(1, '\x03') + jpeg),
                              BuildPictureBlock(1, QByteArray(), QByteArray("\x01not a jpeg", 11))};
    // RenderBody is called directly here, so the view is cleared by hand each time and the count
    // and text belong to one block only. The text has 6 characters, so position 7 is the first one
    // past its end.
    for (const QByteArray& block : bad) {
        fMessages->rvMes->Clear();
        fMessages->RenderBody(Packed({"abcdef"}), block);
        EXPECT_EQ(PictureItems(), 0);
        EXPECT_EQ(fMessages->rvMes->GetPlainText().trimmed(), "abcdef");
    }
    // Exactly at the text's end it is still shown.
    fMessages->rvMes->Clear();
    fMessages->RenderBody(Packed({"abcdef"}), BuildPictureBlock(6, QByteArray(), kinded));
    EXPECT_EQ(PictureItems(), 1);
}

TEST_F(MessagesWindow, AttachmentRowsStackWithTheLastOnTop) {
    Add("ann", Packed({"files"}),
        msgtest::Attachments({{QByteArray(16, 'a'), "a.txt", 1}, {QByteArray(16, 'b'), "b.txt", 2048},
                              {QByteArray(16, 'c'), "c.txt", 3}}));
    // The rows get their final places only once the window has a size and is shown, so both come
    // before the positions are read.
    fMessages->resize(630, 400);
    fMessages->show();
    ASSERT_EQ(fMessages->AttachmentRows.size(), 3);
    // The y coordinate grows downwards, so the smaller value is the higher row: c.txt is on top,
    // then b.txt, then a.txt, which ends at or above the top of the text view.
    EXPECT_LT(fMessages->AttachmentRows[2]->y(), fMessages->AttachmentRows[1]->y());
    EXPECT_LT(fMessages->AttachmentRows[1]->y(), fMessages->AttachmentRows[0]->y());
    EXPECT_LE(fMessages->AttachmentRows[0]->geometry().bottom(), fMessages->rvMes->y());
    auto* label = fMessages->AttachmentRows[1]->findChild<QLabel*>("label");
    ASSERT_TRUE(label);
    EXPECT_EQ(label->text(), "b.txt (" + FormatFileSize(2048) + ")");
    // Without this flag close() takes the shown message out of the list instead of closing the
    // window, and with an attachment not yet downloaded it would ask first.
    fMessages->MessagesClosing = true;
    fMessages->close();
}

TEST_F(MessagesWindow, AnAttachmentNameAndTheSenderAreShownAsTheCharactersTheyHold) {
    // Markup in a name another user chose must not hide part of it nor change its look.
    const QString name = QStringLiteral("<b>report.pdf</b><!-- .exe -->");
    // The sender's name gets the same treatment as the file name: its tags and its comment must
    // both be visible in lbSenderName.
    const QString sender = QStringLiteral("<i>ann</i><!-- admin -->");
    Add(sender, Packed({"a file"}), msgtest::Attachments({{QByteArray(16, 'a'), name, 10}}));
    fMessages->resize(630, 400);
    fMessages->show();
    ASSERT_EQ(fMessages->AttachmentRows.size(), 1);
    auto* label = fMessages->AttachmentRows[0]->findChild<QLabel*>("label");
    ASSERT_TRUE(label);
    const QString shown = name + " (" + FormatFileSize(10) + ")";
    // A label's text() returns the string it was given even when it draws it as markup, so this
    // check alone would not notice rich text. The width check below does.
    EXPECT_EQ(label->text(), shown);
    // As wide as every character drawn plainly: a rich-text label would drop the comment.
    EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(shown));
    EXPECT_GE(fMessages->lbSenderName->sizeHint().width(),
              fMessages->lbSenderName->fontMetrics().horizontalAdvance(sender));
    fMessages->MessagesClosing = true;
    fMessages->close();
}

TEST_F(MessagesWindow, ServerMessagesCannotBeAnswered) {
    // The server's name is matched with a suffix such as " 2" as well, while a name one letter
    // short of it is an ordinary user who can be answered.
    const struct {
        QString sender;
        bool answerable;
    } cases[] = {{"Halvenor server", false}, {"Halvenor server 2", false}, {"Halvenor serve", true}, {"ann", true}};
    for (const auto& c : cases) {
        Add(c.sender, Packed({"x"}));
        // Only the first message added is shown by itself, so each later one is made current by
        // its index, Count - 1, and then drawn.
        ReceivedMessages.Current = ReceivedMessages.Count - 1;
        fMessages->ShowCurrent();
        EXPECT_EQ(fMessages->btReply->isEnabled(), c.answerable) << qPrintable(c.sender);
        EXPECT_EQ(fMessages->miAdditionalOptionsPrivate->isEnabled(), c.answerable);
    }
}

// Three ways of closing, the window's own button, Escape and btCloseMes, each remove just the
// shown message. The window goes away only with the last one.
TEST_F(MessagesWindow, TheCloseButtonRemovesTheShownMessageAndTheLastClosesTheWindow) {
    for (const char* n : {"a", "b", "c"}) Add(n, Packed({n}));
    fMessages->show();
    // Index 1 is "b", in the middle. Removing it shows the one before it, "a"; removing "a", which
    // has nothing before it, shows the one that is left, "c".
    ReceivedMessages.Current = 1;
    fMessages->ShowCurrent();
    fMessages->close();  // the window's own close button
    EXPECT_TRUE(fMessages->isVisible());
    EXPECT_EQ(ReceivedMessages.Count, 2);
    EXPECT_EQ(fMessages->GetShownSenderName(), "a");
    QTest::keyClick(fMessages, Qt::Key_Escape);
    EXPECT_EQ(fMessages->GetShownSenderName(), "c");
    QTest::mouseClick(fMessages->btCloseMes, Qt::LeftButton);
    EXPECT_EQ(ReceivedMessages.Count, 0);
    EXPECT_FALSE(fMessages->isVisible());
    // An emptied list leaves no store file behind, not an empty one.
    EXPECT_FALSE(QFileInfo::exists(StorePath()));
}

TEST_F(MessagesWindow, ReplyHandsTheMessageToADraftAndClosesIt) {
    Add("ann", Packed({"x"}));
    fMessages->btReplyClick();
    EXPECT_EQ(ReceivedMessages.Count, 0);
    ASSERT_EQ(DraftHistory.Count, 1);
    // The draft keeps the whole packed body as it was received, so the message being answered can
    // still be unpacked from it.
    EXPECT_EQ(DraftHistory.At(0).Body, Packed({"x"}));
    EXPECT_TRUE(fSendMessages->isVisible());
}

TEST_F(MessagesWindow, UndownloadedAttachmentsAreConfirmedBeforeClosing) {
    Add("ann", Packed({"x"}), msgtest::Attachments({{QByteArray(16, 'a'), "a.txt", 1}}));
    // Answering No has to leave the message in the list, with the box shown exactly once.
    boxAnswer = mbResultNo;
    fMessages->btCloseMesClick();
    EXPECT_EQ(ReceivedMessages.Count, 1);
    EXPECT_EQ(boxes.size(), 1);
    boxAnswer = mbResultYes;
    fMessages->btCloseMesClick();
    EXPECT_EQ(ReceivedMessages.Count, 0);
    // The stored copy on the server is released.
    const auto released = SentWith(201);
    // Exactly one release over both clicks also proves that the refused close sent none. A release
    // after No would give up a file the user still wants to fetch.
    ASSERT_EQ(released.size(), 1u);
    EXPECT_EQ(released[0].second, BuildFileRelease(QByteArray(16, 'a')));
}

// Each name is cut down to its last part, with both slash and backslash taken as separators, so
// all four attachments become evil.txt in the same folder.
TEST_F(MessagesWindow, AnAttachmentIsWrittenUnderItsLastNameInsideTheReceivedFolder) {
    const QByteArray content("attached bytes");
    const QByteArray id = CachedFile(content);
    const QString hostile[] = {"../../evil.txt", "/etc/evil.txt", "sub/dir/evil.txt", "..\\..\\evil.txt"};
    for (const QString& name : hostile) {
        // Starting each round from an empty list makes the message added next the shown one, and
        // index 0 below then means its only attachment.
        ReceivedMessages.Clear();
        ReceivedMessages.Current = -1;
        Add("ann", Packed({"x"}), msgtest::Attachments({{id, name, qint32(content.size())}}));
        fMessages->miDownloadFileClick(0);
        EXPECT_EQ(ReceivedMessages.At(0).Files[0].Downloaded, 1) << qPrintable(name);
    }
    const QDir received(client->foundationPart().ReceivedFilesFolder);
    QStringList names = received.entryList(QDir::Files, QDir::Name);
    // The first file gets the plain name and the next three get (2), (3) and (4), so no earlier
    // file is overwritten. The numbered names sort first because a space comes before a dot.
    EXPECT_EQ(names, QStringList({"evil (2).txt", "evil (3).txt", "evil (4).txt", "evil.txt"}));
    for (const QString& n : names) EXPECT_EQ(FileBytes(received.filePath(n)), content);
    // This is the folder that holds the received folder, where a name with one step up would have
    // ended.
    EXPECT_FALSE(QFileInfo::exists(data.path() + "/evil.txt"));
    // The Downloaded flag went to the store.
    const auto records = ParseStoreRecords(FileBytes(StorePath()), false, 10);
    ASSERT_EQ(records.size(), 1);
    // The last byte of the record's Files block is the Downloaded flag of its only attachment, so
    // the record must end in 1.
    EXPECT_TRUE(records[0].Files.endsWith(QByteArray(1, '\1')));
}

// All four attachments have the same plain text as content, so only the name decides between
// opening the file and opening its folder. The upper-case EXE shows that the case of the extension
// does not matter.
TEST_F(MessagesWindow, OpeningAProgramShowsItsFolderOnly) {
    const QByteArray content("plain words\n");
    const QByteArray id = CachedFile(content);
    const struct {
        QString name;
        bool folderOnly;
    } cases[] = {{"run.sh", true}, {"launcher.desktop", true}, {"notes.txt", false}, {"setup.EXE", true}};
    for (const auto& c : cases) {
        opened.clear();
        boxes.clear();
        ReceivedMessages.Clear();
        ReceivedMessages.Current = -1;
        Add("ann", Packed({"x"}), msgtest::Attachments({{id, c.name, qint32(content.size())}}));
        boxAnswer = mbResultYes;
        fMessages->miExecuteFileClick(0);
        ASSERT_EQ(opened.size(), 1) << qPrintable(c.name);
        // Each case has a different name, so the file is written without a number and its full
        // path is known beforehand.
        const QString written = client->foundationPart().ReceivedFilesFolder + c.name;
        if (c.folderOnly)
            EXPECT_EQ(QDir::cleanPath(opened[0]), QDir::cleanPath(client->foundationPart().ReceivedFilesFolder)) << qPrintable(c.name);
        else
            EXPECT_EQ(opened[0], written);
        // Only the Windows program names are asked about first.
        EXPECT_EQ(boxes.size(), c.name.endsWith("EXE") ? 1 : 0) << qPrintable(c.name);
    }
}

// On a disk that fills up the user's earlier file stays whole, a box says the file was not
// written, and the attachment is not taken as downloaded.
// The attachment menu's four items carry their pictures from the "Other" graphic pack.
TEST_F(MessagesWindow, TheAttachmentMenuShowsThePicturesOfTheOtherPack) {
    const struct {
        const char* item;
        const char* icon;
    } cases[] = {{"miDownloadFile", "FileDownload32"},
                 {"miExecuteFile", "FileExecute32"},
                 {"miSaveFileAs", "FileSave32"},
                 {"miShowFileInFolder", "FileOpenFolder32"}};
    for (const auto& c : cases) {
        // The menu items are found by their object names, so renaming an action breaks this test
        // even when the menu looks the same.
        const QAction* a = fMessages->pmAttachedFile->findChild<QAction*>(QLatin1String(c.item));
        ASSERT_NE(a, nullptr) << c.item;
        // Images in different pixel formats do not compare equal, so both sides are brought to
        // ARGB32 first.
        const QImage wanted = MainGraphics.GetIcon(QStringLiteral("Other"), QLatin1String(c.icon)).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(wanted.isNull()) << c.icon;
        ASSERT_FALSE(a->icon().isNull()) << c.item;
        // The icon is asked for at the picture's own size, so no scaling changes the pixels being
        // compared.
        EXPECT_EQ(a->icon().pixmap(wanted.size()).toImage().convertToFormat(QImage::Format_ARGB32), wanted) << c.item;
    }
}

// Show in folder asks the desktop's file manager to show the written file, selected; where no
// file manager answers, the folder is opened.
TEST_F(MessagesWindow, ShowInFolderAsksTheFileManagerToSelectTheFile) {
    FakeScreenSaver desktop;
    if (!desktop.Start(false))
        GTEST_SKIP() << "no dbus-daemon";
    // The destructor puts the bus address back even when an ASSERT leaves the test early;
    // otherwise later tests would go on using this test's bus.
    struct BusReset {
        ~BusReset() { showinfolder::SetBusAddress(QString()); }
    } reset;
    showinfolder::SetBusAddress(desktop.Address());
    const QByteArray content("attached bytes");
    const QByteArray id = CachedFile(content);
    Add("ann", Packed({"x"}), msgtest::Attachments({{id, "report.pdf", qint32(content.size())}}));
    const QString written = client->foundationPart().ReceivedFilesFolder + QStringLiteral("report.pdf");
    // The round without a file manager has to come first, because the second one adds it to the
    // same bus and nothing takes it away again.
    for (const bool fileManager : {false, true}) {
        SCOPED_TRACE(fileManager ? "a file manager" : "none");
        if (fileManager) {
            ASSERT_TRUE(desktop.ServeFileManager());
        }
        // The file of the round before is removed, so finding it afterwards proves that this round
        // wrote it, and under its plain name.
        QFile::remove(written);
        opened.clear();
        desktop.fileManager.shown.clear();
        fMessages->miShowFileInFolderClick(0);
        EXPECT_EQ(FileBytes(written), content);
        if (fileManager) {
            // The request travels over the bus, so it has not yet arrived when the click handler
            // returns. Events are processed until it does or the time runs out.
            ASSERT_TRUE(testpeer::PumpUntil([&] { return !desktop.fileManager.shown.isEmpty(); }, 5000));
            ASSERT_EQ(desktop.fileManager.shown[0].size(), 1);
            EXPECT_EQ(QUrl(desktop.fileManager.shown[0][0]).toLocalFile(), written);
            // A short extra wait gives a wrongly started folder opening time to appear before
            // opened is checked to be empty.
            testpeer::PumpFor(50);
            EXPECT_TRUE(opened.isEmpty()) << opened.join(QLatin1Char('|')).toStdString();
        } else {
            ASSERT_TRUE(testpeer::PumpUntil([&] { return !opened.isEmpty(); }, 10000));
            EXPECT_EQ(QDir::cleanPath(opened[0]), QDir::cleanPath(client->foundationPart().ReceivedFilesFolder));
        }
    }
}

// Fetching the full-size picture of a message shows its progress modal over the messages
// window, its owner, not over the main window.
TEST_F(MessagesWindow, TheOriginalPictureFetchIsModalOverTheMessagesWindow) {
    // The id is the hash of bytes that were never put into the cache, so the picture has to be
    // requested from the server.
    fMessages->SelectedPictureId = QCryptographicHash::hash("not cached", QCryptographicHash::Md5);
    QWidget* owner = nullptr;
    bool modal = false;
    // OpenOriginalPicture does not return while its progress window is up, so the check is queued
    // beforehand and runs inside the window's own event loop. The results are copied out to be
    // compared after the call.
    QTimer::singleShot(0, [&] {
        ASSERT_NE(fSendImageProgress, nullptr);
        owner = fSendImageProgress->parentWidget();
        modal = fSendImageProgress->isModal();
        // Cancelling ends the modal loop. If the click were never reached, the call below would
        // not come back.
        fSendImageProgress->btCancel->click();
    });
    fMessages->OpenOriginalPicture();
    EXPECT_EQ(owner, fMessages);
    EXPECT_TRUE(modal);
    EXPECT_EQ(SentWith(199).size(), 1u);
    // The selection is dropped after a cancelled fetch as well, so a later command does not act on
    // the old picture.
    EXPECT_TRUE(fMessages->SelectedPictureId.isEmpty());
}

TEST_F(MessagesWindow, SaveAsOnAFullDiskLeavesTheEarlierFileWholeAndSaysSo) {
    const QByteArray content("the attachment, longer than the room on the disk");
    const QByteArray id = CachedFile(content);
    Add("ann", Packed({"x"}), msgtest::Attachments({{id, "report.pdf", qint32(content.size())}}));
    const QString path = data.path() + "/report.pdf";
    ChooserAnswers chooser({path});
    // The save runs inside SaveOver, which gives back the bytes found at the path afterwards and
    // the boxes shown meanwhile. The chooser answers with the same path, so the save is aimed at
    // the user's existing file.
    const fulldisk::Outcome out = fulldisk::SaveOver(path, "the user's own report", 8, [&] { fMessages->miSaveFileAsClick(0); });
    EXPECT_EQ(out.file, QByteArray("the user's own report"));
    ASSERT_EQ(out.boxes.size(), 1);
    EXPECT_TRUE(out.boxes[0].contains(QDir::toNativeSeparators(path))) << out.boxes[0].toStdString();
    // The flag stays 0 after the failed write, so the attachment still counts as not downloaded.
    EXPECT_EQ(ReceivedMessages.At(0).Files[0].Downloaded, 0);
}

TEST_F(MessagesWindow, SaveAsKeepsTheExtension) {
    const QByteArray content("pdf");
    const QByteArray id = CachedFile(content);
    Add("ann", Packed({"x"}), msgtest::Attachments({{id, "report.pdf", 3}}));
    const QString folder = data.path() + "/";
    // The folder may already hold files of the fixture, so the test counts how many are added
    // rather than how many there are.
    const QStringList before = QDir(folder).entryList(QDir::Files);
    // A file that cannot be opened gives an empty array, which differs from the expected content,
    // so a missing file fails the comparison.
    auto contentOf = [](const QString& path) {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // There are two answers for three dialogs, and the third counts as cancelled. "copy" gets the
    // attachment's extension and becomes copy.pdf; "copy.PDF" already has it in capitals and is
    // left as typed.
    ChooserAnswers chooser({folder + "copy", folder + "copy.PDF"});
    fMessages->miSaveFileAsClick(0);
    fMessages->miSaveFileAsClick(0);
    EXPECT_EQ(contentOf(folder + "copy.pdf"), content);
    EXPECT_EQ(contentOf(folder + "copy.PDF"), content);
    EXPECT_FALSE(QFileInfo::exists(folder + "copy.PDF.pdf"));
    // A cancelled dialog writes nothing.
    fMessages->miSaveFileAsClick(0);
    EXPECT_EQ(chooser.asked, QList<ChooserKind>(3, ChooserKind::SaveFile));
    // On a file system that tells case apart, copy.pdf and copy.PDF are two files, hence two more
    // than before.
    EXPECT_EQ(QDir(folder).entryList(QDir::Files).size(), before.size() + 2);
}

TEST_F(MessagesWindow, APictureIsSavedAsJpegWhereTheSaveDialogSays) {
    sServerOptions.PrivatePictureLevel = 1;
    const QByteArray jpeg = testpeer::SolidJpeg(40, 30, Qt::red);
    Add("ann", Packed({"abcdef"}), QByteArray(), BuildPictureBlock(3, QByteArray(16, 'k'), QByteArray(1, '\x01') + jpeg));
    RichView* view = fMessages->rvMes;
    int picture = -1;
    for (int i = 0; i < view->ItemCount() && picture < 0; ++i)
        if (view->GetPicture(i))
            picture = i;
    ASSERT_GE(picture, 0);
    // A right click on the picture offers its menu.
    fMessages->rvMesRVMouseDown(Qt::RightButton, picture, 0);
    // The popup itself is not needed. The right click has already chosen the picture, and the
    // action is triggered directly.
    fMessages->pmMesPicture->hide();
    QAction* save = fMessages->pmMesPicture->findChild<QAction*>(QStringLiteral("nSavePictureAs"));
    ASSERT_NE(save, nullptr);
    const QString folder = data.path() + "/";
    // "red" has no extension and gets .jpg; "kept.JPG" is taken as it is. The third trigger finds
    // no answer left and counts as cancelled.
    ChooserAnswers chooser({folder + "red", folder + "kept.JPG"});
    save->trigger();
    save->trigger();
    save->trigger();  // cancelled
    EXPECT_EQ(chooser.asked, QList<ChooserKind>(3, ChooserKind::SaveFile));
    for (const QString name : {"red.jpg", "kept.JPG"}) {
        // The received picture itself, byte for byte, not encoded again.
        QFile saved(folder + name);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly)) << name.toStdString();
        EXPECT_EQ(saved.readAll(), jpeg) << name.toStdString();
    }
    EXPECT_FALSE(QFileInfo::exists(folder + "kept.JPG.jpg"));

    // On a disk that fills up the user's earlier file stays whole and a box says so.
    ChooserAnswers full({folder + "red.jpg"});
    // This fourth trigger still works on the picture chosen by the right click, although the
    // dialog before it was cancelled.
    const fulldisk::Outcome out = fulldisk::SaveOver(folder + "red.jpg", "the user's own picture", 8, [&] { save->trigger(); });
    EXPECT_EQ(out.file, QByteArray("the user's own picture"));
    ASSERT_EQ(out.boxes.size(), 1);
    EXPECT_TRUE(out.boxes[0].contains(QDir::toNativeSeparators(folder + "red.jpg"))) << out.boxes[0].toStdString();
}

TEST_F(MessagesWindow, ALanguageChangeNamesNoSenderWhileTheListIsEmpty) {
    // The title is taken before any message exists. Applying the language rebuilds the texts and
    // must come to the same title, since there is no sender to put into it.
    const QString empty = fMessages->windowTitle();
    fMessages->ApplyLanguage();
    EXPECT_EQ(fMessages->windowTitle(), empty);
    EXPECT_FALSE(fMessages->windowTitle().contains("Message from"));
    Add("ann", Packed({"first"}));
    fMessages->ApplyLanguage();
    EXPECT_EQ(fMessages->windowTitle(), "Message from ann");
}

TEST_F(MessagesWindow, Screenshot) {
    sServerOptions.PrivatePictureLevel = 2;
    const QByteArray jpeg = testpeer::SolidJpeg(120, 80, QColor(40, 120, 200));
    QByteArray kinded(1, '\x01');
    kinded += jpeg;
    // Position 35 lies just after "Here is the picture from the trip, ", so the picture stands
    // between that and "and the notes.". Text, quote, picture and attachment row are all present
    // at once.
    Add("ann", Packed({"Here is the picture from the trip, and the notes.", "Did you get the photos?"}),
        msgtest::Attachments({{QByteArray(16, 'a'), "notes.txt", 1536}}),
        BuildPictureBlock(35, QByteArray(16, 'k'), kinded));
    fMessages->ApplyLanguage();
    fMessages->resize(630, 400);
    fMessages->show();
    // Gives the window time to lay itself out and paint before it is grabbed.
    QTest::qWait(50);
    const QImage shot = fMessages->grab().toImage();
    EXPECT_TRUE(shot.save("/tmp/pm33-messages-window.png"));
    EXPECT_EQ(PictureItems(), 1);
    fMessages->MessagesClosing = true;
    fMessages->close();
}

}  // namespace

// Files dropped on a received message go to its sender peer to peer: the transfer starts and
// offers them at once. Not while the server does not let clients transfer files; and a sender
// whose client is of another transfer level is named in the message that says it cannot be.
TEST_F(MessagesWindow, FilesDroppedOnAMessageAreOfferedToItsSender) {
    QTemporaryDir files;
    ASSERT_TRUE(files.isValid());
    const QString one = files.path() + QStringLiteral("/one.txt"), two = files.path() + QStringLiteral("/two.txt");
    PutFile(one, QByteArray(10, 'a'));
    PutFile(two, QByteArray(20, 'b'));
    // The transfer's windows, as the program makes them on first use.
    std::unique_ptr<TfFilesTransfer> transfer(fFilesTransfer = new TfFilesTransfer(hvLinks::OfMainForm()));
    // The program reaches both windows through their global pointers, while the local unique_ptrs
    // own them and delete them at the end of the test.
    std::unique_ptr<TfChoseFiles> chooser(fChoseFiles = new TfChoseFiles);
    // The sender has to be among the online users, as the drop needs someone to offer the files
    // to; the next line confirms that the name can be found.
    Dispatch(20, OnlineUser(QStringLiteral("ann")));
    ASSERT_GE(ChatUsers.FindByName(QStringLiteral("ann")), 0);
    Add("ann", Packed({"hello"}));
    ASSERT_EQ(fMessages->GetShownSenderName(), QStringLiteral("ann"));
    // The client's own flags are the reference: a user with the same flags is of the same transfer
    // level.
    const quint8 sameLevel = client->foundationPart().OwnUserFlags;
    // A scroll area receives its drag events at the viewport, so they are sent there, first the
    // enter and then the drop, as in a real drag. sendEvent returns only when the event has been
    // handled, so the local mime data lives long enough.
    const auto drop = [&] {
        QMimeData mime;
        mime.setUrls({QUrl::fromLocalFile(one), QUrl::fromLocalFile(two)});
        QWidget* viewport = fMessages->rvMes->viewport();
        QDragEnterEvent enter(QPoint(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &enter);
        QDropEvent dropped(QPointF(5, 5), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(viewport, &dropped);
    };
    // The offered and told columns are separate because a drop can fail silently: where the server
    // does not allow transfers there is neither an offer nor a box.
    struct Case { const char* name; bool allowed; bool otherLevel; bool offered; bool told; };
    const Case cases[] = {
        {"offered", true, false, true, false},
        {"transfers not allowed", false, false, false, false},
        {"another transfer level", true, true, false, true},
    };
    // Whether the display was held awake when the offer went out: only after it, as the drop's
    // last step.
    std::vector<bool> awakeAtOffer;
    // A copy of the earlier capture, both to pass packets on to and to put back at the end.
    const auto capture = client->connectionPart().PacketCapture;
    // Puts the earlier capture back even when an ASSERT leaves the test early. The replacement
    // refers to locals of this test, so it must be gone before they are; restore is declared after
    // them and is therefore destroyed first.
    struct Restore {
        TfChatClient* c;
        decltype(capture) f;
        ~Restore() { c->connectionPart().PacketCapture = f; }
    } restore{client, capture};
    // Notes the state at the moment packet 204 goes out, then hands each packet on to the earlier
    // capture, which keeps SentWith working.
    client->connectionPart().PacketCapture = [&](int command, const QByteArray& payload) {
        if (command == 204)
            awakeAtOffer.push_back(client->mediaLines().KeepAwakeInhibitor().Inhibited());
        capture(command, payload);
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        awakeAtOffer.clear();
        // The two values differ only in bit 0x02, which is what lets clients transfer files here.
        sServerOptions.Flags = k.allowed ? 0x12 : 0x10;
        // The XOR flips bit 0x40 whatever it was, so the sender's flags are certain to differ from
        // the client's own.
        ChatUsers.At(ChatUsers.FindByName(QStringLiteral("ann")))->UserFlags = k.otherLevel ? sameLevel ^ 0x40 : sameLevel;
        sent.clear();
        boxes.clear();
        drop();
        const auto offers = SentWith(204);
        if (k.offered) {
            ASSERT_EQ(offers.size(), 1u);
            // The fields must be read in the order they were written: a byte 0, the receiver, the
            // file names joined by commas, the number of files and their total size in 64 bits,
            // here 10 + 20 = 30.
            hvDataGet d;
            d.SetData(offers[0].second);
            EXPECT_EQ(d.ReadByte(), 0);
            EXPECT_EQ(d.ReadStringW8(), QStringLiteral("ann"));
            EXPECT_EQ(d.ReadStringW8(), QStringLiteral("one.txt, two.txt"));
            EXPECT_EQ(d.ReadInt(), 2);
            EXPECT_EQ(d.ReadInt64(), 30);
            EXPECT_TRUE(client->transferPart().FileTransferRunning());
            // One entry of false means that the offer went out once and before the display was
            // held awake; the next line shows that it is held by the time the drop has finished.
            EXPECT_EQ(awakeAtOffer, std::vector<bool>{false});
            EXPECT_TRUE(client->mediaLines().KeepAwakeInhibitor().Inhibited());
            // Closing the transfer window ends the transfer and lets the display sleep again. The
            // cases after this one check that nothing is running, so this must not be left out.
            fFilesTransfer->close();
            EXPECT_FALSE(client->mediaLines().KeepAwakeInhibitor().Inhibited());
            EXPECT_FALSE(client->transferPart().FileTransferRunning());
        } else {
            EXPECT_TRUE(offers.empty());
            EXPECT_FALSE(client->transferPart().FileTransferRunning());
        }
        if (k.told) {
            ASSERT_EQ(boxes.size(), 1);
            // The expected box is built from the same language text as the program's, with the
            // sender's name in place of the marker, so a reworded text does not break the test.
            EXPECT_EQ(boxes[0], ReplaceFirst(client->languageTexts().GetLangString(QStringLiteral("MainWindow"), 63),
                                             QStringLiteral("%NAME%"), QStringLiteral("ann")));
        } else {
            EXPECT_TRUE(boxes.isEmpty()) << boxes.join(QLatin1Char('|')).toStdString();
        }
    }
}

// A launcher attached to a personal message is kept as text where the desktop reads launchers
// (the received folder being such a folder), as a server file is; elsewhere it keeps its name.
TEST_F(MessagesWindow, AnAttachedLauncherIsKeptAsTextWhereTheDesktopReadsLaunchers) {
    // The old values are kept because the environment belongs to the whole process and later tests
    // see it too.
    const QByteArray oldConfig = qgetenv("XDG_CONFIG_HOME");
    const QByteArray oldData = qgetenv("XDG_DATA_HOME");
    // With both variables pointing into the temporary folder, its config/autostart and
    // share/applications become the places where the desktop looks for launchers, and the user's
    // real ones are not touched.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(data.path() + QStringLiteral("/config")));
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path() + QStringLiteral("/share")));
    const QByteArray content("[Desktop Entry]\nType=Application\nExec=sh -c true\n");
    const QByteArray id = CachedFile(content);
    const struct {
        const char* folder;
        const char* name;
        const char* kept;
    } cases[] = {
        {"/config/autostart/", "start.desktop", "start.desktop.txt"},
        {"/share/applications/", "MENU.Desktop", "MENU.Desktop.txt"},
        {"/plain/", "start.desktop", "start.desktop"},
        {"/config/autostart/", "notes.txt", "notes.txt"},
    };
    // Both the folder and the name count: a launcher in a plain folder and a text file in the
    // autostart folder keep their names. MENU.Desktop shows that the extension is matched in any
    // case.
    for (const auto& k : cases) {
        SCOPED_TRACE(std::string(k.folder) + k.name);
        const QString folder = data.path() + QString::fromLatin1(k.folder);
        // This setting takes the place of the default received folder for the download below.
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::ReceivedFilesDirectory, folder);
        ReceivedMessages.Clear();
        ReceivedMessages.Current = -1;
        Add("ann", Packed({"x"}), msgtest::Attachments({{id, QString::fromLatin1(k.name), qint32(content.size())}}));
        // The test itself does not create the folder, so the file can only be found if it has been
        // made by the time the download writes.
        fMessages->miDownloadFileClick(0);
        EXPECT_EQ(QDir(folder).entryList(QDir::Files), QStringList({QString::fromLatin1(k.kept)}));
        EXPECT_EQ(FileBytes(folder + QString::fromLatin1(k.kept)), content);
        // The autostart folder is used by two cases, and a file left from the first would make the
        // exact listing of the other fail.
        QFile::remove(folder + QString::fromLatin1(k.kept));
    }
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::ReceivedFilesDirectory, QString());
    qputenv("XDG_CONFIG_HOME", oldConfig);
    qputenv("XDG_DATA_HOME", oldData);
    // qgetenv gives an empty array for a variable that was not set, and qputenv would leave it set
    // but empty, so it is removed again.
    if (oldConfig.isEmpty()) qunsetenv("XDG_CONFIG_HOME");
    if (oldData.isEmpty()) qunsetenv("XDG_DATA_HOME");
}
