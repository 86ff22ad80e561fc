// The message notifiers with the real notification program from the program folder, reporting
// to the main window over its program channel: one notifier for each of the newest messages,
// flashing while unread, ended when its message goes; and a notifier that ends any other way than
// by the user's dismissal (killed, crashed, refused by the channel, not there at all) never
// removes its message.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <fcntl.h>
#include <csignal>
#include <unistd.h>

#include "client/launcher/hvExternalProcesses.h"
#include "platform/NotifierContract.h"
#include "platform/Processes.h"
#include "platform/ProgramChannel.h"
#include "tests/messages/MessagesFixture.h"
#include "tests/support/TestPeer.h"
#include "tests/support/VirtualDisplay.h"
#include "client/mainform/FoundationPart.h"
#include "client/messages/MessagesPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/mainform/ShellWindowPart.h"

namespace {

using msgtest::Packed;

struct MessageNotifiers : MessagesTest {
    void SetUp() override
    {
        MessagesTest::SetUp();
        ExternalProcesses.Init();
        client->foundationPart().ProgramFolder = testenv::programFolder();
        ASSERT_TRUE(QFile::exists(client->foundationPart().ProgramFolder + QStringLiteral("halvenor-notify")));
        ASSERT_TRUE(client->shellWindowPart().OpenProgramChannel());
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::MessageNotificationCount, 5);
    }
    void TearDown() override
    {
        ExternalProcesses.Cleanup();
        client->shellWindowPart().CloseProgramChannel();
        MessagesTest::TearDown();
    }
    // Message i (1-based) from ann, stored unread or read.
    qint32 Add(int i, bool read = false)
    {
        ReceivedMessageStore.AddMessage(QStringLiteral("ann"), Packed({QStringLiteral("m%1").arg(i)}), -1, read ? 1 : 0, 1,
                              QByteArray(), QByteArray(), 46000 + i);
        return ReceivedMessages.At(ReceivedMessages.Count - 1).Id;
    }
    // The user closes the message in the window, which deletes it.
    static void Close(qint32 id)
    {
        fMessages->ShowMessageById(quint32(id));
        fMessages->CloseCurrentMessage(false);
    }
    static int SlotOf(qint32 id) { return ExternalProcesses.FindNotifier(notifier::MessageCustomData(id)); }
    static bool Reported(qint32 id) { return ExternalProcesses.NotifierReported(SlotOf(id)); }
    // Notifiers standing for a message (one the client ended stands for nothing while it goes).
    static int Notifiers()
    {
        int n = 0;
        for (int i = 0; i < hvExternalProcesses::kSlots; ++i)
            n += !ExternalProcesses.NotifierCustomData(i).isEmpty();
        return n;
    }
    static bool AllReported(const QList<qint32>& ids)
    {
        for (qint32 id : ids)
            if (!Reported(id))
                return false;
        return true;
    }
};

TEST_F(MessageNotifiers, TheNewestMessagesGetRunningNotifiersWithTheirCommandLine)
{
    QList<qint32> ids;
    for (int i = 1; i <= 8; ++i)
        ids << Add(i, i == 6);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return AllReported(ids.mid(3)); }, 20000));
    EXPECT_EQ(Notifiers(), 5);
    for (int i = 0; i < 3; ++i)
        EXPECT_LT(SlotOf(ids[i]), 0) << "message " << i + 1;
    // Flashing exactly while unread (message 6 was stored read).
    for (int i = 3; i < 8; ++i)
        EXPECT_EQ(ExternalProcesses.NotifierFlashing(SlotOf(ids[i])), i != 5) << "message " << i + 1;

    // The program got its arguments one by one, the caption in hexadecimal, and no token on the
    // command line.
    const qint64 pid = ExternalProcesses.NotifierPid(SlotOf(ids[7]));
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(pid));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    QList<QByteArray> args = cmdline.readAll().split('\0');
    args.removeLast();
    args.removeFirst();
    notifier::sCommandLine expected;
    expected.CustomData = notifier::MessageCustomData(ids[7]);
    expected.Caption = QStringLiteral("Message from ann");
    expected.DataWindow = client->shellWindowPart().ProgramChannelName;
    expected.PopupWindow = QStringLiteral("fMessages");
    expected.Flash = true;
    QStringList want = notifier::CommandLineArguments(expected);
    QStringList got;
    for (const QByteArray& a : args)
        got << QString::fromUtf8(a);
    EXPECT_EQ(got, want);
    EXPECT_FALSE(got.join(' ').contains(QString::fromLatin1(client->shellWindowPart().ProgramChannelToken)));
}

TEST_F(MessageNotifiers, ReadingStopsTheFlashingDeletingMovesTheWindowOfNotifiers)
{
    QList<qint32> ids;
    for (int i = 1; i <= 8; ++i)
        ids << Add(i);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return AllReported(ids.mid(3)); }, 20000));
    const qint64 pid7 = ExternalProcesses.NotifierPid(SlotOf(ids[6]));

    // Reading message 7 stops its notifier's flashing without ending it.
    fMessages->ShowMessageById(quint32(ids[6]));
    fMessages->MarkCurrentRead();
    EXPECT_FALSE(ExternalProcesses.NotifierFlashing(SlotOf(ids[6])));
    EXPECT_EQ(ExternalProcesses.NotifierPid(SlotOf(ids[6])), pid7);

    // Deleting message 8 ends its notifier (the message gone by the client's own hand) and
    // starts one for message 3.
    const qint64 pid8 = ExternalProcesses.NotifierPid(SlotOf(ids[7]));
    Close(ids[7]);
    EXPECT_LT(SlotOf(ids[7]), 0);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Reported(ids[2]) && !ProcessIsRunning(pid8); }, 20000));
    EXPECT_EQ(ReceivedMessages.Count, 7);

    // A count of 0 ends them all.
    client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::MessageNotificationCount, 0);
    client->messagesPart().UpdateMessageNotifiers();
    EXPECT_EQ(Notifiers(), 0);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return ExternalProcesses.RunningCount() == 0; }, 20000));
    EXPECT_EQ(ReceivedMessages.Count, 7);
}

TEST_F(MessageNotifiers, ANotifierThatEndsAbnormallyLeavesItsMessage)
{
    const struct {
        const char* name;
        int signal;
    } cases[] = {{"killed", SIGKILL}, {"crashed", SIGSEGV}, {"terminated", SIGTERM}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        const qint32 id = Add(1);
        ASSERT_TRUE(testpeer::PumpUntil([&] { return Reported(id); }, 20000));
        const qint64 pid = ExternalProcesses.NotifierPid(SlotOf(id));
        ASSERT_EQ(::kill(pid_t(pid), k.signal), 0);
        ASSERT_TRUE(testpeer::PumpUntil([&] { return ExternalProcesses.RunningCount() == 0; }, 20000));
        EXPECT_GE(ReceivedMessages.FindById(id), 0);
        // The next update stands a new notifier for it.
        client->messagesPart().UpdateMessageNotifiers();
        ASSERT_TRUE(testpeer::PumpUntil([&] { return Reported(id); }, 20000));
        EXPECT_NE(ExternalProcesses.NotifierPid(SlotOf(id)), pid);
        // Closed by the user in the window: the client ends its notifier.
        Close(id);
        ASSERT_TRUE(testpeer::PumpUntil([&] { return ExternalProcesses.RunningCount() == 0; }, 20000));
    }
}

TEST_F(MessageNotifiers, ANotifierThatCannotStartOrReportLeavesItsMessage)
{
    // Not in the program folder.
    QTemporaryDir empty;
    client->foundationPart().ProgramFolder = empty.path() + QLatin1Char('/');
    const qint32 id = Add(1);
    client->messagesPart().UpdateMessageNotifiers();
    testpeer::PumpFor(200);
    EXPECT_EQ(ExternalProcesses.RunningCount(), 0);
    EXPECT_GE(ReceivedMessages.FindById(id), 0);

    // There, but the channel refuses it (the token it got is not the window's): it ends at once
    // with its own code, never having reported.
    client->foundationPart().ProgramFolder = testenv::programFolder();
    const QByteArray token = client->shellWindowPart().ProgramChannelToken;
    client->shellWindowPart().ProgramChannelToken = NewProgramChannelToken();
    client->messagesPart().UpdateMessageNotifiers();
    client->shellWindowPart().ProgramChannelToken = token;
    ASSERT_GE(SlotOf(id), 0);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return ExternalProcesses.RunningCount() == 0; }, 20000));
    EXPECT_GE(ReceivedMessages.FindById(id), 0);
}

TEST_F(MessageNotifiers, OnlyTheUsersDismissalRemovesTheMessage)
{
    // The end of a notifier that reported: the user's dismissal exactly when it ended normally
    // with the dismissal code.
    const struct {
        bool reported;
        QProcess::ExitStatus status;
        int code;
        bool dismissal;
    } cases[] = {
        {true, QProcess::NormalExit, notifier::Dismissed, true},
        {false, QProcess::NormalExit, notifier::Dismissed, false},
        {true, QProcess::CrashExit, notifier::Dismissed, false},
        {true, QProcess::NormalExit, notifier::CannotReachClient, false},
        {true, QProcess::NormalExit, notifier::QuitByClient, false},
        {true, QProcess::NormalExit, -1, false},
    };
    for (const auto& k : cases)
        EXPECT_EQ(hvExternalProcesses::EndIsDismissal(k.reported, k.status, k.code), k.dismissal)
            << k.reported << " " << k.status << " " << k.code;

    // What a dismissal does: the message goes.
    const qint32 keep = Add(1);
    const qint32 gone = Add(2);
    hvExternalProcesses::RelayResult(notifier::MessageCustomData(gone));
    EXPECT_LT(ReceivedMessages.FindById(gone), 0);
    EXPECT_GE(ReceivedMessages.FindById(keep), 0);
}

TEST_F(MessageNotifiers, SlotsOutsideTheLauncherAreNoNotifiers)
{
    const qint32 id = Add(1);
    client->messagesPart().UpdateMessageNotifiers();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Reported(id); }, 20000));
    // One step past either end of the slots: nothing is read there, and nothing is sent.
    for (int slot : {-1, hvExternalProcesses::kSlots}) {
        SCOPED_TRACE(slot);
        EXPECT_FALSE(ExternalProcesses.IsNotifier(slot));
        EXPECT_TRUE(ExternalProcesses.NotifierCustomData(slot).isEmpty());
        EXPECT_FALSE(ExternalProcesses.NotifierFlashing(slot));
        EXPECT_FALSE(ExternalProcesses.NotifierReported(slot));
        EXPECT_EQ(ExternalProcesses.NotifierPid(slot), 0);
        ExternalProcesses.SetNotifierFlashing(slot, true);
        ExternalProcesses.EndNotifier(slot);
    }
    EXPECT_TRUE(Reported(id));
    EXPECT_GE(ReceivedMessages.FindById(id), 0);
}

TEST_F(MessageNotifiers, AStartedReportFromAnotherProcessIsIgnored)
{
    const qint32 id = Add(1);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return SlotOf(id) >= 0; }));
    const int slot = SlotOf(id);
    const qint64 pid = ExternalProcesses.NotifierPid(slot);
    // Someone else claims to be the notifier of that message, before or after the real one.
    ExternalProcesses.NotifierStarted(notifier::MessageCustomData(id), quint32(pid + 1));
    EXPECT_FALSE(ExternalProcesses.NotifierReported(slot));
    ExternalProcesses.NotifierStarted(notifier::MessageCustomData(id + 1000), quint32(pid));
    EXPECT_FALSE(ExternalProcesses.NotifierReported(slot));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Reported(id); }, 20000));
}

TEST_F(MessageNotifiers, TheProgramInheritsNoDescriptorOfTheClient)
{
    // A descriptor the client opened without close-on-exec.
    QTemporaryDir dir;
    const QByteArray path = QFile::encodeName(dir.filePath(QStringLiteral("open-in-client")));
    const int fd = ::open(path.constData(), O_CREAT | O_RDWR, 0600);
    ASSERT_GE(fd, 0);
    const qint32 id = Add(1);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return Reported(id); }, 20000));
    const qint64 pid = ExternalProcesses.NotifierPid(SlotOf(id));
    QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    const QStringList entries = fds.entryList(QDir::NoDotAndDotDot | QDir::AllEntries | QDir::System);
    ASSERT_FALSE(entries.isEmpty());
    for (const QString& e : entries) {
        const QString target = QFile::symLinkTarget(fds.filePath(e));
        EXPECT_NE(target, QString::fromLocal8Bit(path)) << "descriptor " << e.toStdString();
        if (e.toInt() <= 2) {
            EXPECT_EQ(target, QStringLiteral("/dev/null")) << "descriptor " << e.toStdString();
        }
    }
    ::close(fd);
}

// ---- on a display: the user's click and dismissal, on the separately started program ----

struct MessageNotifiersOnDisplay : MessageNotifiers {
    void SetUp() override
    {
        MessageNotifiers::SetUp();
        if (HasFatalFailure())
            return;
        if (!displayUp)
            GTEST_SKIP() << "no Xvfb to show the notifier on";
    }
    // Message i from ann, its notifier started on the display; the notifier's window.
    unsigned long AddOnDisplay(int i, qint32& id)
    {
        // (The notifier may start a moment after the message is stored: the display stays named
        // until it has reported.)
        testx11::ProgramsOnDisplay scope(display);
        id = Add(i);
        if (!testpeer::PumpUntil([&] { return Reported(id); }, 20000))
            return 0;
        const qint64 pid = ExternalProcesses.NotifierPid(SlotOf(id));
        unsigned long w = 0;
        testpeer::PumpUntil([&] { return (w = display.FindWindow(pid, QStringLiteral("Message from ann"))) != 0; }, 10000);
        return w;
    }
    // One display for the suite: starting a server costs more than a test should.
    static void SetUpTestSuite()
    {
        sharedDisplay = new testx11::VirtualDisplay;
        displayUp = sharedDisplay->Start();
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

// The user's click, either way a desktop offers it: restoring the notifier from its taskbar
// button, or a click on the notifier's window itself where the desktop shows it open.
struct MessageNotifierClicks : MessageNotifiersOnDisplay, ::testing::WithParamInterface<bool> {};

TEST_P(MessageNotifierClicks, AClickShowsTheMessageAndTheNotifierStays)
{
    const bool openWindow = GetParam();
    qint32 other = 0, id = 0;
    ASSERT_NE(AddOnDisplay(1, other), 0u);
    const unsigned long button = AddOnDisplay(2, id);
    ASSERT_NE(button, 0u);
    fMessages->ShowMessageById(quint32(other));
    fMessages->hide();
    const qint64 pid = ExternalProcesses.NotifierPid(SlotOf(id));
    if (openWindow) {
        ASSERT_TRUE(display.ClickWindow(button));
    } else {
        ASSERT_TRUE(display.RestoreFromTaskbar(button));
    }
    ASSERT_TRUE(testpeer::PumpUntil([] { return fMessages->isVisible(); }, 10000));
    EXPECT_EQ(ReceivedMessages.At(ReceivedMessages.Current).Id, id);
    // Shown in the active window, the message is read: the program, which has just sent its
    // click, takes the client's stop at once.
    ASSERT_TRUE(testpeer::PumpUntil([&] { return ReceivedMessages.At(ReceivedMessages.Current).Read != 0; }, 5000));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !ExternalProcesses.NotifierProgramFlashing(SlotOf(id)); }, 5000));
    // The click removes nothing: the message and its notifier stay.
    testpeer::PumpFor(200);
    EXPECT_GE(ReceivedMessages.FindById(id), 0);
    EXPECT_EQ(ExternalProcesses.NotifierPid(SlotOf(id)), pid);
    EXPECT_TRUE(ProcessIsRunning(pid));
}

INSTANTIATE_TEST_SUITE_P(Ways, MessageNotifierClicks, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "openWindow" : "taskbarButton"); });

TEST_F(MessageNotifiersOnDisplay, ClosingTheNotifierDeletesItsMessageOnly)
{
    qint32 keep = 0, gone = 0;
    ASSERT_NE(AddOnDisplay(1, keep), 0u);
    const unsigned long button = AddOnDisplay(2, gone);
    ASSERT_NE(button, 0u);
    display.RequestClose(button);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return ReceivedMessages.FindById(gone) < 0; }, 10000));
    EXPECT_GE(ReceivedMessages.FindById(keep), 0);
    EXPECT_TRUE(Reported(keep));
}

}  // namespace
