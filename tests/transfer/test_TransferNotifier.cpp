// The transfers' notifier: the real program from the program folder, started by the transfer
// window through the launcher as the client starts it, reporting to the main window over its
// program channel. An incoming offer starts it flashing with the window hidden; a second start
// only stops the flashing; the caption follows the window's; the user's click brings up the
// window; closing the button closes the window or declines the offer; the client's own stop ends
// it without taking that for the user's choice. What the user does with the button (click,
// close) runs on a virtual display of the test's own.
#include "tests/transfer/EnginePair.h"

#include <QFile>
#include <QApplication>
#include <QDialog>
#include <QPushButton>

#include <csignal>

#include "client/model/hvChatUsers.h"
#include "client/launcher/hvExternalProcesses.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/mainform/TfChatClient.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/language/LanguageBindings.h"
#include "client/transfer/TfChoseFiles.h"
#include "client/transfer/TfFilesTransfer.h"
#include "client/transfer/TransferPart.h"
#include "platform/NotifierContract.h"
#include "platform/Processes.h"
#include "platform/ProgramChannel.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPeer.h"
#include "tests/support/VirtualDisplay.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/mainform/ShellWindowPart.h"

using namespace transfertest;

namespace {

const QByteArray kTransferCustom(1, char(notifier::KindFileTransfer));

class TransferNotifierTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(languageDir.isValid() && dataDir.isValid());
        QDir(languageDir.path()).mkpath(QStringLiteral("Languages"));
        ASSERT_TRUE(QFile::copy(testenv::sourceDir() + QStringLiteral("data/Languages/English.lng"),
                                languageDir.path() + QStringLiteral("/Languages/English.lng")));
        SetMessageBoxHook([](const sShownMessageBox&) { return mbResultOK; });
        ExternalProcesses.Init();
        client = std::make_unique<TfChatClient>();
        fChatClient = client.get();
        client->foundationPart().DataFolder = dataDir.path() + QLatin1Char('/');
        client->foundationPart().ProgramFolder = languageDir.path() + QLatin1Char('/');
        client->foundationPart().ReceivedFilesFolder = dataDir.path() + QStringLiteral("/Received/");
        client->connectionPart().Connected = true;
        client->connectionPart().PacketCapture = [this](int command, const QByteArray& payload) {
            if (command == 204)
                sent.append(payload);
        };
        client->languagePart().ListLanguages();
        client->shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::Language, QStringLiteral("English"));
        ASSERT_TRUE(client->languagePart().LoadLanguage());
        // The programs run from the program folder of the build, as the client's own do.
        client->foundationPart().ProgramFolder = testenv::programFolder();
        ASSERT_TRUE(QFile::exists(client->foundationPart().ProgramFolder + QStringLiteral("halvenor-transfer-notify")));
        ASSERT_TRUE(client->shellWindowPart().OpenProgramChannel());
        sServerOptions = ServerOptionsRecord();
        sServerOptions.Flags = 0x02;
        sServerOptions.FileRelayMode = 1;
        ChatUsers.Clear();
        ASSERT_TRUE(ChatUsers.AddUser());
        hvChatUsers::sUsers& eve = *ChatUsers.At(ChatUsers.Count - 1);
        eve.UserFlags = client->foundationPart().OwnUserFlags;
        eve.ClientVersion = 595;
        eve.Address = QStringLiteral("127.0.0.1");
        ChatUsers.SetName(ChatUsers.Count - 1, QStringLiteral("eve"));
        window = new TfFilesTransfer(hvLinks::OfMainForm());
        fFilesTransfer = window;
        ApplyLanguageBindings(window, "TfFilesTransfer");
        chooser = new TfChoseFiles;
        fChoseFiles = chooser;
    }
    void TearDown() override
    {
        ExternalProcesses.Cleanup();
        delete chooser;
        delete window;
        fChoseFiles = nullptr;
        fFilesTransfer = nullptr;
        ChatUsers.Clear();
        sServerOptions = ServerOptionsRecord();
        client->shellWindowPart().CloseProgramChannel();
        fChatClient = nullptr;
        client.reset();
        SetMessageBoxHook(nullptr);
    }
    void Offer()
    {
        QByteArray rest;
        AppendStringW8(rest, QStringLiteral("holiday photos"));
        AppendInt(rest, 2);
        AppendInt64(rest, 3000);
        hvDataGet d;
        const QByteArray body = code83(0, QStringLiteral("eve"), rest);
        d.SetData(body);
        client->transferPart().HandleFileTransferSignal(d);
    }
    static int Slot() { return ExternalProcesses.FindNotifier(kTransferCustom); }
    static bool Reported() { return ExternalProcesses.NotifierReported(Slot()); }
    static qint64 Pid() { return ExternalProcesses.NotifierPid(Slot()); }
    bool WaitReported() { return testpeer::PumpUntil([] { return Reported(); }, 20000); }
    bool WaitNoneRunning() { return testpeer::PumpUntil([] { return ExternalProcesses.RunningCount() == 0; }, 20000); }

    QTemporaryDir languageDir, dataDir;
    std::unique_ptr<TfChatClient> client;
    TfFilesTransfer* window = nullptr;
    TfChoseFiles* chooser = nullptr;
    QList<QByteArray> sent;
};

}  // namespace

TEST_F(TransferNotifierTest, AnIncomingOfferStartsTheFlashingButtonWithTheWindowHidden)
{
    Offer();
    const QString caption = window->windowTitle();
    EXPECT_EQ(caption, QStringLiteral("Files from eve")) << "the offer names its sender";
    ASSERT_GE(Slot(), 0);
    EXPECT_TRUE(ExternalProcesses.NotifierFlashing(Slot()));
    EXPECT_FALSE(window->isVisible());
    ASSERT_TRUE(WaitReported());
    EXPECT_TRUE(ExternalProcesses.NotifierProgramFlashing(Slot()));

    // Its command line, item by item; the channel token is not on it.
    QFile cmdline(QStringLiteral("/proc/%1/cmdline").arg(Pid()));
    ASSERT_TRUE(cmdline.open(QIODevice::ReadOnly));
    QList<QByteArray> args = cmdline.readAll().split('\0');
    args.removeLast();
    EXPECT_TRUE(args.takeFirst().endsWith("/halvenor-transfer-notify"));
    notifier::sCommandLine expected;
    expected.CustomData = kTransferCustom;
    expected.Caption = caption;
    expected.DataWindow = client->shellWindowPart().ProgramChannelName;
    expected.PopupWindow = QStringLiteral("fFilesTransfer");
    expected.Flash = true;
    QStringList got;
    for (const QByteArray& a : args)
        got << QString::fromUtf8(a);
    EXPECT_EQ(got, notifier::CommandLineArguments(expected));
    EXPECT_TRUE(got.contains(QStringLiteral("0D")));
    EXPECT_FALSE(got.join(' ').contains(QString::fromLatin1(client->shellWindowPart().ProgramChannelToken)));
}

// The sender's window comes up in the middle of the main window, inside the screen; with the
// main window not shown, in the middle of the screen. So does the receiver's, brought up from
// its notifier.
TEST_F(TransferNotifierTest, TheTransferWindowComesUpInTheMiddleOfTheMainWindow)
{
    const QRect area = window->screen()->availableGeometry();
    client->setGeometry(area.left() + 200, area.top() + 150, 700, 500);
    client->show();
    client->transferPart().StartFileTransferTo(QStringLiteral("eve"));
    ASSERT_TRUE(window->isVisible());
    // Placed before it is shown, the window has no frame yet: its frame's width may shift it.
    const QPoint middle = client->frameGeometry().center();
    EXPECT_LE((window->frameGeometry().center() - middle).manhattanLength(), 8)
        << "at " << window->x() << "," << window->y() << " size " << window->width() << "x" << window->height()
        << " main " << client->frameGeometry().x() << "," << client->frameGeometry().y() << " "
        << client->frameGeometry().width() << "x" << client->frameGeometry().height();
    EXPECT_TRUE(area.contains(window->frameGeometry()));
    window->close();
    fChoseFiles->close();

    // The main window in the tray: the middle of the screen.
    client->hide();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return window->Engine.Idle; }));
    Offer();
    client->transferPart().ShowTransferWindowFromNotifier();
    ASSERT_TRUE(window->isVisible());
    EXPECT_LE((window->frameGeometry().center() - area.center()).manhattanLength(), 8)
        << "at " << window->x() << "," << window->y();
}

TEST_F(TransferNotifierTest, ASecondStartOnlyStopsTheFlashingAndTheCaptionFollowsTheWindow)
{
    Offer();
    ASSERT_TRUE(WaitReported());
    const qint64 pid = Pid();
    // Sending, or a click: no second program, the flashing stops and the window comes up.
    window->StartNotifier(false);
    EXPECT_EQ(Pid(), pid);
    EXPECT_EQ(ExternalProcesses.RunningCount(), 1);
    EXPECT_FALSE(ExternalProcesses.NotifierFlashing(Slot()));
    EXPECT_TRUE(window->isVisible());
    // A loaded machine may answer late: the stop goes again until the program takes it.
    ASSERT_TRUE(testpeer::PumpUntil([] { return !ExternalProcesses.NotifierProgramFlashing(Slot()); }, 20000))
        << "the program never took the stop";

    // The window's caption goes to the program, which takes it.
    window->SetNotifierTitle(QStringLiteral("Receiving: 42%"));
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Receiving: 42%"));
    ASSERT_TRUE(testpeer::PumpUntil(
        [] { return ExternalProcesses.NotifierProgramCaption(Slot()) == QStringLiteral("Receiving: 42%"); }, 20000))
        << "the program never took the caption";

    // The program answers what it takes and refuses what it does not know, on its own channel
    // with the launch's token only.
    const QString channel = notifier::NotifierWindowName(pid);
    qint32 answer = -1;
    ASSERT_TRUE(SendCopyData(channel, client->shellWindowPart().ProgramChannelToken, 0, notifier::CaptionMessage(QStringLiteral("x")), &answer));
    EXPECT_EQ(answer, 1);
    ASSERT_TRUE(SendCopyData(channel, client->shellWindowPart().ProgramChannelToken, 0, notifier::CodeMessage(374852), &answer));
    EXPECT_EQ(answer, 0);
    EXPECT_FALSE(SendCopyData(channel, NewProgramChannelToken(), 0, notifier::CaptionMessage(QStringLiteral("y")),
                              &answer, 500));
}

TEST_F(TransferNotifierTest, TheClientsStopEndsItWithoutTouchingTheTransfer)
{
    Offer();
    ASSERT_TRUE(WaitReported());
    const qint64 pid = Pid();
    window->StopNotifier();
    EXPECT_LT(Slot(), 0) << "it stands for nothing any more";
    ASSERT_TRUE(WaitNoneRunning());
    EXPECT_FALSE(ProcessIsRunning(pid));
    // Its end was the client's doing, not the user's: the offer still waits.
    EXPECT_TRUE(client->transferPart().FileTransferRunning());

    // A transfer that ends stops it as well.
    window->StartNotifier(true);
    ASSERT_TRUE(WaitReported());
    window->close();
    EXPECT_FALSE(client->transferPart().FileTransferRunning());
    EXPECT_LT(Slot(), 0);
    ASSERT_TRUE(WaitNoneRunning());
}

TEST_F(TransferNotifierTest, AButtonThatEndsAbnormallyLeavesTheOfferAlone)
{
    Offer();
    ASSERT_TRUE(WaitReported());
    ASSERT_EQ(::kill(pid_t(Pid()), SIGKILL), 0);
    ASSERT_TRUE(WaitNoneRunning());
    EXPECT_TRUE(client->transferPart().FileTransferRunning());
    // The next start stands a new one for it.
    window->StartNotifier(true);
    ASSERT_TRUE(WaitReported());
}

TEST_F(TransferNotifierTest, WithoutTheProgramTheOfferWaitsInTheTaskbarAsTheWindow)
{
    QTemporaryDir empty;
    client->foundationPart().ProgramFolder = empty.path() + QLatin1Char('/');
    Offer();
    testpeer::PumpUntil([] { return ExternalProcesses.RunningCount() == 0; }, 2000);
    EXPECT_EQ(ExternalProcesses.RunningCount(), 0);
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->isMinimized());
    EXPECT_TRUE(client->transferPart().FileTransferRunning());
}

TEST_F(TransferNotifierTest, TheProgramReportsOnlyWithBothWindowsAndEndsOnQuit)
{
    // The program by itself, with a stand-in for the client's window.
    QList<QByteArray> reports;
    hvProgramChannelServer clientWindow;
    const QByteArray token = NewProgramChannelToken();
    ASSERT_TRUE(clientWindow.Listen(QStringLiteral("transfer-notify-test-%1").arg(QCoreApplication::applicationPid()),
                                    token, [&](quintptr, const QByteArray& data) {
                                        reports << data;
                                        return 1;
                                    }));
    const QString dataWindow = QStringLiteral("transfer-notify-test-%1").arg(QCoreApplication::applicationPid());
    auto run = [&](const QStringList& args) {
        auto p = std::make_unique<QProcess>();
        p->setProgram(testenv::programFolder() + QStringLiteral("halvenor-transfer-notify"));
        p->setArguments(args);
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QString::fromLatin1(notifier::TokenVariable), QString::fromLatin1(token));
        p->setProcessEnvironment(env);
        p->start();
        return p;
    };
    const struct {
        const char* name;
        QStringList args;
    } missing[] = {
        {"no popup window", {"-halvenor", "-customdata", "0D", "-data_window", dataWindow}},
        {"no data window", {"-halvenor", "-customdata", "0D", "-popup_window", "fFilesTransfer"}},
        {"an empty data window", {"-halvenor", "-data_window", "", "-popup_window", "fFilesTransfer"}},
    };
    for (const auto& m : missing) {
        SCOPED_TRACE(m.name);
        auto p = run(m.args);
        ASSERT_TRUE(testpeer::PumpUntil([&] { return p->state() == QProcess::NotRunning; }, 10000));
        EXPECT_EQ(p->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(p->exitCode(), 0);
        EXPECT_TRUE(reports.isEmpty());
    }

    // Both windows, unknown items and options in another order: it reports its start.
    auto p = run({"-halvenor", "-flash", "0", "stray", "-popup_window", "fFilesTransfer", "-customdata", "0d",
                  "-caption", "61006200", "-data_window", dataWindow});
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !reports.isEmpty(); }, 10000));
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], notifier::StartedMessage(kTransferCustom, quint32(p->processId())));
    qint32 answer = 0;
    ASSERT_TRUE(SendCopyData(notifier::NotifierWindowName(p->processId()), token, 0,
                             notifier::CodeMessage(notifier::NOTIFIER_QUIT), &answer));
    EXPECT_EQ(answer, 1);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return p->state() == QProcess::NotRunning; }, 10000));
    EXPECT_EQ(p->exitCode(), 0);
    EXPECT_EQ(reports.size(), 1);
}

// ---- on a display: what the user does with the button ----

namespace {

class TransferNotifierOnDisplay : public TransferNotifierTest {
protected:
    void SetUp() override
    {
        TransferNotifierTest::SetUp();
        if (HasFatalFailure())
            return;
        if (!displayUp)
            GTEST_SKIP() << "no Xvfb to show the notifier on";
    }
    // Starts the notifier (through `start`) on the display and finds its window.
    unsigned long StartOnDisplay(const std::function<void()>& start)
    {
        {
            testx11::ProgramsOnDisplay scope(display);
            start();
        }
        if (!WaitReported())
            return 0;
        const qint64 pid = Pid();
        unsigned long w = 0;
        testpeer::PumpUntil([&] { return (w = display.FindWindow(pid, window->windowTitle())) != 0; }, 10000);
        return w;
    }
    // The user clicks the button of the minimised window: the window manager restores it.
    bool ClickButton(unsigned long w) { return display.RestoreFromTaskbar(w); }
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

}  // namespace

// The user's click, either way a desktop offers it: restoring the notifier from its taskbar
// button, or a click on the notifier's window itself where the desktop shows it open.
namespace {
struct TransferNotifierClicks : TransferNotifierOnDisplay, ::testing::WithParamInterface<bool> {};
}  // namespace

TEST_P(TransferNotifierClicks, AClickBringsUpTheTransferWindowAndStopsTheFlashing)
{
    const bool openWindow = GetParam();
    const unsigned long button = StartOnDisplay([&] { Offer(); });
    ASSERT_NE(button, 0u);
    ASSERT_FALSE(window->isVisible());
    if (openWindow)
        ASSERT_TRUE(display.ClickWindow(button));
    else
        ASSERT_TRUE(ClickButton(button));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return window->isVisible(); }, 10000));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !ExternalProcesses.NotifierProgramFlashing(Slot()); }, 5000));
    EXPECT_FALSE(ExternalProcesses.NotifierFlashing(Slot()));
    EXPECT_EQ(ExternalProcesses.RunningCount(), 1);

    // The caption the window gives it is the button's text.
    window->SetNotifierTitle(QStringLiteral("Receiving: 7%"));
    EXPECT_TRUE(testpeer::PumpUntil([&] { return display.Title(button) == QStringLiteral("Receiving: 7%"); }, 5000));
}

INSTANTIATE_TEST_SUITE_P(Ways, TransferNotifierClicks, ::testing::Values(false, true),
                         [](const auto& info) { return std::string(info.param ? "openWindow" : "taskbarButton"); });

TEST_F(TransferNotifierOnDisplay, ClosingTheButtonDeclinesAnOfferNobodyLookedAt)
{
    const unsigned long button = StartOnDisplay([&] { Offer(); });
    ASSERT_NE(button, 0u);
    sent.clear();
    display.RequestClose(button);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !client->transferPart().FileTransferRunning(); }, 10000));
    ASSERT_FALSE(sent.isEmpty());
    hvDataGet d;
    d.SetData(sent.last());
    EXPECT_EQ(d.ReadByte(), 10);
    EXPECT_EQ(d.ReadStringW8(), QStringLiteral("eve"));
    EXPECT_TRUE(WaitNoneRunning());
}

TEST_F(TransferNotifierOnDisplay, ClosingTheButtonClosesTheVisibleWindow)
{
    const unsigned long button = StartOnDisplay([&] { client->transferPart().StartFileTransferTo(QStringLiteral("eve")); });
    ASSERT_NE(button, 0u);
    ASSERT_TRUE(window->isVisible());
    EXPECT_FALSE(ExternalProcesses.NotifierFlashing(Slot())) << "sending starts it without flashing";
    display.RequestClose(button);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !window->isVisible(); }, 10000));
    EXPECT_FALSE(client->transferPart().FileTransferRunning());
    EXPECT_TRUE(WaitNoneRunning());
}

// ---- the window itself: activation, and a modal window elsewhere ----

TEST_F(TransferNotifierTest, ActivatingTheWindowStopsTheFlashingAndFocusesAccept)
{
    Offer();
    ASSERT_TRUE(WaitReported());
    ASSERT_TRUE(ExternalProcesses.NotifierFlashing(Slot()));
    window->show();
    window->activateWindow();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return window->isActiveWindow(); }, 5000));
    EXPECT_FALSE(ExternalProcesses.NotifierFlashing(Slot()));
    EXPECT_TRUE(testpeer::PumpUntil([] { return !ExternalProcesses.NotifierProgramFlashing(Slot()); }, 20000))
        << "the program never took the stop";
    EXPECT_TRUE(window->btAccept->hasFocus());
}

TEST_F(TransferNotifierTest, WhileAModalWindowIsOpenElsewhereTheWindowStaysInTheTaskbar)
{
    client->transferPart().StartFileTransferTo(QStringLiteral("eve"));
    ASSERT_TRUE(window->isVisible());
    chooser->hide();
    QDialog modal;
    modal.setModal(true);
    modal.show();
    ASSERT_TRUE(testpeer::PumpUntil([] { return QApplication::activeModalWidget() != nullptr; }, 10000));

    // Restored from the taskbar: back there at once.
    window->showMinimized();
    testpeer::PumpFor(20);
    window->showNormal();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return window->isMinimized(); }, 10000));
    // Brought to the front: handled, then back in the taskbar.
    window->showNormal();
    window->activateWindow();
    ASSERT_TRUE(testpeer::PumpUntil([&] { return window->isMinimized(); }, 10000));

    // A modal window of its own does not count.
    modal.close();
    testpeer::PumpFor(20);
    QDialog own(window);
    own.setModal(true);
    window->showNormal();
    own.show();
    ASSERT_TRUE(testpeer::PumpUntil([] { return QApplication::activeModalWidget() != nullptr; }, 10000));
    window->activateWindow();
    testpeer::PumpFor(100);
    EXPECT_FALSE(window->isMinimized());
    own.close();

    // With none open the window stays where the user put it.
    testpeer::PumpFor(20);
    window->showMinimized();
    testpeer::PumpFor(20);
    window->showNormal();
    window->activateWindow();
    testpeer::PumpFor(100);
    EXPECT_FALSE(window->isMinimized());
}
