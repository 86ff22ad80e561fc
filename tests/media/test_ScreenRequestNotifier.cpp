// The screen request's notifier, the real notification program from the program folder on a
// display of the test's own: it stands while the request record exists, its click opens the
// request window, and its dismissal leaves the request alone.
#include "tests/media/ScreenFixture.h"

#include <QFile>

#include <functional>

#include "client/launcher/hvExternalProcesses.h"
#include "platform/NotifierContract.h"
#include "platform/Processes.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/VirtualDisplay.h"
#include "client/mainform/FoundationPart.h"
#include "client/mainform/ShellWindowPart.h"

using namespace screenwire;

namespace {

class RequestNotifier : public ScreenFixture {
protected:
    void SetUp() override
    {
        ScreenFixture::SetUp();
        if (!ready)
            return;
        if (!notifierDisplayUp)
            GTEST_SKIP() << "no Xvfb to show the notifier on";
        ExternalProcesses.Init();
        c.foundationPart().ProgramFolder = testenv::programFolder();
        ASSERT_TRUE(QFile::exists(c.foundationPart().ProgramFolder + QStringLiteral("halvenor-notify")));
        ASSERT_TRUE(c.shellWindowPart().OpenProgramChannel());
        Online(QStringLiteral("ben"));
    }
    void TearDown() override
    {
        if (!ready)
            return;
        // The requests go, and with them their notifiers, which take the client's quit.
        ScreenFixture::TearDown();
        EXPECT_TRUE(testpeer::PumpUntil([] { return ExternalProcesses.RunningCount() == 0; }, 10000));
        ExternalProcesses.Cleanup();
        c.shellWindowPart().CloseProgramChannel();
    }
    static int Slot(const QString& name) { return ExternalProcesses.FindNotifier(notifier::ScreenRequestCustomData(name)); }
    // ben asks while the notifier programs start on the display; the notifier's window.
    unsigned long RequestOnDisplay()
    {
        {
            testx11::ProgramsOnDisplay scope(*notifierDisplay);
            Screen(SubRequest, QStringLiteral("ben"));
        }
        if (!testpeer::PumpUntil([] { return ExternalProcesses.NotifierReported(Slot(QStringLiteral("ben"))); }, 20000))
            return 0;
        const qint64 pid = ExternalProcesses.NotifierPid(Slot(QStringLiteral("ben")));
        unsigned long w = 0;
        testpeer::PumpUntil([&] { return (w = notifierDisplay->FindWindow(pid, QStringLiteral("ben"))) != 0; }, 10000);
        return w;
    }
    static void SetUpTestSuite()
    {
        ScreenFixture::SetUpTestSuite();
        notifierDisplay = new testx11::VirtualDisplay;
        notifierDisplayUp = notifierDisplay->Start();
        // A desktop with a taskbar: the notifiers stand as its buttons, which the tests restore.
        if (notifierDisplayUp)
            notifierDisplay->ShowTaskbar();
    }
    static void TearDownTestSuite()
    {
        delete notifierDisplay;
        notifierDisplay = nullptr;
        ScreenFixture::TearDownTestSuite();
    }
    static inline testx11::VirtualDisplay* notifierDisplay = nullptr;
    static inline bool notifierDisplayUp = false;
};

}  // namespace

// The user's click, either way a desktop offers it: restoring the notifier from its taskbar
// button, or a click on the notifier's window itself where the desktop shows it open.
TEST_F(RequestNotifier, ARequestIsAnnouncedAndTheClickOpensItsWindow)
{
    const struct {
        const char* way;
        std::function<bool(testx11::VirtualDisplay&, unsigned long)> click;
    } ways[] = {
        {"taskbar button",
         [](testx11::VirtualDisplay& d, unsigned long w) {
             return d.RestoreFromTaskbar(w);
         }},
        {"open window", [](testx11::VirtualDisplay& d, unsigned long w) { return d.ClickWindow(w); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.way);
        const unsigned long button = RequestOnDisplay();
        ASSERT_NE(button, 0u);
        const int slot = Slot(QStringLiteral("ben"));
        EXPECT_TRUE(ExternalProcesses.NotifierFlashing(slot));
        EXPECT_EQ(ExternalProcesses.NotifierCaption(slot), QStringLiteral("ben"));
        auto* r = ScreenStreamSend.At(0);
        ASSERT_FALSE(r->Window->isVisible());
        ASSERT_TRUE(way.click(*notifierDisplay, button));
        ASSERT_TRUE(testpeer::PumpUntil([&] { return r->Window->isVisible(); }, 10000));
        // The request goes with its window, and its notifier with it.
        const qint64 pid = ExternalProcesses.NotifierPid(slot);
        r->Window->close();
        EXPECT_LT(Slot(QStringLiteral("ben")), 0);
        EXPECT_TRUE(testpeer::PumpUntil([&] { return !ProcessIsRunning(pid); }, 10000));
        EXPECT_EQ(ScreenStreamSend.Count(), 0);
    }
}

TEST_F(RequestNotifier, ClosingTheNotifierLeavesTheRequestWaiting)
{
    const unsigned long button = RequestOnDisplay();
    ASSERT_NE(button, 0u);
    const qint64 pid = ExternalProcesses.NotifierPid(Slot(QStringLiteral("ben")));
    notifierDisplay->RequestClose(button);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !ProcessIsRunning(pid); }, 10000));
    testpeer::PumpFor(100);
    EXPECT_EQ(ScreenStreamSend.Count(), 1);
    EXPECT_TRUE(StatesSent().empty());
    // The next change of the records stands it up again.
    ScreenStreamSend.SyncNotifiers();
    EXPECT_GE(Slot(QStringLiteral("ben")), 0);
}
