// The desktop-wide speak key: a passive grab on the X display, tried on a virtual display of the
// test's own with keys pressed through XTest, as a keyboard would press them.
#include <gtest/gtest.h>

#include <QByteArray>

#include "platform/GlobalHotkey.h"
#include "tests/support/TestPeer.h"
#include "tests/support/VirtualDisplay.h"

namespace {

// Keysyms of the keys the tests press (X's numbering, which the key grab maps to).
constexpr unsigned long kXkF11 = 0xffc8;
constexpr unsigned long kXkF12 = 0xffc9;
constexpr unsigned long kXkA = 0x0061;

}  // namespace

TEST(GlobalHotkey, KeysymsOfTheProgramsKeys)
{
    const struct {
        int vk;
        unsigned long keysym;
    } cases[] = {{'A', kXkA}, {'Z', 0x007a}, {'0', 0x0030}, {'9', 0x0039}, {0x70, 0xffbe}, {0x7A, kXkF11}, {0x87, 0xffd5},
                 {0x88, 0}, {0x6F, 0}, {0x20, 0x0020}, {0x1B, 0xff1b}, {0, 0}, {'a', 0}};
    for (const auto& c : cases)
        EXPECT_EQ(GlobalHotkey::KeysymOf(c.vk), c.keysym) << c.vk;
}

TEST(GlobalHotkey, GrabbedKeyIsReportedFromAnywhereOnce)
{
    testx11::VirtualDisplay display;
    if (!display.Start())
        GTEST_SKIP() << "no Xvfb";
    testx11::ThisProcessOnDisplay on(display);
    GlobalHotkey hotkey;
    int presses = 0;
    hotkey.OnPressed = [&] { ++presses; };
    ASSERT_TRUE(hotkey.Grab(0x7A));
    EXPECT_EQ(hotkey.GrabbedKey(), 0x7A);
    ASSERT_TRUE(display.PressKey(kXkF11));
    ASSERT_TRUE(testpeer::PumpUntil([&] { return presses == 1; }, 5000)) << "the grabbed key was not reported";
    // Another key, and the key with Shift, are not the speak key.
    display.PressKey(kXkF12);
    display.PressKey(kXkF11, true);
    testpeer::PumpFor(300);
    EXPECT_EQ(presses, 1);
    // Grabbing another key lets the first go.
    ASSERT_TRUE(hotkey.Grab('A'));
    display.PressKey(kXkF11);
    display.PressKey(kXkA);
    ASSERT_TRUE(testpeer::PumpUntil([&] { return presses == 2; }, 5000));
    testpeer::PumpFor(200);
    EXPECT_EQ(presses, 2);
    hotkey.Release();
    display.PressKey(kXkA);
    testpeer::PumpFor(300);
    EXPECT_EQ(presses, 2);
    EXPECT_EQ(hotkey.GrabbedKey(), 0);
}

TEST(GlobalHotkey, KeyHeldByAnotherProgramIsNotGrabbed)
{
    testx11::VirtualDisplay display;
    if (!display.Start())
        GTEST_SKIP() << "no Xvfb";
    testx11::ThisProcessOnDisplay on(display);
    display.GrabKey(kXkF12);
    GlobalHotkey hotkey;
    EXPECT_FALSE(hotkey.Grab(0x7B));
    EXPECT_EQ(hotkey.GrabbedKey(), 0);
    EXPECT_TRUE(hotkey.Grab(0x7A));
}

TEST(GlobalHotkey, NothingToGrabWithoutADisplayOrAKey)
{
    GlobalHotkey hotkey;
    EXPECT_FALSE(hotkey.Grab(0));
    EXPECT_FALSE(hotkey.Grab(0x88));
    const QByteArray old = qgetenv("DISPLAY");
    const bool had = qEnvironmentVariableIsSet("DISPLAY");
    qunsetenv("DISPLAY");
    EXPECT_FALSE(GlobalHotkey::Available());
    EXPECT_FALSE(hotkey.Grab(0x7A));
    if (had)
        qputenv("DISPLAY", old);
}
