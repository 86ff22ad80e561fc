// The user information window with the profile commands: profiles plain and compressed, photos
// from the cache or the server, the guards against stale and broken data, and the own profile
// answered to other clients.
#include "tests/support/FullDiskSave.h"
#include "tests/support/ShownItems.h"
#include "tests/contacts/ContactsFixture.h"
#include "client/foundation/dialogs/Choosers.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

#include <QApplication>
#include <QClipboard>
#include <QMenu>
#include <QScopeGuard>

#include "client/foundation/dialogs/TImage.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "richview/RVStyle.h"
#include "richview/RichView.h"
#include "client/parts/ChatRendering.h"
#include "client/parts/ChatLines.h"
#include "client/parts/LanguageTexts.h"
#include "client/parts/ChatSurface.h"

namespace {

// Builds profiles and photos byte by byte, delivers them to the user information window as the
// server would, and checks what the window shows and what the client sends. Command 15 opens the
// window, packet 76 brings the profile, and the digest in it decides whether the photo comes from
// the cache or is asked for with code 211 and arrives in packet 78. The window accepts only data
// about the user it was last opened for, so OpenFor comes before Profile, and Profile before
// Photo. Later tests save the photo, answer requests for the own profile, and check markup, links
// and menus.
QByteArray Picture(const char* format, int w = 40, int h = 30) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return bytes;
}

// The picture is preceded by one byte for its kind, 1 for JPEG here and 3 for PNG below. The
// digest covers that byte too, but the shown and the saved picture go without it.
QByteArray Jpeg() { return ByteToBin(1) + Picture("JPG"); }
QByteArray Png() { return ByteToBin(3) + Picture("PNG"); }

// Writes the fields in the order in which the window reads them: digest, full name, birthday,
// contacts, work, notes. Contacts, work and notes use the W16 form, the two before them the W8
// form.
QByteArray ProfileFields(const QByteArray& photo, const QString& fullName = QStringLiteral("Bob Stone")) {
    // An MD5 in hex has 32 digits and is packed into 16 bytes. Without a photo the digest is left
    // empty instead of being the MD5 of nothing, and the window takes that as having no photo.
    QByteArray f = PackStringA8(photo.isEmpty() ? QByteArray() : HexToBin16(MD5Hex(photo)));
    f += PackStringW8(fullName);
    f += PackStringW8(QStringLiteral("1 May"));
    f += PackStringW16(QStringLiteral("bob@example.org"));
    f += PackStringW16(QStringLiteral("Builder"));
    f += PackStringW16(QStringLiteral("Likes tea"));
    return f;
}

QByteArray PlainProfile(const QByteArray& photo) { return ByteToBin(0) + ProfileFields(photo); }
// The first byte says how to read the rest: 0 plain, 1 compressed. It stays outside the compressed
// part, because it has to be read before inflating.
QByteArray ZippedProfile(const QByteArray& photo) { return ByteToBin(1) + CompressString(ProfileFields(photo)); }

class UserInfoTest : public ContactsTest {
protected:
    void SetUp() override {
        ContactsTest::SetUp();
        Online(QStringLiteral("bob"));
    }
    // Packet 76 carries the name, the client version and the profile with its leading byte. The
    // name lets the window tell whose profile it is.
    void Profile(const QString& name, const QByteArray& profile, const QString& version = QStringLiteral("5.92")) {
        Dispatch(76, PackStringW8(name) + PackStringW8(version) + PackStringA16(profile));
    }
    void Photo(const QString& name, const QByteArray& photo) { Dispatch(78, PackStringW8(name) + PackStringA24(photo)); }
    void OpenFor(const QString& name) { Run(15, {name}); }
    QString Area() const { return fUserInfo->PhotoAreaText(); }
};

TEST_F(UserInfoTest, PlainProfileFillsTheFieldsAndAnEmptyDigestAsksForNoPhoto) {
    OpenFor(QStringLiteral("bob"));
    // The wait label stands from opening until a profile for this user arrives.
    EXPECT_TRUE(fUserInfo->lbWait->isVisible());
    EXPECT_EQ(fUserInfo->windowTitle(), client->languageTexts().GetLangString(QStringLiteral("Account"), 13).replace(QStringLiteral("%NAME%"), QStringLiteral("bob")));
    Profile(QStringLiteral("bob"), PlainProfile(QByteArray()), QString());
    EXPECT_EQ(fUserInfo->eFullName->text(), QStringLiteral("Bob Stone"));
    EXPECT_EQ(fUserInfo->eBirthday->text(), QStringLiteral("1 May"));
    EXPECT_EQ(fUserInfo->rvContacts->GetPlainText().trimmed(), QStringLiteral("bob@example.org"));
    EXPECT_EQ(fUserInfo->rvNotes->GetPlainText().trimmed(), QStringLiteral("Likes tea"));
    // The version was sent empty, so a text from the language file takes its place.
    EXPECT_EQ(fUserInfo->eVersion->text(), client->languageTexts().GetLangString(QStringLiteral("General"), 52));
    EXPECT_EQ(Area(), client->languageTexts().GetLangString(QStringLiteral("Account"), 1));
    // An empty digest means there is nothing to ask for.
    EXPECT_TRUE(SentWith(211).empty());
    EXPECT_FALSE(fUserInfo->lbWait->isVisible());
}

TEST_F(UserInfoTest, ProfileForAnotherUserIsIgnored) {
    OpenFor(QStringLiteral("bob"));
    Profile(QStringLiteral("carol"), PlainProfile(QByteArray()));
    EXPECT_TRUE(fUserInfo->eFullName->text().isEmpty());
    // Carol's profile does not end the wait for bob's.
    EXPECT_TRUE(fUserInfo->lbWait->isVisible());
}

TEST_F(UserInfoTest, CompressedProfileIsInflatedAndABrokenOneGivesEmptyFields) {
    OpenFor(QStringLiteral("bob"));
    Profile(QStringLiteral("bob"), ZippedProfile(QByteArray()));
    EXPECT_EQ(fUserInfo->eFullName->text(), QStringLiteral("Bob Stone"));
    // The byte promises compressed data that cannot be inflated. The window reads it as an empty
    // profile, so the name from the good profile before it goes away too.
    Profile(QStringLiteral("bob"), ByteToBin(1) + QByteArray("not a zlib stream"));
    EXPECT_TRUE(fUserInfo->eFullName->text().isEmpty());
    EXPECT_EQ(Area(), client->languageTexts().GetLangString(QStringLiteral("Account"), 1));
}

TEST_F(UserInfoTest, ACompressedProfileIsReadUpTo64MiBAndDroppedOneBytePast) {
    // The profile's fields followed by zeros, inflating to exactly the cap and to one byte more.
    const QByteArray fields = ProfileFields(QByteArray());
    // That is 67108864 bytes, measured after inflating; the packet itself stays small, since long
    // runs of zeros compress well.
    const qsizetype cap = 64LL * 1024 * 1024;
    struct Case {
        qsizetype size;
        QString fullName;
    };
    for (const Case& c : {Case{cap, QStringLiteral("Bob Stone")}, Case{cap + 1, QString()}}) {
        // The padding is the wanted size less the fields, so the inflated length is exact. The
        // zeros come after the last field and do not disturb the reading.
        const QByteArray zipped = CompressString(fields + QByteArray(c.size - fields.size(), '\0'));
        OpenFor(QStringLiteral("bob"));
        Profile(QStringLiteral("bob"), ByteToBin(1) + zipped);
        EXPECT_EQ(fUserInfo->eFullName->text(), c.fullName) << c.size;
        EXPECT_EQ(Area(), client->languageTexts().GetLangString(QStringLiteral("Account"), 1)) << c.size;
        // A profile that is dropped ends the wait as well, so the window does not go on waiting.
        EXPECT_FALSE(fUserInfo->lbWait->isVisible()) << c.size;
    }
}

TEST_F(UserInfoTest, PhotoComesFromTheServerOnceAndFromTheCacheAfterwards) {
    const QByteArray photo = Jpeg();
    OpenFor(QStringLiteral("bob"));
    Profile(QStringLiteral("bob"), ZippedProfile(photo));
    // ASSERT because the next line uses the first entry.
    ASSERT_EQ(SentWith(211).size(), 1u);
    EXPECT_EQ(SentWith(211)[0].second, PackStringW8(QStringLiteral("bob")));
    // Text 2 stands in the photo area while the photo is on its way; text 1 is used when there is
    // none to show.
    EXPECT_EQ(Area(), client->languageTexts().GetLangString(QStringLiteral("Account"), 2));
    Photo(QStringLiteral("carol"), photo);   // another user's photo changes nothing
    EXPECT_EQ(fUserInfo->PhotoImage, nullptr);
    Photo(QStringLiteral("bob"), photo);
    ASSERT_NE(fUserInfo->PhotoImage, nullptr);
    EXPECT_EQ(fUserInfo->PhotoImage->PictureWidth(), 40);
    // The stream holds the bare JPEG, without the leading byte.
    EXPECT_EQ(fUserInfo->PhotoStream, photo.mid(1));
    // The cache file is named after the digest, so the profile alone is enough to find it the next
    // time.
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("Cache/") + QString::fromLatin1(MD5Hex(photo)) + QStringLiteral(".hvpic")));

    fUserInfo->close();
    OpenFor(QStringLiteral("bob"));
    EXPECT_EQ(fUserInfo->PhotoImage, nullptr);   // nothing of the last showing is left
    Profile(QStringLiteral("bob"), PlainProfile(photo));
    // Still the one request from the first showing. The profile is sent plain this time, but the
    // digest is the same and leads to the same cache file.
    EXPECT_EQ(SentWith(211).size(), 1u);
    ASSERT_NE(fUserInfo->PhotoImage, nullptr);
}

TEST_F(UserInfoTest, PngPhotoIsNotShown) {
    OpenFor(QStringLiteral("bob"));
    Profile(QStringLiteral("bob"), PlainProfile(Png()));
    Photo(QStringLiteral("bob"), Png());
    // Name and digest both match, so it is the kind of picture that keeps it from being shown. The
    // area then reads as if there were no photo.
    EXPECT_EQ(fUserInfo->PhotoImage, nullptr);
    EXPECT_EQ(Area(), client->languageTexts().GetLangString(QStringLiteral("Account"), 1));
}

TEST_F(UserInfoTest, ABrokenCachedPhotoIsDroppedAndAskedForAgain) {
    const QByteArray photo = Jpeg();
    // The name is that of the whole photo, so the cache seems to hold it until the contents are
    // looked at.
    const QString cached = root + QStringLiteral("Cache/") + QString::fromLatin1(MD5Hex(photo)) + QStringLiteral(".hvpic");
    QFile f(cached);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(photo.left(photo.size() / 2));   // cut short on disk
    f.close();
    OpenFor(QStringLiteral("bob"));
    Profile(QStringLiteral("bob"), PlainProfile(photo));
    EXPECT_EQ(SentWith(211).size(), 1u);
    // The broken file is removed as well; left there, it would be found again at the next showing.
    EXPECT_FALSE(QFile::exists(cached));
    EXPECT_EQ(Area(), client->languageTexts().GetLangString(QStringLiteral("Account"), 2));
}

TEST_F(UserInfoTest, PrepareForAnotherUserClearsTheShownPhotoAndFields) {
    const QByteArray photo = Jpeg();
    OpenFor(QStringLiteral("bob"));
    Profile(QStringLiteral("bob"), PlainProfile(photo));
    Photo(QStringLiteral("bob"), photo);
    ASSERT_NE(fUserInfo->PhotoImage, nullptr);
    Online(QStringLiteral("carol"));
    // The window is not closed in between, so this checks that the change of user itself clears
    // the old data.
    OpenFor(QStringLiteral("carol"));
    EXPECT_EQ(fUserInfo->PhotoImage, nullptr);
    EXPECT_TRUE(fUserInfo->eFullName->text().isEmpty());
    EXPECT_TRUE(fUserInfo->PhotoStream.isEmpty());
    Photo(QStringLiteral("bob"), photo);   // a late answer for bob
    EXPECT_EQ(fUserInfo->PhotoImage, nullptr);
}

TEST_F(UserInfoTest, TheOwnAccountShowsTheOwnProfileWithoutAnyPacket) {
    Accounts.Photo = Jpeg();
    // The profile is built from the same photo, so its digest matches the photo held in the
    // account.
    Accounts.ProfileBlob = PlainProfile(Accounts.Photo);
    Online(QStringLiteral("me"));
    OpenFor(QStringLiteral("me"));
    // For the own account everything is at hand, so neither of the two requests goes out.
    EXPECT_TRUE(SentWith(212).empty());
    EXPECT_TRUE(SentWith(211).empty());
    EXPECT_EQ(fUserInfo->eFullName->text(), QStringLiteral("Bob Stone"));
    EXPECT_NE(fUserInfo->PhotoImage, nullptr);
}

// On a disk that fills up the photo saved over a file the user already has leaves that file
// whole, and a box says the photo was not written.
TEST_F(UserInfoTest, SavingThePhotoOnAFullDiskLeavesTheEarlierFileWholeAndSaysSo) {
    const QByteArray photo = Jpeg();
    OpenFor(QStringLiteral("bob"));
    Profile(QStringLiteral("bob"), PlainProfile(photo));
    Photo(QStringLiteral("bob"), photo);
    const QString path = root + QStringLiteral("pic.jpg");
    testseams::SetFileChooserSeam([&path](ChooserKind) { return path; });
    // Takes the chooser replacement away even when an ASSERT leaves the test early. The
    // replacement refers to a local variable, which must not be used after the test has ended.
    const auto noChooser = qScopeGuard([] { testseams::SetFileChooserSeam(nullptr); });
    // Starts with a text that the save never returns here, so the empty result below proves that
    // the save ran and reported failure.
    QString saved = QStringLiteral("not asked");
    const fulldisk::Outcome out =
        fulldisk::SaveOver(path, "the user's own picture", 8, [&] { saved = fUserInfo->nSavePictureAsClick(); });
    EXPECT_EQ(out.file, QByteArray("the user's own picture"));
    EXPECT_EQ(saved, QString());
    // The count is checked first because the next line reads the only box.
    ASSERT_EQ(out.boxes.size(), 1);
    // The box shows the path in the system's own notation, so the expected text is converted in
    // the same way.
    EXPECT_TRUE(out.boxes[0].contains(QDir::toNativeSeparators(path))) << out.boxes[0].toStdString();
}

TEST_F(UserInfoTest, SavingAJpegAppendsItsExtensionUnlessTheNameHasIt) {
    const QByteArray photo = Jpeg();
    OpenFor(QStringLiteral("bob"));
    Profile(QStringLiteral("bob"), PlainProfile(photo));
    Photo(QStringLiteral("bob"), photo);
    QString chosen;
    // chosen is captured by reference, so each assignment below sets the answer to the next
    // question.
    testseams::SetFileChooserSeam([&chosen](ChooserKind kind) {
        EXPECT_EQ(kind, ChooserKind::SaveFile);
        return chosen;
    });
    const auto noChooser = qScopeGuard([] { testseams::SetFileChooserSeam(nullptr); });
    chosen = root + QStringLiteral("pic");
    EXPECT_EQ(fUserInfo->nSavePictureAsClick(), root + QStringLiteral("pic.jpg"));
    // .jpeg already counts as a JPEG extension; without that the file would be called
    // pic2.jpeg.jpg.
    chosen = root + QStringLiteral("pic2.jpeg");
    EXPECT_EQ(fUserInfo->nSavePictureAsClick(), root + QStringLiteral("pic2.jpeg"));
    chosen.clear();  // cancelled
    EXPECT_EQ(fUserInfo->nSavePictureAsClick(), QString());
    QFile saved(root + QStringLiteral("pic.jpg"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    // What is written is the picture alone, so other programs can open it as a normal JPEG.
    EXPECT_EQ(saved.readAll(), photo.mid(1));
}

TEST_F(UserInfoTest, OwnProfileRequestsAreAnsweredAtMostOncePer500Milliseconds) {
    Accounts.ProfileBlob = PlainProfile(QByteArray());
    // Packet 77 names the asker first and then the user whose profile is wanted.
    auto ask = [this] { Dispatch(77, PackStringW8(QStringLiteral("carol")) + PackStringW8(QStringLiteral("me"))); };
    ask();
    now += 300;
    ask();
    now += 400;
    ask();
    now += 600;
    ask();
    const auto answers = SentWith(210);
    // Requests come at 0, 300, 700 and 1300 ms, with gaps of 300, 400 and 600. The two answers go
    // to the first and the last: a refused request starts the interval anew too, so the one at 700
    // is still too early although 700 ms have passed since the last answer.
    ASSERT_EQ(answers.size(), 2u);
    // The answer ends with the asker's name, which says whom the profile is for.
    EXPECT_EQ(answers[0].second, PackStringA24(Accounts.ProfileBlob) + PackStringW8(QStringLiteral("carol")));
    Dispatch(77, PackStringW8(QStringLiteral("carol")) + PackStringW8(QStringLiteral("someone")));
    // With the interval over, only the foreign name can be the reason that no answer goes out.
    now += 600;
    Dispatch(77, PackStringW8(QStringLiteral("carol")) + PackStringW8(QStringLiteral("someone")));
    EXPECT_EQ(SentWith(210).size(), 2u);
    // Right after the tick counter wrapped the request is answered.
    now = 5;
    // The tick is now smaller than that of the last request. It must not be taken for a request
    // that came too soon, or the profile would stay unanswered long after a wrap.
    ask();
    EXPECT_EQ(SentWith(210).size(), 3u);
}

// A profile whose contacts, work and notes are the given texts.
QByteArray TextsProfile(const QString& contacts, const QString& work, const QString& notes) {
    // The digest is left empty so that no photo request mixes with the checks on the texts. The
    // field order has to stay that of ProfileFields.
    QByteArray f = PackStringA8(QByteArray());
    f += PackStringW8(QStringLiteral("Bob Stone"));
    f += PackStringW8(QStringLiteral("1 May"));
    f += PackStringW16(contacts);
    f += PackStringW16(work);
    f += PackStringW16(notes);
    return ByteToBin(0) + f;
}

using testpeer::ShownItem;
using testpeer::ShownItems;


// A point of the view's viewport over the item, found by hit-testing a grid.
QPoint PointOver(RichView& v, int item) {
    // Every second pixel is tried in both directions, which finds any item at least two pixels
    // wide and high in the visible part.
    for (int y = 1; y < v.viewport()->height(); y += 2)
        for (int x = 1; x < v.viewport()->width(); x += 2)
            if (v.HitTest(QPoint(x, y)).item == item)
                return QPoint(x, y);
    // A negative point means not found; callers check x before they click.
    return QPoint(-1, -1);
}

// Compares the whole text including spaces and gives the first match, or -1. Markup splits a line
// into items, so a link's caption can be found by itself.
int ItemWithText(const RichView& v, const QString& text) {
    for (int i = 0; i < v.ItemCount(); ++i)
        if (v.GetItemText(i) == text)
            return i;
    return -1;
}

class UserInfoMarkupTest : public UserInfoTest {
protected:
    void SetUp() override {
        UserInfoTest::SetUp();
        client->chatSurface().CreateTextStyles();   // the start-up makes the main window's sheets before the forms
    }
    void TearDown() override {
        // A popup menu that is still open takes the mouse input of the application, so a check
        // that failed half way would otherwise disturb the next test.
        for (QMenu* m : {fUserInfo->pmSelected, fUserInfo->pmHyperlink, fUserInfo->pmSelectAll}) m->hide();
        UserInfoTest::TearDown();
    }
};

TEST_F(UserInfoMarkupTest, ProfileTextsAreLaidOutWithTheirMarkup) {
    struct Case {
        const char* what;
        QString text;
        std::vector<ShownItem> items;
    };
    // The style of text without markup. Bold and italic add their own mark to it, while a link has
    // a style of its own.
    const QString plain = QStringLiteral(":PLAIN:");
    const Case cases[] = {
        {"plain", QStringLiteral("bob@example.org"), {{QStringLiteral("bob@example.org"), plain, QString()}}},
        {"bold and italic", QStringLiteral("[b]Bold[/b] and [i]slanted[/i]"),
         {{QStringLiteral("Bold"), QStringLiteral(":PLAIN: :B:"), QString()},
          {QStringLiteral(" and "), plain, QString()},
          {QStringLiteral("slanted"), QStringLiteral(":PLAIN: :I:"), QString()}}},
        {"link", QStringLiteral("Site: [url=http://example.org/]home[/url]"),
         {{QStringLiteral("Site: "), plain, QString()},
          {QStringLiteral("home"), QStringLiteral(":URL:"), QStringLiteral("http://example.org/")}}},
        {"unclosed tag stays as typed", QStringLiteral("a [b] b"), {{QStringLiteral("a [b] b"), plain, QString()}}},
    };
    for (const Case& c : cases) {
        OpenFor(QStringLiteral("bob"));
        // The same text goes into all three fields, so each view has to treat the markup alike.
        Profile(QStringLiteral("bob"), TextsProfile(c.text, c.text, c.text));
        for (RichView* v : {fUserInfo->rvContacts, fUserInfo->rvWork, fUserInfo->rvNotes}) {
            EXPECT_EQ(v->Style(), client->chatRendering().StyleSheet(ChatStyleSheet::UserInformation)) << c.what;
            // Compares the text, style and link target of each item, in order.
            EXPECT_EQ(ShownItems(*v), c.items) << c.what << ' ' << v->objectName().toStdString();
        }
    }
}

TEST_F(UserInfoMarkupTest, NamesInTheCaptionAndLoginFieldStayAsTyped) {
    const QString name = QStringLiteral("[b]x[/b]");
    Online(name);
    OpenFor(name);
    // The tags here are part of the name. They are shown letter by letter and not read as markup,
    // unlike those in the profile texts.
    EXPECT_EQ(fUserInfo->eLogin->text(), name);
    EXPECT_EQ(fUserInfo->windowTitle(), client->languageTexts().GetLangString(QStringLiteral("Account"), 13).replace(QStringLiteral("%NAME%"), name));
    Profile(name, TextsProfile(QString(), QString(), QString()));
    // Checked again because the arriving profile fills the window anew and could change the field.
    EXPECT_EQ(fUserInfo->eLogin->text(), name);
}

TEST_F(UserInfoMarkupTest, LinksHintJumpAndTheRightClickMenus) {
    OpenFor(QStringLiteral("bob"));
    Profile(QStringLiteral("bob"), TextsProfile(QStringLiteral("Come to [url=/channel:lobby]our room[/url] now"),
                                                QStringLiteral("Builder"), QStringLiteral("Likes tea")));
    fUserInfo->show();
    RichView* v = fUserInfo->rvContacts;
    // The caption is an item of its own; the target does not appear in the text, so it is checked
    // through the hint.
    const int link = ItemWithText(*v, QStringLiteral("our room"));
    ASSERT_GE(link, 0);
    EXPECT_EQ(fUserInfo->rvContactsItemHint(v, link), client->chatLines().DescribeInternalLink(QStringLiteral("/channel:lobby")));
    // Without this line two empty texts would also pass the comparison above.
    EXPECT_FALSE(fUserInfo->rvContactsItemHint(v, link).isEmpty());
    EXPECT_TRUE(fUserInfo->rvContactsItemHint(v, ItemWithText(*v, QStringLiteral(" now"))).isEmpty());

    // A right click on the link: the link menu, whose item copies the target.
    const QPoint overLink = PointOver(*v, link);
    ASSERT_GE(overLink.x(), 0);
    QTest::mousePress(v->viewport(), Qt::RightButton, Qt::NoModifier, overLink);
    QTest::mouseRelease(v->viewport(), Qt::RightButton, Qt::NoModifier, overLink);
    EXPECT_TRUE(fUserInfo->pmHyperlink->isVisible());
    // The right click remembers the target, and the menu item copies what was remembered.
    EXPECT_EQ(UserInfoClickedTarget, QStringLiteral("/channel:lobby"));
    fUserInfo->pmHyperlink->hide();
    // Triggered after the menu is hidden, so the remembered target has to outlive the menu.
    fUserInfo->miCopyLink->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("/channel:lobby"));

    // A right click on plain text of the work view: the select-all menu for that view.
    RichView* work = fUserInfo->rvWork;
    const QPoint overWork = PointOver(*work, ItemWithText(*work, QStringLiteral("Builder")));
    ASSERT_GE(overWork.x(), 0);
    QTest::mousePress(work->viewport(), Qt::RightButton, Qt::NoModifier, overWork);
    EXPECT_TRUE(fUserInfo->pmSelectAll->isVisible());
    // Off a link the same variable holds a mark for the view instead, W for the work view, and the
    // menu items find their view by it.
    EXPECT_EQ(UserInfoClickedTarget, QStringLiteral("W"));
    fUserInfo->pmSelectAll->hide();
    fUserInfo->miSelectAll->trigger();
    EXPECT_EQ(work->GetSelectedText(), QStringLiteral("Builder"));
    // Only the clicked view is selected; the contacts stay as they were.
    EXPECT_FALSE(v->SelectionExists());

    // A right click inside that selection: the copy menu, which copies the work view's text.
    QTest::mousePress(work->viewport(), Qt::RightButton, Qt::NoModifier, overWork);
    EXPECT_TRUE(fUserInfo->pmSelected->isVisible());
    fUserInfo->pmSelected->hide();
    // Emptied first, so that the text found afterwards can only come from this copy.
    QApplication::clipboard()->clear();
    fUserInfo->miCopy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("Builder"));

    // Ctrl+A in the notes selects all of the notes.
    RichView* notes = fUserInfo->rvNotes;
    notes->setFocus();
    QTest::keyClick(notes, Qt::Key_A, Qt::ControlModifier);
    EXPECT_EQ(notes->GetSelectedText(), QStringLiteral("Likes tea"));

    // A left click on the link follows it: here, a channel join request.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, Qt::NoModifier, overLink);
    // Exactly one request, so the right clicks on the same link before did not follow it.
    ASSERT_EQ(SentWith(250).size(), 1u);
    EXPECT_EQ(SentWith(250)[0].second.left(1), ByteToBin(0));

    // Closing forgets the clicked view and empties the views.
    fUserInfo->close();
    EXPECT_TRUE(UserInfoClickedTarget.isEmpty());
    EXPECT_TRUE(v->GetPlainText().trimmed().isEmpty());
}

}  // namespace
