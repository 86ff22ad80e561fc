// The session commands through the real connection: the test peer sends them framed and
// enciphered, the client's parser hands them to the dispatcher.
#include <gtest/gtest.h>

#include <stdexcept>

#include "client/accounts/hvAccounts.h"
#include "client/model/hvChatUsers.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/protocol/ConnectionEvents.h"
#include "client/shell/EnforcedSettings.h"
#include "client/mainform/ServerCommandTable.h"
#include "client/protocol/SessionTimers.h"
#include "platform/UserActivity.h"
#include "tests/protocol/SessionFixture.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/ServerBodies.h"
#include "tests/support/TestPeer.h"
#include "tests/support/SystemLinesHeard.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"

namespace {


QByteArray W8(const QString& text) {
    QByteArray p;
    AppendStringW8(p, text);
    return p;
}

struct SessionPeer : ::testing::Test {
    ConnectionRig rig;
    TestPeer peer;
    TfChatClient& c = *rig.client;
    ScriptedDesktop desktop;

    void SetUp() override {
        ASSERT_TRUE(peer.Listen());
        SetUserActivitySource(&desktop);
        sServerOptions = ServerOptionsRecord();
        sServerOptions.Flags = 0x10;
        ChatUsers.Clear();
        Accounts.CurrentLogin = QStringLiteral("me");
        rig.ConnectTo(peer);
        ASSERT_TRUE(peer.TakePacket(244));
        ASSERT_TRUE(rig.WaitForMode(1));
    }
    void TearDown() override {
        c.connectionPart().Events().tmReconnect.stop();
        c.connectionPart().Events().tmtstcn.stop();
        c.sessionPart().Timers().tmITAP.stop();
        c.connectionPart().CloseServerSocket();
        ChatUsers.Clear();
        Accounts.CurrentLogin.clear();
        SetUserActivitySource(nullptr);
    }

    // Sends the commands and waits until the dispatcher has seen them all.
    void Send(const std::vector<std::pair<int, QByteArray>>& commands) {
        const int before = rig.bodies.size();
        for (const auto& [code, payload] : commands) peer.SendCommand(code, payload);
        ASSERT_TRUE(rig.WaitForBodies(before + int(commands.size())));
    }
};

TEST_F(SessionPeer, OnlineListFollowsTheServerAcrossSplitFrames) {
    peer.SplitWrites = true;
    Send({{17, UserList({"a", "b", "c"})}, {20, testpeer::OnlineUserBody("d")}, {33, {}}});
    EXPECT_EQ(OnlineNames(), QStringList({"a", "b", "c", "d"}));
    EXPECT_FALSE(c.sessionPart().OutOfSession);
    WatchedChannel channel{1, 3};
    Send({{22, W8("b")}});
    EXPECT_EQ(OnlineNames(), QStringList({"a", "d", "c"}));
    EXPECT_EQ(channel.Members(), std::vector<int>({1}));

    // The activity batch names the moved user by his new position.
    sServerOptions.ActivityLevel = 1;
    QByteArray batch;
    AppendWord(batch, 1);
    AppendByte(batch, 0x04);
    AppendStringW8(batch, QStringLiteral("player"));
    Send({{100, batch}});
    EXPECT_EQ(ChatUsers.At(1)->ActiveProgram, QStringLiteral("player"));
    EXPECT_EQ(ChatUsers.At(1)->Name, QStringLiteral("d"));
}

TEST_F(SessionPeer, AFailingHandlerLeavesTheConnectionUp) {
    const ServerCommandHandler old = ReplaceServerCommandHandler(
        47, [](hvLinks&, hvDataGet&) { throw std::runtime_error("fault in a handler"); });
    // The throwing handler stands in for the rig's recording one, so only the second body counts.
    const int before = rig.bodies.size();
    peer.SendCommand(47, QByteArray("\x01", 1));
    peer.SendCommand(20, testpeer::OnlineUserBody("after"));
    ASSERT_TRUE(rig.WaitForBodies(before + 1));
    ReplaceServerCommandHandler(47, old);
    EXPECT_TRUE(testpeer::SystemLines().Texts(QStringLiteral(";sys")).contains(QStringLiteral("Module 1 (47) is activated")));
    EXPECT_EQ(OnlineNames(), QStringList({"after"}));
    EXPECT_TRUE(c.connectionPart().Connected);
}

TEST_F(SessionPeer, OptionsAndActivityReportsReachTheServer) {
    QByteArray block;
    AppendByte(block, 0x10);
    AppendByte(block, 4);
    QByteArray options;
    AppendStringA8(options, block);
    Send({{27, options}});
    EXPECT_EQ(c.sessionPart().Timers().tmITAP.interval(), 10000);

    block[1] = 0;  // level 0: reporting is back on and reports at once
    options.clear();
    AppendStringA8(options, block);
    Send({{27, options}});
    EXPECT_EQ(c.sessionPart().Timers().tmITAP.interval(), 250);
    PeerFrame report;
    ASSERT_TRUE(peer.TakePacket(170, &report));
    EXPECT_EQ(report.payload.at(0) & 0x02, 0x02);

    // The timer reports changes only: the user goes idle.
    c.sessionPart().Timers().tmITAP.start();
    desktop.idleMs = 15000;
    ASSERT_TRUE(peer.TakePacket(170, &report));
    hvDataGet d;
    d.SetData(report.payload);
    EXPECT_EQ(d.ReadByte() & 0x02, 0x02);
    EXPECT_EQ(d.ReadU24(), 15);
}

// Users who leave lower the count the reconnect delay is scaled by: 60 online (three quarters of
// the delay) of whom 20 leave are 40 (half of it), also after the session's end emptied the list.
TEST_F(SessionPeer, UsersWhoLeftNoLongerScaleTheReconnectDelay) {
    QStringList names;
    for (int i = 0; i < 59; ++i) names << QStringLiteral("u%1").arg(i);
    names << QStringLiteral("me");
    std::vector<std::pair<int, QByteArray>> commands{{17, UserList(names)}, {33, {}}};
    for (int i = 0; i < 20; ++i) commands.push_back({22, W8(names[i])});
    Send(commands);
    ASSERT_EQ(ChatUsers.Count, 40);
    EXPECT_EQ(ChatUsers.LastKnownCount, 40);
    peer.DropClient();
    ASSERT_TRUE(testpeer::PumpUntil([this] { return c.sessionPart().OutOfSession; }));
    EXPECT_EQ(ChatUsers.LastKnownCount, 40);
    c.connectionPart().Events().tmReconnect.stop();
    c.connectionPart().ScheduleReconnect(20, 20, false, true);
    EXPECT_EQ(c.connectionPart().ReconnectDelay, 10);
}

TEST_F(SessionPeer, EnforcedSettingsThroughTheConnection) {
    QByteArray p;
    AppendByte(p, 2);
    AppendInt(p, 10310);
    AppendInt(p, 5);
    AppendStringW8(p, QString());
    AppendInt(p, 10060);
    AppendInt(p, 0);
    AppendStringW8(p, QString());
    AppendByte(p, 1);
    Send({{92, p}});
    EXPECT_EQ(c.shellSettingsPart().MainSettings().Delay, 300);
    EXPECT_TRUE(c.shellSettingsPart().Enforced().IsLocked(QStringLiteral("tbDelay")));
    EXPECT_TRUE(c.shellSettingsPart().ExitHidden);
    EXPECT_EQ(c.shellSettingsPart().Enforced().MainSettingsSaves, 1);
    PeerFrame options;
    ASSERT_TRUE(peer.TakePacket(241, &options));
    EXPECT_EQ(options.payload, QByteArray("\x00\x02", 2));
}

TEST_F(SessionPeer, LosingTheConnectionEndsTheSession) {
    Send({{17, UserList({"a", "me"})}, {33, {}}});
    EXPECT_FALSE(c.sessionPart().OutOfSession);
    ASSERT_EQ(c.sessionPart().FindOwnUser(), 1);
    peer.DropClient();
    ASSERT_TRUE(testpeer::PumpUntil([this] { return c.sessionPart().OutOfSession; }));
    EXPECT_EQ(ChatUsers.Count, 0);
    EXPECT_EQ(ChatUsers.LastKnownCount, 2);
    EXPECT_EQ(c.sessionPart().LastSessionName, QStringLiteral("me"));
    EXPECT_EQ(c.sessionPart().FindOwnUser(), -2);
    EXPECT_TRUE(c.sessionPart().TrayOffline);
}

}  // namespace
