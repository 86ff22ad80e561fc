// The account in use: data.ini, photo, States.ini and the profile packet 213.
#include <memory>
#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QImage>
#include <QFile>
#include <QTemporaryDir>

#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/text/TextFormat.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/mainform/TfChatClient.h"
#include "platform/IniFile.h"
#include "client/accounts/hvAccounts.h"
#include "client/mainform/FoundationPart.h"
#include "client/protocol/ConnectionPart.h"

namespace {

// Gives each test a fresh temporary data folder with one account "me", a client that records
// packets, and its own hvAccounts object in place of the global Accounts. Tests drive that object
// and then check its fields, the files in folder() and the recorded packets.
class AccountDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A failure here skips the test body, but TearDown still runs; it copes with a client that
        // was never created.
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QLatin1Char('/');
        QDir().mkpath(root + QStringLiteral("Config/Accounts/me"));
        client = std::make_unique<TfChatClient>();
        client->foundationPart().DataFolder = root;
        client->connectionPart().PacketCapture = [this](int cmd, const QByteArray& p) { packets.push_back({cmd, p}); };
        fChatClient = client.get();
        // The account list is filled by hand; the login has to match the folder made above, since
        // that is where folder() puts the test's files.
        a.Count = 1;
        a.SavedAccounts[0].Login = QStringLiteral("me");
    }
    void TearDown() override {
        // The global pointer is cleared first so that it never points at a destroyed client.
        fChatClient = nullptr;
        client.reset();
    }
    QString folder() const { return root + QStringLiteral("Config/Accounts/me/"); }
    // The ASSERT leaves only this helper, not the calling test, and it compiles only because the
    // function returns void.
    void writeIni(const QString& name, const QStringList& lines) {
        TMemIniFile ini(folder() + name);
        ini.SetStrings(lines);
        ASSERT_TRUE(ini.UpdateFile());
    }
    int count213() const {
        int n = 0;
        // The comparison yields 0 or 1, so the sum is the number of 213 packets.
        for (auto& p : packets) n += p.first == 213;
        return n;
    }

    QTemporaryDir dir;
    QString root;
    hvAccounts a;
    std::vector<std::pair<int, QByteArray>> packets;
    std::unique_ptr<TfChatClient> client;
};

// Each field shows one reading rule: 55 letters are cut to 50, blanks around the birthday go, the
// comma-separated contacts with their quotes become two CRLF-joined lines, and 1200 characters of
// notes are cut to 1000.
TEST_F(AccountDataTest, SelectReadsAndCutsProfileFields) {
    writeIni("data.ini", {"[Account]", "FullName=" + QString(55, 'n') + "     ", "Birthday=  1 May  ",
                          "Contacts=\"line one\",two", "Notes=" + QString(1200, 'x')});
    a.SelectAccount(0);
    EXPECT_EQ(a.CurrentIndex, 0);
    EXPECT_EQ(a.CurrentLogin, QStringLiteral("me"));
    EXPECT_EQ(a.FullName, QString(50, 'n'));
    EXPECT_EQ(a.Birthday, QStringLiteral("1 May"));
    EXPECT_EQ(a.Contacts, QStringLiteral("line one\r\ntwo"));
    EXPECT_EQ(a.Notes.size(), 1000);
    // A profile was held: it is sent once.
    EXPECT_EQ(count213(), 1);
    // Missing States.ini: three built-in states, and the files are written.
    EXPECT_EQ(a.StatesCount, 3);
    EXPECT_TRUE(QFile::exists(folder() + "States.ini"));
    // Opens the file again from disk, which proves that selecting an account also writes the
    // profile digest back, as hex text.
    TMemIniFile data(folder() + "data.ini");
    EXPECT_EQ(data.ReadString("Account", "Info_MD5", ""), QString::fromLatin1(BinToHex16(a.ProfileDigest)));
    EXPECT_EQ(a.GetProfileDigest(QStringLiteral("me")), a.ProfileDigest);
    EXPECT_TRUE(a.GetProfileDigest(QStringLiteral("nobody")).isEmpty());
}

TEST_F(AccountDataTest, ProfilePacketForPhotoOnlyAndForEmptiedProfile) {
    // Set directly instead of through SelectAccount, so no file is read and no packet has been
    // sent before the first check.
    a.CurrentIndex = 0;
    // The length 14 counts the marker byte, the two bytes that start a JPEG and eleven characters
    // of text, without the closing zero. The marker is 1 before JPEG data; the round-trip test
    // puts 3 before PNG data.
    a.Photo = QByteArray("\x01\xFF\xD8 jpeg bytes", 14);
    a.SendProfileInfo();
    ASSERT_EQ(count213(), 1);
    const QByteArray photoDigest = HexToBin16(MD5Hex(a.Photo));
    // The blob: flag, then the photo digest and five empty fields (compressed or not).
    QByteArray raw = QByteArray(1, 16) + photoDigest + QByteArray(2, '\0') + QByteArray(6, '\0');
    QByteArray body = a.ProfileBlob.mid(1);
    // The blob's first byte tells whether the rest is compressed. The test accepts both forms and
    // compares the unpacked bytes.
    if (a.ProfileBlob[0] == '\x01') body = DecompressString(body);
    EXPECT_EQ(body.toHex(), raw.toHex());
    EXPECT_EQ(packets.back().second, PackStringA8(a.ProfileDigest) + PackStringA16(a.ProfileBlob));
    a.SendProfileInfo();
    EXPECT_EQ(count213(), 1) << "unchanged data is not sent again";
    a.Photo.clear();
    a.SendProfileInfo();
    ASSERT_EQ(count213(), 2);
    // An emptied profile is still announced: an empty digest with its one-byte length and an empty
    // blob with its two-byte length make three zero bytes.
    EXPECT_EQ(packets.back().second, QByteArray(3, '\0'));
    EXPECT_TRUE(a.ProfileBlob.isEmpty());
}

TEST_F(AccountDataTest, IncompressibleProfileIsSentRaw) {
    a.FullName = QStringLiteral("Q");
    a.SendProfileInfo();
    ASSERT_FALSE(a.ProfileBlob.isEmpty());
    EXPECT_EQ(a.ProfileBlob[0], '\0');
    // Eleven bytes: a zero for the absent photo digest, then the name as length 1 and "Q" in two
    // UTF-16 bytes, then seven zeros for the empty fields.
    EXPECT_EQ(a.ProfileBlob.mid(1), QByteArray(1, 0) + QByteArray("\x01Q\0", 3) + QByteArray(7, '\0'));
}

// The texts hold 1705 characters, or 3410 bytes in UTF-16, well above the 2276 bytes allowed for
// the blob, so shortening has to happen.
TEST_F(AccountDataTest, OversizedProfileIsShortenedTenCharactersAPass) {
    // Text that barely compresses: every character differs from its neighbours.
    auto noise = [](int n, int seed) {
        // A fixed seed gives the same text on every run. The unsigned product wraps at 32 bits by
        // definition, and the result stays between 0x4E00 and 0x9C1F, so each character is one
        // UTF-16 unit.
        QString s;
        quint32 x = seed;
        for (int i = 0; i < n; ++i) {
            x = x * 1103515245u + 12345u;
            s += QChar(0x4E00 + (x >> 16) % 20000);
        }
        return s;
    };
    a.Contacts = noise(350, 1);
    a.Work = noise(350, 2);
    a.Notes = noise(1000, 3);
    a.FullName = QStringLiteral("short");
    a.SendProfileInfo();
    EXPECT_LE(a.ProfileBlob.size(), 2276);
    // Contacts and Work start equally long and lose the same amount in steps of ten: if one is
    // down to 300, so is the other. Contacts keeps at least 150 characters, and the short name is
    // not touched.
    EXPECT_EQ((350 - a.Contacts.size()) % 10, 0);
    EXPECT_EQ(350 - a.Contacts.size(), 350 - a.Work.size());
    EXPECT_LT(a.Notes.size(), 1000);
    EXPECT_EQ(a.FullName, QStringLiteral("short"));
    EXPECT_GE(a.Contacts.size(), 150);
}

TEST_F(AccountDataTest, StatesAreClampedAndBuiltInTextsDropped) {
    QStringList lines{"[States]", "Count=25"};
    for (int n = 0; n < 25; ++n) lines << QStringLiteral("[State_%1]").arg(n) << QStringLiteral("State=s%1").arg(n)
                                       << "Sounds=0" << "AgeIndx=300";
    writeIni("States.ini", lines);
    a.SelectAccount(0);
    // The file claims 25 states but 18 is the ceiling. State 0 keeps its sound although the file
    // says 0, while state 3, the first own one, takes its values from the file; age 300 is kept in
    // one byte as 44.
    EXPECT_EQ(a.StatesCount, 18);
    EXPECT_TRUE(a.States[0].Sounds);
    EXPECT_FALSE(a.States[2].Sounds);
    EXPECT_EQ(a.States[3].State, QStringLiteral("s3"));
    EXPECT_FALSE(a.States[3].Sounds);
    EXPECT_EQ(a.States[3].AgeIndx, 300 & 0xFF);

    // A count below the three built-in states is raised to three, and the second SelectAccount
    // replaces the 18 states loaded before.
    writeIni("States.ini", {"[States]", "Count=1"});
    a.SelectAccount(0);
    EXPECT_EQ(a.StatesCount, 3);
}

// Three built-in states and fifteen own ones fill the list, with "st0" at index 3 and so "st4" at
// index 7.
TEST_F(AccountDataTest, AddStateEvictsOldestOwnState) {
    a.StatesCount = 3;
    for (int i = 0; i < 15; ++i) a.AddState(QStringLiteral("st%1").arg(i), true, true, true);
    ASSERT_EQ(a.StatesCount, 18);
    // Two own states tie for the highest age. The earlier one, at 5, is evicted, the later ones
    // move down by one, so 9 becomes 8, and the new state takes the last place, 17.
    a.States[5].AgeIndx = 9;
    a.States[9].AgeIndx = 9;
    EXPECT_EQ(a.AddState(QStringLiteral("st4"), false, true, false), 7) << "an existing text is updated in place";
    EXPECT_FALSE(a.States[7].Sounds);
    EXPECT_EQ(a.StatesCount, 18);
    const QString evicted = a.States[5].State;
    EXPECT_EQ(a.AddState(QStringLiteral("new"), true, true, true), 17);
    EXPECT_EQ(a.FindState(evicted), -1);
    EXPECT_EQ(a.States[9 - 1].AgeIndx, 9) << "the later equal one stays";
    // Index 2 is a built-in state, so the call changes nothing; index 3 is the first that can be
    // deleted.
    a.DeleteState(2);
    EXPECT_EQ(a.StatesCount, 18);
    a.DeleteState(3);
    EXPECT_EQ(a.StatesCount, 17);
}

TEST_F(AccountDataTest, SaveAccountDataRoundTrip) {
    a.SelectAccount(0);
    a.FullName = QStringLiteral("Full");
    // Holds a comma and a bare line feed: the comma has to survive the list form in the file, and
    // the line break comes back as CRLF.
    a.Work = QStringLiteral("a, b\nsecond");
    QImage image(4, 4, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QBuffer png;
    png.open(QIODevice::WriteOnly);
    image.save(&png, "PNG");
    a.Photo = QByteArray(1, '\x03') + png.data();
    a.AddState(QStringLiteral("busy"), false, false, true);
    a.SaveAccountData();
    EXPECT_TRUE(QFile::exists(folder() + "photo.hvd"));
    // A second object shares no memory with the first, so whatever it holds after SelectAccount
    // came from the files.
    hvAccounts b;
    b.Count = 1;
    b.SavedAccounts[0].Login = QStringLiteral("me");
    b.SelectAccount(0);
    EXPECT_EQ(b.FullName, QStringLiteral("Full"));
    EXPECT_EQ(b.Work, QStringLiteral("a, b\r\nsecond"));
    EXPECT_EQ(b.Photo, a.Photo);
    ASSERT_EQ(b.StatesCount, 4);
    EXPECT_EQ(b.States[3].State, QStringLiteral("busy"));
    EXPECT_FALSE(b.States[3].Sounds);
    EXPECT_TRUE(b.States[3].TrayPopupMessages);
    // Saving without a photo has to delete the old file, or the next load would bring the picture
    // back.
    b.Photo.clear();
    b.SaveAccountData();
    EXPECT_FALSE(QFile::exists(folder() + "photo.hvd"));
}

TEST_F(AccountDataTest, BadPhotoFileIsIgnored) {
    QFile f(folder() + "photo.hvd");
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The marker byte announces a JPEG but the bytes after it are not one, so the content decides
    // and the photo stays empty.
    f.write(QByteArray("\x01not a jpeg"));
    // Closing flushes the bytes to disk before SelectAccount reads them.
    f.close();
    a.SelectAccount(0);
    EXPECT_TRUE(a.Photo.isEmpty());
}

TEST_F(AccountDataTest, BoardCacheAndReasonLists) {
    a.SelectAccount(0);
    // A null pointer means that no list is held. Only the ban list is set and saved below, so in
    // the second object the activation list has to stay null.
    EXPECT_FALSE(a.BanReasons);
    a.BoardCache = QByteArray("visit");
    a.SaveBoardCache();
    a.BanReasons = std::make_unique<QStringList>(QStringList{"spam", "flood"});
    a.SaveReasonLists();
    hvAccounts b;
    b.Count = 1;
    b.SavedAccounts[0].Login = QStringLiteral("me");
    b.SelectAccount(0);
    EXPECT_EQ(b.BoardCache, QByteArray("visit"));
    ASSERT_TRUE(b.BanReasons);
    EXPECT_EQ(*b.BanReasons, (QStringList{"spam", "flood"}));
    EXPECT_FALSE(b.ActivationReasons);
}

}  // namespace
