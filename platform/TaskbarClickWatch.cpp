#include "platform/TaskbarClickWatch.h"

#include <QPointer>
#include <QTimer>
#include <QWidget>
#include <QWindowStateChangeEvent>

namespace {
constexpr int kClickSettleMs = 400;
}

bool TaskbarClickWatch::TakeChange(QWidget& window, QEvent* event)
{
    if (event->type() != QEvent::WindowStateChange)
        return false;
    const auto* change = static_cast<QWindowStateChangeEvent*>(event);
    const bool wasMinimised = change->oldState() & Qt::WindowMinimized;
    if (!wasMinimised || window.isMinimized())
        return false;
    const bool settling = lastClick.isValid() && lastClick.elapsed() < kClickSettleMs;
    lastClick.start();
    QPointer<QWidget> back(&window);
    QTimer::singleShot(0, &window, [back] {
        if (back)
            back->showMinimized();
    });
    return !settling;
}
