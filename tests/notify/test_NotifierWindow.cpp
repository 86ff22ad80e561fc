// The notifier's window as a real widget on the offscreen platform: minimised from the start,
// flashing as asked, a restore attempt reported as the click (and the window back in the
// taskbar), closing it the user's dismissal, and the client's messages taken or refused.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QtTest/QTest>
#include <QtEndian>

#include "tests/notify/PumpUntil.h"
#include "notify/NotifierWindow.h"
#include "platform/NotifierContract.h"
#include "platform/TaskbarClickWatch.h"
#include "tests/notify/StillTicks.h"

namespace {

using namespace notifier;

struct NotifierWindowTest : ::testing::Test {
    void make(bool flash, NotifierPresence::Kind kind = NotifierPresence::TaskbarButton)
    {
        line.CustomData = MessageCustomData(12);
        line.Caption = QStringLiteral("Message from ann");
        line.DataWindow = QStringLiteral("client");
        line.Flash = flash;
        window = std::make_unique<NotifierWindow>(
            line, [this](const QByteArray& m) { reports << m; }, [this](int code) { exits << code; });
        window->Start(kind);
    }
    sCommandLine line;
    QList<QByteArray> reports;
    QList<int> exits;
    std::unique_ptr<NotifierWindow> window;
};

TEST_F(NotifierWindowTest, StandsMinimisedWithItsCaptionAndFlashesAsAsked)
{
    for (bool flash : {true, false}) {
        SCOPED_TRACE(flash);
        make(flash);
        EXPECT_TRUE(window->isMinimized());
        EXPECT_EQ(window->windowTitle(), QStringLiteral("Message from ann"));
        EXPECT_EQ(window->Flashing(), flash);
        EXPECT_TRUE(reports.isEmpty());
    }
}

TEST_F(NotifierWindowTest, ARestoreAttemptIsTheClickAndTheWindowGoesBack)
{
    // The tick count stands still while the window system's echoes come in, however long a
    // loaded machine takes to deliver them; the test moves it on by hand.
    StillTicks ticks;
    uint32_t& now = ticks.now;
    make(true);
    window->showNormal();
    ASSERT_EQ(reports.size(), 1);
    EXPECT_EQ(reports[0], ReportMessage(CD_NOTIFIER_CLICKED, line.CustomData));
    ASSERT_TRUE(notifytest::PumpUntil([&] { return window->isMinimized(); }, 10000));
    // The echoes of going back are no second click.
    QTest::qWait(200);
    EXPECT_TRUE(window->isMinimized());
    EXPECT_EQ(reports.size(), 1) << "going back is no second click";
    EXPECT_TRUE(exits.isEmpty());
    // An attempt one tick within the settling time is still the same click (and starts it anew);
    // one a whole settling time later is a second click.
    now += TaskbarClickWatch::kClickSettleMs - 1;
    window->showNormal();
    EXPECT_EQ(reports.size(), 1);
    ASSERT_TRUE(notifytest::PumpUntil([&] { return window->isMinimized(); }, 10000));
    QTest::qWait(200);
    now += TaskbarClickWatch::kClickSettleMs;
    window->showNormal();
    EXPECT_EQ(reports.size(), 2);
    ASSERT_TRUE(notifytest::PumpUntil([&] { return window->isMinimized(); }, 10000));
}

// Standing open, the window's picture shows whether it flashes: each change the client asks for is
// painted at once, not at the next repaint something else brings.
TEST_F(NotifierWindowTest, StandingOpenEachChangeOfFlashingIsPainted)
{
    struct PaintCount : QObject {
        int paints = 0;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                ++paints;
            return false;
        }
    } count;
    make(false, NotifierPresence::OpenWindow);
    window->installEventFilter(&count);
    ASSERT_TRUE(notifytest::PumpUntil([&] { return count.paints > 0; })) << "the open window is painted";
    for (const quint32 code : {WM_NOTIFIER_FLASH, WM_NOTIFIER_STOP_FLASH}) {
        SCOPED_TRACE(code);
        QCoreApplication::processEvents();
        count.paints = 0;
        ASSERT_EQ(window->HandleClientMessage(CodeMessage(code)), 1);
        EXPECT_TRUE(notifytest::PumpUntil([&] { return count.paints > 0; }, 3000));
    }
}

TEST_F(NotifierWindowTest, ClosingItIsTheUsersDismissal)
{
    make(true);
    window->close();
    EXPECT_EQ(exits, QList<int>{Dismissed});
    EXPECT_TRUE(reports.isEmpty());
}

TEST_F(NotifierWindowTest, TheClientsMessagesAreTakenOrRefused)
{
    make(false);
    EXPECT_EQ(window->HandleClientMessage(CodeMessage(WM_NOTIFIER_FLASH)), 1);
    EXPECT_TRUE(window->Flashing());
    EXPECT_EQ(window->HandleClientMessage(CodeMessage(WM_NOTIFIER_STOP_FLASH)), 1);
    EXPECT_FALSE(window->Flashing());
    EXPECT_EQ(window->HandleClientMessage(CaptionMessage(QStringLiteral("Files from ben"))), 1);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Files from ben"));
    // A caption that announces more than it carries changes nothing.
    QByteArray cut = CaptionMessage(QStringLiteral("xy"));
    cut.chop(1);
    EXPECT_EQ(window->HandleClientMessage(cut), 0);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Files from ben"));
    EXPECT_EQ(window->HandleClientMessage(QByteArray("\x32\x80\x00", 3)), 0) << "shorter than a code";
    EXPECT_EQ(window->HandleClientMessage(CodeMessage(0x1234)), 0);
    QByteArray state = CodeMessage(CD_SCREEN_REQUEST_STATE);
    EXPECT_EQ(window->HandleClientMessage(state), 0) << "the state byte is missing";
    state.append('\x01');
    EXPECT_EQ(window->HandleClientMessage(state), 1);
    EXPECT_TRUE(exits.isEmpty());

    // Quit: the answer goes back first, then the program ends with its own code.
    EXPECT_EQ(window->HandleClientMessage(CodeMessage(NOTIFIER_QUIT)), 1);
    EXPECT_TRUE(exits.isEmpty());
    ASSERT_TRUE(notifytest::PumpUntil([&] { return !exits.isEmpty(); }));
    EXPECT_EQ(exits, QList<int>{QuitByClient});
    // Closing it afterwards is no dismissal.
    window->close();
    EXPECT_EQ(exits, QList<int>{QuitByClient});
}

}  // namespace
