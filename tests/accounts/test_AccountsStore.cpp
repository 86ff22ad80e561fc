// The saved-accounts store: Accounts.ini, credentials, accepted logins and deletions.
#include <memory>
#include <gtest/gtest.h>

#include <QDir>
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

class AccountsStoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        root = dir.path() + QLatin1Char('/');
        QDir().mkpath(root + QStringLiteral("Config/Accounts"));
        NewAccountFemale = false;
        WasLoggedIn = false;
        client = std::make_unique<TfChatClient>();
        client->foundationPart().DataFolder = root;
        client->connectionPart().PacketCapture = [this](int cmd, const QByteArray& p) { packets.push_back({cmd, p}); };
        fChatClient = client.get();
    }
    void TearDown() override {
        fChatClient = nullptr;
        client.reset();
    }
    QString iniPath() const { return root + QStringLiteral("Config/Accounts/Accounts.ini"); }
    void writeIni(const QStringList& lines) {
        TMemIniFile ini(iniPath());
        ini.SetStrings(lines);
        ASSERT_TRUE(ini.UpdateFile());
    }

    QTemporaryDir dir;
    QString root;
    std::vector<std::pair<int, QByteArray>> packets;
    std::unique_ptr<TfChatClient> client;
};

TEST_F(AccountsStoreTest, MissingFileGivesEmptyStore) {
    hvAccounts a;
    a.LoadAccounts(iniPath());
    EXPECT_EQ(a.Count, 0);
    EXPECT_EQ(a.Current, 0);
    EXPECT_EQ(a.CurrentIndex, -1);
    EXPECT_FALSE(a.ShowLoginWindow);
}

TEST_F(AccountsStoreTest, CountIsClampedToSevenAndCurrentToValidRange) {
    QStringList lines{"[Accounts]", "Count=9", "Current=-1", "HideWindow=0"};
    for (int i = 0; i < 9; ++i) lines << QStringLiteral("[Account_%1]").arg(i) << QStringLiteral("Login=user%1").arg(i);
    writeIni(lines);
    hvAccounts a;
    a.LoadAccounts(iniPath());
    EXPECT_EQ(a.Count, 7);
    EXPECT_EQ(a.SavedAccounts[6].Login, QStringLiteral("user6"));
    EXPECT_EQ(a.Current, 0);
    EXPECT_TRUE(a.ShowLoginWindow);
}

TEST_F(AccountsStoreTest, EmptyLoginIsDroppedAndRewrittenWithoutIt) {
    writeIni({"[Accounts]", "Count=3", "Current=9", "[Account_0]", "Login=alpha", "[Account_1]", "Login= ..",
              "[Account_2]", "Login=gamma", "SavePassword=1", "Password=0123456789abcdef0123456789abcdef"});
    hvAccounts a;
    a.LoadAccounts(iniPath());
    ASSERT_EQ(a.Count, 2);
    EXPECT_EQ(a.Current, 6);
    EXPECT_EQ(a.SavedAccounts[0].Login, QStringLiteral("alpha"));
    EXPECT_EQ(a.SavedAccounts[1].Login, QStringLiteral("gamma"));
    EXPECT_EQ(a.SavedAccounts[1].Password, QByteArray("0123456789abcdef0123456789abcdef"));
    a.SaveAccounts(iniPath());
    TMemIniFile ini(iniPath());
    EXPECT_EQ(ini.ReadInteger("Accounts", "Count", 0), 2);
    EXPECT_EQ(ini.ReadString("Account_1", "Login", ""), QStringLiteral("gamma"));
    EXPECT_FALSE(ini.SectionExists("Account_2"));
}

TEST_F(AccountsStoreTest, PlainPasswordIsDigestedInTheAnsiCodePageLikeATypedOne) {
    qputenv("HALVENOR_ANSI_CODEPAGE", "windows-1251");
    writeIni({"[Accounts]", "Count=1", "[Account_0]", "Login=a", "SavePassword=1",
              QStringLiteral("Password=пароль")});
    hvAccounts a;
    a.LoadAccounts(iniPath());
    const QByteArray cp1251("\xEF\xE0\xF0\xEE\xEB\xFC");
    EXPECT_EQ(a.SavedAccounts[0].Password, MD5Hex(cp1251));
    EXPECT_EQ(a.SavedAccounts[0].Password, MD5Hex(QStringLiteral("пароль"))) << "the digest the login dialog makes";
    qunsetenv("HALVENOR_ANSI_CODEPAGE");
}

TEST_F(AccountsStoreTest, PlainPasswordIsHeldAsItsDigest) {
    writeIni({"[Accounts]", "Count=2", "[Account_0]", "Login=a", "SavePassword=1", "Password=secret", "[Account_1]",
              "Login=b", "SavePassword=1", "Password="});
    hvAccounts a;
    a.LoadAccounts(iniPath());
    EXPECT_EQ(a.SavedAccounts[0].Password, MD5Hex(QByteArray("secret")));
    EXPECT_EQ(a.SavedAccounts[1].Password, QByteArray("d41d8cd98f00b204e9800998ecf8427e"));
    // Offered without asking.
    EXPECT_EQ(a.GetLoginCredential(1, nullptr), QByteArray("\x01") + "d41d8cd98f00b204e9800998ecf8427e");
}

TEST_F(AccountsStoreTest, CredentialRules) {
    hvAccounts a;
    a.Count = 1;
    a.SavedAccounts[0].Login = QStringLiteral("x");
    EXPECT_EQ(a.GetLoginCredential(-1, nullptr), QByteArray("\x01"));
    a.NoPasswordNeeded = true;
    EXPECT_EQ(a.GetLoginCredential(0, nullptr), QByteArray("\x01") + MD5Hex(QByteArray()));
    a.NoPasswordNeeded = false;
    // No prompt can be shown here: that counts as cancelled.
    EXPECT_EQ(a.GetLoginCredential(0, nullptr), QByteArray(1, '\0'));
}

TEST_F(AccountsStoreTest, AcceptLoginAppendsNewNameWithDigestAndWritesPrivateFile) {
    hvAccounts a;
    NewAccountFemale = true;
    a.SetPendingLogin(QStringLiteral("Newbie"), QByteArray(16, 'k'));
    const QByteArray digest = MD5Hex(QByteArray("pw"));
    a.AcceptLogin(digest, false);
    ASSERT_EQ(a.Count, 1);
    EXPECT_TRUE(WasLoggedIn);
    EXPECT_EQ(a.CurrentIndex, 0);
    EXPECT_EQ(a.CurrentLogin, QStringLiteral("Newbie"));
    EXPECT_EQ(a.AcceptedLogin, QStringLiteral("Newbie"));
    EXPECT_EQ(a.AcceptedDigest, HexToBin16(digest));
    EXPECT_TRUE(a.SavedAccounts[0].SavePassword);
    EXPECT_EQ(a.SavedAccounts[0].CurrentIcon, 1);
    EXPECT_TRUE(QFileInfo::exists(root + "Config/Accounts/Newbie/"));
    TMemIniFile ini(iniPath());
    EXPECT_EQ(ini.ReadString("Account_0", "Password", ""), QString::fromLatin1(digest));
    EXPECT_EQ(ini.ReadInteger("Accounts", "Current", -5), 0);
    EXPECT_EQ(QFile(iniPath()).permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteGroup | QFile::WriteOther),
              QFile::Permissions());
}

TEST_F(AccountsStoreTest, FullStoreNeverTakesAnEighthAccount) {
    hvAccounts a;
    for (int i = 0; i < 7; ++i) a.SavedAccounts[i].Login = QStringLiteral("u%1").arg(i);
    a.Count = 7;
    a.SetPendingLogin(QStringLiteral("eighth"), QByteArray(16, 'a'));
    a.AcceptLogin(MD5Hex(QByteArray("a")), false);
    EXPECT_EQ(a.Count, 7);
    EXPECT_EQ(a.AcceptedLogin, QStringLiteral("eighth"));
    a.SetPassword(QStringLiteral("ninth"), MD5Hex(QByteArray("b")), true);
    EXPECT_EQ(a.Count, 7);
    EXPECT_EQ(a.FindAccount(QStringLiteral("ninth")), -1);
}

TEST_F(AccountsStoreTest, SetPasswordRemembersOnlyWhenAsked) {
    hvAccounts a;
    a.SetPassword(QStringLiteral("p"), MD5Hex(QByteArray("one")), false);
    ASSERT_EQ(a.Count, 1);
    EXPECT_FALSE(a.SavedAccounts[0].SavePassword);
    EXPECT_TRUE(a.SavedAccounts[0].Password.isEmpty());
    EXPECT_TRUE(a.GetSavePassword(QStringLiteral("unknown")));
    a.SetPassword(QStringLiteral("p"), MD5Hex(QByteArray("two")), true);
    EXPECT_EQ(a.SavedAccounts[0].Password, MD5Hex(QByteArray("two")));
    a.CurrentIndex = 0;
    a.SetCurrentSavePassword(QByteArray(), false);
    EXPECT_FALSE(a.SavedAccounts[0].SavePassword);
    TMemIniFile ini(iniPath());
    EXPECT_EQ(ini.ReadString("Account_0", "Password", "x"), QString());
}

TEST_F(AccountsStoreTest, DeleteAccountKeepsCurrentAndRemovesFolderAndDigest) {
    hvAccounts a;
    for (const char* n : {"a", "b", "c"}) a.SetPassword(QString::fromLatin1(n), MD5Hex(QByteArray(n)), true);
    QDir().mkpath(root + "Config/Accounts/a/sub");
    a.CurrentIndex = 2;
    a.DeleteAccount(0, true);
    EXPECT_EQ(a.Count, 2);
    EXPECT_EQ(a.CurrentIndex, 1);
    EXPECT_EQ(a.SavedAccounts[a.CurrentIndex].Login, QStringLiteral("c"));
    EXPECT_FALSE(QFileInfo::exists(root + "Config/Accounts/a"));
    a.DeleteAccount(1, true);
    EXPECT_EQ(a.CurrentIndex, -1);
    a.DeleteAccount(5, true);  // out of range: nothing
    EXPECT_EQ(a.Count, 1);
    a.DeleteAccount(0, true);
    TMemIniFile ini(iniPath());
    EXPECT_EQ(ini.ReadInteger("Accounts", "Count", -1), 0);
    EXPECT_FALSE(ini.SectionExists("Account_0"));
    QFile f(iniPath());
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(TMemIniFile::DecodeFileText(f.readAll()).contains(QString::fromLatin1(MD5Hex(QByteArray("b")))));
}

TEST_F(AccountsStoreTest, NamesThatWouldLeaveTheAccountsFolderAreRefused) {
    for (const char* bad : {"", ".", "..", "a/b", "..\\x"}) EXPECT_FALSE(hvAccounts::IsSafeFolderName(QString::fromLatin1(bad))) << bad;
    EXPECT_TRUE(hvAccounts::IsSafeFolderName(QStringLiteral("a..b")));
    hvAccounts a;
    QDir().mkpath(root + "Config/keep");
    a.SetPendingLogin(QStringLiteral(".."), QByteArray(16, 'a'));
    a.AcceptLogin(MD5Hex(QByteArray("a")), false);
    EXPECT_EQ(a.Count, 0);
    a.Count = 1;
    a.SavedAccounts[0].Login = QStringLiteral("..");
    a.DeleteAccount(0, false);
    EXPECT_TRUE(QFileInfo::exists(root + "Config/keep"));
    EXPECT_TRUE(QFileInfo::exists(root + "Config/Accounts"));
}

TEST_F(AccountsStoreTest, CanManageChannel) {
    hvAccounts a;
    a.ChannelRights->append(QStringLiteral("Room"));
    struct Case { quint16 rights; const char* channel; bool expected; };
    const Case cases[] = {{0x10, "&private", false}, {0x10, ";", false}, {0x10, "Any", true},
                          {0x20, "Room", true},       {0x20, "room", false}, {0x20, "Other", false},
                          {0x00, "Room", false},      {0x1000, "Room", false}};
    for (const Case& c : cases) {
        a.Rights = c.rights;
        EXPECT_EQ(a.CanManageChannel(QString::fromLatin1(c.channel)), c.expected) << c.rights << " " << c.channel;
    }
}

TEST_F(AccountsStoreTest, FemaleLookups) {
    hvAccounts a;
    a.Count = 1;
    a.SavedAccounts[0].Login = QStringLiteral("f");
    a.SavedAccounts[0].CurrentIcon = 1;
    EXPECT_TRUE(a.IsFemaleAccount(QStringLiteral("f")));
    EXPECT_FALSE(a.IsFemaleAccount(QStringLiteral("other")));
    NewAccountFemale = true;
    EXPECT_TRUE(a.IsFemaleAccount(QStringLiteral("other")));
    EXPECT_FALSE(a.IsCurrentFemale());
    a.CurrentIndex = 0;
    EXPECT_TRUE(a.IsCurrentFemale());
}

}  // namespace
