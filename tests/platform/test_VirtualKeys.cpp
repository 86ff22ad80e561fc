// The keys of remote control: Qt key events to the wire's virtual keys and scan codes, and the
// wire's keys to the keysyms the sharer presses.
#include <gtest/gtest.h>

#include <QKeyEvent>

#include "platform/VirtualKeys.h"

#include <X11/keysym.h>

using namespace virtualkeys;

TEST(VirtualKeys, KeysThatAreTheSameEverywhereComeFromTheQtKey)
{
    struct Case {
        int key;
        Qt::KeyboardModifiers mods;
        int vk, scan;
    } cases[] = {
        {Qt::Key_Shift, Qt::NoModifier, 0x10, 0x2A},  {Qt::Key_Control, Qt::NoModifier, 0x11, 0x1D},
        {Qt::Key_Alt, Qt::NoModifier, 0x12, 0x38},    {Qt::Key_Escape, Qt::NoModifier, 0x1B, 0x01},
        {Qt::Key_Return, Qt::NoModifier, 0x0D, 0x1C}, {Qt::Key_Enter, Qt::KeypadModifier, 0x0D, 0x1C},
        {Qt::Key_Backtab, Qt::ShiftModifier, 0x09, 0x0F}, {Qt::Key_Left, Qt::NoModifier, 0x25, 0x4B},
        {Qt::Key_Delete, Qt::NoModifier, 0x2E, 0x53}, {Qt::Key_F1, Qt::NoModifier, 0x70, 0x3B},
        {Qt::Key_F12, Qt::NoModifier, 0x7B, 0x58},    {Qt::Key_F13, Qt::NoModifier, 0x7C, 0},
        {Qt::Key_7, Qt::KeypadModifier, 0x67, 0x47},  {Qt::Key_Plus, Qt::KeypadModifier, 0x6B, 0x4E},
        {Qt::Key_Home, Qt::KeypadModifier, 0x24, 0x47}, {Qt::Key_Meta, Qt::NoModifier, 0x5B, 0x5B},
    };
    for (const Case& c : cases) {
        const sWireKey k = FromQtKey(c.key, c.mods, 0);
        EXPECT_EQ(k.VirtualKey, c.vk) << std::hex << c.key;
        EXPECT_EQ(k.ScanCode, c.scan) << std::hex << c.key;
    }
    // The right-hand Shift keeps its scan code when the event says which key it was (X keycode 62).
    EXPECT_EQ(FromQtKey(Qt::Key_Shift, Qt::NoModifier, 62).ScanCode, 0x36);
}

TEST(VirtualKeys, CharacterKeysGoByTheirUsKeyWhatTheShiftMade)
{
    struct Case {
        int key;
        int vk, scan;
    } cases[] = {{Qt::Key_A, 0x41, 0x1E},          {Qt::Key_Z, 0x5A, 0x2C},     {Qt::Key_0, 0x30, 0x0B},
                 {Qt::Key_Exclam, 0x31, 0x02},     {Qt::Key_ParenLeft, 0x39, 0x0A}, {Qt::Key_Colon, 0xBA, 0x27},
                 {Qt::Key_Underscore, 0xBD, 0x0C}, {Qt::Key_Question, 0xBF, 0x35}, {Qt::Key_BraceRight, 0xDD, 0x1B},
                 {Qt::Key_QuoteDbl, 0xDE, 0x28},   {Qt::Key_Space, 0x20, 0x39}};
    for (const Case& c : cases) {
        const sWireKey k = FromQtKey(c.key, Qt::NoModifier, 0);
        EXPECT_EQ(k.VirtualKey, c.vk) << std::hex << c.key;
        EXPECT_EQ(k.ScanCode, c.scan) << std::hex << c.key;
    }
    // A letter no US key types has no key without the keyboard's own code.
    EXPECT_EQ(FromQtKey(0x0416, Qt::NoModifier, 0).VirtualKey, 0);
}

TEST(VirtualKeys, WithTheXKeycodeACharacterKeyGoesByItsPlace)
{
    // X keycode = input code + 8. On a Russian layout the key of "a" types a Cyrillic letter; on a
    // German one the key of "y" types "z": the place decides.
    EXPECT_EQ(FromQtKey(0x0424, Qt::NoModifier, 30 + 8).VirtualKey, 0x41);
    const sWireKey german = FromQtKey(Qt::Key_Z, Qt::NoModifier, 21 + 8);
    EXPECT_EQ(german.VirtualKey, 0x59);
    EXPECT_EQ(german.ScanCode, 0x15);
    // The same through a whole key event.
    const QKeyEvent event(QEvent::KeyPress, Qt::Key_Exclam, Qt::ShiftModifier, 2 + 8, XK_exclam, 0, QStringLiteral("!"));
    const sWireKey fromEvent = FromKeyEvent(event);
    EXPECT_EQ(fromEvent.VirtualKey, 0x31);
    EXPECT_EQ(fromEvent.ScanCode, 0x02);
}

TEST(VirtualKeys, TheSharerPressesTheKeysymOfTheVirtualKey)
{
    struct Case {
        int vk, scan;
        unsigned long keysym;
    } cases[] = {{0x41, 0x1E, XK_a},           {0x5A, 0, XK_z},         {0x39, 0x0A, XK_9},
                 {0x10, 0x2A, XK_Shift_L},     {0x10, 0x36, XK_Shift_R}, {0x10, 0, XK_Shift_L},
                 {0xA3, 0x1D, XK_Control_R},   {0x12, 0x38, XK_Alt_L},   {0x2E, 0x53, XK_Delete},
                 {0x67, 0x47, XK_KP_7},        {0x7B, 0x58, XK_F12},     {0x87, 0, XK_F24},
                 {0xDE, 0x28, XK_apostrophe},  {0xFE, 0, 0},             {0x00, 0, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(KeysymForVirtualKey(c.vk, c.scan), c.keysym) << std::hex << c.vk;
}

TEST(VirtualKeys, ScanCodesOfTheMainBlockAreInputCodes)
{
    EXPECT_EQ(InputCodeForScanCode(0x1E), 30);
    EXPECT_EQ(InputCodeForScanCode(0x58), 88);
    EXPECT_EQ(InputCodeForScanCode(0x59), 0);
    EXPECT_EQ(InputCodeForScanCode(1), 1);
    EXPECT_EQ(InputCodeForScanCode(0), 0);
}
