#pragma once
// Runs the event loop until the condition holds or the deadline passes; the condition's last value.
#include <QCoreApplication>
#include <QElapsedTimer>

#include <functional>

namespace notifytest {

inline bool PumpUntil(const std::function<bool()>& done, int ms = 5000)
{
    QElapsedTimer t;
    t.start();
    while (!done() && t.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    return done();
}

}  // namespace notifytest
