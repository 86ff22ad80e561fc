#pragma once
#include <QPoint>
#include <QSize>

#include "platform/X11Connection.h"

// Mouse and keyboard input played into the desktop for remote control, through the X server's
// test extension (XTest): the input goes through the server's queue like the user's own. Used on
// the user-interface thread only. Positions come as absolute units of the primary screen,
// 0..65535 on each axis whatever its size; the wheel turns in steps of 120 per notch, positive
// away from the user. Each call returns once the server has taken the input, so what follows
// (a key's state, the next record's picture) already sees it. Without an X server (or without
// XTest) every call does nothing.
class InputInjector {
public:
    enum Button { Left = 1, Middle = 2, Right = 3 };

    bool Available();
    // The screen's size in pixels; empty without a display.
    QSize ScreenSize();
    void MoveAbsolute(int x, int y);
    void SetButton(Button button, bool down);
    // Turns the wheel; parts of a notch are kept until they add up to one.
    void TurnWheel(int delta);
    // Presses or releases the key of a virtual key (the scan code picks the right-hand Shift, and
    // finds the key by its place when the keysym is not on the local layout). False when the key
    // has no place on this keyboard.
    bool SetKey(int virtualKey, int scanCode, bool down);
    // The key SetKey would press for a virtual key on this keyboard now; 0 when it has none.
    unsigned int KeyCodeFor(int virtualKey, int scanCode);
    // Presses or releases one key of this keyboard, as KeyCodeFor named it: a key let go later
    // is the very key that went down, whatever the layout did meanwhile. False for key 0.
    bool SetKeyCode(unsigned int keycode, bool down);

    // The pixel an absolute position names on a screen of that size.
    static QPoint AbsoluteToPixel(int x, int y, const QSize& screen);
    // Whether the key of a virtual key is held down on the display now (checks of remote control).
    bool KeyIsDown(int virtualKey, int scanCode);
    // Whether that key of this keyboard is held down now.
    bool KeyCodeIsDown(unsigned int keycode);
    // The pointer's position on the screen; false without a display.
    bool PointerPosition(QPoint& position);

private:
    bool open();
    unsigned int keycodeOf(int virtualKey, int scanCode);
    X11Connection connection;
    bool xtest = false;
    int wheelRest = 0;
};
