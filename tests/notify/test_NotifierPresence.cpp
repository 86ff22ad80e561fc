// Where a notifier is seen: a button in the taskbar where one shows it, else a desktop
// notification (against a notification service on a private bus of the test's own), else the
// window standing open. The notification's action is the click, the user closing it the
// dismissal; one that goes away by itself leaves the window standing open; the notifier's end
// takes it away.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include "tests/notify/PumpUntil.h"
#include "notify/NotifierPresence.h"
#include "notify/NotifierWindow.h"
#include "platform/NotifierContract.h"
#include "tests/notify/FakeNotifications.h"
#include "transfernotify/TransferNotifyWindow.h"

namespace {

using namespace notifier;

TEST(NotifierPresenceChoice, ATaskbarFirstThenANotificationServiceElseTheOpenWindow)
{
    const struct {
        bool taskbar, service;
        NotifierPresence::Kind kind;
    } rows[] = {
        {true, true, NotifierPresence::TaskbarButton},
        {true, false, NotifierPresence::TaskbarButton},
        {false, true, NotifierPresence::DesktopNotification},
        {false, false, NotifierPresence::OpenWindow},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(testing::Message() << "taskbar " << r.taskbar << " service " << r.service);
        EXPECT_EQ(NotifierPresence::Choose(r.taskbar, r.service), r.kind);
    }
    // The test platform has no taskbar to find.
    EXPECT_FALSE(NotifierPresence::DesktopShowsTaskbar());
}

TEST(NotifierPresenceChoice, TheServiceIsFoundOnlyWhereItRuns)
{
    FakeNotifications with, startable, without;
    if (!with.Start() || !startable.Start(false, true) || !without.Start(false))
        GTEST_SKIP() << "no dbus-daemon";
    EXPECT_TRUE(NotifierPresence::NotificationServiceOn(with.Client()));
    EXPECT_TRUE(NotifierPresence::NotificationServiceOn(startable.Client())) << "started on demand";
    EXPECT_FALSE(NotifierPresence::NotificationServiceOn(without.Client()));
    EXPECT_FALSE(NotifierPresence::NotificationServiceOn(QDBusConnection(QStringLiteral("no such connection"))));
}

// The open window: shown, not minimised, and its click is the click.
TEST(NotifierPresenceOpen, WithoutTaskbarOrServiceTheWindowStandsOpen)
{
    sCommandLine line;
    line.CustomData = MessageCustomData(3);
    line.Caption = QStringLiteral("Message from ann");
    QList<QByteArray> reports;
    NotifierWindow window(line, [&](const QByteArray& m) { reports << m; }, [](int) {});
    window.Start(NotifierPresence::OpenWindow);
    EXPECT_TRUE(window.isVisible());
    EXPECT_FALSE(window.isMinimized());
    // A restore of the open window (it was never minimised) is no click, and it stays open.
    window.showNormal();
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isMinimized());
    EXPECT_TRUE(reports.isEmpty());
    // Minimised by the user and brought back (from a window list): that is the click, and it
    // stays open.
    window.showMinimized();
    QCoreApplication::processEvents();
    EXPECT_TRUE(reports.isEmpty()) << "minimising is no click";
    window.showNormal();
    ASSERT_TRUE(notifytest::PumpUntil([&] { return !reports.isEmpty(); }));
    EXPECT_EQ(reports, QList<QByteArray>{ReportMessage(CD_NOTIFIER_CLICKED, line.CustomData)});
    QCoreApplication::processEvents();
    EXPECT_FALSE(window.isMinimized());
}

struct NotifierNotificationTest : ::testing::Test {
    void SetUp() override
    {
        if (!fake.Start())
            GTEST_SKIP() << "no dbus-daemon";
        line.CustomData = ScreenRequestCustomData(QStringLiteral("ann"));
        line.Caption = QStringLiteral("ann");
        window = std::make_unique<NotifierWindow>(
            line, [this](const QByteArray& m) { reports << m; }, [this](int code) { exits << code; });
        window->Start(NotifierPresence::DesktopNotification, fake.Client());
        ASSERT_TRUE(notifytest::PumpUntil([&] { return window->Presence().NotificationId() != 0; }));
    }
    uint id() const { return window->Presence().NotificationId(); }
    FakeNotifications fake;
    sCommandLine line;
    QList<QByteArray> reports;
    QList<int> exits;
    std::unique_ptr<NotifierWindow> window;
};

TEST_F(NotifierNotificationTest, TheNotificationCarriesTheCaptionAndItsActionIsTheClick)
{
    ASSERT_EQ(fake.service.shown.size(), 1);
    const auto& shown = fake.service.shown[0];
    EXPECT_EQ(shown.summary, QStringLiteral("ann"));
    EXPECT_EQ(shown.replaces, 0u);
    ASSERT_GE(shown.actions.size(), 2);
    EXPECT_EQ(shown.actions[0], QLatin1String(NotifierPresence::kAction));
    EXPECT_EQ(shown.timeout, 0) << "it stays until the user or the client acts";
    EXPECT_FALSE(window->isVisible()) << "the notification stands for it";
    // Another notification's action and another action of this one are not the click.
    fake.Signal(QStringLiteral("ActionInvoked"), {uint(id() + 1), QStringLiteral("default")});
    fake.Signal(QStringLiteral("ActionInvoked"), {uint(id()), QStringLiteral("other")});
    fake.Signal(QStringLiteral("ActionInvoked"), {uint(id()), QStringLiteral("default")});
    ASSERT_TRUE(notifytest::PumpUntil([&] { return !reports.isEmpty(); }));
    EXPECT_EQ(reports, QList<QByteArray>{ReportMessage(CD_NOTIFIER_CLICKED, line.CustomData)});
    EXPECT_TRUE(exits.isEmpty());
}

TEST_F(NotifierNotificationTest, ANewCaptionReplacesTheNotification)
{
    const uint first = id();
    EXPECT_EQ(window->HandleClientMessage(CaptionMessage(QStringLiteral("ann (2)"))), 1);
    EXPECT_EQ(window->HandleClientMessage(CaptionMessage(QStringLiteral("ann (3)"))), 1);
    ASSERT_TRUE(notifytest::PumpUntil([&] { return fake.service.shown.size() >= 2; }));
    QCoreApplication::processEvents();
    ASSERT_EQ(fake.service.shown.size(), 2) << "changes close together go out as one";
    EXPECT_EQ(fake.service.shown[1].replaces, first);
    EXPECT_EQ(fake.service.shown[1].summary, QStringLiteral("ann (3)"));
}

// 2: the user closed it, which is the dismissal; 1 (expired) and 4 (any other end) leave the
// window open in its place.
class NotificationEnds : public NotifierNotificationTest, public ::testing::WithParamInterface<uint> {};

TEST_P(NotificationEnds, DecideWhatFollows)
{
    const uint reason = GetParam();
    const bool dismissed = reason == 2;
    fake.Signal(QStringLiteral("NotificationClosed"), {uint(id() + 1), reason});
    fake.Signal(QStringLiteral("NotificationClosed"), {uint(id()), reason});
    ASSERT_TRUE(notifytest::PumpUntil([&] { return !exits.isEmpty() || window->isVisible(); }));
    EXPECT_EQ(exits, dismissed ? QList<int>{Dismissed} : QList<int>{});
    EXPECT_EQ(window->isVisible(), !dismissed);
    EXPECT_FALSE(window->isMinimized());
    EXPECT_TRUE(reports.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Reasons, NotificationEnds, ::testing::Values(2u, 1u, 4u));

TEST_F(NotifierNotificationTest, TheClientsQuitTakesTheNotificationAwayBeforeTheEnd)
{
    const uint shown = id();
    EXPECT_EQ(window->HandleClientMessage(CodeMessage(NOTIFIER_QUIT)), 1);
    ASSERT_TRUE(notifytest::PumpUntil([&] { return !exits.isEmpty(); }));
    EXPECT_EQ(exits, QList<int>{QuitByClient});
    EXPECT_EQ(fake.service.closed, QList<uint>{shown});
    // Its later end is no dismissal.
    fake.Signal(QStringLiteral("NotificationClosed"), {shown, 2u});
    QCoreApplication::processEvents();
    EXPECT_EQ(exits.size(), 1);
}

TEST(NotifierNotificationRefused, AServiceThatWillNotShowItLeavesTheWindowOpen)
{
    FakeNotifications fake;
    if (!fake.Start())
        GTEST_SKIP() << "no dbus-daemon";
    fake.service.refuse = true;
    sCommandLine line;
    line.CustomData = MessageCustomData(5);
    line.Caption = QStringLiteral("Message from ben");
    NotifierWindow window(line, [](const QByteArray&) {}, [](int) {});
    window.Start(NotifierPresence::DesktopNotification, fake.Client());
    ASSERT_TRUE(notifytest::PumpUntil([&] { return window.isVisible(); }));
    EXPECT_EQ(window.Presence().Current(), NotifierPresence::OpenWindow);
}

// The transfers' notifier goes the same way: the action brings the transfer window, the user's
// close ends it.
TEST(TransferNotifierNotification, ItsActionIsTheClickAndItsCloseTheEnd)
{
    FakeNotifications fake;
    if (!fake.Start())
        GTEST_SKIP() << "no dbus-daemon";
    sTransferNotifyLine line;
    line.CustomData = QByteArray(1, char(KindFileTransfer));
    line.Caption = QStringLiteral("File transfer: 40%");
    QList<QByteArray> reports;
    QList<int> exits;
    TransferNotifyWindow window(line, [&](const QByteArray& m) { reports << m; }, [&](int code) { exits << code; });
    window.Start(NotifierPresence::DesktopNotification, fake.Client());
    ASSERT_TRUE(notifytest::PumpUntil([&] { return window.Presence().NotificationId() != 0; }));
    EXPECT_EQ(fake.service.shown.value(0).summary, QStringLiteral("File transfer: 40%"));
    const uint shown = window.Presence().NotificationId();
    fake.Signal(QStringLiteral("ActionInvoked"), {shown, QStringLiteral("default")});
    ASSERT_TRUE(notifytest::PumpUntil([&] { return !reports.isEmpty(); }));
    EXPECT_EQ(reports.value(0), ReportMessage(CD_NOTIFIER_CLICKED, line.CustomData));
    fake.Signal(QStringLiteral("NotificationClosed"), {shown, 2u});
    ASSERT_TRUE(notifytest::PumpUntil([&] { return !exits.isEmpty(); }));
    EXPECT_EQ(exits, QList<int>{0});
}

}  // namespace
