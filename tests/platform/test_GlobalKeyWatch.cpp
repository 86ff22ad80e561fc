// The speak key while another program has the keyboard: on X11 through the server's raw key
// events on a display of the test's own (the focused program keeps its key), on Wayland through
// the desktop portal's global shortcuts, here a stand-in portal on a private bus that notes each
// call and presses the bound shortcut as the desktop would.
#include <gtest/gtest.h>

#include "platform/GlobalKeyWatch.h"
#include "tests/support/FakeScreenSaver.h"
#include "tests/support/TestPeer.h"
#include "tests/support/VirtualDisplay.h"

#include <QSignalSpy>

namespace {

constexpr int kVkF8 = 0x77;
constexpr int kVkF9 = 0x78;
constexpr unsigned long kXkF8 = 0xffc5;
constexpr unsigned long kXkF9 = 0xffc6;

}  // namespace

TEST(GlobalKeyWatch, RawKeysSeeTheWatchedKeyTypedIntoAnotherProgramWhichStillGetsIt)
{
    testx11::VirtualDisplay display;
    if (!display.Start())
        GTEST_SKIP() << "no Xvfb";
    testx11::ThisProcessOnDisplay here(display);
    const unsigned long other = display.ShowColourWindow(QRect(0, 0, 200, 100), 0x336699);
    display.FocusWindow(other);

    GlobalKeyWatch watch(GlobalKeyWatch::Way::X11RawKeys);
    QSignalSpy presses(&watch, &GlobalKeyWatch::Pressed);
    watch.Watch(kVkF9);
    ASSERT_TRUE(watch.Offered());
    ASSERT_TRUE(display.PressKey(kXkF8));
    ASSERT_TRUE(display.PressKey(kXkF9));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return presses.size() >= 1; }, 5000)) << "the watched key was not seen";
    EXPECT_FALSE(testpeer::PumpUntil([&] { return presses.size() > 1; }, 300)) << "another key counted";
    EXPECT_EQ(display.TakeKeyPresses(other), (QList<unsigned long>{kXkF8, kXkF9})) << "the focused program lost a key";

    // Stopped, the key counts nothing; a new key counts only itself. Events come in order, so
    // once F8's press is here the F9 before it was seen and left alone.
    watch.Watch(0);
    ASSERT_TRUE(display.PressKey(kXkF9));
    watch.Watch(kVkF8);
    ASSERT_TRUE(display.PressKey(kXkF9));
    ASSERT_TRUE(display.PressKey(kXkF8));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return presses.size() >= 2; }, 5000));
    EXPECT_FALSE(testpeer::PumpUntil([&] { return presses.size() > 2; }, 300)) << "an unwatched key counted";
    EXPECT_EQ(watch.WatchedKey(), kVkF8);
}

TEST(GlobalKeyWatch, AHeldKeyCountsOnceAndAgainAfterItIsLetGo)
{
    testx11::VirtualDisplay display;
    if (!display.Start())
        GTEST_SKIP() << "no Xvfb";
    testx11::ThisProcessOnDisplay here(display);
    GlobalKeyWatch watch(GlobalKeyWatch::Way::X11RawKeys);
    QSignalSpy presses(&watch, &GlobalKeyWatch::Pressed);
    watch.Watch(kVkF9);
    // A held key repeats as further presses without a release.
    ASSERT_TRUE(display.HoldKey(kXkF9, true));
    ASSERT_TRUE(display.HoldKey(kXkF9, true));
    ASSERT_TRUE(display.HoldKey(kXkF9, true));
    ASSERT_TRUE(display.HoldKey(kXkF9, false));
    ASSERT_TRUE(display.PressKey(kXkF9));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return presses.size() >= 2; }, 5000));
    EXPECT_FALSE(testpeer::PumpUntil([&] { return presses.size() > 2; }, 300)) << "each repeat of the held key counted";
}

TEST(GlobalKeyWatch, WithoutADisplayTheKeyIsNotOffered)
{
    const QByteArray old = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":987654");
    GlobalKeyWatch watch(GlobalKeyWatch::Way::X11RawKeys);
    watch.Watch(kVkF9);
    EXPECT_FALSE(watch.Offered());
    qputenv("DISPLAY", old);
    GlobalKeyWatch none(GlobalKeyWatch::Way::None);
    none.Watch(kVkF9);
    EXPECT_FALSE(none.Offered());
}

TEST(GlobalKeyWatch, SessionTypeChoosesTheWay)
{
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY"), type = qgetenv("XDG_SESSION_TYPE"), x = qgetenv("DISPLAY");
    const struct {
        const char* wayland;
        const char* type;
        const char* display;
        GlobalKeyWatch::Way way;
    } cases[] = {
        {"wayland-0", "", ":0", GlobalKeyWatch::Way::Portal},
        {"", "wayland", ":0", GlobalKeyWatch::Way::Portal},
        {"", "x11", ":0", GlobalKeyWatch::Way::X11RawKeys},
        {"", "", "", GlobalKeyWatch::Way::None},
    };
    for (const auto& c : cases) {
        qputenv("WAYLAND_DISPLAY", c.wayland);
        qputenv("XDG_SESSION_TYPE", c.type);
        qputenv("DISPLAY", c.display);
        EXPECT_EQ(GlobalKeyWatch::SessionWay(), c.way) << c.wayland << " " << c.type << " " << c.display;
    }
    qputenv("WAYLAND_DISPLAY", wayland);
    qputenv("XDG_SESSION_TYPE", type);
    qputenv("DISPLAY", x);
}

// A watch on the desktop portal of a private bus, the stand-in portal serving it.
class PortalKeyWatch : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!desktop.Start(false) || !desktop.ServePortal())
            GTEST_SKIP() << "no dbus-daemon";
        watch.SetBusAddress(desktop.Address());
    }

    FakeScreenSaver desktop;
    FakeDesktopPortal& portal = desktop.portal;
    GlobalKeyWatch watch{GlobalKeyWatch::Way::Portal};
    QSignalSpy presses{&watch, &GlobalKeyWatch::Pressed};
};

TEST_F(PortalKeyWatch, ThePortalBindsTheKeyAndItsActivationPressesIt)
{
    watch.SetDescription(QStringLiteral("Ask to speak"));
    watch.Watch(kVkF9);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !portal.bindings.isEmpty(); }, 5000)) << "nothing was bound";
    ASSERT_EQ(portal.created.size(), 1);
    EXPECT_FALSE(portal.created[0].value(QStringLiteral("handle_token")).toString().isEmpty());
    EXPECT_FALSE(portal.created[0].value(QStringLiteral("session_handle_token")).toString().isEmpty());
    ASSERT_EQ(portal.bindings.size(), 1);
    EXPECT_EQ(portal.bindings[0].session, portal.sessions.value(0));
    EXPECT_EQ(portal.bindings[0].id, QStringLiteral("speak"));
    EXPECT_EQ(portal.bindings[0].trigger, QStringLiteral("F9"));
    EXPECT_EQ(portal.bindings[0].description, QStringLiteral("Ask to speak"));
    EXPECT_TRUE(watch.Offered());

    // Another program's shortcut, or another session's, is not ours; ours presses once each time.
    portal.Activate(portal.sessions[0], QStringLiteral("other"));
    portal.Activate(portal.sessions[0], QStringLiteral("speak"));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return presses.size() >= 1; }, 5000));
    portal.Activate(portal.sessions[0], QStringLiteral("speak"));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return presses.size() >= 2; }, 5000));
    EXPECT_EQ(presses.size(), 2);
}

TEST_F(PortalKeyWatch, AnotherKeyClosesTheOldPortalSessionAndBindsAnew)
{
    watch.Watch(kVkF9);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return portal.bindings.size() == 1; }, 5000));
    watch.Watch(kVkF8);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return portal.bindings.size() == 2; }, 5000));
    EXPECT_EQ(portal.closed, QStringList{portal.sessions[0]});
    EXPECT_EQ(portal.bindings[1].trigger, QStringLiteral("F8"));
    EXPECT_EQ(portal.bindings[1].session, portal.sessions.value(1));
    EXPECT_NE(portal.sessions[0], portal.sessions.value(1));
    // The old session's shortcut no longer counts.
    portal.Activate(portal.sessions[0], QStringLiteral("speak"));
    portal.Activate(portal.sessions[1], QStringLiteral("speak"));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return presses.size() >= 1; }, 5000));
    EXPECT_EQ(presses.size(), 1);

    watch.Watch(0);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return portal.closed.size() == 2; }, 5000));
    EXPECT_EQ(portal.closed[1], portal.sessions[1]);
    portal.Activate(portal.sessions[1], QStringLiteral("speak"));
    watch.Watch(kVkF9);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return portal.bindings.size() == 3; }, 5000));
    EXPECT_EQ(presses.size(), 1) << "a closed session's shortcut still pressed the key";
}

// Where the desktop has no such portal, or the user or the desktop refuses, the key is not
// offered (the conference menu then says it works only in the program's windows).
TEST(GlobalKeyWatch, ARefusedOrMissingPortalIsNotOffered)
{
    const struct {
        const char* name;
        bool portal;
        uint createAnswer;
        uint bindAnswer;
    } cases[] = {
        {"no portal", false, 0, 0},
        {"the user cancelled the session", true, 1, 0},
        {"the desktop refused the shortcut", true, 0, 2},
    };
    for (const auto& c : cases) {
        FakeScreenSaver desktop;
        if (!desktop.Start(false))
            GTEST_SKIP() << "no dbus-daemon";
        if (c.portal)
            ASSERT_TRUE(desktop.ServePortal());
        desktop.portal.createAnswer = c.createAnswer;
        desktop.portal.bindAnswer = c.bindAnswer;
        GlobalKeyWatch watch(GlobalKeyWatch::Way::Portal);
        watch.SetBusAddress(desktop.Address());
        QSignalSpy changes(&watch, &GlobalKeyWatch::OfferChanged);
        EXPECT_TRUE(watch.Offered()) << c.name;
        watch.Watch(kVkF9);
        EXPECT_TRUE(testpeer::PumpUntil([&] { return !watch.Offered(); }, 5000)) << c.name;
        EXPECT_EQ(changes.size(), 1) << c.name;
    }
}

// The conference asks for its key on every change of its panel: the same key asked again keeps
// the bound session (no new session, no new request for the user to answer at the desktop).
TEST_F(PortalKeyWatch, TheSameKeyAskedAgainKeepsItsPortalSession)
{
    watch.Watch(kVkF9);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return portal.bindings.size() == 1; }, 5000));
    watch.Watch(kVkF9);
    watch.Watch(kVkF9);
    EXPECT_FALSE(testpeer::PumpUntil([&] { return portal.created.size() > 1 || !portal.closed.isEmpty(); }, 500))
        << "the bound session was dropped and made anew";
    EXPECT_EQ(portal.created.size(), 1);
    EXPECT_EQ(portal.bindings.size(), 1);
    EXPECT_TRUE(portal.closed.isEmpty());
    EXPECT_TRUE(watch.Offered());
}
