#include "platform/VirtualKeys.h"

#include <QKeyEvent>

#include <X11/keysym.h>

namespace virtualkeys {

namespace {

// One key: virtual key, set-1 scan code, keysym on a US layout, Linux input code.
struct Row {
    int vk;
    int scan;
    unsigned long keysym;
    int input;
};

// Every key the wire carries. Rows with the same virtual key list the left-hand key first.
constexpr Row kKeys[] = {
    {0x08, 0x0E, XK_BackSpace, 14},   {0x09, 0x0F, XK_Tab, 15},         {0x0D, 0x1C, XK_Return, 28},
    {0x10, 0x2A, XK_Shift_L, 42},     {0x10, 0x36, XK_Shift_R, 54},     {0x11, 0x1D, XK_Control_L, 29},
    {0x12, 0x38, XK_Alt_L, 56},       {0x13, 0x45, XK_Pause, 119},      {0x14, 0x3A, XK_Caps_Lock, 58},
    {0x1B, 0x01, XK_Escape, 1},       {0x20, 0x39, XK_space, 57},       {0x21, 0x49, XK_Prior, 104},
    {0x22, 0x51, XK_Next, 109},       {0x23, 0x4F, XK_End, 107},        {0x24, 0x47, XK_Home, 102},
    {0x25, 0x4B, XK_Left, 105},       {0x26, 0x48, XK_Up, 103},         {0x27, 0x4D, XK_Right, 106},
    {0x28, 0x50, XK_Down, 108},       {0x2C, 0x37, XK_Print, 99},       {0x2D, 0x52, XK_Insert, 110},
    {0x2E, 0x53, XK_Delete, 111},
    // Digits.
    {0x30, 0x0B, XK_0, 11}, {0x31, 0x02, XK_1, 2}, {0x32, 0x03, XK_2, 3}, {0x33, 0x04, XK_3, 4},
    {0x34, 0x05, XK_4, 5},  {0x35, 0x06, XK_5, 6}, {0x36, 0x07, XK_6, 7}, {0x37, 0x08, XK_7, 8},
    {0x38, 0x09, XK_8, 9},  {0x39, 0x0A, XK_9, 10},
    // Letters.
    {0x41, 0x1E, XK_a, 30}, {0x42, 0x30, XK_b, 48}, {0x43, 0x2E, XK_c, 46}, {0x44, 0x20, XK_d, 32},
    {0x45, 0x12, XK_e, 18}, {0x46, 0x21, XK_f, 33}, {0x47, 0x22, XK_g, 34}, {0x48, 0x23, XK_h, 35},
    {0x49, 0x17, XK_i, 23}, {0x4A, 0x24, XK_j, 36}, {0x4B, 0x25, XK_k, 37}, {0x4C, 0x26, XK_l, 38},
    {0x4D, 0x32, XK_m, 50}, {0x4E, 0x31, XK_n, 49}, {0x4F, 0x18, XK_o, 24}, {0x50, 0x19, XK_p, 25},
    {0x51, 0x10, XK_q, 16}, {0x52, 0x13, XK_r, 19}, {0x53, 0x1F, XK_s, 31}, {0x54, 0x14, XK_t, 20},
    {0x55, 0x16, XK_u, 22}, {0x56, 0x2F, XK_v, 47}, {0x57, 0x11, XK_w, 17}, {0x58, 0x2D, XK_x, 45},
    {0x59, 0x15, XK_y, 21}, {0x5A, 0x2C, XK_z, 44},
    {0x5B, 0x5B, XK_Super_L, 125},    {0x5C, 0x5C, XK_Super_R, 126},    {0x5D, 0x5D, XK_Menu, 127},
    // Keypad.
    {0x60, 0x52, XK_KP_0, 82}, {0x61, 0x4F, XK_KP_1, 79}, {0x62, 0x50, XK_KP_2, 80}, {0x63, 0x51, XK_KP_3, 81},
    {0x64, 0x4B, XK_KP_4, 75}, {0x65, 0x4C, XK_KP_5, 76}, {0x66, 0x4D, XK_KP_6, 77}, {0x67, 0x47, XK_KP_7, 71},
    {0x68, 0x48, XK_KP_8, 72}, {0x69, 0x49, XK_KP_9, 73},
    {0x6A, 0x37, XK_KP_Multiply, 55}, {0x6B, 0x4E, XK_KP_Add, 78},      {0x6D, 0x4A, XK_KP_Subtract, 74},
    {0x6E, 0x53, XK_KP_Decimal, 83},  {0x6F, 0x35, XK_KP_Divide, 98},
    // Function keys.
    {0x70, 0x3B, XK_F1, 59},  {0x71, 0x3C, XK_F2, 60},  {0x72, 0x3D, XK_F3, 61},  {0x73, 0x3E, XK_F4, 62},
    {0x74, 0x3F, XK_F5, 63},  {0x75, 0x40, XK_F6, 64},  {0x76, 0x41, XK_F7, 65},  {0x77, 0x42, XK_F8, 66},
    {0x78, 0x43, XK_F9, 67},  {0x79, 0x44, XK_F10, 68}, {0x7A, 0x57, XK_F11, 87}, {0x7B, 0x58, XK_F12, 88},
    {0x90, 0x45, XK_Num_Lock, 69},    {0x91, 0x46, XK_Scroll_Lock, 70},
    // The sided modifiers, which the desktop's own key messages never carry but its input calls take.
    {0xA0, 0x2A, XK_Shift_L, 42},     {0xA1, 0x36, XK_Shift_R, 54},     {0xA2, 0x1D, XK_Control_L, 29},
    {0xA3, 0x1D, XK_Control_R, 97},   {0xA4, 0x38, XK_Alt_L, 56},       {0xA5, 0x38, XK_Alt_R, 100},
    // Punctuation, by its place on a US keyboard.
    {0xBA, 0x27, XK_semicolon, 39},   {0xBB, 0x0D, XK_equal, 13},       {0xBC, 0x33, XK_comma, 51},
    {0xBD, 0x0C, XK_minus, 12},       {0xBE, 0x34, XK_period, 52},      {0xBF, 0x35, XK_slash, 53},
    {0xC0, 0x29, XK_grave, 41},       {0xDB, 0x1A, XK_bracketleft, 26}, {0xDC, 0x2B, XK_backslash, 43},
    {0xDD, 0x1B, XK_bracketright, 27}, {0xDE, 0x28, XK_apostrophe, 40}, {0xE2, 0x56, XK_less, 86},
};

const Row* rowOfVirtualKey(int vk)
{
    for (const Row& r : kKeys)
        if (r.vk == vk)
            return &r;
    return nullptr;
}

const Row* rowOfInputCode(int input)
{
    for (const Row& r : kKeys)
        if (r.input == input)
            return &r;
    return nullptr;
}

sWireKey keyOf(const Row* r)
{
    return r ? sWireKey{r->vk, r->scan} : sWireKey{};
}

sWireKey keyOfVirtualKey(int vk)
{
    return keyOf(rowOfVirtualKey(vk));
}

// Keys whose virtual key does not depend on the layout: the Qt key names them fully.
int fixedVirtualKey(int qtKey, bool keypad)
{
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F24)
        return 0x70 + (qtKey - Qt::Key_F1);
    if (keypad) {
        if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9)
            return 0x60 + (qtKey - Qt::Key_0);
        switch (qtKey) {
        case Qt::Key_Asterisk: return 0x6A;
        case Qt::Key_Plus: return 0x6B;
        case Qt::Key_Minus: return 0x6D;
        case Qt::Key_Period:
        case Qt::Key_Comma: return 0x6E;
        case Qt::Key_Slash: return 0x6F;
        default: break;
        }
    }
    switch (qtKey) {
    case Qt::Key_Backspace: return 0x08;
    case Qt::Key_Tab:
    case Qt::Key_Backtab: return 0x09;
    case Qt::Key_Return:
    case Qt::Key_Enter: return 0x0D;
    case Qt::Key_Shift: return VK_SHIFT;
    case Qt::Key_Control: return VK_CONTROL;
    case Qt::Key_Alt: return VK_MENU;
    case Qt::Key_AltGr: return 0xA5;
    case Qt::Key_Pause: return 0x13;
    case Qt::Key_CapsLock: return 0x14;
    case Qt::Key_Escape: return 0x1B;
    case Qt::Key_Space: return 0x20;
    case Qt::Key_PageUp: return 0x21;
    case Qt::Key_PageDown: return 0x22;
    case Qt::Key_End: return 0x23;
    case Qt::Key_Home: return 0x24;
    case Qt::Key_Left: return 0x25;
    case Qt::Key_Up: return 0x26;
    case Qt::Key_Right: return 0x27;
    case Qt::Key_Down: return 0x28;
    case Qt::Key_Print: return 0x2C;
    case Qt::Key_Insert: return 0x2D;
    case Qt::Key_Delete: return 0x2E;
    case Qt::Key_Meta:
    case Qt::Key_Super_L: return 0x5B;
    case Qt::Key_Super_R: return 0x5C;
    case Qt::Key_Menu: return 0x5D;
    case Qt::Key_NumLock: return 0x90;
    case Qt::Key_ScrollLock: return 0x91;
    default: return 0;
    }
}

// A character key by the character a US keyboard types with it, shifted or not.
int characterVirtualKey(int qtKey)
{
    if ((qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) || (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9))
        return qtKey;   // the same numbers
    switch (qtKey) {
    case Qt::Key_Exclam: return 0x31;
    case Qt::Key_At: return 0x32;
    case Qt::Key_NumberSign: return 0x33;
    case Qt::Key_Dollar: return 0x34;
    case Qt::Key_Percent: return 0x35;
    case Qt::Key_AsciiCircum: return 0x36;
    case Qt::Key_Ampersand: return 0x37;
    case Qt::Key_Asterisk: return 0x38;
    case Qt::Key_ParenLeft: return 0x39;
    case Qt::Key_ParenRight: return 0x30;
    case Qt::Key_Semicolon:
    case Qt::Key_Colon: return 0xBA;
    case Qt::Key_Equal:
    case Qt::Key_Plus: return 0xBB;
    case Qt::Key_Comma:
    case Qt::Key_Less: return 0xBC;
    case Qt::Key_Minus:
    case Qt::Key_Underscore: return 0xBD;
    case Qt::Key_Period:
    case Qt::Key_Greater: return 0xBE;
    case Qt::Key_Slash:
    case Qt::Key_Question: return 0xBF;
    case Qt::Key_QuoteLeft:
    case Qt::Key_AsciiTilde: return 0xC0;
    case Qt::Key_BracketLeft:
    case Qt::Key_BraceLeft: return 0xDB;
    case Qt::Key_Backslash:
    case Qt::Key_Bar: return 0xDC;
    case Qt::Key_BracketRight:
    case Qt::Key_BraceRight: return 0xDD;
    case Qt::Key_Apostrophe:
    case Qt::Key_QuoteDbl: return 0xDE;
    default: return 0;
    }
}

}  // namespace

sWireKey FromQtKey(int qtKey, Qt::KeyboardModifiers modifiers, quint32 nativeScanCode)
{
    // X keycodes are Linux input codes plus 8.
    const int input = nativeScanCode >= 8 ? int(nativeScanCode) - 8 : 0;
    const bool keypad = modifiers & Qt::KeypadModifier;
    if (const int vk = fixedVirtualKey(qtKey, keypad)) {
        sWireKey key = keyOfVirtualKey(vk);
        if (!key.VirtualKey)
            key = sWireKey{vk, 0};   // F13 to F24 have no scan code of their own
        // The right-hand Shift keeps its own scan code, as the desktop's key messages do.
        if (vk == VK_SHIFT && input == 54)
            key.ScanCode = 0x36;
        return key;
    }
    if (input > 0) {
        if (const Row* r = rowOfInputCode(input))
            return keyOf(r);
    }
    return keyOfVirtualKey(characterVirtualKey(qtKey));
}

sWireKey FromKeyEvent(const QKeyEvent& event)
{
    return FromQtKey(event.key(), event.modifiers(), event.nativeScanCode());
}

unsigned long KeysymForVirtualKey(int virtualKey, int scanCode)
{
    if (virtualKey == VK_SHIFT && scanCode == 0x36)
        return XK_Shift_R;
    const Row* r = rowOfVirtualKey(virtualKey);
    if (r)
        return r->keysym;
    if (virtualKey >= 0x7C && virtualKey <= 0x87)
        return XK_F13 + (virtualKey - 0x7C);
    return 0;
}

int InputCodeForScanCode(int scanCode)
{
    return scanCode >= 1 && scanCode <= 0x58 ? scanCode : 0;
}

int InputCodeForVirtualKey(int virtualKey, int scanCode)
{
    if (virtualKey == VK_SHIFT && scanCode == 0x36)
        return 54;
    if (const Row* r = rowOfVirtualKey(virtualKey))
        return r->input;
    // F13 to F24.
    if (virtualKey >= 0x7C && virtualKey <= 0x87)
        return 183 + (virtualKey - 0x7C);
    return 0;
}

}  // namespace virtualkeys
