// The user information window with the profile commands: profiles plain and compressed, photos
// from the cache or the server, the guards against stale and broken data, and the own profile
// answered to other clients.
#include "tests/contacts/ContactsFixture.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QLineEdit>

#include "client/foundation/dialogs/TImage.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/TZlib.h"
#include "richview/RichView.h"

namespace {

QByteArray Picture(const char* format, int w = 40, int h = 30) {
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(Qt::darkCyan);
    QByteArray bytes;
    QBuffer b(&bytes);
    b.open(QIODevice::WriteOnly);
    img.save(&b, format);
    return bytes;
}

QByteArray Jpeg() { return ByteToBin(1) + Picture("JPG"); }
QByteArray Png() { return ByteToBin(3) + Picture("PNG"); }

QByteArray ProfileFields(const QByteArray& photo, const QString& fullName = QStringLiteral("Bob Stone")) {
    QByteArray f = PackStringA8(photo.isEmpty() ? QByteArray() : HexToBin16(MD5Hex(photo)));
    f += PackStringW8(fullName);
    f += PackStringW8(QStringLiteral("1 May"));
    f += PackStringW16(QStringLiteral("bob@example.org"));
    f += PackStringW16(QStringLiteral("Builder"));
    f += PackStringW16(QStringLiteral("Likes tea"));
    return f;
}

QByteArray PlainProfile(const QByteArray& photo) { return ByteToBin(0) + ProfileFields(photo); }
QByteArray ZippedProfile(const QByteArray& photo) { return ByteToBin(1) + CompressString(ProfileFields(photo)); }

class UserInfoTest : public ContactsTest {
protected:
    void SetUp() override {
        ContactsTest::SetUp();
        Online(QStringLiteral("bob"));
    }
    void Profile(const QString& name, const QByteArray& profile, const QString& version = QStringLiteral("5.92")) {
        Dispatch(76, PackStringW8(name) + PackStringW8(version) + PackStringA16(profile));
    }
    void Photo(const QString& name, const QByteArray& photo) { Dispatch(78, PackStringW8(name) + PackStringA24(photo)); }
    void OpenFor(const QString& name) { Run(15, {name}); }
    QString Area() const { return fUserInfo->PhotoAreaText(); }
};

TEST_F(UserInfoTest, PlainProfileFillsTheFieldsAndAnEmptyDigestAsksForNoPhoto) {
    OpenFor(QStringLiteral("bob"));
    EXPECT_TRUE(fUserInfo->lbWait->isVisible());
    EXPECT_EQ(fUserInfo->windowTitle(), client->GetLangString(QStringLiteral("Account"), 13).replace(QStringLiteral("%NAME%"), QStringLiteral("bob")));
    Profile(QStringLiteral("bob"), PlainProfile(QByteArray()), QString());
    EXPECT_EQ(fUserInfo->eFullName->text(), QStringLiteral("Bob Stone"));
    EXPECT_EQ(fUserInfo->eBirthday->text(), QStringLiteral("1 May"));
    EXPECT_EQ(fUserInfo->rvContacts->GetPlainText().trimmed(), QStringLiteral("bob@example.org"));
    EXPECT_EQ(fUserInfo->rvNotes->GetPlainText().trimmed(), QStringLiteral("Likes tea"));
    EXPECT_EQ(fUserInfo->eVersion->text(), client->GetLangString(QStringLiteral("General"), 52));
    EXPECT_EQ(Area(), client->GetLangString(QStringLiteral("Account"), 1));
    EXPECT_TRUE(SentWith(211).empty());
    EXPECT_FALSE(fUserInfo->lbWait->isVisible());
}

TEST_F(UserInfoTest, ProfileForAnotherUserIsIgnored) {
    OpenFor(QStringLiteral("bob"));
    Profile(QStringLiteral("carol"), PlainProfile(QByteArray()));
    EXPECT_TRUE(fUserInfo->eFullName->text().isEmpty());
    EXPECT_TRUE(fUserInfo->lbWait->isVisible());
}

TEST_F(UserInfoTest, CompressedProfileIsInflatedAndABrokenOneGivesEmptyFields) {
    OpenFor(QStringLiteral("bob"));
    Profile(QStringLiteral("bob"), ZippedProfile(QByteArray()));
    EXPECT_EQ(fUserInfo->eFullName->text(), QStringLiteral("Bob Stone"));
    Profile(QStringLiteral("bob"), ByteToBin(1) + QByteArray("not a zlib stream"));
    EXPECT_TRUE(fUserInfo->eFullName->text().isEmpty());
    EXPECT_EQ(Area(), client->GetLangString(QStringLiteral("Account"), 1));
}

TEST_F(UserInfoTest, PhotoComesFromTheServerOnceAndFromTheCacheAfterwards) {
    const QByteArray photo = Jpeg();
    OpenFor(QStringLiteral("bob"));
    Profile(QStringLiteral("bob"), ZippedProfile(photo));
    ASSERT_EQ(SentWith(211).size(), 1u);
    EXPECT_EQ(SentWith(211)[0].second, PackStringW8(QStringLiteral("bob")));
    EXPECT_EQ(Area(), client->GetLangString(QStringLiteral("Account"), 2));
    Photo(QStringLiteral("carol"), photo);   // another user's photo changes nothing
    EXPECT_EQ(fUserInfo->PhotoImage, nullptr);
    Photo(QStringLiteral("bob"), photo);
    ASSERT_NE(fUserInfo->PhotoImage, nullptr);
    EXPECT_EQ(fUserInfo->PhotoImage->PictureWidth(), 40);
    EXPECT_EQ(fUserInfo->PhotoStream, photo.mid(1));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("Cache/") + QString::fromLatin1(MD5Hex(photo)) + QStringLiteral(".hvpic")));

    fUserInfo->close();
    OpenFor(QStringLiteral("bob"));
    EXPECT_EQ(fUserInfo->PhotoImage, nullptr);   // nothing of the last showing is left
    Profile(QStringLiteral("bob"), PlainProfile(photo));
    EXPECT_EQ(SentWith(211).size(), 1u);
    ASSERT_NE(fUserInfo->PhotoImage, nullptr);
}

TEST_F(UserInfoTest, PngPhotoIsNotShown) {
    OpenFor(QStringLiteral("bob"));
    Profile(QStringLiteral("bob"), PlainProfile(Png()));
    Photo(QStringLiteral("bob"), Png());
    EXPECT_EQ(fUserInfo->PhotoImage, nullptr);
    EXPECT_EQ(Area(), client->GetLangString(QStringLiteral("Account"), 1));
}

TEST_F(UserInfoTest, ABrokenCachedPhotoIsDroppedAndAskedForAgain) {
    const QByteArray photo = Jpeg();
    const QString cached = root + QStringLiteral("Cache/") + QString::fromLatin1(MD5Hex(photo)) + QStringLiteral(".hvpic");
    QFile f(cached);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(photo.left(photo.size() / 2));   // cut short on disk
    f.close();
    OpenFor(QStringLiteral("bob"));
    Profile(QStringLiteral("bob"), PlainProfile(photo));
    EXPECT_EQ(SentWith(211).size(), 1u);
    EXPECT_FALSE(QFile::exists(cached));
    EXPECT_EQ(Area(), client->GetLangString(QStringLiteral("Account"), 2));
}

TEST_F(UserInfoTest, PrepareForAnotherUserClearsTheShownPhotoAndFields) {
    const QByteArray photo = Jpeg();
    OpenFor(QStringLiteral("bob"));
    Profile(QStringLiteral("bob"), PlainProfile(photo));
    Photo(QStringLiteral("bob"), photo);
    ASSERT_NE(fUserInfo->PhotoImage, nullptr);
    Online(QStringLiteral("carol"));
    OpenFor(QStringLiteral("carol"));
    EXPECT_EQ(fUserInfo->PhotoImage, nullptr);
    EXPECT_TRUE(fUserInfo->eFullName->text().isEmpty());
    EXPECT_TRUE(fUserInfo->PhotoStream.isEmpty());
    Photo(QStringLiteral("bob"), photo);   // a late answer for bob
    EXPECT_EQ(fUserInfo->PhotoImage, nullptr);
}

TEST_F(UserInfoTest, TheOwnAccountShowsTheOwnProfileWithoutAnyPacket) {
    Accounts.Photo = Jpeg();
    Accounts.ProfileBlob = PlainProfile(Accounts.Photo);
    Online(QStringLiteral("me"));
    OpenFor(QStringLiteral("me"));
    EXPECT_TRUE(SentWith(212).empty());
    EXPECT_TRUE(SentWith(211).empty());
    EXPECT_EQ(fUserInfo->eFullName->text(), QStringLiteral("Bob Stone"));
    EXPECT_NE(fUserInfo->PhotoImage, nullptr);
}

TEST_F(UserInfoTest, SavingAJpegAppendsItsExtensionUnlessTheNameHasIt) {
    const QByteArray photo = Jpeg();
    OpenFor(QStringLiteral("bob"));
    Profile(QStringLiteral("bob"), PlainProfile(photo));
    Photo(QStringLiteral("bob"), photo);
    EXPECT_EQ(fUserInfo->nSavePictureAsClick(root + QStringLiteral("pic")), root + QStringLiteral("pic.jpg"));
    EXPECT_EQ(fUserInfo->nSavePictureAsClick(root + QStringLiteral("pic2.jpeg")), root + QStringLiteral("pic2.jpeg"));
    QFile saved(root + QStringLiteral("pic.jpg"));
    ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
    EXPECT_EQ(saved.readAll(), photo.mid(1));
}

TEST_F(UserInfoTest, OwnProfileRequestsAreAnsweredAtMostOncePer500Milliseconds) {
    Accounts.ProfileBlob = PlainProfile(QByteArray());
    auto ask = [this] { Dispatch(77, PackStringW8(QStringLiteral("carol")) + PackStringW8(QStringLiteral("me"))); };
    ask();
    now += 300;
    ask();
    now += 400;
    ask();
    now += 600;
    ask();
    const auto answers = SentWith(210);
    ASSERT_EQ(answers.size(), 2u);
    EXPECT_EQ(answers[0].second, PackStringA24(Accounts.ProfileBlob) + PackStringW8(QStringLiteral("carol")));
    Dispatch(77, PackStringW8(QStringLiteral("carol")) + PackStringW8(QStringLiteral("someone")));
    now += 600;
    Dispatch(77, PackStringW8(QStringLiteral("carol")) + PackStringW8(QStringLiteral("someone")));
    EXPECT_EQ(SentWith(210).size(), 2u);
    // Right after the tick counter wrapped the request is answered.
    now = 5;
    ask();
    EXPECT_EQ(SentWith(210).size(), 3u);
}

}  // namespace
