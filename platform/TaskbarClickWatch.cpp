#include "platform/TaskbarClickWatch.h"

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
