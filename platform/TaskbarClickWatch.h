#pragma once
#include <cstdint>

class QEvent;
class QWidget;

// A window that stands only as a taskbar button (the notification programs): the user's attempt
// to restore it is the click, and the window goes straight back to the taskbar. A restore and the
// way back echo through the window system for a moment; within that time they are the same click.
class TaskbarClickWatch {
public:
    // Called from the window's change event. True when the event is a new click; on every
    // restore attempt the window is sent back to the taskbar.
    bool TakeChange(QWidget& window, QEvent* event);

    // How long after a restore attempt another one is still its echo, in milliseconds of the
    // tick count.
    static constexpr uint32_t kClickSettleMs = 400;

private:
    bool clicked = false;
    uint32_t lastClickTick = 0;
};
