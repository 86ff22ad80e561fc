#include "platform/WindowMessages.h"

#include <QCoreApplication>
#include <QObject>

hvWindowMessageEvent::hvWindowMessageEvent(const TMessage& m) : QEvent(eventType()), message(m) {}

QEvent::Type hvWindowMessageEvent::eventType()
{
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

bool PostMessage(QObject* window, quint32 msg, WPARAM wParam, LPARAM lParam)
{
    if (!window)
        return false;
    TMessage m;
    m.Msg = msg;
    m.WParam = wParam;
    m.LParam = lParam;
    QCoreApplication::postEvent(window, new hvWindowMessageEvent(m));
    return true;
}

LRESULT SendMessage(QObject* window, quint32 msg, WPARAM wParam, LPARAM lParam)
{
    auto* target = dynamic_cast<hvMessageWindow*>(window);
    if (!target)
        return 0;
    TMessage m;
    m.Msg = msg;
    m.WParam = wParam;
    m.LParam = lParam;
    target->WndProc(m);
    return m.Result;
}

bool DeliverWindowMessage(QObject* window, QEvent* event)
{
    if (event->type() != hvWindowMessageEvent::eventType())
        return false;
    if (auto* target = dynamic_cast<hvMessageWindow*>(window))
        target->WndProc(static_cast<hvWindowMessageEvent*>(event)->message);
    return true;
}
