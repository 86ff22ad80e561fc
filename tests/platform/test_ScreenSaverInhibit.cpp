// The screen-saver inhibitor against a desktop service of the test's own on a private bus: a
// request is granted once and given back with its cookie; one given back before its answer came
// is released as soon as the answer comes; with no service, or no bus, nothing happens.
#include <gtest/gtest.h>

#include "platform/ScreenSaverInhibit.h"
#include "tests/support/FakeScreenSaver.h"
#include "tests/support/TestPeer.h"

TEST(ScreenSaverInhibit, ARequestIsGrantedOnceAndGivenBackWithItsCookie)
{
    // Declared before the inhibitor, so it is destroyed after it and the bus outlives whatever the
    // inhibitor still does when it goes.
    FakeScreenSaver desktop;
    if (!desktop.Start())
        GTEST_SKIP() << "no dbus-daemon";
    hvScreenSaverInhibit inhibitor;
    // Set before the first request, which would otherwise not be addressed to the private bus.
    inhibitor.SetBusAddress(desktop.Address());
    inhibitor.SetInhibited(true, QStringLiteral("a call"));
    // No events run between these two calls, so the repeat comes while the first request's answer
    // is still unhandled, not after the grant.
    inhibitor.SetInhibited(true, QStringLiteral("a call"));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return inhibitor.Held(); }, 5000)) << "the service's answer never came";
    ASSERT_EQ(desktop.service.requests.size(), 1) << "asking again while held asks nothing";
    EXPECT_EQ(desktop.service.requests[0].reason, QStringLiteral("a call"));
    EXPECT_FALSE(desktop.service.requests[0].application.isEmpty());
    // Copied now because the service's list of grants is expected to be empty once the request is
    // given back.
    const uint cookie = desktop.service.granted.value(0);

    inhibitor.SetInhibited(false, QString());
    EXPECT_FALSE(inhibitor.Inhibited());
    // Both states drop within the call, before any event runs; the service's record is waited for
    // separately below.
    EXPECT_FALSE(inhibitor.Held());
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !desktop.service.released.isEmpty(); }, 5000)) << "never given back";
    // Comparing the whole list shows one release and no second one, as well as the right cookie.
    EXPECT_EQ(desktop.service.released, QList<uint>{cookie});
    EXPECT_TRUE(desktop.service.granted.isEmpty());

    // The next request is a new one.
    inhibitor.SetInhibited(true, QStringLiteral("a transfer"));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return inhibitor.Held(); }, 5000));
    // The count is cumulative: one request from the first round and one from this one.
    EXPECT_EQ(desktop.service.requests.size(), 2);
}

TEST(ScreenSaverInhibit, GivenBackBeforeTheAnswerCameItIsReleasedWhenTheAnswerComes)
{
    FakeScreenSaver desktop;
    if (!desktop.Start())
        GTEST_SKIP() << "no dbus-daemon";
    hvScreenSaverInhibit inhibitor;
    inhibitor.SetBusAddress(desktop.Address());
    inhibitor.SetInhibited(true, QStringLiteral("a call"));
    // Follows with no events run in between, so no answer has been handled and the inhibitor has
    // no cookie to give back yet.
    inhibitor.SetInhibited(false, QString());
    ASSERT_TRUE(testpeer::PumpUntil([&] { return !desktop.service.released.isEmpty(); }, 5000))
        << "a request answered after it was given back stays held";
    EXPECT_EQ(desktop.service.requests.size(), 1);
    EXPECT_TRUE(desktop.service.granted.isEmpty());
    EXPECT_FALSE(inhibitor.Held());
}

TEST(ScreenSaverInhibit, DestroyedWhileHeldItGivesTheRequestBack)
{
    FakeScreenSaver desktop;
    if (!desktop.Start())
        GTEST_SKIP() << "no dbus-daemon";
    {
        // The inner scope ends the inhibitor while the service still runs and can record the
        // release.
        hvScreenSaverInhibit inhibitor;
        inhibitor.SetBusAddress(desktop.Address());
        inhibitor.SetInhibited(true, QStringLiteral("a call"));
        // Without this wait the destructor could run before the grant, and the empty list checked
        // below would prove nothing.
        ASSERT_TRUE(testpeer::PumpUntil([&] { return inhibitor.Held(); }, 5000));
    }
    ASSERT_TRUE(testpeer::PumpUntil([&] { return desktop.service.granted.isEmpty(); }, 5000)) << "still held";
}

TEST(ScreenSaverInhibit, WithoutTheServiceOrWithoutABusNothingIsHeld)
{
    FakeScreenSaver desktop;
    if (!desktop.Start(false))
        GTEST_SKIP() << "no dbus-daemon";
    struct Case {
        const char* name;
        QString address;
    };
    const Case cases[] = {{"a bus without the service", desktop.Address()},
                          {"no bus at all", QStringLiteral("unix:path=/nonexistent/halvenor-no-bus")}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        hvScreenSaverInhibit inhibitor;
        inhibitor.SetBusAddress(k.address);
        inhibitor.SetInhibited(true, QStringLiteral("a call"));
        // Inhibited() reports what was asked for, Held() what was granted, so here they differ.
        EXPECT_TRUE(inhibitor.Inhibited());
        // That nothing happens cannot be waited for as a condition, so a fixed 200 ms gives a
        // wrong grant time to show.
        testpeer::PumpFor(200);
        EXPECT_FALSE(inhibitor.Held());
        inhibitor.SetInhibited(false, QString());
        EXPECT_FALSE(inhibitor.Inhibited());
    }
}
