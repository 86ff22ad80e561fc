#include "tests/protocol/SessionFixture.h"

#include <QGuiApplication>

#include "client/mainform/hvApplication.h"
#include "client/protocol/SessionTimers.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/admin/AdminPart.h"
#include "client/mainform/FoundationPart.h"
#include "client/shell/ShellTrayPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/protocol/SessionPart.h"

namespace {

using SessionOptionsTest = SessionTest;

QByteArray OptionsBlock(int flags, int level) {
    QByteArray block;
    AppendByte(block, flags);
    AppendByte(block, level);
    QByteArray payload;
    AppendStringA8(payload, block);
    return payload;
}

TEST_F(SessionOptionsTest, ActivityLevelSetsTheReportInterval) {
    const int expected[] = {250, 500, 1000, 2000, 10000};
    for (int level = 0; level <= 4; ++level) {
        Dispatch(27, OptionsBlock(0x10, level));
        EXPECT_EQ(sServerOptions.ActivityLevel, level);
        EXPECT_EQ(client->sessionPart().Timers().tmITAP.interval(), expected[level]) << level;
    }
    // A block of one byte: every later field takes its absent value; level 0.
    QByteArray oneByte;
    AppendStringA8(oneByte, QByteArray(1, '\x04'));
    Dispatch(27, oneByte);
    EXPECT_EQ(sServerOptions.Flags, 0x04);
    EXPECT_EQ(client->sessionPart().Timers().tmITAP.interval(), 250);
    // Out of range levels become 2.
    Dispatch(27, OptionsBlock(0, 9));
    EXPECT_EQ(client->sessionPart().Timers().tmITAP.interval(), 1000);
}

TEST_F(SessionOptionsTest, ThirdDesktopAccessModeOnlyWhileTheServerAllowsIt) {
    // The options block up to and with the second flags byte (the 31st byte).
    auto withFlags2 = [](int flags2) {
        QByteArray block(30, '\0');
        block[1] = 2;
        AppendByte(block, flags2);
        QByteArray payload;
        AppendStringA8(payload, block);
        return payload;
    };
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopAccessMode, 2);
    Dispatch(27, withFlags2(0x20));
    EXPECT_EQ(client->shellSettingsPart().MainSettings().DesktopAccessMode, 2) << "allowed";
    Dispatch(27, OptionsBlock(0x10, 2));
    EXPECT_EQ(client->shellSettingsPart().MainSettings().DesktopAccessMode, 2) << "an old server's block says nothing against it";
    Dispatch(27, withFlags2(0xDF));
    EXPECT_EQ(client->shellSettingsPart().MainSettings().DesktopAccessMode, 1) << "forbidden: the stored mode falls back at once";
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DesktopAccessMode, 0);
    Dispatch(27, withFlags2(0));
    EXPECT_EQ(client->shellSettingsPart().MainSettings().DesktopAccessMode, 0) << "other modes stay";
}

TEST_F(SessionOptionsTest, LevelFourForgetsEveryUsersActivity) {
    Dispatch(27, OptionsBlock(0x10, 2));
    Dispatch(17, UserList({QStringLiteral("a"), QStringLiteral("b")}));
    ChatUsers.At(0)->IdleSeconds = 120;
    ChatUsers.At(0)->ActiveProgram = QStringLiteral("editor");
    ChatUsers.At(1)->AppActive = false;
    client->sessionPart().LastIdleSeconds = 12;
    Dispatch(27, OptionsBlock(0x10, 4));
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(ChatUsers.At(i)->IdleSeconds, hvChatUsers::IdleUnknown);
        EXPECT_TRUE(ChatUsers.At(i)->ActiveProgram.isEmpty());
        EXPECT_TRUE(ChatUsers.At(i)->AppActive);
    }
    EXPECT_EQ(client->sessionPart().LastIdleSeconds, -1);
    EXPECT_EQ(client->sessionPart().LastActiveFlag, 255);
}

TEST_F(SessionOptionsTest, WithoutProgramNamesOnlyTheTextsGo) {
    Dispatch(17, UserList({QStringLiteral("a")}));
    ChatUsers.At(0)->IdleSeconds = 120;
    ChatUsers.At(0)->ActiveProgram = QStringLiteral("editor");
    Dispatch(27, OptionsBlock(0x00, 1));
    EXPECT_TRUE(ChatUsers.At(0)->ActiveProgram.isEmpty());
    EXPECT_EQ(ChatUsers.At(0)->IdleSeconds, 120);
}

TEST_F(SessionOptionsTest, ReportingSwitchedBackOnReportsAtOnce) {
    Dispatch(27, OptionsBlock(0x10, 4));
    EXPECT_TRUE(SentWith(170).empty());
    Dispatch(27, OptionsBlock(0x10, 2));
    EXPECT_EQ(SentWith(170).size(), 1u);
    sent.clear();
    Dispatch(27, OptionsBlock(0x10, 2));
    EXPECT_TRUE(SentWith(170).empty());
}

TEST_F(SessionOptionsTest, ForcedChannelsAndRestriction) {
    QByteArray p;
    AppendWord(p, 2);
    AppendStringW8(p, QStringLiteral("#main"));
    AppendStringW8(p, QStringLiteral("#news"));
    AppendByte(p, 1);
    Dispatch(94, p);
    EXPECT_EQ(client->sessionPart().ForcedChannels, QStringList({"#main", "#news"}));
    EXPECT_TRUE(client->sessionPart().ChannelsRestricted);

    QByteArray none;
    AppendWord(none, 0);
    AppendByte(none, 0);
    Dispatch(94, none);
    EXPECT_TRUE(client->sessionPart().ForcedChannels.isEmpty());
    EXPECT_FALSE(client->sessionPart().ChannelsRestricted);

    // A count the body cannot hold stops at the names that are there.
    QByteArray cut;
    AppendWord(cut, 60000);
    AppendStringW8(cut, QStringLiteral("#one"));
    Dispatch(94, cut);
    EXPECT_EQ(client->sessionPart().ForcedChannels, QStringList({"#one"}));
}

TEST_F(SessionOptionsTest, ActivationRequestsAndUnusedParameters) {
    Dispatch(55, QByteArray(1, '\x01'));
    EXPECT_TRUE(client->adminPart().ActivationRequestsShown);
    Dispatch(55, QByteArray(1, '\x02'));
    EXPECT_TRUE(client->adminPart().ActivationRequestsShown);
    Dispatch(55, QByteArray(1, '\x00'));
    EXPECT_FALSE(client->adminPart().ActivationRequestsShown);
    Dispatch(18, QByteArray(3, '\x01'));
    Dispatch(18, QByteArray(2, '\x01'));
    Dispatch(19, QByteArray(2, '\x01'));
    EXPECT_TRUE(sent.empty());
}

TEST_F(SessionOptionsTest, OwnAdministratorRights) {
    QByteArray p;
    AppendWord(p, 0x8001);
    AppendStringA16(p, PackStringListW8({QStringLiteral("#mod1"), QStringLiteral("#mod2")}));
    AppendU24(p, 500);
    Dispatch(39, p);
    EXPECT_EQ(Accounts.Rights, 0x8001);
    ASSERT_TRUE(Accounts.ChannelRights);
    EXPECT_EQ(*Accounts.ChannelRights, QStringList({"#mod1", "#mod2"}));
    EXPECT_EQ(client->adminPart().AccountsListSize, 1024);

    QByteArray big = p;
    big.chop(3);
    AppendU24(big, 5000);
    Dispatch(39, big);
    EXPECT_EQ(client->adminPart().AccountsListSize, 5000);

    Dispatch(39);
    EXPECT_EQ(Accounts.Rights, 0);
    EXPECT_TRUE(Accounts.ChannelRights->isEmpty());
}

TEST_F(SessionOptionsTest, SessionBeginsAndEndsCleanly) {
    // Ending a session that never began is safe.
    client->sessionPart().EndSession();
    EXPECT_TRUE(client->sessionPart().OutOfSession);
    EXPECT_TRUE(client->sessionPart().TrayOffline);

    Dispatch(17, UserList({QStringLiteral("a"), QStringLiteral("me")}));
    Dispatch(33);
    EXPECT_FALSE(client->sessionPart().OutOfSession);
    EXPECT_FALSE(client->sessionPart().TrayOffline);
    EXPECT_TRUE(client->windowTitle().endsWith(QStringLiteral(" - Halvenor 5.92a")));
    EXPECT_TRUE(Application.Title.endsWith(QStringLiteral(" - Halvenor")));
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());

    QByteArray control;
    AppendByte(control, 0);
    AppendByte(control, 1);
    AppendByte(control, 0);
    AppendByte(control, 5);
    Dispatch(102, control);
    client->sessionPart().Timers().tmITAP.start();
    client->sessionPart().LastActivityText = QStringLiteral("x");
    client->sessionPart().LastIdleSeconds = 20;
    client->sessionPart().LastActiveFlag = 1;
    EXPECT_TRUE(client->sessionPart().Timers().tmWorkingTime.isActive());

    client->sessionPart().EndSession();
    EXPECT_TRUE(client->sessionPart().OutOfSession);
    EXPECT_TRUE(client->sessionPart().TrayOffline);
    EXPECT_EQ(ChatUsers.Count, 0);
    EXPECT_EQ(ChatUsers.LastKnownCount, 2);
    EXPECT_EQ(client->sessionPart().LastSessionName, QStringLiteral("me"));
    EXPECT_FALSE(client->sessionPart().Timers().tmWorkingTime.isActive());
    EXPECT_FALSE(client->sessionPart().Timers().tmITAP.isActive());
    EXPECT_TRUE(client->sessionPart().LastActivityText.isEmpty());
    EXPECT_EQ(client->sessionPart().LastIdleSeconds, -1);
    EXPECT_EQ(client->sessionPart().LastActiveFlag, 255);
    EXPECT_EQ(client->windowTitle(), QStringLiteral("Halvenor 5.92a"));
    EXPECT_EQ(Application.Title, QStringLiteral("Halvenor"));
    // No display name of Qt's own: the desktop would append it to the window title.
    EXPECT_EQ(QGuiApplication::applicationDisplayName(), QCoreApplication::applicationName());
}

}  // namespace

// The titles and the tray tip name the version the program runs as, the one it also sends at login.
TEST_F(SessionOptionsTest, TitlesAndTheTrayTipNameTheProgramsVersionText) {
    client->foundationPart().ProgramVersionText = QStringLiteral("7.01x");
    const QString server = client->connectionPart().ServerAddressText();
    Dispatch(33);
    EXPECT_EQ(client->windowTitle(), server + QStringLiteral(" - Halvenor 7.01x"));
    EXPECT_EQ(client->shellTrayPart().TrayTip, QStringLiteral("Halvenor 7.01x (") + server + QLatin1Char(')'));
    client->sessionPart().EndSession();
    EXPECT_EQ(client->windowTitle(), QStringLiteral("Halvenor 7.01x"));
    EXPECT_EQ(client->shellTrayPart().TrayTip, QStringLiteral("Halvenor 7.01x"));
}
