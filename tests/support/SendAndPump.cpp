/*
 * Runs a blocking send on a worker thread while the calling thread turns its event loop, then
 * joins the worker and returns its result.
 */
#include "tests/support/SendAndPump.h"

#include "platform/ProgramChannel.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <atomic>
#include <thread>

namespace testpeer {

bool SendCopyDataAndPump(const QString& window, const QByteArray& token, quintptr tag, const QByteArray& data,
                         qint32* result)
{
    std::atomic<bool> ok{false};
    // Separate from ok, so that a failed send ends the loop too.
    std::atomic<bool> done{false};
    std::thread sender([&] {
        ok = SendCopyData(window, token, tag, data, result, 2000);
        done = true;
    });
    QElapsedTimer t;
    t.start();
    while (!done && t.elapsed() < 5000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    sender.join();
    return ok;
}

}
