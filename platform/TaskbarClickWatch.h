#pragma once
#include <cstdint>

class QEvent;
class QMouseEvent;
class QWidget;

// A window that stands as a taskbar button (the notification programs): the user's attempt to
// restore it is the click, and the window goes straight back to the taskbar. A restore and the
// way back echo through the window system for a moment; within that time they are the same click.
// Where a desktop has no taskbar the window stands open as a small window of its own, and a
// click on it is the click as well.
class TaskbarClickWatch {
public:
    // Called from the window's change event. True when the event is a new click; on every
    // restore attempt the window is sent back to the taskbar.
    bool TakeChange(QWidget& window, QEvent* event);
    // Called from the window's mouse press and release events. True at the release of a left
    // button that was pressed on the window and let go on it.
    bool TakeMouse(const QWidget& window, const QMouseEvent* event);

    // How long after a restore attempt another one is still its echo, in milliseconds of the
    // tick count.
    static constexpr uint32_t kClickSettleMs = 400;

private:
    bool clicked = false;
    uint32_t lastClickTick = 0;
    bool pressed = false;
};
