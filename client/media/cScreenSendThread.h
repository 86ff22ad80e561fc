#pragma once
#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTimer>

#include <cstdint>
#include <memory>

#include "platform/WorkerThread.h"

// One viewer's sending thread: takes the screen, finds what changed, encodes it and sends the
// record to the viewer, then waits for his acknowledgement before the next one. The worker loops
// by being offered its next job: after each record the interface thread offers it again at once,
// after 30 ms when there was nothing to send, or only when the acknowledgement arrives.
// Made, woken and ended by the sharing side on the interface thread; ending joins the worker,
// which never waits for the interface thread.
//
// The copy of the screen is not the viewer's own: every sending thread takes it from one shared
// copy, made again when it is older than the loop's pause, so that each further viewer costs
// only his own picture of what he has and the JPEG of what changed.
class cScreenSendThread {
public:
    cScreenSendThread(int initialMode, const QString& viewerName);
    ~cScreenSendThread();
    cScreenSendThread(const cScreenSendThread&) = delete;
    cScreenSendThread& operator=(const cScreenSendThread&) = delete;

    void Start();
    // Marks it ended and stops the worker; nothing more is sent.
    void Terminate();
    // Ends the thread and frees it: at once, or, when the thread is inside its own send (a send
    // can end the session, and the end stops every sharing), as soon as that send has returned.
    static void Dispose(std::unique_ptr<cScreenSendThread> thread);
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
    // Set while sendFrame hands a record to the connection, and when it is to free itself after.
    bool sending = false;
    bool disposeAfterSend = false;
    QTimer idleTimer;
    // The worker's own state; touched only by its jobs, which never overlap.
    std::unique_ptr<sWork> work;
    // Declared last: destroyed first, so its jobs end before the state they use.
    std::unique_ptr<WorkerThread> worker;
};
