#include "platform/ProgramChannelSender.h"
#include "platform/ProgramChannel.h"

hvProgramChannelSender::hvProgramChannelSender(const QString& name, const QByteArray& tok, int timeout)
    : windowName(name), token(tok), timeoutMs(timeout)
{
    worker = new QObject;
    worker->moveToThread(&thread);
    thread.start();
}

hvProgramChannelSender::~hvProgramChannelSender()
{
    // The quit comes last in the worker's queue, so every message given before is still sent.
    QThread* t = &thread;
    QMetaObject::invokeMethod(worker, [t] { t->quit(); }, Qt::QueuedConnection);
    thread.wait();
    delete worker;
}

void hvProgramChannelSender::Send(const QByteArray& data, Done done)
{
    const QString name = windowName;
    const QByteArray tok = token;
    const int timeout = timeoutMs;
    QMetaObject::invokeMethod(
        worker,
        [this, name, tok, timeout, data, done] {
            const bool delivered = SendCopyData(name, tok, 0, data, nullptr, timeout);
            if (done)
                QMetaObject::invokeMethod(this, [done, delivered] { done(delivered); }, Qt::QueuedConnection);
        },
        Qt::QueuedConnection);
}
