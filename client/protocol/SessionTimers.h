#pragma once
#include <QObject>
#include <QTimer>

class SessionPart;

// The window timers of the session: activity reports (tmITAP), working-time reports
// (tmWorkingTime) and the idle-time refresh of the user lists (tmIdleTimeInc).
class SessionTimers : public QObject {
public:
    explicit SessionTimers(SessionPart& session);

    QTimer tmITAP;
    QTimer tmWorkingTime;
    QTimer tmIdleTimeInc;
};
