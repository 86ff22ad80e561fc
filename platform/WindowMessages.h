#pragma once
#include <QEvent>
#include <QtGlobal>

class QObject;

// Window messages: a message number and two parameters posted to a window object and handled
// later, on the user-interface thread, by that window's message map. Sockets, worker threads
// and timers report to the forms this way.
using WPARAM = quintptr;
using LPARAM = qintptr;
using LRESULT = qintptr;

struct TMessage {
    quint32 Msg = 0;
    WPARAM WParam = 0;
    LPARAM LParam = 0;
    LRESULT Result = 0;
};

// Message numbers at or above this one belong to the program.
constexpr quint32 WM_USER = 0x0400;
constexpr quint32 WM_APP = 0x8000;

// A window object with a message map. Forms derive from it next to their Qt base class and
// forward their event() to DeliverWindowMessage.
class hvMessageWindow {
public:
    virtual void WndProc(TMessage& message) = 0;

protected:
    ~hvMessageWindow() = default;
};

// The event that carries a posted message through Qt's event queue.
class hvWindowMessageEvent : public QEvent {
public:
    explicit hvWindowMessageEvent(const TMessage& m);
    static QEvent::Type eventType();
    TMessage message;
};

// Queues the message for the window; false when there is no window to take it. Safe to call
// from any thread: the message map always runs on the window's own thread.
bool PostMessage(QObject* window, quint32 msg, WPARAM wParam = 0, LPARAM lParam = 0);

// Runs the window's message map at once (same thread only) and returns its result.
LRESULT SendMessage(QObject* window, quint32 msg, WPARAM wParam = 0, LPARAM lParam = 0);

// For a form's event(): hands a posted message to its message map. True when the event was one.
bool DeliverWindowMessage(QObject* window, QEvent* event);
