#pragma once
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>

#include "platform/WorkerThread.h"

// One viewer's sending thread: copies the screen, finds what changed, encodes it and sends the
// record to the viewer, then waits for his acknowledgement before the next one. The worker loops
// by being offered its next job: after each record the interface thread offers it again at once,
// after 30 ms when there was nothing to send, or only when the acknowledgement arrives.
// Made, woken and ended by the sharing side on the interface thread; ending joins the worker,
// which never waits for the interface thread.
class cScreenSendThread {
public:
    cScreenSendThread(int initialMode, const QString& viewerName);
    ~cScreenSendThread();
    cScreenSendThread(const cScreenSendThread&) = delete;
    cScreenSendThread& operator=(const cScreenSendThread&) = delete;

    void Start();
    // Marks it ended and stops the worker; nothing more is sent.
    void Terminate();
    bool Terminated() const { return terminated; }
    // True while it waits for the viewer's acknowledgement of its last record.
    bool Waiting() const { return waiting; }
    // The acknowledgement came: the next record is made.
    void Wake();

    // Fields the sharing side reads and writes (interface thread).
    QString ViewerName;
    int Mode = 0;
    int RequestedMode = 0;
    bool AcknowledgedWhileBusy = false;
    bool ControlOn = false;
    double SentCursorX = -1.0, SentCursorY = -1.0;
    uint32_t LastRecordTick = 0;
    // Records built so far (statistics and tests).
    int RecordsBuilt = 0;

private:
    struct sWork;
    struct sResult;
    void offerJob();
    void sendFrame(const sResult& result);

    bool terminated = false;
    bool waiting = false;
    bool started = false;
    QTimer idleTimer;
    // The worker's own state; touched only by its jobs, which never overlap.
    std::unique_ptr<sWork> work;
    // Declared last: destroyed first, so its jobs end before the state they use.
    std::unique_ptr<WorkerThread> worker;
};
