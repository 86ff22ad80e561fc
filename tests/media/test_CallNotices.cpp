// What the user is told of a call besides its windows. A ringing call, which waits minimised with
// its taskbar button flashing, also goes out as a desktop notification where the desktop has a
// notification service (a bare window manager shows no taskbar button): its click brings the
// ringing window up, and it goes when the call is answered or ends. A caller whose call is
// refused reads so in the current chat window.
#include "tests/media/CallFixture.h"

#include <QDBusConnection>

#include "client/media/TfVideo.h"
#include "client/parts/ChatLines.h"
#include "client/parts/MediaLines.h"
#include "client/shell/ShellSettingsPart.h"
#include "notify/NotifierPresence.h"
#include "platform/TaskbarFlash.h"
#include "tests/notify/FakeNotifications.h"
#include "tests/support/SystemLinesHeard.h"
#include "client/protocol/ConnectionPart.h"

namespace {

class CallNoticeTest : public CallFixture {
protected:
    void SetUp() override
    {
        CallFixture::SetUp();
        testseams::SetTaskbarFlashSeam([](QWidget*) {});
        c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::RequestOnTop, false);
    }
    void TearDown() override
    {
        testseams::SetCallNotificationBusSeam({});
        testseams::SetTaskbarFlashSeam({});
        CallFixture::TearDown();
    }
    // The notification service on a bus of the test's own stands for the desktop's.
    bool ServeNotifications(bool withService = true)
    {
        if (!fake.Start(withService))
            return false;
        testseams::SetCallNotificationBusSeam([this] { return fake.Client(); });
        return true;
    }
    // Ben calls; the slot of his ringing call.
    int BenCalls()
    {
        Online(QStringLiteral("ben"));
        CallSignal(0, QStringLiteral("ben"), "KBEN", RemoteAddress());
        return video->FindCallPeerByName(QStringLiteral("ben"));
    }
    QStringList LinesAbout(const QString& text) const
    {
        QStringList out;
        for (const sSystemLine& line : testpeer::SystemLines().All())
            if (line.text == text)
                out << line.window;
        return out;
    }
    FakeNotifications fake;
};

}  // namespace

TEST_F(CallNoticeTest, ARingingCallIsANotificationWhoseClickBringsUpItsWindow)
{
    if (!ServeNotifications())
        GTEST_SKIP() << "no dbus-daemon";
    const int slot = BenCalls();
    ASSERT_GE(slot, 0);
    QWidget* w = CallPeers[size_t(slot)].window;
    ASSERT_TRUE(w);
    EXPECT_TRUE(w->isMinimized()) << "the ringing window still waits minimised";
    ASSERT_TRUE(testpeer::PumpUntil([&] { return video->CallNotice(slot) && video->CallNotice(slot)->NotificationId() != 0; }));
    ASSERT_EQ(fake.service.shown.size(), 1);
    const auto& shown = fake.service.shown[0];
    EXPECT_EQ(shown.summary, QStringLiteral("Voice#4|ben")) << "Incoming call from ben";
    ASSERT_GE(shown.actions.size(), 2);
    EXPECT_EQ(shown.actions[0], QLatin1String(NotifierPresence::kAction));
    const uint id = video->CallNotice(slot)->NotificationId();
    EXPECT_TRUE(w->isMinimized()) << "the notification brings nothing up by itself";

    fake.Signal(QStringLiteral("ActionInvoked"), {id, QStringLiteral("default")});
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !w->isMinimized() && w->isVisible(); })) << "the click opens the window";
    // Seen, the call needs its notification no more.
    ASSERT_TRUE(testpeer::PumpUntil([&] { return fake.service.closed.contains(id); }));
    EXPECT_EQ(video->CallNotice(slot), nullptr);
    EXPECT_TRUE(CallPeers[size_t(slot)].inUse) << "the call still waits for its answer";
}

// However the call stops ringing unseen, its notification goes: answered from elsewhere, hung up
// by the caller, ended with the session.
TEST_F(CallNoticeTest, TheNotificationGoesWithTheRinging)
{
    if (!ServeNotifications())
        GTEST_SKIP() << "no dbus-daemon";
    const struct {
        const char* how;
        std::function<void(int slot)> end;
    } ways[] = {
        {"answered", [this](int slot) { video->AcceptCallClick(slot); }},
        {"the caller hangs up", [this](int) { HangUpFrom(QStringLiteral("ben")); }},
        {"the session ends", [this](int) { video->EndAllCalls(); }},
    };
    for (const auto& way : ways) {
        SCOPED_TRACE(way.how);
        const int slot = BenCalls();
        ASSERT_GE(slot, 0);
        ASSERT_TRUE(testpeer::PumpUntil([&] { return video->CallNotice(slot) && video->CallNotice(slot)->NotificationId() != 0; }));
        const uint id = video->CallNotice(slot)->NotificationId();
        way.end(slot);
        ASSERT_TRUE(testpeer::PumpUntil([&] { return fake.service.closed.contains(id); }));
        EXPECT_EQ(video->CallNotice(slot), nullptr);
        if (video->FindCallPeerByName(QStringLiteral("ben")) >= 0)
            CallPeers[size_t(slot)].window->close();
        ASSERT_FALSE(video->HasActiveCall());
    }
}

// No notification service, or call requests on top of all windows: the window is all there is.
TEST_F(CallNoticeTest, WithoutAServiceOrWithRequestsOnTopNoNotificationIsSent)
{
    if (!ServeNotifications(false))
        GTEST_SKIP() << "no dbus-daemon";
    int slot = BenCalls();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(video->CallNotice(slot), nullptr);
    CallPeers[size_t(slot)].window->close();

    // With a service, but the call comes up in front of everything.
    FakeNotifications served;
    ASSERT_TRUE(served.Start());
    testseams::SetCallNotificationBusSeam([&] { return served.Client(); });
    c.shellSettingsPart().MainSettingsStore().Set(&sMainSettingsRecord::RequestOnTop, true);
    slot = BenCalls();
    ASSERT_GE(slot, 0);
    EXPECT_EQ(video->CallNotice(slot), nullptr);
    testpeer::PumpFor(200);
    EXPECT_TRUE(served.service.shown.isEmpty());
}

// The user's call that ben refuses (he closes his ringing window: a hang-up instead of an answer)
// is reported in the current chat window; a call that ends after its answer, or because ben went
// offline, is not a refusal.
TEST_F(CallNoticeTest, ARefusedCallIsReportedToTheCaller)
{
    ASSERT_TRUE(c.connectionPart().OpenUdpSocket());
    Online(QStringLiteral("ben"));
    const QString refusal = QStringLiteral("Voice#42|ben");

    ASSERT_TRUE(c.mediaLines().StartOutgoingCall(QStringLiteral("ben"), "MINE"));
    HangUpFrom(QStringLiteral("ben"));
    EXPECT_FALSE(video->HasActiveCall());
    const QStringList where = LinesAbout(refusal);
    ASSERT_EQ(where.size(), 1) << "ben declined the call";
    const QString current = c.chatLines().CurrentChatWindowName();
    EXPECT_EQ(where[0], current.isEmpty() ? QStringLiteral(";sys") : current);

    testpeer::SystemLines().Clear();
    ASSERT_TRUE(c.mediaLines().StartOutgoingCall(QStringLiteral("ben"), "MINE"));
    CallSignal(1, QStringLiteral("ben"), "KBEN", RemoteAddress());
    HangUpFrom(QStringLiteral("ben"));
    EXPECT_FALSE(video->HasActiveCall());
    EXPECT_TRUE(LinesAbout(refusal).isEmpty()) << "an answered call that ends was not refused";

    ASSERT_TRUE(c.mediaLines().StartOutgoingCall(QStringLiteral("ben"), "MINE"));
    video->HandleCallEnded(QStringLiteral("ben"));
    EXPECT_FALSE(video->HasActiveCall());
    EXPECT_TRUE(LinesAbout(refusal).isEmpty()) << "ben going offline did not refuse it";

    // Ben's own ringing call that he gives up is no refusal of the user's either.
    CallSignal(0, QStringLiteral("ben"), "KBEN", RemoteAddress());
    ASSERT_TRUE(video->HasActiveCall());
    HangUpFrom(QStringLiteral("ben"));
    EXPECT_FALSE(video->HasActiveCall());
    EXPECT_TRUE(LinesAbout(refusal).isEmpty());
}

// Slots outside the table name no call: no notification, and nothing to bring up.
TEST_F(CallNoticeTest, SlotsOutsideTheTableHaveNoNotificationAndNoWindow)
{
    if (!ServeNotifications())
        GTEST_SKIP() << "no dbus-daemon";
    const int slot = BenCalls();
    ASSERT_EQ(slot, 0);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return video->CallNotice(slot) != nullptr; }));
    EXPECT_EQ(video->CallNotice(-1), nullptr);
    EXPECT_EQ(video->CallNotice(kCallPeerCount), nullptr);
    video->OpenRingingWindow(-1);
    video->OpenRingingWindow(kCallPeerCount);
    EXPECT_TRUE(CallPeers[0].window->isMinimized()) << "no other slot's window came up";
    EXPECT_NE(video->CallNotice(slot), nullptr);
}
