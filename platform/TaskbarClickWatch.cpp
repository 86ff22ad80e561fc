#include "platform/TaskbarClickWatch.h"

#include <QMouseEvent>
#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

#include "platform/TickCount.h"

bool TaskbarClickWatch::TakeChange(QWidget& window, QEvent* event)
{
    if (event->type() != QEvent::WindowStateChange)
        return false;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    const bool wasMinimised = change->oldState() & Qt::WindowMinimized;
    if (!wasMinimised || window.isMinimized())
        return false;
    // The tick count, so that tests can hold time still while the echoes come in.
    const uint32_t now = GetTickCount();
    const bool settling = clicked && now - lastClickTick < kClickSettleMs;
    clicked = true;
    lastClickTick = now;
    QPointer<QWidget> back(&window);
    QTimer::singleShot(0, &window, [back] {
        if (back)
            back->showMinimized();
    });
    return !settling;
}

bool TaskbarClickWatch::TakeMouse(const QWidget& window, const QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return false;
    if (event->type() == QEvent::MouseButtonPress) {
        pressed = true;
        return false;
    }
    if (event->type() != QEvent::MouseButtonRelease)
        return false;
    // A press that slid off the window before it was let go is the user changing his mind.
    const bool click = pressed && window.rect().contains(event->position().toPoint());
    pressed = false;
    return click;
}
