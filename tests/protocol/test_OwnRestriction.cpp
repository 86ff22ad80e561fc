// Server command 41, the restriction notice for the own user, sent by the test peer.
#include "client/accounts/TfAuthorisation.h"
#include "client/accounts/hvAccounts.h"
#include "client/chat/files/VclTime.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/protocol/ConnectionEvents.h"
#include "tests/support/ConnectionRig.h"
#include "tests/support/TestPeer.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include "client/mainform/FoundationPart.h"
#include "client/protocol/ConnectionPart.h"

namespace {

// Builds the body of command 41 without the command number, which SendCommand takes separately.
// The handler reads the fields in this order, so all are written even when a kind has no use for
// the channel or the length.
QByteArray notice(int kind, const QString& channel, double days, const QString& reason, bool inChat)
{
    QByteArray p;
    AppendByte(p, kind);
    AppendStringW8(p, channel);
    AppendDouble(p, days);
    AppendStringW8(p, reason);
    AppendByte(p, inChat ? 1 : 0);
    return p;
}

// Runs each test over a real socket between the rig's client and a test peer. The reference c is
// initialised from rig.client, so rig has to be declared before it: members are initialised in the
// order of declaration.
struct Restriction : ::testing::Test {
    ConnectionRig rig;
    TestPeer peer;
    ConnectionPart& c = rig.client->connectionPart();
    void SetUp() override
    {
        // The peer listens before the rig connects, so that there is something to connect to.
        // Taking packet 244 and waiting for mode 1 bring each test to the same point before its
        // first notice.
        ASSERT_TRUE(peer.Listen());
        rig.ConnectTo(peer);
        ASSERT_TRUE(peer.TakePacket(244));
        ASSERT_TRUE(rig.WaitForMode(1));
    }
    void TearDown() override
    {
        // The timer is stopped so that it cannot start a new connection while the test is being
        // taken down. ReconnectEnabled is set again because a ban clears it.
        c.connectionPart().Events().tmReconnect.stop();
        c.connectionPart().CloseServerSocket();
        c.connectionPart().ReconnectEnabled = true;
    }
    std::optional<ConnectionLineInfo> last(const QString& window)
    {
        const QList<ConnectionLineInfo> lines = rig.Lines();
        for (int i = int(lines.size()) - 1; i >= 0; --i)
            if (lines[i].window == window)
                return lines[i];
        return std::nullopt;
    }
};

}

TEST_F(Restriction, BanEndsTheSessionAndForbidsReconnecting)
{
    // Starts as false, so that the true value checked below can only come from the ban.
    Accounts.ShowLoginWindow = false;
    peer.SendCommand(41, notice(0, QString(), 0.0, QStringLiteral("spam"), false));
    // The notice arrives through the socket, so events have to be pumped until it has been
    // handled. The box serves as the sign of that.
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !rig.messageBoxes.isEmpty(); }));
    EXPECT_TRUE(rig.HasLine(QStringLiteral("System"), 38, QStringLiteral("normal")));
    EXPECT_FALSE(c.connectionPart().ReconnectEnabled);
    EXPECT_FALSE(c.connectionPart().Connected);
    EXPECT_EQ(c.connectionPart().ServerSocket, 0u);
    EXPECT_TRUE(Accounts.ShowLoginWindow) << "the account is chosen at the next start";
    ASSERT_EQ(rig.messageBoxes.size(), 1);
    EXPECT_TRUE(rig.messageBoxes[0].startsWith(QStringLiteral("System#38|")));
    // A length of 0.0 days reads as one minute, hence the 1 before the reason. A notice for the
    // whole server has no channel, so its placeholder stays in the text. Text 52 follows after a
    // blank line.
    EXPECT_TRUE(rig.messageBoxes[0].contains(QStringLiteral("|1|spam|%CHAN%\n\nSystem#52|")));
    ASSERT_TRUE(peer.WaitForDisconnect());
    // Nothing brings the connection back until the user asks.
    c.connectionPart().ScheduleReconnect(1, 1, false, false);
    EXPECT_FALSE(c.connectionPart().ReconnectTimerActive());
}

TEST_F(Restriction, BanClosesTheShownLoginDialogWithoutQuitting)
{
    TfChatClient* const formBefore = fChatClient;
    // The rig's client takes the place of the global main form before the dialog is built. The
    // dialog is destroyed before the former pointer is put back.
    fChatClient = rig.client.get();
    auto dialog = std::make_unique<TfAuthorisation>(hvLinks::OfMainForm());
    fAuthorisation = dialog.get();
    dialog->show();
    // While this is true, closing the dialog ends the program. The ban has to clear it before it
    // closes the dialog, or the program would quit along with it.
    ASSERT_TRUE(dialog->CloseQuitsProgram);
    peer.SendCommand(41, notice(0, QString(), 0.0, QStringLiteral("spam"), false));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !rig.messageBoxes.isEmpty(); }));
    EXPECT_FALSE(dialog->CloseQuitsProgram) << "closing the dialog no longer ends the program";
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_FALSE(rig.client->foundationPart().Quitting);
    dialog.reset();
    fChatClient = formBefore;
}

// The dialog exists here but is never shown, so there is nothing to close. The flag must be
// cleared all the same, or a later close would end the program.
TEST_F(Restriction, BanReleasesAHiddenLoginDialog)
{
    auto dialog = std::make_unique<TfAuthorisation>(hvLinks::OfMainForm());
    fAuthorisation = dialog.get();
    peer.SendCommand(41, notice(0, QString(), 0.0, QStringLiteral("spam"), false));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !rig.messageBoxes.isEmpty(); }));
    EXPECT_FALSE(dialog->CloseQuitsProgram);
    EXPECT_FALSE(dialog->isVisible());
}

TEST_F(Restriction, DurationTextPicksDaysHoursOrMinutes)
{
    // Text 45 gives minutes only, 44 hours and minutes, 43 days as well. So 0.5/24 day is 30
    // minutes, 2/24 is 2 hours 0 minutes, and 1.25 is 1 day 6 hours 0 minutes. Zero and negative
    // lengths become one minute. The added 1e-9 day, under a tenth of a millisecond, keeps
    // rounding from dropping a value just below a whole minute. Units a text does not use keep
    // their placeholders.
    struct Case {
        double days;
        const char* text;
    } cases[] = {
        {0.0, "System#45|%SERV%|%CODE%|%PORT%|%PORT%|%DAYS%|%HOURS%|1|r|%CHAN%"},
        {-3.0, "System#45|%SERV%|%CODE%|%PORT%|%PORT%|%DAYS%|%HOURS%|1|r|%CHAN%"},
        {0.5 / 24 + 1e-9, "System#45|%SERV%|%CODE%|%PORT%|%PORT%|%DAYS%|%HOURS%|30|r|%CHAN%"},
        {2.0 / 24 + 1e-9, "System#44|%SERV%|%CODE%|%PORT%|%PORT%|%DAYS%|2|0|r|%CHAN%"},
        {1.25 + 1e-9, "System#43|%SERV%|%CODE%|%PORT%|%PORT%|1|6|0|r|%CHAN%"},
    };
    for (const auto& tc : cases) {
        // Both records are emptied in each pass; otherwise the wait below would end at once on the
        // previous box.
        rig.ClearLines();
        rig.messageBoxes.clear();
        peer.SendCommand(41, notice(3, QString(), tc.days, QStringLiteral("r"), false));
        ASSERT_TRUE(testpeer::PumpUntil([&] { return !rig.messageBoxes.isEmpty(); })) << tc.days;
        // The box of kinds 3 and 4 holds the duration text alone.
        EXPECT_EQ(rig.messageBoxes[0], QString::fromLatin1(tc.text));
    }
    EXPECT_TRUE(c.connectionPart().Connected) << "kinds other than 0 leave the connection alone";
}

TEST_F(Restriction, KindsOneAndFiveShowInChatOrInABox)
{
    peer.SendCommand(41, notice(1, QString(), 1.0, QStringLiteral("r"), true));
    peer.SendCommand(41, notice(5, QString(), 1.0, QStringLiteral("r"), false));
    peer.SendCommand(41, notice(2, QStringLiteral("#main"), 1.0 + 1e-9, QStringLiteral("r"), false));
    peer.SendCommand(41, notice(9, QString(), 1.0, QStringLiteral("r"), false));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return rig.HasLine(QStringLiteral("System"), 41); }));
    // The box is shown once the handler has returned.
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !rig.messageBoxes.isEmpty(); }, 5000)) << "the box never came";
    EXPECT_TRUE(rig.HasLine(QStringLiteral("System"), 39, QStringLiteral("normal")));
    EXPECT_EQ(rig.messageBoxes.size(), 1);
    EXPECT_TRUE(rig.HasLine(QStringLiteral("System"), 40));
    for (const auto& l : rig.Lines()) {
        if (l.index == 41) {
            // The duration text is nested in the channel's line, after the channel name: 1 day, 0
            // hours, 0 minutes. The outer text leaves its own time and reason placeholders
            // unfilled.
            EXPECT_EQ(l.text, QStringLiteral("System#41|%SERV%|%CODE%|%PORT%|%PORT%|%DAYS%|%HOURS%|%MINS%|%REASON%|#main "
                                             "System#43|%SERV%|%CODE%|%PORT%|%PORT%|1|0|0|r|%CHAN%"));
        }
    }
    EXPECT_FALSE(rig.HasLine(QStringLiteral("System"), 42));
    EXPECT_TRUE(c.connectionPart().Connected);
}

TEST_F(Restriction, OnlyKindOneClosesTheBoardAndOnlyUntilItsEnd)
{
    double now = 46000.0;
    // The clock reads the local variable by reference, so the test moves time by changing it. It
    // is counted in days.
    SetVclClock([&] { return now; });
    struct Case {
        int kind;
        double days;
        bool restricted;
    } cases[] = {
        {5, 1.0, false}, {2, 1.0, false}, {3, 1.0, false}, {1, 1.0, true},
    };
    // Kind 1 comes last, because the restriction it leaves behind is the one measured after the
    // loop. The flags are reset in each pass so that no kind inherits the result of the one
    // before.
    for (const Case& k : cases) {
        c.connectionPart().PostingRestricted = c.connectionPart().BoardRestricted = false;
        rig.ClearLines();
        rig.messageBoxes.clear();
        peer.SendCommand(41, notice(k.kind, QString(), k.days, QStringLiteral("r"), true));
        // Either sign will do, since some kinds write a line and others open a box.
        ASSERT_TRUE(testpeer::PumpUntil([&] { return !rig.Lines().isEmpty() || !rig.messageBoxes.isEmpty(); }))
            << k.kind;
        EXPECT_EQ(c.connectionPart().UnderPostingAndBoardRestriction(), k.restricted) << k.kind;
    }
    // The day's restriction holds to its last moment and not past it.
    now += 1.0 - 1e-6;
    EXPECT_TRUE(c.connectionPart().UnderPostingAndBoardRestriction());
    now += 2e-6;
    EXPECT_FALSE(c.connectionPart().UnderPostingAndBoardRestriction());
    // No length, or none that is a number, is the minute the notice shows.
    for (double days : {0.0, -2.0, std::numeric_limits<double>::quiet_NaN()}) {
        rig.ClearLines();
        peer.SendCommand(41, notice(1, QString(), days, QStringLiteral("r"), true));
        ASSERT_TRUE(testpeer::PumpUntil([&] { return !rig.Lines().isEmpty(); }));
        // A day has 1440 minutes, so this is 54 seconds into the one-minute restriction, and the
        // next step makes it 66. Each pass ends with the restriction over, so the next one starts
        // from an open board.
        now += 0.9 / 1440;
        EXPECT_TRUE(c.connectionPart().UnderPostingAndBoardRestriction()) << days;
        now += 0.2 / 1440;
        EXPECT_FALSE(c.connectionPart().UnderPostingAndBoardRestriction()) << days;
    }
    // The clock refers to a local variable and must be taken away before the test returns.
    SetVclClock(nullptr);
}

// The chat line reads markup: the server's channel name and reason stand in it as text, never as a
// link or a style, while the box, which shows plain text, keeps them as they came.
TEST_F(Restriction, TheServersNamesStandAsTextInTheChatLineAndAsTheyCameInTheBox)
{
    const QString link = QStringLiteral("[url=http://x]y[/url]");
    const QString bold = QStringLiteral("[b]c[/b]");
    // U+2060, the word joiner, has no width: behind an opening bracket it breaks the markup tag
    // while the text looks the same to the reader.
    const QString joined = QString(QChar(0x2060));
    peer.SendCommand(41, notice(1, QString(), 1.0, link, true));
    // The only notice here with a channel, so that the channel name is tested as well as the
    // reason.
    peer.SendCommand(41, notice(2, bold, 1.0 + 1e-9, link, false));
    peer.SendCommand(41, notice(5, QString(), 1.0, link, false));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return rig.HasLine(QStringLiteral("System"), 41); }));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !rig.messageBoxes.isEmpty(); }, 5000)) << "the box never came";
    int lines = 0;
    for (const auto& l : rig.Lines()) {
        if (l.index != 39 && l.index != 41)
            continue;
        ++lines;
        EXPECT_FALSE(l.text.contains(QStringLiteral("[url=")) || l.text.contains(QStringLiteral("[b]"))) << l.text.toStdString();
        // Both brackets need the joiner, the one that opens the tag and the one that closes it.
        EXPECT_TRUE(l.text.contains(QStringLiteral("[") + joined + QStringLiteral("url=http://x]y[") + joined + QStringLiteral("/url]")))
            << l.text.toStdString();
        if (l.index == 41)
            EXPECT_TRUE(l.text.contains(QStringLiteral("[") + joined + QStringLiteral("b]c[") + joined + QStringLiteral("/b]")))
                << l.text.toStdString();
    }
    // Without this count the checks in the loop would also pass if neither line had come.
    EXPECT_EQ(lines, 2);
    ASSERT_EQ(rig.messageBoxes.size(), 1);
    EXPECT_TRUE(rig.messageBoxes[0].contains(link)) << rig.messageBoxes[0].toStdString();
    EXPECT_FALSE(rig.messageBoxes[0].contains(joined));
}
