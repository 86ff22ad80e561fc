// The chat windows' notifiers with the real notification program from the program folder,
// reporting to the main window over its program channel: one flashing notifier for each private
// chat (and, when allowed, each other window) with unread text, ended when it is read or no longer
// allowed; and what the user does with one (a click, closing it) on a virtual display.
#include "tests/chat/windows/ChatWindowFixture.h"

#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <csignal>

#include "client/launcher/hvExternalProcesses.h"
#include "platform/NotifierContract.h"
#include "platform/Processes.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPeer.h"
#include "tests/support/VirtualDisplay.h"
#include "client/parts/ChatLines.h"
#include "client/mainform/FoundationPart.h"
#include "client/messages/MessagesPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/mainform/ShellWindowPart.h"
#include "client/parts/ChatSurface.h"

namespace {

class ChannelNotifiers : public ChatWindowTest {
protected:
    void SetUp() override
    {
        ChatWindowTest::SetUp();
        // A notifier's end reaches the main form through its global, as in the program.
        fChatClient = client.get();
        ExternalProcesses.Init();
        client->foundationPart().ProgramFolder = testenv::programFolder();
        ASSERT_TRUE(QFile::exists(client->foundationPart().ProgramFolder + QStringLiteral("halvenor-notify")));
        ASSERT_TRUE(client->shellWindowPart().OpenProgramChannel());
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::TaskbarPrivateChannelNotification, true);
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::TaskbarPublicChannelNotification, false);
    }
    void TearDown() override
    {
        ExternalProcesses.Cleanup();
        client->shellWindowPart().CloseProgramChannel();
        fChatClient = nullptr;
        ChatWindowTest::TearDown();
    }
    static int SlotOf(const QString& window)
    {
        return ExternalProcesses.FindNotifier(notifier::ChatWindowCustomData(window));
    }
    static bool Reported(const QString& window) { return ExternalProcesses.NotifierReported(SlotOf(window)); }
    static bool WaitReported(const QString& window)
    {
        return testpeer::PumpUntil([&] { return Reported(window); }, 20000);
    }
    static bool WaitNoneRunning()
    {
        return testpeer::PumpUntil([] { return ExternalProcesses.RunningCount() == 0; }, 20000);
    }
    // A window that is not current receives text.
    void MarkUnread(const QString& window) { ChanVis.SetIndication(window, 2); }
};

}  // namespace

TEST_F(ChannelNotifiers, APrivateChatWithUnreadTextGetsAFlashingNotifierAChannelOnlyWhenAllowed)
{
    client->chatLines().OpenChatWindow(QStringLiteral("&ann"), ChatWindowOpening::Silent);
    client->chatLines().OpenChatWindow(QStringLiteral("#lobby"), ChatWindowOpening::Silent);
    EXPECT_EQ(ExternalProcesses.RunningCount(), 0) << "nothing unread yet";
    MarkUnread(QStringLiteral("&ann"));
    MarkUnread(QStringLiteral("#lobby"));
    ASSERT_TRUE(WaitReported(QStringLiteral("&ann")));
    EXPECT_LT(SlotOf(QStringLiteral("#lobby")), 0) << "public chats are off";
    EXPECT_EQ(ExternalProcesses.RunningCount(), 1);
    const int slot = SlotOf(QStringLiteral("&ann"));
    EXPECT_TRUE(ExternalProcesses.NotifierFlashing(slot));
    EXPECT_TRUE(ExternalProcesses.NotifierProgramFlashing(slot));

    // Its command line: the window's caption, both windows the main window's channel, flashing.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(ExternalProcesses.NotifierPid(slot)));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    QList<QByteArray> args = cmdline.readAll().split('\0');
    args.removeLast();
    args.removeFirst();
    notifier::sCommandLine expected;
    expected.CustomData = notifier::ChatWindowCustomData(QStringLiteral("&ann"));
    expected.Caption = QStringLiteral("ann");
    expected.DataWindow = client->shellWindowPart().ProgramChannelName;
    expected.PopupWindow = client->shellWindowPart().ProgramChannelName;
    expected.Flash = true;
    QStringList got;
    for (const QByteArray& a : args)
        got << QString::fromUtf8(a);
    EXPECT_EQ(got, notifier::CommandLineArguments(expected));

    // Public chats allowed: the channel gets one too, the private chat keeps its own.
    const qint64 annPid = ExternalProcesses.NotifierPid(slot);
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::TaskbarPublicChannelNotification, true);
    client->chatSurface().UpdateChannelNotifiers();
    ASSERT_TRUE(WaitReported(QStringLiteral("#lobby")));
    EXPECT_EQ(ExternalProcesses.NotifierPid(SlotOf(QStringLiteral("&ann"))), annPid);

    // Private chats no longer allowed: its notifier ends, and that end switches to nothing.
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::TaskbarPrivateChannelNotification, false);
    client->chatSurface().UpdateChannelNotifiers();
    EXPECT_LT(SlotOf(QStringLiteral("&ann")), 0);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !ProcessIsRunning(annPid); }, 20000));
    testpeer::PumpFor(50);
    EXPECT_EQ(ChanVis.GetCurrentName(), QStringLiteral(";sys"));
    EXPECT_TRUE(Reported(QStringLiteral("#lobby")));
}

// An installed client's notification program lies with the companions, apart from its data: it
// is started from there.
TEST_F(ChannelNotifiers, TheNotifierStartsFromTheCompanionFolder)
{
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    client->foundationPart().ProgramFolder = data.path() + QLatin1Char('/');
    client->foundationPart().CompanionFolder = testenv::programFolder();
    client->chatLines().OpenChatWindow(QStringLiteral("&ann"), ChatWindowOpening::Silent);
    MarkUnread(QStringLiteral("&ann"));
    ASSERT_TRUE(WaitReported(QStringLiteral("&ann")));
    QFileInfo exe(QStringLiteral("/proc/%1/exe").arg(ExternalProcesses.NotifierPid(SlotOf(QStringLiteral("&ann")))));
    EXPECT_EQ(exe.canonicalFilePath(), QFileInfo(testenv::programFolder() + QStringLiteral("halvenor-notify")).canonicalFilePath());
    client->foundationPart().CompanionFolder.clear();
}

TEST_F(ChannelNotifiers, ReadingTheChatEndsItsNotifier)
{
    client->chatLines().OpenChatWindow(QStringLiteral("&ann"), ChatWindowOpening::Silent);
    MarkUnread(QStringLiteral("&ann"));
    ASSERT_TRUE(WaitReported(QStringLiteral("&ann")));
    client->chatLines().SwitchChatWindow(QStringLiteral("&ann"), false);
    EXPECT_LT(SlotOf(QStringLiteral("&ann")), 0);
    ASSERT_TRUE(WaitNoneRunning());
    EXPECT_EQ(ChanVis.GetCurrentName(), QStringLiteral("&ann"));
}

TEST_F(ChannelNotifiers, TheCurrentChatCountsWhileItsUnreadMarkIsSet)
{
    client->chatLines().OpenChatWindow(QStringLiteral("&ann"), ChatWindowOpening::Silent);
    client->chatLines().SwitchChatWindow(QStringLiteral("&ann"), false);
    EXPECT_LT(SlotOf(QStringLiteral("&ann")), 0);
    client->chatSurface().SetCurrentWindowUnread(true);
    ASSERT_TRUE(WaitReported(QStringLiteral("&ann")));
    client->chatSurface().SetCurrentWindowUnread(false);
    EXPECT_LT(SlotOf(QStringLiteral("&ann")), 0);
    ASSERT_TRUE(WaitNoneRunning());
}

TEST_F(ChannelNotifiers, NothingStartsWhileTheUnreadListIsLoading)
{
    client->chatLines().OpenChatWindow(QStringLiteral("&ann"), ChatWindowOpening::Silent);
    client->messagesPart().UnreadChatsLoading = true;
    MarkUnread(QStringLiteral("&ann"));
    EXPECT_LT(SlotOf(QStringLiteral("&ann")), 0);
    EXPECT_EQ(ExternalProcesses.RunningCount(), 0);
    client->messagesPart().UnreadChatsLoading = false;
    client->chatSurface().UpdateChannelNotifiers();
    ASSERT_TRUE(WaitReported(QStringLiteral("&ann")));
}

TEST_F(ChannelNotifiers, ANotifierThatEndsAbnormallySwitchesToNothing)
{
    client->chatLines().OpenChatWindow(QStringLiteral("&ann"), ChatWindowOpening::Silent);
    MarkUnread(QStringLiteral("&ann"));
    ASSERT_TRUE(WaitReported(QStringLiteral("&ann")));
    ASSERT_EQ(::kill(pid_t(ExternalProcesses.NotifierPid(SlotOf(QStringLiteral("&ann")))), SIGKILL), 0);
    ASSERT_TRUE(WaitNoneRunning());
    EXPECT_EQ(ChanVis.GetCurrentName(), QStringLiteral(";sys"));
    // The next update stands a new one for the chat, still unread.
    client->chatSurface().UpdateChannelNotifiers();
    ASSERT_TRUE(WaitReported(QStringLiteral("&ann")));
}

// ---- on a display: the user's click and dismissal, on the separately started program ----

namespace {

class ChannelNotifiersOnDisplay : public ChannelNotifiers {
protected:
    void SetUp() override
    {
        ChannelNotifiers::SetUp();
        if (HasFatalFailure())
            return;
        if (!displayUp)
            GTEST_SKIP() << "no Xvfb to show the notifier on";
    }
    // Marks the private chat unread, its notifier starting on the display; its window.
    unsigned long UnreadOnDisplay(const QString& window, const QString& caption)
    {
        client->chatLines().OpenChatWindow(window, ChatWindowOpening::Silent);
        {
            testx11::ProgramsOnDisplay scope(display);
            MarkUnread(window);
        }
        if (!WaitReported(window))
            return 0;
        const qint64 pid = ExternalProcesses.NotifierPid(SlotOf(window));
        unsigned long w = 0;
        testpeer::PumpUntil([&] { return (w = display.FindWindow(pid, caption)) != 0; }, 10000);
        return w;
    }
    // One display for the suite: starting a server costs more than a test should.
    static void SetUpTestSuite()
    {
        sharedDisplay = new testx11::VirtualDisplay;
        displayUp = sharedDisplay->Start();
        // A desktop with a taskbar: the notifiers stand as its buttons, which the tests restore.
        if (displayUp)
            sharedDisplay->ShowTaskbar();
    }
    static void TearDownTestSuite()
    {
        delete sharedDisplay;
        sharedDisplay = nullptr;
    }
    static inline testx11::VirtualDisplay* sharedDisplay = nullptr;
    static inline bool displayUp = false;
    testx11::VirtualDisplay& display = *sharedDisplay;
};

}  // namespace

TEST_F(ChannelNotifiersOnDisplay, AClickSwitchesToTheChatWhichEndsTheNotifier)
{
    const unsigned long button = UnreadOnDisplay(QStringLiteral("&ann"), QStringLiteral("ann"));
    ASSERT_NE(button, 0u);
    const qint64 pid = ExternalProcesses.NotifierPid(SlotOf(QStringLiteral("&ann")));
    client->showMinimized();
    ASSERT_TRUE(display.RestoreFromTaskbar(button));
    ASSERT_TRUE(testpeer::PumpUntil([] { return ChanVis.GetCurrentName() == QStringLiteral("&ann"); }, 10000));
    // Read now: the client ends its notifier, which takes the quit.
    EXPECT_LT(SlotOf(QStringLiteral("&ann")), 0);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !ProcessIsRunning(pid); }, 10000));
    EXPECT_EQ(ExternalProcesses.RunningCount(), 0);
}

TEST_F(ChannelNotifiersOnDisplay, ClosingTheNotifierIsTheUsersDismissalAndSwitchesToTheChat)
{
    const unsigned long button = UnreadOnDisplay(QStringLiteral("&ann"), QStringLiteral("ann"));
    ASSERT_NE(button, 0u);
    display.RequestClose(button);
    ASSERT_TRUE(testpeer::PumpUntil([] { return ChanVis.GetCurrentName() == QStringLiteral("&ann"); }, 10000));
    EXPECT_TRUE(WaitNoneRunning());
}
