// Screen copies and remote-control input on a real X server of the test's own (Xvfb): what the
// grabber copies is what the display shows, and what the injector plays is what the display's
// pointer and keyboard then hold.
#include <gtest/gtest.h>

#include <QThread>

#include <atomic>
#include <thread>

#include "platform/InputInjection.h"
#include "platform/ScreenCapture.h"
#include "platform/SystemLibraries.h"
#include "platform/X11Connection.h"
#include "platform/VirtualKeys.h"
#include "tests/support/VirtualDisplay.h"

#include <X11/keysym.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace {

struct OnDisplay : ::testing::Test {
    void SetUp() override
    {
        if (!display.Start(QSize(640, 480)))
            GTEST_SKIP() << "no Xvfb";
        scope = std::make_unique<testx11::ProgramsOnDisplay>(display);
    }
    void TearDown() override { scope.reset(); }
    testx11::VirtualDisplay display;
    std::unique_ptr<testx11::ProgramsOnDisplay> scope;
};

QRgb at(const QImage& image, int x, int y)
{
    return image.pixel(x, y) & 0xFFFFFF;
}

}  // namespace

TEST_F(OnDisplay, TheGrabberCopiesWhatTheScreenShows)
{
    display.SetBackground(qRgb(0x20, 0x40, 0x60));
    const unsigned long window = display.ShowColourWindow(QRect(100, 50, 200, 120), qRgb(0xF0, 0x10, 0x80));
    ScreenGrabber grabber;
    QImage image;
    ASSERT_TRUE(grabber.Grab(image));
    EXPECT_EQ(image.size(), QSize(640, 480));
    EXPECT_EQ(image.format(), QImage::Format_RGB32);
    EXPECT_EQ(grabber.LastSize(), QSize(640, 480));
    EXPECT_EQ(at(image, 100, 50), 0xF01080u);
    EXPECT_EQ(at(image, 299, 169), 0xF01080u);
    EXPECT_EQ(at(image, 99, 50), 0x204060u);
    EXPECT_EQ(at(image, 300, 169), 0x204060u);
    EXPECT_EQ(at(image, 100, 170), 0x204060u);
    // Every pixel is opaque, whatever the server left in the unused byte.
    EXPECT_EQ(image.pixel(0, 0) >> 24, 0xFFu);
    // The next copy goes into the same memory and sees the window's new place.
    const uchar* memory = image.constBits();
    display.MoveWindow(window, QPoint(400, 300));
    ASSERT_TRUE(grabber.Grab(image));
    EXPECT_EQ(image.constBits(), memory);
    EXPECT_EQ(at(image, 100, 50), 0x204060u);
    EXPECT_EQ(at(image, 400, 300), 0xF01080u);
}

TEST_F(OnDisplay, GrabbersOnSeveralThreadsCopyAtOnce)
{
    display.ShowColourWindow(QRect(0, 0, 10, 10), qRgb(0, 255, 0));
    std::atomic<int> good{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 3; ++t)
        threads.emplace_back([&] {
            ScreenGrabber grabber;
            QImage image;
            for (int i = 0; i < 5; ++i)
                if (grabber.Grab(image) && at(image, 5, 5) == 0x00FF00u)
                    ++good;
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_EQ(good.load(), 15);
}

TEST_F(OnDisplay, ThePointerPositionIsReportedOnTheScreen)
{
    display.MovePointer(QPoint(123, 45));
    ScreenGrabber grabber;
    QPoint p;
    ASSERT_TRUE(grabber.PointerPosition(p));
    EXPECT_EQ(p, QPoint(123, 45));
}

// A program hides the pointer by giving it a picture without a visible pixel while it is over its
// window: there the pointer has no place to show; elsewhere it has.
TEST_F(OnDisplay, APointerAProgramHidHasNoPlaceToShow)
{
    const unsigned long window = display.ShowColourWindow(QRect(0, 0, 200, 200), qRgb(10, 10, 10));
    display.HidePointerOver(window);
    ScreenGrabber grabber;
    QPoint p;
    display.MovePointer(QPoint(100, 100));
    EXPECT_FALSE(grabber.PointerPosition(p));
    display.MovePointer(QPoint(300, 250));
    ASSERT_TRUE(grabber.PointerPosition(p));
    EXPECT_EQ(p, QPoint(300, 250));
    display.MovePointer(QPoint(199, 199));
    EXPECT_FALSE(grabber.PointerPosition(p));
    display.MovePointer(QPoint(200, 199));
    EXPECT_TRUE(grabber.PointerPosition(p));
    EXPECT_TRUE(ScreenGrabber::Available());
}

TEST(ScreenGrabber, WithoutADisplayThereIsNothingToCopy)
{
    const QByteArray before = qgetenv("DISPLAY");
    qunsetenv("DISPLAY");
    EXPECT_FALSE(ScreenGrabber::Available());
    ScreenGrabber grabber;
    QImage image;
    EXPECT_FALSE(grabber.Grab(image));
    QPoint p;
    EXPECT_FALSE(grabber.PointerPosition(p));
    InputInjector injector;
    EXPECT_FALSE(injector.Available());
    EXPECT_FALSE(injector.SetKey(0x41, 0x1E, true));
    if (!before.isEmpty())
        qputenv("DISPLAY", before);
}

TEST(InputInjector, AbsoluteUnitsCutTheScreenInto65536Parts)
{
    struct Case {
        int x, y, w, h;
        QPoint want;
    } cases[] = {{0, 0, 640, 480, {0, 0}},           {65535, 65535, 640, 480, {639, 479}},
                 {32767, 32767, 640, 480, {319, 239}}, {32768, 32768, 640, 480, {320, 240}},
                 {32767, 32767, 1920, 1080, {959, 539}}, {-5, 70000, 640, 480, {0, 479}},
                 {100, 100, 0, 0, {0, 0}}};
    for (const Case& c : cases)
        EXPECT_EQ(InputInjector::AbsoluteToPixel(c.x, c.y, QSize(c.w, c.h)), c.want) << c.x << "," << c.y;
}

TEST_F(OnDisplay, TheInjectedPointerMovesAndItsButtonsPressAndRelease)
{
    InputInjector injector;
    ASSERT_TRUE(injector.Available());
    EXPECT_EQ(injector.ScreenSize(), QSize(640, 480));
    injector.MoveAbsolute(32767, 32767);
    EXPECT_EQ(display.Pointer(), QPoint(319, 239));
    injector.SetButton(InputInjector::Right, true);
    EXPECT_EQ(display.ButtonsHeld(), 4);
    injector.SetButton(InputInjector::Left, true);
    EXPECT_EQ(display.ButtonsHeld(), 5);
    injector.SetButton(InputInjector::Right, false);
    injector.SetButton(InputInjector::Left, false);
    injector.SetButton(InputInjector::Middle, true);
    EXPECT_EQ(display.ButtonsHeld(), 2);
    injector.SetButton(InputInjector::Middle, false);
    EXPECT_EQ(display.ButtonsHeld(), 0);
    injector.MoveAbsolute(65535, 0);
    EXPECT_EQ(display.Pointer(), QPoint(639, 0));
}

TEST_F(OnDisplay, InjectedKeysAreHeldUntilReleasedAndShiftsKeepTheirSide)
{
    InputInjector injector;
    struct Case {
        int vk, scan;
        unsigned long keysym;
    } cases[] = {{0x41, 0x1E, XK_a}, {0x10, 0x2A, XK_Shift_L}, {0x10, 0x36, XK_Shift_R}, {0x25, 0x4B, XK_Left},
                 {0x70, 0x3B, XK_F1}, {0x0D, 0x1C, XK_Return}, {0xBA, 0x27, XK_semicolon}};
    for (const Case& c : cases) {
        ASSERT_TRUE(injector.SetKey(c.vk, c.scan, true)) << c.vk;
        EXPECT_TRUE(display.KeyHeld(c.keysym)) << c.vk;
        EXPECT_TRUE(injector.KeyIsDown(c.vk, c.scan)) << c.vk;
        ASSERT_TRUE(injector.SetKey(c.vk, c.scan, false));
        EXPECT_FALSE(display.KeyHeld(c.keysym)) << c.vk;
    }
    // A virtual key without a keysym is found by its scan code's place.
    ASSERT_TRUE(injector.SetKey(0xFE, 0x1F, true));
    EXPECT_TRUE(display.KeyHeld(XK_s));
    injector.SetKey(0xFE, 0x1F, false);
    EXPECT_FALSE(display.KeyHeld(XK_s));
    EXPECT_FALSE(injector.SetKey(0xFE, 0, true)) << "no keysym and no place";
    // A key named by its code goes down and up as that very key; code 0 is no key.
    const unsigned int escape = injector.KeyCodeFor(0x1B, 0x01);
    ASSERT_NE(escape, 0u);
    EXPECT_EQ(injector.KeyCodeFor(0x01, 0x01), escape) << "scan code 1 is Escape's place";
    ASSERT_TRUE(injector.SetKeyCode(escape, true));
    EXPECT_TRUE(display.KeyHeld(XK_Escape));
    EXPECT_TRUE(injector.KeyCodeIsDown(escape));
    ASSERT_TRUE(injector.SetKeyCode(escape, false));
    EXPECT_FALSE(display.KeyHeld(XK_Escape));
    EXPECT_FALSE(injector.KeyCodeIsDown(escape));
    EXPECT_FALSE(injector.SetKeyCode(0, true));
    EXPECT_EQ(injector.KeyCodeFor(0xFE, 0), 0u);
    // The last key of the keyboard's range is a key like any other; past it there is none.
    ASSERT_TRUE(injector.SetKeyCode(255, true));
    EXPECT_TRUE(injector.KeyCodeIsDown(255));
    ASSERT_TRUE(injector.SetKeyCode(255, false));
    EXPECT_FALSE(injector.KeyCodeIsDown(255));
    EXPECT_FALSE(injector.SetKeyCode(256, true));
    EXPECT_FALSE(injector.KeyCodeIsDown(256));
}

TEST_F(OnDisplay, TheWheelTurnsInWholeNotches)
{
    const unsigned long window = display.ShowColourWindow(QRect(0, 0, 640, 480), qRgb(1, 2, 3));
    InputInjector injector;
    ASSERT_TRUE(injector.Available());
    injector.MoveAbsolute(100, 100);
    // Half a notch waits for the other half.
    injector.TurnWheel(60);
    EXPECT_TRUE(display.TakeButtonPresses(window).isEmpty());
    injector.TurnWheel(60);
    EXPECT_EQ(display.TakeButtonPresses(window), QList<int>{4});
    injector.TurnWheel(-240);
    EXPECT_EQ(display.TakeButtonPresses(window), (QList<int>{5, 5}));
    injector.TurnWheel(119);
    EXPECT_TRUE(display.TakeButtonPresses(window).isEmpty());
    // The buttons are released after each notch: nothing stays held.
    EXPECT_EQ(display.ButtonsHeld(), 0);
}

// The screen saver extension behind away-on-idle, loaded when first called: the idle time it
// gives grows while nobody touches the display and starts again from nothing at the next key.
TEST_F(OnDisplay, TheIdleTimeGrowsWithoutInputAndAKeyStartsItAgain)
{
    X11Connection connection;
    ASSERT_TRUE(connection.Open());
    Display* d = static_cast<Display*>(connection.Handle());
    int eventBase = 0, errorBase = 0;
    ASSERT_TRUE(HV_LAZY(XScreenSaverLibrary, XScreenSaverQueryExtension)(d, &eventBase, &errorBase));
    auto idle = [d] {
        XScreenSaverInfo* info = HV_LAZY(XScreenSaverLibrary, XScreenSaverAllocInfo)();
        EXPECT_NE(info, nullptr);
        unsigned long ms = 0;
        if (info && HV_LAZY(XScreenSaverLibrary, XScreenSaverQueryInfo)(d, DefaultRootWindow(d), info))
            ms = info->idle;
        XFree(info);
        return ms;
    };
    QThread::msleep(400);
    const unsigned long before = idle();
    EXPECT_GE(before, 300u);
    InputInjector injector;
    ASSERT_TRUE(injector.Available());
    ASSERT_TRUE(injector.SetKey(virtualkeys::VK_SHIFT, 0, true));
    ASSERT_TRUE(injector.SetKey(virtualkeys::VK_SHIFT, 0, false));
    EXPECT_LT(idle(), before);
}
