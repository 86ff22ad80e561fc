#include <gtest/gtest.h>

#include "client/chat/files/ChannelFiles.h"
#include "client/chat/files/hvIgnoreList.h"
#include "client/chat/files/hvUserGroups.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

#include <QTemporaryDir>

namespace {

QByteArray utf16File(const QString& text)
{
    QByteArray bytes("\xFF\xFE", 2);
    bytes += StringWToBin(text);
    return bytes;
}

TEST(ChannelSettingsFile, RoundTripAndBounds)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ChannelSettings.ini"));
    sIndividualSettings a;
    a.Channel = QStringLiteral("Lobby");
    a.History = 1;
    a.Sounds = 2;
    SaveIndividualSettingsFile(path, {a});
    EXPECT_EQ(ReadFileBytes(path),
              utf16File(QStringLiteral("[Items]\r\nCount=1\r\n\r\n[Item_0]\r\nChannel=Lobby\r\nNewMessagesIndication=0\r\n"
                                       "TrayPopupMessages=0\r\nSounds=2\r\nHistory=1\r\nEnterLeaveMessages=0\r\n"
                                       "ChangeStateMessages=0\r\nVideoClips=0\r\n\r\n")));
    const auto back = LoadIndividualSettingsFile(path);
    ASSERT_EQ(back.size(), 1u);
    EXPECT_EQ(back[0], a);

    struct Case {
        const char* count;
        const char* mode;
        size_t items;
        int history;
    };
    const std::vector<Case> cases = {{"101", "1", 0, 0}, {"-1", "1", 0, 0}, {"1", "3", 1, 0}, {"1", "-1", 1, 0},
                                     {"1", "258", 1, 2}, {"100", "1", 100, 1}};
    for (const Case& c : cases) {
        WriteFileBytes(QByteArray("[Items]\r\nCount=") + c.count + "\r\n[Item_0]\r\nChannel=x\r\nHistory=" + c.mode + "\r\n", path);
        const auto items = LoadIndividualSettingsFile(path);
        ASSERT_EQ(items.size(), c.items) << c.count << " " << c.mode;
        if (!items.empty()) {
            EXPECT_EQ(items[0].History, c.history) << c.mode;
        }
    }
}

TEST(ChannelOrderFile, WrittenFileReadsBackAndDamageGivesTheDefault)
{
    sChannelOrder order;
    order.ActiveChannel = QStringLiteral("Lobby");
    order.Channels = {QStringLiteral("main"), QStringLiteral("Lobby")};
    const QByteArray file = EncodeChannelOrder(order);
    // Plain content: W8 active name, count byte, W8 names.
    QByteArray plain = PackStringW8(QStringLiteral("Lobby")) + ByteToBin(2) + PackStringW8(QStringLiteral("main"))
        + PackStringW8(QStringLiteral("Lobby"));
    QByteArray scrambled = plain;
    ScrambleChannelOrder(scrambled);
    EXPECT_EQ(file, scrambled);
    EXPECT_NE(file, plain);
    ScrambleChannelOrder(scrambled);
    EXPECT_EQ(scrambled, plain);
    sChannelOrder back;
    ASSERT_TRUE(DecodeChannelOrder(file, back));
    EXPECT_EQ(back.ActiveChannel, order.ActiveChannel);
    EXPECT_EQ(back.Channels, order.Channels);

    // An empty active name and no names: 2 bytes, read back as exactly that.
    const QByteArray empty = EncodeChannelOrder({});
    EXPECT_EQ(empty.size(), 2);
    ASSERT_TRUE(DecodeChannelOrder(empty, back));
    EXPECT_TRUE(back.ActiveChannel.isEmpty());
    EXPECT_TRUE(back.Channels.isEmpty());

    QByteArray seventeen = PackStringW8(QString()) + ByteToBin(17);
    for (int i = 0; i < 17; ++i)
        seventeen += PackStringW8(QStringLiteral("c"));
    ScrambleChannelOrder(seventeen);
    QByteArray sixteen = PackStringW8(QString()) + ByteToBin(16);
    for (int i = 0; i < 16; ++i)
        sixteen += PackStringW8(QStringLiteral("c"));
    ScrambleChannelOrder(sixteen);
    ASSERT_TRUE(DecodeChannelOrder(sixteen, back));
    EXPECT_EQ(back.Channels, QStringList(16, QStringLiteral("c")));
    const std::vector<QByteArray> bad = {QByteArray(), file.left(1), seventeen};
    for (const QByteArray& b : bad) {
        EXPECT_FALSE(DecodeChannelOrder(b, back)) << b.toHex().constData();
        EXPECT_EQ(back.ActiveChannel, QStringLiteral("main"));
        EXPECT_EQ(back.Channels, QStringList{QStringLiteral("main")});
    }
}

TEST(ChannelOrderFile, AFileCutShortIsReadAsFarAsItGoes)
{
    const QByteArray file = EncodeChannelOrder({QStringLiteral("Lobby"), {QStringLiteral("main"), QStringLiteral("Lobby")}});
    // Lobby (11 bytes), the count (1), main (9), Lobby (11): 32 bytes.
    ASSERT_EQ(file.size(), 32);
    QByteArray flipped = file;
    flipped[11] = char(flipped[11] ^ 0x01);   // the count byte says 3: the third name is not there
    struct Case {
        const char* what;
        QByteArray bytes;
        QString active;
        QStringList channels;
    };
    const std::vector<Case> cases = {
        {"the last name one byte short", file.left(31), "Lobby", {"main", ""}},
        {"the last name gone", file.left(21), "Lobby", {"main", ""}},
        {"only the active name and the count", file.left(12), "Lobby", {"", ""}},
        {"a count naming one more than there is", flipped, "Lobby", {"main", "Lobby", ""}},
        {"a byte more than the names", file + QByteArray(1, 'x'), "Lobby", {"main", "Lobby"}},
    };
    for (const Case& k : cases) {
        sChannelOrder back;
        EXPECT_TRUE(DecodeChannelOrder(k.bytes, back)) << k.what;
        EXPECT_EQ(back.ActiveChannel, k.active) << k.what;
        EXPECT_EQ(back.Channels, k.channels) << k.what;
    }
}

TEST(GroupsFile, SeparatorsCountsAndExactBytes)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Groups.ini"));
    struct Case {
        QString users;
        QStringList members;
    };
    const std::vector<Case> cases = {
        {QStringLiteral("ann|bob"), {QStringLiteral("ann")}},
        {QStringLiteral("ann;bob;"), {QStringLiteral("ann"), QStringLiteral("bob")}},
        {QStringLiteral("ann;bob|"), {QStringLiteral("ann;bob")}},
        {QStringLiteral("ann||bob|"), {QStringLiteral("ann"), QString(), QStringLiteral("bob")}},
        {QString(), {}},
    };
    for (const Case& c : cases) {
        WriteFileBytes(utf16File(QStringLiteral("[Main]\r\nCount=1\r\n[Group_0]\r\nName=G\r\nUsers=") + c.users + QStringLiteral("\r\n")), path);
        hvUserGroups groups;
        groups.LoadFromFile(path);
        ASSERT_EQ(groups.Count(), 1);
        EXPECT_EQ(groups.Group(0).Members, c.members) << c.users.toStdString();
    }
    for (const char* count : {"501", "-1"}) {
        WriteFileBytes(QByteArray("[Main]\r\nCount=") + count + "\r\n", path);
        hvUserGroups groups;
        groups.LoadFromFile(path);
        EXPECT_EQ(groups.Count(), 0);
    }
    WriteFileBytes(QByteArray("[Main]\r\nCount=500\r\n"), path);
    hvUserGroups many;
    many.LoadFromFile(path);
    EXPECT_EQ(many.Count(), 500);
    EXPECT_EQ(many.AddGroup(QStringLiteral("new")), -1);
    many.SwapGroups(0, 499);

    hvUserGroups groups;
    groups.AddGroup(QStringLiteral("Friends"));
    groups.AppendMember(0, QStringLiteral("ann"));
    groups.AppendMember(0, QStringLiteral("bob"));
    groups.AddGroup(QStringLiteral("Work"));
    groups.AddGroup(QStringLiteral("Old"));
    groups.SaveToFile(path);
    groups.DeleteGroup(2);
    groups.SaveToFile(path);
    // The third group's section stays in the file; Count keeps it from being read.
    EXPECT_EQ(ReadFileBytes(path),
              utf16File(QStringLiteral("[Main]\r\nCount=2\r\n\r\n[Group_0]\r\nName=Friends\r\nUsers=ann|bob|\r\n\r\n"
                                       "[Group_1]\r\nName=Work\r\nUsers=\r\n\r\n[Group_2]\r\nName=Old\r\nUsers=\r\n\r\n")));
    hvUserGroups back;
    back.LoadFromFile(path);
    EXPECT_FALSE(back.Differs(groups));
    back.SwapGroups(0, 1);
    EXPECT_TRUE(back.Differs(groups));
}

TEST(UserGroups, SortedInsertAndFullGroups)
{
    hvUserGroups groups;
    groups.AddGroup(QStringLiteral("A"));
    groups.AddGroup(QStringLiteral("B"));
    groups.AddMemberSorted(0, QStringLiteral("carl"));
    groups.AddMemberSorted(0, QStringLiteral("ann"));
    groups.AddMemberSorted(0, QStringLiteral("bob"));
    groups.AddMemberSorted(0, QStringLiteral("dan"));
    groups.AddMemberSorted(1, QStringLiteral("bob"));   // held by another group: ignored
    EXPECT_EQ(groups.Group(0).Members, (QStringList{QStringLiteral("ann"), QStringLiteral("bob"), QStringLiteral("carl"), QStringLiteral("dan")}));
    EXPECT_TRUE(groups.Group(1).Members.isEmpty());
    for (int i = groups.Group(1).Members.size(); i < hvUserGroups::kMaxMembers; ++i)
        groups.AppendMember(1, QStringLiteral("u%1").arg(i));
    groups.AppendMember(1, QStringLiteral("extra"));
    groups.AddMemberSorted(1, QStringLiteral("extra2"));
    EXPECT_EQ(groups.Group(1).Members.size(), hvUserGroups::kMaxMembers);
    EXPECT_EQ(groups.FindGroupOfMember(QString()), -1);
    EXPECT_EQ(groups.FindGroup(QString()), -1);
}

QByteArray packedGroups(const std::vector<std::pair<QString, QStringList>>& groups, int declaredGroups = -1)
{
    QByteArray out;
    AppendWord(out, declaredGroups < 0 ? int(groups.size()) : declaredGroups);
    for (const auto& [name, members] : groups) {
        AppendStringW8(out, name);
        AppendWord(out, int(members.size()));
        for (const QString& m : members)
            AppendStringW8(out, m);
    }
    return out;
}

TEST(UserGroups, PacketsLoadMergeAndStayWithinBounds)
{
    hvUserGroups groups;
    groups.AddGroup(QStringLiteral("H"));
    groups.AppendMember(0, QStringLiteral("x"));
    groups.AppendMember(0, QStringLiteral("y"));
    groups.AddGroup(QStringLiteral("G"));
    groups.AppendMember(1, QStringLiteral("old"));
    const QByteArray packet = packedGroups({{QStringLiteral("G"), {QStringLiteral("x"), QStringLiteral("x"), QStringLiteral("z")}},
                                            {QStringLiteral("New"), {}}});
    hvDataGet get;
    get.SetData(packet);
    groups.MergeFromPacket(get);
    EXPECT_EQ(groups.Group(0).Members, QStringList{QStringLiteral("y")});
    EXPECT_EQ(groups.Group(1).Members, (QStringList{QStringLiteral("x"), QStringLiteral("z")}));
    ASSERT_EQ(groups.Count(), 3);
    EXPECT_EQ(groups.Group(2).Name, QStringLiteral("New"));
    EXPECT_TRUE(groups.IsServerLocked(QStringLiteral("g")));
    EXPECT_FALSE(groups.IsServerLocked(QStringLiteral("H")));

    groups.SaveToPacket();
    hvUserGroups copy;
    get.SetData(groups.Packed);
    copy.LoadFromPacket(get);
    EXPECT_FALSE(copy.Differs(groups));
    copy.SaveToPacket();
    EXPECT_EQ(copy.Packed, groups.Packed);

    // A packet that declares 65535 groups but ends early stops where it ends.
    QByteArray lying = packedGroups({{QStringLiteral("A"), {QStringLiteral("a")}}}, 65535);
    get.SetData(lying);
    copy.LoadFromPacket(get);
    EXPECT_EQ(copy.Count(), 1);
    // 501 groups: the 501st is read and dropped.
    std::vector<std::pair<QString, QStringList>> many;
    for (int i = 0; i < 501; ++i)
        many.push_back({QStringLiteral("g%1").arg(i), {QStringLiteral("m%1").arg(i)}});
    QByteArray big = packedGroups(many);
    get.SetData(big);
    copy.LoadFromPacket(get);
    EXPECT_EQ(copy.Count(), 500);
    EXPECT_EQ(get.Remaining(), 0);
}

class IgnoreListTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        groups.AddGroup(QStringLiteral("Team"));
        groups.AppendMember(0, QStringLiteral("gina"));
        list.Groups = &groups;
        list.FilePath = dir.filePath(QStringLiteral("IgnoreList4.ini"));
    }
    hvIgnoreList::sIgnoreList item(int type, const QString& value)
    {
        hvIgnoreList::sIgnoreList i;
        i.IdentifyType = quint8(type);
        i.IdentifyValue = value;
        return i;
    }
    QTemporaryDir dir;
    hvUserGroups groups;
    hvIgnoreList list;
};

TEST_F(IgnoreListTest, RulesAddUpAndColoursHaveAPrecedence)
{
    auto byIp = item(1, QStringLiteral("10.0.0.5"));
    byIp.IgnoreValue = 0x0004;   // rule 12
    byIp.isSpecColor[0] = true;
    byIp.Color[0] = 111;
    auto byRange = item(2, QStringLiteral("10.0.0.1-10.0.0.9"));
    byRange.IgnoreValue = 0x1000;   // rule 14
    byRange.isSpecColor[0] = true;
    byRange.Color[0] = 222;
    auto byGroup = item(3, QStringLiteral("Team"));
    byGroup.IgnoreValue = 0x0001;
    byGroup.isSpecColor[0] = true;
    byGroup.Color[0] = 333;
    byGroup.Sound[2] = true;
    auto byLogin = item(0, QStringLiteral("gina"));
    byLogin.ReceiveFilesWithoutRequest = true;
    byLogin.isSpecColor[1] = true;
    byLogin.Color[1] = 444;
    for (const auto& i : {byIp, byRange, byGroup, byLogin})
        list.SetItem(i);
    ASSERT_EQ(list.Count(), 4);

    struct Case {
        const char* login;
        const char* ip;
        int rule;
        bool has;
    };
    const std::vector<Case> cases = {
        {"gina", "10.0.0.5", 12, true},  {"gina", "10.0.0.5", 14, true},  {"gina", "10.0.0.5", 10, true},
        {"gina", "10.0.0.5", 20, true},  {"gina", "10.0.0.5", 13, false}, {"bob", "10.0.0.10", 14, false},
        {"bob", "10.0.0.9", 14, true},   {"bob", "garbage", 12, false},   {"bob", "10.0.0.5", 99, false},
        {"bob", "10.0.0.5", 20, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(list.HasRule(QLatin1String(c.login), QLatin1String(c.ip), IgnoreRule(c.rule)), c.has) << c.login << c.ip << c.rule;
    EXPECT_EQ(list.RuleMask(QStringLiteral("gina"), QStringLiteral("10.0.0.5")), 0x1005);
    // Group before IP before range; a login item decides at once.
    EXPECT_EQ(list.FindChannelColor(QStringLiteral("gina"), QStringLiteral("10.0.0.5")), 333);
    EXPECT_EQ(list.FindChannelColor(QStringLiteral("bob"), QStringLiteral("10.0.0.5")), 111);
    EXPECT_EQ(list.FindChannelColor(QStringLiteral("bob"), QStringLiteral("10.0.0.6")), 222);
    EXPECT_EQ(list.FindChannelColor(QStringLiteral("bob"), QStringLiteral("10.0.1.6")), -1);
    EXPECT_EQ(list.FindUserListFontColor(QStringLiteral("gina"), QString()), 444);
    EXPECT_EQ(list.FindUserSound(QStringLiteral("gina"), QString(), 3),
              QStringLiteral("3_") + QString::fromLatin1(MD5Hex(QStringLiteral("GROUP Team"))));
    EXPECT_EQ(list.FindUserSound(QStringLiteral("gina"), QString(), 4), QString());
}

TEST_F(IgnoreListTest, SoundNamesGoThroughTheAnsiConverter)
{
    EXPECT_EQ(hvIgnoreList::SoundFileName(0, QStringLiteral(" a/b "), 1), QStringLiteral("1_") + MakeSafeFileName(QStringLiteral(" a/b ")));
    // A Cyrillic group name is hashed in the ANSI code page, as older installations named the files.
    const QByteArray saved = qgetenv("HALVENOR_ANSI_CODEPAGE");
    qputenv("HALVENOR_ANSI_CODEPAGE", "windows-1251");
    const QString group = QString::fromUtf8("\xd0\x94\xd1\x80\xd1\x83\xd0\xb7\xd1\x8c\xd1\x8f");
    const QByteArray ansi = QByteArray("GROUP ") + QByteArray("\xC4\xF0\xF3\xE7\xFC\xFF");
    EXPECT_EQ(hvIgnoreList::SoundFileName(3, group, 5), QStringLiteral("5_") + QString::fromLatin1(MD5Hex(ansi)));
    if (saved.isNull())
        qunsetenv("HALVENOR_ANSI_CODEPAGE");
    else
        qputenv("HALVENOR_ANSI_CODEPAGE", saved);
    EXPECT_EQ(hvIgnoreList::SoundFileName(1, QStringLiteral("1.2.3.4"), 6),
              QStringLiteral("6_") + QString::fromLatin1(MD5Hex(QStringLiteral("IP 1.2.3.4"))));
    EXPECT_EQ(hvIgnoreList::SoundFileName(2, QStringLiteral("1.2.3.4-1.2.3.5"), 2),
              QStringLiteral("2_") + QString::fromLatin1(MD5Hex(QStringLiteral("RANGE 1.2.3.4-1.2.3.5"))));
    EXPECT_EQ(hvIgnoreList::SoundFileName(7, QStringLiteral("X"), 2),
              QStringLiteral("2_") + QString::fromLatin1(MD5Hex(QStringLiteral("GROUP X"))));
}

TEST_F(IgnoreListTest, FileRoundTripAndLegacyLogin)
{
    auto a = item(0, QStringLiteral("ann"));
    a.IgnoreValue = 0x0808;
    a.Offline = true;
    a.Color[0] = 1;
    a.Color[1] = 2;
    a.Color[2] = 3;
    list.SetItem(a);
    EXPECT_EQ(ReadFileBytes(list.FilePath),
              utf16File(QStringLiteral("[Items]\r\nCount=1\r\n\r\n[Item_0]\r\nIdentifyType=0\r\nIdentifyValue=ann\r\n"
                                       "isSpecColor1=0\r\nColor1=1\r\nisSpecColor2=0\r\nColor2=2\r\nisSpecColor3=0\r\nColor3=3\r\n"
                                       "Sound1=0\r\nSound2=0\r\nSound3=0\r\nSound4=0\r\nSound5=0\r\nSound6=0\r\n"
                                       "IgnoreValue=2056\r\nOffline=1\r\nReceiveFilesWithoutRequest=0\r\n\r\n")));
    hvIgnoreList back;
    back.LoadFromFile(list.FilePath);
    ASSERT_EQ(back.Count(), 1);
    EXPECT_TRUE(back.Item(0) == a);
    EXPECT_EQ(back.AlwaysShown, QStringList{QStringLiteral("ann")});

    WriteFileBytes(QByteArray("[Items]\r\nCount=4\r\n"
                              "[Item_0]\r\nLogin=IP \"10.0.0.1\"\r\nIgnoreValue=65540\r\n"
                              "[Item_1]\r\nLogin=IP \"10.0.0.1-10.0.0.7\"\r\n"
                              "[Item_2]\r\nLogin=carl\r\nOffline=1\r\n"
                              "[Item_3]\r\nIdentifyType=3\r\nIdentifyValue=Team\r\nOffline=1\r\n"),
                   list.FilePath);
    back.Groups = &groups;
    back.LoadFromFile(list.FilePath);
    ASSERT_EQ(back.Count(), 4);
    EXPECT_EQ(back.Item(0).IdentifyType, 1);
    EXPECT_EQ(back.Item(0).IdentifyValue, QStringLiteral("10.0.0.1"));
    EXPECT_EQ(back.Item(0).IgnoreValue, 4);
    EXPECT_EQ(back.Item(1).IdentifyType, 2);
    EXPECT_EQ(back.Item(1).IdentifyValue, QStringLiteral("10.0.0.1-10.0.0.7"));
    EXPECT_EQ(back.Item(2).IdentifyType, 0);
    EXPECT_EQ(back.Item(2).IdentifyValue, QStringLiteral("carl"));
    EXPECT_GE(back.Item(2).Color[0], 0);
    EXPECT_LT(back.Item(2).Color[0], 16777215);
    EXPECT_EQ(back.AlwaysShown, (QStringList{QStringLiteral("carl"), QStringLiteral("gina")}));
    groups.AppendMember(0, QStringLiteral("hal"));
    EXPECT_TRUE(back.RebuildOfflineList(true));
    EXPECT_FALSE(back.RebuildOfflineList(true));

    WriteFileBytes(QByteArray("[Items]\r\nCount=1025\r\n[Item_0]\r\nLogin=x\r\n"), list.FilePath);
    back.LoadFromFile(list.FilePath);
    EXPECT_EQ(back.Count(), 0);
}

TEST_F(IgnoreListTest, ToggleReceiveFiles)
{
    list.ToggleReceiveFilesWithoutRequest(QStringLiteral("ann"));
    ASSERT_EQ(list.Count(), 1);
    EXPECT_TRUE(list.HasRule(QStringLiteral("ann"), QString(), IgnoreRule::AcceptFilesWithoutAsking));
    list.ToggleReceiveFilesWithoutRequest(QStringLiteral("ann"));   // last item, nothing else on: deleted
    EXPECT_EQ(list.Count(), 0);
    list.ToggleReceiveFilesWithoutRequest(QStringLiteral("ann"));
    list.ToggleReceiveFilesWithoutRequest(QStringLiteral("bob"));
    list.ToggleReceiveFilesWithoutRequest(QStringLiteral("ann"));   // not the last: stays, flag off
    ASSERT_EQ(list.Count(), 2);
    EXPECT_FALSE(list.HasRule(QStringLiteral("ann"), QString(), IgnoreRule::AcceptFilesWithoutAsking));
    hvIgnoreList back;
    back.LoadFromFile(list.FilePath);
    EXPECT_EQ(back.Count(), 2);
    EXPECT_FALSE(back.Item(0).ReceiveFilesWithoutRequest);
}

} // namespace
