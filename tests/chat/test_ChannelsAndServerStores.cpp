// Joined channels, the emoticon-pack download, rules and contact groups through the real
// dispatcher; the pack download and the own join also through the test peer's framed connection.
#include <gtest/gtest.h>

#include "tests/support/TestEnvironment.h"

#include "client/accounts/hvAccounts.h"
#include "client/chat/ChatStores.h"
#include "client/chat/files/FileCache.h"
#include "client/chat/files/SmiliesPack.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/contacts/ContactStores.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/foundation/wire/Md5Hex.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/TZlib.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/protocol/ConnectionEvents.h"
#include "client/protocol/SessionTimers.h"
#include "platform/UserActivity.h"
#include "tests/protocol/SessionFixture.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/SessionBodies.h"
#include "tests/support/TestPeer.h"

#include <QDir>
#include "client/chat/ChatPart.h"
#include "client/parts/ChatLines.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/SessionPart.h"

namespace {

// Builds packet bodies field by field and checks the channels, contact groups, ignore rules and
// emoticon pack state they leave behind. The first tests call hvChannels directly, StoresDispatch
// hands bodies to Dispatch and reads the global stores, and PackDownload has a TestPeer answer the
// client over a connection. Members are positions in the online user list, so a test sends the
// user list (17) before a join (12), or the positions would be refused. A declared count of -1
// here writes the true one; another value makes a list whose count does not match its contents.
QByteArray members(const std::vector<int>& positions, int declared = -1)
{
    QByteArray list;
    AppendWord(list, declared < 0 ? int(positions.size()) : declared);
    for (int p : positions)
        AppendWord(list, p);
    return list;
}

// The body of packet 12, with its fields in the order the client reads them. Topic, author and
// time are fixed, so tests vary just the mode, channel, members and greeting. A non-empty greeting
// must start with its own marker byte: 1 before compressed text, 0 before plain text.
QByteArray ownJoin(int mode, const QString& channel, const QByteArray& memberList, const QByteArray& greeting = {})
{
    QByteArray p;
    AppendByte(p, mode);
    // Mode 4 alone carries the inviter's name; in another mode the client would take it for the
    // channel name.
    if (mode == 4)
        AppendStringW8(p, QStringLiteral("inviter"));
    AppendStringW8(p, channel);
    AppendByte(p, 0x03);
    AppendByte(p, 4);
    AppendStringW8(p, QStringLiteral("the topic"));
    AppendStringW8(p, QStringLiteral("ann"));
    AppendDouble(p, 46000.5);
    AppendStringA16(p, greeting);
    AppendStringA24(p, memberList);
    return p;
}

TEST(Channels, MembersAreBoundedUniqueAndRenumbered)
{
    hvChannels channels;
    // The last argument is the number of users online, and a position must be below it: with 5
    // users, 0 to 4 are accepted.
    channels.AddChannel(QStringLiteral("Lobby"), 1, 0, {}, {}, 0, {}, members({0, 2, 2, 7, 1}), 5);
    ASSERT_EQ(channels.Count(), 1);
    // Position 7 is not online (5 users) and the second 2 is a duplicate.
    EXPECT_EQ(channels.Items[0]->Members, (std::vector<quint16>{0, 2, 1}));
    channels.AddMember(QStringLiteral("Lobby"), 2);   // already there
    channels.AddMember(QStringLiteral("Lobby"), 4);
    EXPECT_EQ(channels.Items[0]->Members, (std::vector<quint16>{0, 2, 1, 4}));
    // User 0 goes offline; the last user (4) takes his position.
    channels.RemoveUserFromAll(0);
    channels.RenumberMember(4, 0);
    EXPECT_EQ(channels.Items[0]->Members, (std::vector<quint16>{0, 2, 1}));
    channels.RemoveMember(QStringLiteral("Lobby"), 2);
    EXPECT_EQ(channels.Items[0]->Members, (std::vector<quint16>{0, 1}));

    // A list that declares more than it holds, or more than 10,000, keeps what is there.
    channels.AddChannel(QStringLiteral("Lobby"), 1, 0, {}, {}, 0, {}, members({1, 3}, 65535), 20000);
    EXPECT_EQ(channels.Items[0]->MemberCount(), 2);
    std::vector<int> many;
    for (int i = 0; i < 10001; ++i)
        many.push_back(i);
    // All 10,001 positions are below the 20,000 users online, so the size limit alone drops the
    // last one.
    channels.AddChannel(QStringLiteral("Big"), 1, 0, {}, {}, 0, {}, members(many), 20000);
    EXPECT_EQ(channels.Items[1]->MemberCount(), 10000);
    // Position 10001 is not in the list yet, so it is the limit and not the duplicate check that
    // keeps it out.
    channels.AddMember(QStringLiteral("Big"), 10001);
    EXPECT_EQ(channels.Items[1]->MemberCount(), 10000);
}

// Positions travel as 16 bits: the first and the last a list can hold are found, and a number
// outside them (which 16 bits would wrap onto one of those) is no member.
TEST(Channels, AMemberIsFoundAtTheEdgesOfItsPositionsAndNothingBeyond)
{
    hvChannels channels;
    channels.AddChannel(QStringLiteral("Lobby"), 1, 0, {}, {}, 0, {}, members({}), 5);
    // Set directly, because AddChannel would refuse 0xFFFF with 5 users online.
    channels.Items[0]->Members = {0, 0xFFFF, 5};
    EXPECT_EQ(channels.FindMember(0, 0), 0);
    // The result is the index within Members, not the position: 0xFFFF is the second entry, so 1.
    EXPECT_EQ(channels.FindMember(0, 0xFFFF), 1);
    EXPECT_EQ(channels.FindMember(0, 5), 2);
    // Cut to 16 bits, 0x10000 becomes 0 and -1 becomes 0xFFFF. Both are in the list, so the range
    // must be checked before the number is narrowed.
    EXPECT_EQ(channels.FindMember(0, 0x10000), -1);
    EXPECT_EQ(channels.FindMember(0, -1), -1);
    EXPECT_EQ(channels.FindMember(0, 6), -1);
    // There is one channel, so channel index 1 is out of range and also gives -1.
    EXPECT_EQ(channels.FindMember(1, 0), -1);
}

TEST(Channels, SixteenChannelsAndRefreshInPlace)
{
    hvChannels channels;
    for (int i = 0; i < 16; ++i)
        channels.AddChannel(QStringLiteral("c%1").arg(i), 0, 0, {}, {}, 0, {}, {}, 0);
    // The seventeenth channel is dropped without disturbing the sixteen already there.
    channels.AddChannel(QStringLiteral("c16"), 0, 0, {}, {}, 0, {}, {}, 0);
    EXPECT_EQ(channels.Count(), 16);
    EXPECT_EQ(channels.FindByName(QStringLiteral("c16")), -1);
    // Set by hand so that the refresh below has something to reset.
    channels.Items[3]->ConferenceJoined = true;
    // A known name is refreshed in its slot even when the list is full: c3 stays at index 3 with
    // the new topic, but its conference state starts over.
    channels.AddChannel(QStringLiteral("c3"), 0x10, 5, QStringLiteral("new"), {}, 0, {}, {}, 0);
    EXPECT_EQ(channels.FindByName(QStringLiteral("c3")), 3);
    EXPECT_EQ(channels.Items[3]->Topic, QStringLiteral("new"));
    EXPECT_FALSE(channels.Items[3]->ConferenceJoined);
    // Later channels move down by one, so c1 is now at 0 and c3, the one with a topic, at 2.
    channels.RemoveChannel(QStringLiteral("c0"));
    EXPECT_EQ(channels.Items[0]->Name, QStringLiteral("c1"));
    // c1 has no topic, so the text and the hint both fall back to the given default.
    EXPECT_EQ(channels.GetTopicText(0, QStringLiteral("none")), QStringLiteral("none"));
    EXPECT_EQ(channels.GetTopicHint(0, QStringLiteral("none"), QStringLiteral("by %USER%")), QStringLiteral("none"));
    // The author is empty, which leaves two spaces between "by" and "at". The formatted time
    // follows, so just the beginning is compared.
    EXPECT_TRUE(channels.GetTopicHint(2, QStringLiteral("none"), QStringLiteral("by %USER% at %TIME%")).startsWith(QStringLiteral("new\nby  at ")));
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(channels.AddToChannelOrder(QStringLiteral("o%1").arg(i)));
    EXPECT_FALSE(channels.AddToChannelOrder(QStringLiteral("o16")));
    // Taking the last name out makes room, so the refusal of o0 below comes from its being in the
    // order already and not from the limit of 16.
    channels.ResortChannels.removeLast();
    EXPECT_FALSE(channels.AddToChannelOrder(QStringLiteral("o0")));
}

TEST(Channels, PictureLimitsAndIndividualSettings)
{
    hvChannels channels;
    channels.AddChannel(QStringLiteral("Five"), 0, 5, {}, {}, 0, {}, {}, 0);
    channels.AddChannel(QStringLiteral("Default"), 0, 0, {}, {}, 0, {}, {}, 0);
    using L = std::pair<int, int>;
    // The result depends on the number the channel was added with as well as on the first number
    // passed here. Five, added with 5, gives 250000 and 90000 for 2; Default, added with 0, gives
    // 60000 and 30000 for 3 and nothing for 1.
    EXPECT_EQ(channels.GetPictureLimits(QStringLiteral("Five"), 0, 0), L(0, 0));
    EXPECT_EQ(channels.GetPictureLimits(QStringLiteral("Five"), 2, 0), L(250000, 90000));
    EXPECT_EQ(channels.GetPictureLimits(QStringLiteral("Default"), 3, 0), L(60000, 30000));
    EXPECT_EQ(channels.GetPictureLimits(QStringLiteral("Default"), 1, 0), L(0, 0));
    // A private window has no channel item, and here the second number decides: with 0 and 1 it
    // gives 30000 and 18000. A higher number does not mean a higher limit, since 5 gives the zero
    // pair, as does an unknown channel.
    EXPECT_EQ(channels.GetPictureLimits(QStringLiteral("&bob"), 0, 1), L(30000, 18000));
    EXPECT_EQ(channels.GetPictureLimits(QStringLiteral("&bob"), 5, 5), L(0, 0));
    EXPECT_EQ(channels.GetPictureLimits(QStringLiteral("nope"), 5, 5), L(0, 0));

    QTemporaryDir dir;
    channels.SettingsFile = dir.filePath(QStringLiteral("ChannelSettings.ini"));
    // Mode 1 forces a setting on, 2 forces it off and 0 leaves it to the default passed by the
    // caller. Index 3 is the history mode.
    const quint8 modes[7] = {0, 0, 0, 1, 0, 0, 2};
    channels.SetIndividualSettings(QStringLiteral("Lobby"), modes);
    // Defaults are chosen against the stored mode: index 3 holds 1 and beats false, index 6 holds
    // 2 and beats true. Index 7 lies past the seven modes and index 0 holds 0, so both return the
    // default.
    EXPECT_TRUE(channels.GetIndividualSetting(QStringLiteral("Lobby"), 3, false));
    EXPECT_FALSE(channels.GetIndividualSetting(QStringLiteral("Lobby"), 6, true));
    EXPECT_TRUE(channels.GetIndividualSetting(QStringLiteral("Lobby"), 7, true));
    EXPECT_TRUE(channels.GetIndividualSetting(QStringLiteral("Lobby"), 0, true));
    const QByteArray written = ReadFileBytes(channels.SettingsFile);
    // Replaces the file with a marker, so that any write by the next call would show.
    WriteFileBytes(QByteArray("marker"), channels.SettingsFile);
    channels.SetIndividualSettings(QStringLiteral("Lobby"), modes);   // unchanged: the file is not touched
    EXPECT_EQ(ReadFileBytes(channels.SettingsFile), QByteArray("marker"));
    // Puts the real contents back for the second store to load.
    WriteFileBytes(written, channels.SettingsFile);
    hvChannels other;
    other.SettingsFile = channels.SettingsFile;
    other.LoadIndividualSettings();
    ASSERT_EQ(other.IndividualSettings.size(), 1u);
    EXPECT_EQ(other.IndividualSettings[0].History, 1);

    // The file name is appended straight to the folder, so the folder must end with a slash.
    other.AccountFolder = dir.path() + QStringLiteral("/");
    other.ActiveChannel = QStringLiteral("Lobby");
    other.ResortChannels = {QStringLiteral("Lobby"), QStringLiteral("main")};
    other.SaveChannelOrder();
    hvChannels third;
    third.LoadChannelOrder(dir.path() + QStringLiteral("/"));
    EXPECT_EQ(third.ActiveChannel, QStringLiteral("Lobby"));
    EXPECT_EQ(third.ResortChannels, other.ResortChannels);
    // With no file to read, the order becomes "main" alone; the names loaded just before are not
    // kept.
    third.LoadChannelOrder(dir.path() + QStringLiteral("/missing/"));
    EXPECT_EQ(third.ResortChannels, QStringList{QStringLiteral("main")});
}

class StoresDispatch : public SessionTest {
protected:
    void SetUp() override
    {
        SessionTest::SetUp();
        Channels.Init();
        UserGroups.Clear();
        // Names locked by an earlier server list would otherwise make IsServerLocked answer for
        // groups of another test.
        UserGroups.ServerLockedNames.reset();
        IgnoreList.Clear();
        // Rules that name a group look up its members through this pointer.
        IgnoreList.Groups = &UserGroups;
        IgnoreList.FilePath.clear();
        // The folder in which ServerGroupsByMode places Config/Groups.ini. The trailing slash is
        // needed because paths are appended to it directly.
        client->foundationPart().DataFolder = dir.path() + QStringLiteral("/");
    }
    void TearDown() override
    {
        // These stores are global and outlive the fixture, so they are emptied before the session
        // goes down.
        Channels.Init();
        UserGroups.Clear();
        IgnoreList.Clear();
        SessionTest::TearDown();
    }
    QTemporaryDir dir;
};

TEST_F(StoresDispatch, OwnJoinStoresTheChannelWithItsCheckedMembers)
{
    // Must come before the join: it puts a, b and c at positions 0 to 2, against which the members
    // are checked.
    Dispatch(17, UserList({"a", "b", "c"}));
    const QByteArray greeting = QByteArray(1, '\1') + CompressString(StringWToBin(QStringLiteral("Welcome!")));
    // Of {2, 0, 3, 0}, 3 is refused because three users are online, and the second 0 is a
    // duplicate, which leaves {2, 0} in the order sent.
    Dispatch(12, ownJoin(4, QStringLiteral("Lobby"), members({2, 0, 3, 0}), greeting));
    ASSERT_EQ(Channels.Count(), 1);
    const hvChannels::sChans& c = *Channels.Items[0];
    EXPECT_EQ(c.Name, QStringLiteral("Lobby"));
    EXPECT_EQ(c.Greeting, QStringLiteral("Welcome!"));
    EXPECT_EQ(c.TopicAuthor, QStringLiteral("ann"));
    EXPECT_EQ(c.PictureLevel, 4);
    EXPECT_EQ(c.Members, (std::vector<quint16>{2, 0}));
    // "b" goes offline: "c" (position 2) moves into position 1.
    QByteArray offline;
    AppendStringW8(offline, QStringLiteral("b"));
    Dispatch(22, offline);
    EXPECT_EQ(Channels.Items[0]->Members, (std::vector<quint16>{1, 0}));
    // Joining again replaces the greeting and the members and adds no second channel. Position 1
    // is now "c", since two users are left.
    Dispatch(12, ownJoin(1, QStringLiteral("Lobby"), members({1}), QByteArray(1, '\0') + StringWToBin(QStringLiteral("hi"))));
    EXPECT_EQ(Channels.Items[0]->Greeting, QStringLiteral("hi"));
    EXPECT_EQ(Channels.Items[0]->Members, (std::vector<quint16>{1}));
}

// Both the join of another user (23) and his leaving (24) use this body. Its last byte ends up in
// EventVariantByte, which the test below expects to be 3.
QByteArray userAndChannel(const QString& user, const QString& channel)
{
    QByteArray p;
    AppendStringW8(p, user);
    AppendStringW8(p, channel);
    AppendByte(p, 3);
    return p;
}

TEST_F(StoresDispatch, OthersJoiningAndLeavingKeepTheMemberList)
{
    Dispatch(17, UserList({"a", "b", "c"}));
    Dispatch(12, ownJoin(1, QStringLiteral("Lobby"), members({0})));
    // "c" is at position 2 and is appended after the 0 of the own join. The name is looked up
    // among the online users, so an unknown one adds nothing.
    Dispatch(23, userAndChannel(QStringLiteral("c"), QStringLiteral("Lobby")));
    Dispatch(23, userAndChannel(QStringLiteral("c"), QStringLiteral("Lobby")));      // already a member
    Dispatch(23, userAndChannel(QStringLiteral("nobody"), QStringLiteral("Lobby"))); // not online
    EXPECT_EQ(Channels.Items[0]->Members, (std::vector<quint16>{0, 2}));
    EXPECT_EQ(client->languagePart().EventVariantByte, 3);
    Dispatch(24, userAndChannel(QStringLiteral("a"), QStringLiteral("Lobby")));
    // Leaving a channel that is not in the list changes nothing, so Lobby keeps {2}.
    Dispatch(24, userAndChannel(QStringLiteral("a"), QStringLiteral("Elsewhere")));
    EXPECT_EQ(Channels.Items[0]->Members, (std::vector<quint16>{2}));
}

TEST_F(StoresDispatch, TabCountsAndMembershipOfTheCurrentWindow)
{
    // Positions used below: me 0, bob 1, cat 2.
    Dispatch(17, UserList({"me", "bob", "cat"}));
    Dispatch(12, ownJoin(1, QStringLiteral("Lobby"), members({0, 2})));
    const QString me = QStringLiteral("me");
    // -1 means the window has no member count, as for a system window or a channel not joined; it
    // is not the same as an empty one.
    EXPECT_EQ(Channels.GetWindowMemberCount(QStringLiteral(";sys"), me), -1);
    EXPECT_EQ(Channels.GetWindowMemberCount(QStringLiteral("&bob"), me), 2);
    EXPECT_EQ(Channels.GetWindowMemberCount(QStringLiteral("&me"), me), 1);      // the own name counts once
    // The partner is offline, so just the own user is counted.
    EXPECT_EQ(Channels.GetWindowMemberCount(QStringLiteral("&gone"), me), 1);
    EXPECT_EQ(Channels.GetWindowMemberCount(QStringLiteral("Lobby"), me), 2);
    EXPECT_EQ(Channels.GetWindowMemberCount(QStringLiteral("Other"), me), -1);
    EXPECT_TRUE(Channels.IsUserInCurrentWindow(2, QStringLiteral("Lobby"), me));
    EXPECT_FALSE(Channels.IsUserInCurrentWindow(1, QStringLiteral("Lobby"), me));
    EXPECT_TRUE(Channels.IsUserInCurrentWindow(1, QStringLiteral("&bob"), me));
    // A private window holds both sides: the partner and the own user, but not cat.
    EXPECT_TRUE(Channels.IsUserInCurrentWindow(0, QStringLiteral("&bob"), me));
    EXPECT_FALSE(Channels.IsUserInCurrentWindow(2, QStringLiteral("&bob"), me));
    EXPECT_FALSE(Channels.IsUserInCurrentWindow(0, QStringLiteral(";sys"), me));
    EXPECT_FALSE(Channels.IsUserInCurrentWindow(0, QStringLiteral("Other"), me));
}

TEST_F(StoresDispatch, OfflineUserLeavesEveryChannelAndTheLastUserIsRenumbered)
{
    Dispatch(17, UserList({"a", "b", "c", "d"}));
    // "b" is position 1 and "d" the last, 3. One goes from {0, 1, 3} to {0, 3} and, once "d" takes
    // position 1, to {0, 1}. Two never held "b", but its {3, 2} must still become {1, 2}.
    Dispatch(12, ownJoin(1, QStringLiteral("One"), members({0, 1, 3})));
    Dispatch(12, ownJoin(1, QStringLiteral("Two"), members({3, 2})));
    QByteArray offline;
    AppendStringW8(offline, QStringLiteral("b"));
    Dispatch(22, offline);
    // The last user fills the gap instead of the others moving up, so "c" keeps position 2 and one
    // renumbering per channel is enough.
    EXPECT_EQ(OnlineNames(), QStringList({"a", "d", "c"}));
    EXPECT_EQ(Channels.Items[0]->Members, (std::vector<quint16>{0, 1}));
    EXPECT_EQ(Channels.Items[1]->Members, (std::vector<quint16>{1, 2}));
}

// A body with exactly one group: the mode, a group count of 1, the name, then the counted logins.
QByteArray groupsBody(int mode, const QString& group, const QStringList& logins)
{
    QByteArray p;
    AppendByte(p, mode);
    AppendWord(p, 1);
    AppendStringW8(p, group);
    AppendWord(p, int(logins.size()));
    for (const QString& l : logins)
        AppendStringW8(p, l);
    return p;
}

TEST_F(StoresDispatch, ServerGroupsByMode)
{
    UserGroups.AddGroup(QStringLiteral("Mine"));
    // x is also in the server's group, so the merge in mode 2 has to move him from one group to
    // the other.
    UserGroups.AppendMember(0, QStringLiteral("x"));
    // Mode 1 with a groups file: nothing changes.
    QDir().mkpath(dir.path() + QStringLiteral("/Config"));
    // The file lists no groups, yet Mine stays: the groups in memory are neither replaced by the
    // server's nor read again from the file. The mode is recorded all the same.
    WriteFileBytes(QByteArray("[Main]\r\nCount=0\r\n"), dir.path() + QStringLiteral("/Config/Groups.ini"));
    Dispatch(96, groupsBody(1, QStringLiteral("Srv"), {QStringLiteral("x")}));
    EXPECT_EQ(ServerGroupsMode, 1);
    EXPECT_EQ(UserGroups.Count(), 1);
    // Mode 2 merges and locks; x moves out of Mine.
    Dispatch(96, groupsBody(2, QStringLiteral("Srv"), {QStringLiteral("x")}));
    ASSERT_EQ(UserGroups.Count(), 2);
    EXPECT_TRUE(UserGroups.Group(0).Members.isEmpty());
    EXPECT_EQ(UserGroups.Group(1).Members, QStringList{QStringLiteral("x")});
    // Asked in lower case on purpose: locked names are matched without regard to case.
    EXPECT_TRUE(UserGroups.IsServerLocked(QStringLiteral("srv")));
    // Mode 3 replaces; the locked list is forgotten.
    Dispatch(96, groupsBody(3, QStringLiteral("Only"), {QStringLiteral("y")}));
    ASSERT_EQ(UserGroups.Count(), 1);
    EXPECT_EQ(UserGroups.Group(0).Name, QStringLiteral("Only"));
    EXPECT_FALSE(UserGroups.IsServerLocked(QStringLiteral("Srv")));
    // Mode 0 is a single byte with no group list after it. It resets the mode but leaves the
    // groups from mode 3 in place.
    Dispatch(96, QByteArray(1, '\0'));
    EXPECT_EQ(ServerGroupsMode, 0);
    EXPECT_EQ(UserGroups.Count(), 1);
}

// The pack download through the framed, enciphered connection.
struct PackDownload : ::testing::Test {
    ConnectionRig rig;
    TestPeer peer;
    // Initialized from rig, so it must be declared after it; members are built in the order of
    // their declaration.
    TfChatClient& c = *rig.client;
    ScriptedDesktop desktop;
    QByteArray pack;
    // The 16 raw bytes that identify the pack; the cache is asked for them as hex text through
    // BinToHex16.
    QByteArray id = QByteArray::fromHex("a1a2a3a4a5a6a7a8a9aaabacadaeafb0");

    void SetUp() override
    {
        // The peer has to be listening before ConnectTo is called.
        ASSERT_TRUE(peer.Listen());
        // The global source now points at a member of this fixture, so TearDown must reset it
        // before the member is destroyed.
        SetUserActivitySource(&desktop);
        sServerOptions = ServerOptionsRecord();
        sServerOptions.Flags = 0x10;
        ChatUsers.Clear();
        rig.ConnectTo(peer);
        // Waits for the client's packet 244 and then for mode 1, so each test starts on a finished
        // connection.
        ASSERT_TRUE(peer.TakePacket(244));
        ASSERT_TRUE(rig.WaitForMode(1));
        const QString data = rig.dataFolder.path() + QStringLiteral("/");
        QDir().mkpath(data + QStringLiteral("Cache"));
        c.foundationPart().DataFolder = data;
        c.foundationPart().ProgramFolder = data + QStringLiteral("program/");
        c.foundationPart().HistoryFolder = data + QStringLiteral("History/");
        QDir().mkpath(c.foundationPart().HistoryFolder);
        SetCacheFolder(data + QStringLiteral("Cache/"));
        // A fresh object drops the state and pictures of an earlier download.
        Smilies = hvSmilies();
        pack = ReadFileBytes(testenv::sourceDir() + QStringLiteral("data/DefaultSmilies.hvpack"));
        // Stops here if the pack could not be read; an empty one would make the piece counts below
        // meaningless.
        ASSERT_GT(pack.size(), 1000);
    }
    void TearDown() override
    {
        // The timers stop before the socket is closed, so that none of them acts on the connection
        // while the stores are being reset.
        c.connectionPart().Events().tmReconnect.stop();
        c.connectionPart().Events().tmtstcn.stop();
        c.sessionPart().Timers().tmITAP.stop();
        c.connectionPart().CloseServerSocket();
        ChatUsers.Clear();
        SetCacheFolder(QString());
        Smilies = hvSmilies();
        SetUserActivitySource(nullptr);
    }
    // Answers every packet 216 with the piece of `served` at the asked offset.
    int Serve(const QByteArray& served, int piece)
    {
        int requests = 0;
        PeerFrame frame;
        // State goes from 1 (pack selected but not at hand) to 2 while loading, and ends at 3 when
        // complete or 4 when failed. The timeout ends the loop if the client stops asking.
        while (Smilies.State == 2 && peer.TakePacket(216, &frame, 2000)) {
            ++requests;
            hvDataGet get;
            get.SetData(frame.payload);
            const int offset = get.ReadInt();
            // Counted before the piece is sent, so that a frame it triggers is seen as new.
            const int before = peer.CountFrames(0xD6);
            // mid() stops at the end of the data, so the last piece is simply shorter.
            peer.SendCommand(54, served.mid(offset, piece));
            // Either the client asks for the next piece or the download has ended.
            testpeer::PumpUntil([&] { return Smilies.State != 2 || peer.CountFrames(0xD6) > before; });
        }
        return requests;
    }
};

TEST_F(PackDownload, SplitPiecesCompleteTheDownloadAndCacheThePack)
{
    const int piece = 4000;
    // The selection is the pack's id followed by its size. It leaves the state at 1; loading
    // begins with StartSmiliesDownload.
    c.chatLines().SelectSmiliesPack(id + IntToBin(pack.size()));
    EXPECT_EQ(Smilies.State, 1);
    c.chatPart().StartSmiliesDownload();
    const int requests = Serve(pack, piece);
    // The size divided by the piece length, rounded up: a pack of 10,000 bytes would take (10,000
    // + 3,999) / 4,000 = 3 requests. More would mean that an offset was asked for twice.
    EXPECT_EQ(requests, (pack.size() + piece - 1) / piece);
    EXPECT_EQ(Smilies.State, 3);
    EXPECT_GE(Smilies.SmilieCount(), 8);
    EXPECT_TRUE(IsFileCached(BinToHex16(id), QStringLiteral("hvpack")));
}

TEST_F(PackDownload, PiecesSplitAcrossFramesStillAssemble)
{
    // A small pack of two 1 x 1 pictures, every byte of the stream written on its own.
    sSmiliesPackSource source;
    source.groups = {QStringLiteral("G")};
    const QByteArray gif = QByteArray::fromHex("47494638396101000100800000000000ffffff2c00000000010001000002024401003b");
    source.smilies = {{0, QStringLiteral(":a"), 0, gif}, {0, QStringLiteral(":b"), 0, gif}};
    // Encoded by the client's own writer, so the bytes form a valid pack and their length is the
    // size to announce.
    const QByteArray small = EncodeSmiliesPack(source);
    peer.SplitWrites = true;
    c.chatLines().SelectSmiliesPack(id + IntToBin(small.size()));
    c.chatPart().StartSmiliesDownload();
    // Rounded up as before, now with pieces of 40 bytes: splitting the writes must not change the
    // number of requests.
    EXPECT_EQ(Serve(small, 40), (small.size() + 39) / 40);
    EXPECT_EQ(Smilies.State, 3);
    EXPECT_EQ(Smilies.SmilieCount(), 2);
}

TEST_F(PackDownload, IgnoreQuestionIsAnsweredWithTheRuleMask)
{
    UserGroups.Clear();
    UserGroups.AddGroup(QStringLiteral("Team"));
    UserGroups.AppendMember(0, QStringLiteral("gina"));
    IgnoreList.Clear();
    // The rule below names a group, so the list needs the groups to find out that gina belongs to
    // it.
    IgnoreList.Groups = &UserGroups;
    IgnoreList.FilePath.clear();
    hvIgnoreList::sIgnoreList rule;
    // Type 3 matches by contact group: the value is the group's name, not a login.
    rule.IdentifyType = 3;
    rule.IdentifyValue = QStringLiteral("Team");
    rule.IgnoreValue = 0x1001;
    IgnoreList.SetItem(rule);
    QByteArray question;
    AppendByte(question, 10);
    AppendStringW8(question, QStringLiteral("nobody"));   // not online: no answer
    // Sent ahead of both questions, as a question about a user who is not online gets no answer.
    peer.SendCommand(17, UserList({"gina"}));
    peer.SendCommand(85, question);
    question.clear();
    AppendByte(question, 10);
    AppendStringW8(question, QStringLiteral("gina"));
    peer.SendCommand(85, question);
    PeerFrame frame;
    // The question about "nobody" went out first, so an answer to it would arrive here and fail
    // the comparison below.
    ASSERT_TRUE(peer.TakePacket(203, &frame));
    // The answer is a byte 1, the name asked about and the rule's mask unchanged.
    QByteArray expected;
    AppendByte(expected, 1);
    AppendStringW8(expected, QStringLiteral("gina"));
    AppendWord(expected, 0x1001);
    EXPECT_EQ(frame.payload, expected);
    // A short wait shows that the two questions brought one answer in all.
    EXPECT_FALSE(peer.TakePacket(203, nullptr, 300));
    IgnoreList.Clear();
    UserGroups.Clear();
}

TEST_F(PackDownload, OvershootFailsAndNothingIsCached)
{
    // Announces 10 bytes fewer than the peer holds. The pieces are cut from the whole pack, so the
    // last one runs past the announced size, and the download must fail instead of cutting it off.
    c.chatLines().SelectSmiliesPack(id + IntToBin(pack.size() - 10));
    c.chatPart().StartSmiliesDownload();
    Serve(pack, 6000);
    EXPECT_EQ(Smilies.State, 4);
    EXPECT_FALSE(IsFileCached(BinToHex16(id), QStringLiteral("hvpack")));
}

TEST_F(PackDownload, DamagedPackIsNotCachedAndIsFetchedAgain)
{
    QByteArray damaged = pack;
    damaged.truncate(damaged.size() - 40);
    // The announced size is that of the shortened pack, so the byte count is right and the failure
    // comes from the contents.
    c.chatLines().SelectSmiliesPack(id + IntToBin(damaged.size()));
    c.chatPart().StartSmiliesDownload();
    Serve(damaged, 5000);
    EXPECT_EQ(Smilies.State, 4);
    EXPECT_FALSE(IsFileCached(BinToHex16(id), QStringLiteral("hvpack")));
    // The same id is selected again with the full size. The state must return from 4 to 1, since a
    // failure that stuck to the id would block the second download.
    c.chatLines().SelectSmiliesPack(id + IntToBin(pack.size()));
    EXPECT_EQ(Smilies.State, 1);
    c.chatPart().StartSmiliesDownload();
    Serve(pack, 100000);
    EXPECT_EQ(Smilies.State, 3);
}

} // namespace
