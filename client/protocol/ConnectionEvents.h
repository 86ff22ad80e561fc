#pragma once
#include <QObject>
#include <QTimer>

#include "platform/WindowMessages.h"

class ConnectionPart;

// Receives the server socket's and the UDP socket's window messages and owns the connection's
// two timers: tmReconnect (500 ms) and the keepalive and silence check tmtstcn (2000 ms).
class ConnectionEvents : public QObject, public hvMessageWindow {
public:
    explicit ConnectionEvents(ConnectionPart& owner);
    void WndProc(TMessage& message) override;
    bool event(QEvent* e) override;

    QTimer tmReconnect;
    QTimer tmtstcn;

private:
    ConnectionPart& owner;
};
