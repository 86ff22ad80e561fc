/*
 * Sets the intervals of three timers without starting them and forwards each timeout to the
 * session, which is captured by reference and must therefore outlive these connections.
 */
#include "client/protocol/SessionTimers.h"

#include "client/protocol/SessionPart.h"

SessionTimers::SessionTimers(SessionPart& session) {
    tmITAP.setInterval(SessionPart::ActivityIntervalMs(0));
    tmWorkingTime.setInterval(1000);
    tmIdleTimeInc.setInterval(1000);
    connect(&tmITAP, &QTimer::timeout, this, [&session] { session.tmITAPTimer(); });
    connect(&tmWorkingTime, &QTimer::timeout, this, [&session] { session.tmWorkingTimeTimer(); });
    connect(&tmIdleTimeInc, &QTimer::timeout, this, [&session] { session.tmIdleTimeIncTimer(); });
}
