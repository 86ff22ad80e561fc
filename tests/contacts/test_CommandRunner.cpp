// The user-list command runner: one pending command run on the next tick, and the packets of the
// deferred commands byte for byte.
#include "tests/contacts/ContactsFixture.h"

#include <QComboBox>
#include <QFile>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

#include "client/contacts/tULExec.h"
#include "client/shell/DesktopOpen.h"
#include "client/contacts/ContactsPart.h"
#include "client/mainform/FoundationPart.h"
#include "client/parts/LanguageTexts.h"
#include "client/protocol/ConnectionPart.h"
#include "client/shell/ShellSettingsPart.h"

namespace {

// Each test puts a command number and its packed name list into the contacts part, has a timer
// tick run it, then reads the outcome from the packets recorded by number and the message box
// texts. The tick comes from a direct call to the timer method or from the event loop. SetUp
// brings bob and carol online; names such as nobody are left offline to show what happens to users
// who aren't found. Where a command opens a modal dialog, the click that closes it must be
// scheduled before the tick.
class CommandRunnerTest : public ContactsTest {
protected:
    void SetUp() override {
        ContactsTest::SetUp();
        Online(QStringLiteral("bob"));
        Online(QStringLiteral("carol"));
    }
};

TEST_F(CommandRunnerTest, OnlyTheLastCommandQueuedBeforeATickRuns) {
    client->contactsPart().QueueUserListCommand(17, PackUserListCommand({QStringLiteral("bob")}, QByteArray(), QString()));
    client->contactsPart().QueueUserListCommand(15, PackUserListCommand({QStringLiteral("carol")}, QByteArray(), QString()));
    client->contactsPart().tULExecTimer();
    // The second tick finds nothing pending: a command is used up when it runs, so carol's packet
    // must not go out twice.
    client->contactsPart().tULExecTimer();
    // Command 17 would send packet 203, so none here means bob's command was replaced, not merely
    // delayed.
    EXPECT_TRUE(SentWith(203).empty());
    ASSERT_EQ(SentWith(212).size(), 1u);
    EXPECT_EQ(SentWith(212)[0].second, PackStringW8(QStringLiteral("carol")));
}

TEST_F(CommandRunnerTest, TheTimerRunsTheCommandOutsideTheCaller) {
    client->contactsPart().QueueUserListCommand(15, PackUserListCommand({QStringLiteral("bob")}, QByteArray(), QString()));
    // Queuing must send nothing by itself; the packet may leave after control has returned to the
    // event loop.
    EXPECT_TRUE(SentWith(212).empty());
    // Waits at most 200 times 5 ms, about a second, and stops as soon as the packet is there. The
    // wait has to process events, or the timer could not fire.
    for (int i = 0; i < 200 && SentWith(212).empty(); ++i) QTest::qWait(5);
    EXPECT_EQ(SentWith(212).size(), 1u);
}

TEST_F(CommandRunnerTest, EmptyDataOrACountOfZeroDoesNothing) {
    client->contactsPart().QueueUserListCommand(15, QByteArray());
    client->contactsPart().tULExecTimer();
    // A complete name follows the count of zero, so the runner has to go by the count and not by
    // the bytes that are left.
    client->contactsPart().QueueUserListCommand(15, U24ToBin(0) + PackStringW8(QStringLiteral("bob")));
    client->contactsPart().tULExecTimer();
    EXPECT_TRUE(SentWith(212).empty());
}

TEST_F(CommandRunnerTest, RulesInformationAsksTheServerAndWaitsForItsAnswer) {
    Run(17, {QStringLiteral("bob")});
    ASSERT_EQ(SentWith(203).size(), 1u);
    EXPECT_EQ(SentWith(203)[0].second, ByteToBin(0) + PackStringW8(QStringLiteral("bob")));
    EXPECT_TRUE(fIgnoreInformation->isVisible());
    // The dialog opens at once, but its text area stays hidden while the server's answer is
    // outstanding.
    EXPECT_FALSE(fIgnoreInformation->mIgnoreInformation->isVisible());
    Run(17, {QStringLiteral("nobody")});
    // The count is still 1 from bob's request: a user who isn't online causes no packet.
    EXPECT_EQ(SentWith(203).size(), 1u);
}

TEST_F(CommandRunnerTest, ScreenRequestChecksServerAndClientVersions) {
    // The server version is checked as well as the client's: at 583 the request ends in a message
    // box and no packet.
    client->connectionPart().NoteServerVersion(583);
    Run(26, {QStringLiteral("bob")});
    EXPECT_TRUE(SentWith(197).empty());
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_EQ(boxes[0], client->languageTexts().GetLangString(QStringLiteral("System"), 33));
    // With the server at 600 the client version alone decides. 583 is refused and 584 passes,
    // which pins the limit from both sides.
    client->connectionPart().NoteServerVersion(600);
    ChatUsers.At(ChatUsers.FindByName(QStringLiteral("bob")))->ClientVersion = 583;
    Run(26, {QStringLiteral("bob")});
    EXPECT_TRUE(SentWith(197).empty());
    ASSERT_EQ(boxes.size(), 2);
    EXPECT_TRUE(boxes[1].contains(QStringLiteral("5.85")));
    ChatUsers.At(ChatUsers.FindByName(QStringLiteral("bob")))->ClientVersion = 584;
    Run(26, {QStringLiteral("bob")});
    ASSERT_EQ(SentWith(197).size(), 1u);
    EXPECT_EQ(SentWith(197)[0].second, ByteToBin(0) + PackStringW8(QStringLiteral("bob")));
}

TEST_F(CommandRunnerTest, SpeakerNeedsARecentClient) {
    ChatUsers.At(ChatUsers.FindByName(QStringLiteral("bob")))->ClientVersion = 593;
    Run(30, {QStringLiteral("bob")});
    ASSERT_EQ(boxes.size(), 1);
    EXPECT_TRUE(boxes[0].contains(QStringLiteral("5.92")));
    EXPECT_TRUE(SentWith(198).empty());
}

TEST_F(CommandRunnerTest, GroupCallSendsItsEntriesEvenWhenNoneCouldBeCalled) {
    client->foundationPart().OwnUserFlags = 0x11;
    client->connectionPart().LocalIpText = "127.0.0.1";
    client->connectionPart().ConnSettings.Client_UDP_port = 0;
    Run(4, {QStringLiteral("bob"), QStringLiteral("carol"), QStringLiteral("offline")});
    ASSERT_EQ(SentWith(214).size(), 1u);
    // The leading 3 is not the number of names: the next test gets the same two bytes from 33
    // names. The packet goes out even though it holds no call entry.
    EXPECT_EQ(SentWith(214)[0].second, ByteToBin(3) + ByteToBin(0));
}

TEST_F(CommandRunnerTest, GroupCallConsidersOnlyTheFirst32PositionsAndCallsTheOwnNameDirectly) {
    client->foundationPart().OwnUserFlags = 0x11;
    client->connectionPart().LocalIpText = "127.0.0.1";
    client->connectionPart().ConnSettings.Client_UDP_port = 0;
    Online(QStringLiteral("me"));
    QStringList names;
    // The unknown names x0 to x31 fill positions 0 to 31. The limit counts positions in the
    // selection, not users found, so these use it up although none of them is online.
    for (int i = 0; i < 32; ++i) names << QStringLiteral("x%1").arg(i);
    names << QStringLiteral("me");   // position 32: not considered
    Run(4, names);
    ASSERT_EQ(SentWith(214).size(), 1u);
    EXPECT_EQ(SentWith(214)[0].second, ByteToBin(3) + ByteToBin(0));
    Run(4, {QStringLiteral("me")});
    ASSERT_EQ(SentWith(214).size(), 2u);
    const QByteArray one = SentWith(214)[1].second;
    // The name packs into 5 bytes, a length byte and two 2-byte characters, so these 7 bytes are
    // the leading byte, the name and the byte 4. The last 4 bytes are checked by size alone: 1 + 5
    // + 1 + 4 = 11.
    EXPECT_EQ(one.left(1 + 1 + 4 + 1), ByteToBin(0) + PackStringW8(QStringLiteral("me")) + ByteToBin(4));
    EXPECT_EQ(one.size(), 1 + 5 + 1 + 4);
}

TEST_F(CommandRunnerTest, DeleteUsesTheChannelCapturedAtTheRightClick) {
    hvUserPopupMenu& m = UserPopupMenus[2];
    m.Build(2, client);
    m.Targets.Names = {QStringLiteral("bob")};
    m.Targets.Channel = QStringLiteral("#first");
    m.Targets.MessageNumber = 0x1234;
    m.Targets.MessageExcerpt = QStringLiteral("  rude words  ");
    // Channel, message number and excerpt are fixed by this click, while the command itself waits
    // for the tick.
    m.OnItemClick(19);
    // Another right click elsewhere before the command runs does not move the delete.
    m.Targets.Channel = QStringLiteral("#other");
    // Must be set up before the tick, which does not return until the reason box is closed.
    WhenModal([] {
        // With a history file the box offers the earlier reasons in its drop-down.
        fInputBox->cbText->setEditText(QStringLiteral("spam"));
        QTest::mouseClick(fInputBox->btOK, Qt::LeftButton);
    });
    client->contactsPart().tULExecTimer();
    ASSERT_EQ(SentWith(243).size(), 1u);
    // Order in the packet: channel, message number, reason, excerpt. The excerpt arrives without
    // its outer spaces.
    EXPECT_EQ(SentWith(243)[0].second, PackStringW8(QStringLiteral("#first")) + WordToBin(0x1234) +
                                           PackStringW8(QStringLiteral("spam")) +
                                           PackStringW8(QStringLiteral("rude words")));
    EXPECT_TRUE(QFile::exists(root + QStringLiteral("Config/DeleteMessageReasonList.txt")));
}

TEST_F(CommandRunnerTest, DeleteCancelledSendsNothing) {
    // Supplies the message without going through a menu, so there is something to delete and the
    // Cancel click alone explains the missing packet.
    client->contactsPart().CaptureClickedMessage(QStringLiteral("#first"), 7, QStringLiteral("x"));
    WhenModal([] { QTest::mouseClick(fInputBox->btCancel, Qt::LeftButton); });
    Run(19, {QStringLiteral("bob")});
    EXPECT_TRUE(SentWith(243).empty());
}

TEST_F(CommandRunnerTest, ExternalCommandLineIsSplitAndValuesStayInsideOneArgument) {
    struct Case {
        const char* line;
        const char* name;
        QStringList expected;
    };
    // Spaces in the line separate arguments unless quoted, while spaces in an inserted value
    // don't. A placeholder is replaced at its first place only: in the second case the later
    // %NAME% stays as written. A blank line gives an empty list, so there is no program to start.
    const Case cases[] = {
        {"ping -c 1 %IP%", "bob", {"ping", "-c", "1", "127.0.0.1"}},
        {"tool \"%NAME%\" %NAME%", "a b", {"tool", "a b", "%NAME%"}},
        {"tool --user=%LOGIN% %NICK%", "x; rm -rf ~", {"tool", "--user=x; rm -rf ~", "x; rm -rf ~"}},
        {"tool %NAME%", "$(reboot) `id` | cat", {"tool", "$(reboot) `id` | cat"}},
        {"", "bob", {}},
        {"   ", "bob", {}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(BuildExternalCommand(QString::fromUtf8(c.line), QString::fromUtf8(c.name), QStringLiteral("127.0.0.1")),
                  c.expected)
            << c.line;
}

TEST_F(CommandRunnerTest, ExternalCommandStartsTheProgramWithoutAShell) {
    // Read by a shell, this name would create HACKED and HACKED2. Passed as plain text it is just
    // part of one odd file name.
    const QString hostile = QStringLiteral("eve; touch HACKED $(touch HACKED2)");
    Online(hostile);
    client->shellSettingsPart().ExternalCommands[0].Command = QStringLiteral("touch ") + root + QStringLiteral("out-%NAME%");
    // Command 10 runs entry 0 of the external commands, and 11 below runs entry 1.
    Run(10, {hostile});
    const QString expected = root + QStringLiteral("out-") + hostile;
    // The program runs as a separate process, so its file may appear late; the wait ends after
    // about two seconds at most.
    for (int i = 0; i < 400 && !QFile::exists(expected); ++i) QTest::qWait(5);
    EXPECT_TRUE(QFile::exists(expected));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("HACKED"))));
    EXPECT_FALSE(QFile::exists(QDir::current().filePath(QStringLiteral("HACKED2"))));
    // An offline user gets nothing.
    client->shellSettingsPart().ExternalCommands[1].Command = QStringLiteral("touch ") + root + QStringLiteral("offline");
    Run(11, {QStringLiteral("nobody")});
    // A file that must not appear can't be polled for, so a fixed pause gives a wrongly started
    // program time to create it.
    QTest::qWait(200);
    EXPECT_FALSE(QFile::exists(root + QStringLiteral("offline")));
}

TEST_F(CommandRunnerTest, ReceivedFilesFolderOpensPerUser) {
    QStringList opened;
    desktopopen::SetHook([&](const QString& t) { opened << t; });
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::ReceivedFilesDirectory, root + QStringLiteral("Received/"));
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::DivideFilesFromDifferentUsers, true);
    Run(20, {QStringLiteral("bob")});
    // The hook refers to the local list, so it has to be removed before the test returns.
    desktopopen::SetHook(nullptr);
    EXPECT_EQ(opened, QStringList{root + QStringLiteral("Received/bob/")});
}

}  // namespace
