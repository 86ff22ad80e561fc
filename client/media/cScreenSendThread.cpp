#include "client/media/cScreenSendThread.h"

#include "client/media/ScreenFrameEncoder.h"

#include "client/foundation/wire/PacketWriters.h"
#include "client/protocol/ConnectionPart.h"
#include "client/media/ScreenSharingWire.h"
#include "client/media/hvScreenStreamSend.h"
#include "platform/ScreenCapture.h"
#include "platform/TickCount.h"


// ---- the thread ----

struct cScreenSendThread::sWork {
    std::unique_ptr<ScreenGrabber> grabber;
    QImage screen;
    ScreenFrameEncoder encoder;
};

struct cScreenSendThread::sResult {
    QByteArray data;
    int width = 0, height = 0, x = 0, y = 0;
    double cursorX = -1.0, cursorY = -1.0;
};

cScreenSendThread::cScreenSendThread(int initialMode, const QString& viewerName)
    : ViewerName(viewerName), Mode(initialMode), RequestedMode(initialMode), work(std::make_unique<sWork>()),
      // Each job is offered once the last one handed its record back, which may be a moment before
      // that job has quite returned: the offer then waits instead of being refused.
      worker(std::make_unique<WorkerThread>(WorkerThread::BusyPolicy::KeepNewest))
{
    idleTimer.setSingleShot(true);
    idleTimer.setInterval(30);
    QObject::connect(&idleTimer, &QTimer::timeout, [this] { offerJob(); });
}

cScreenSendThread::~cScreenSendThread()
{
    Terminate();
}

void cScreenSendThread::Start()
{
    if (started || terminated)
        return;
    started = true;
    // A viewer given control from the start never sees the cursor, not even in the preview.
    ControlOn = ScreenStreamSend.IsControlAllowed(ViewerName);
    offerJob();
}

void cScreenSendThread::Terminate()
{
    terminated = true;
    waiting = false;
    idleTimer.stop();
    if (worker)
        worker->Stop();
}

void cScreenSendThread::Wake()
{
    if (!waiting || terminated)
        return;
    waiting = false;
    offerJob();
}

void cScreenSendThread::offerJob()
{
    if (terminated)
        return;
    const int mode = Mode;
    const bool controlOn = ControlOn;
    sWork* state = work.get();
    WorkerThread* w = worker.get();
    w->Offer([this, state, w, mode, controlOn] {
        if (!state->grabber)
            state->grabber = std::make_unique<ScreenGrabber>();
        sScreenCapture capture;
        CaptureScreenForMode(*state->grabber, state->screen, mode, controlOn, capture);
        if (w->Stopping())
            return;
        auto result = std::make_shared<sResult>();
        result->cursorX = capture.cursorX;
        result->cursorY = capture.cursorY;
        result->width = capture.image.width();
        result->height = capture.image.height();
        state->encoder.Encode(capture.image, mode, result->data, result->x, result->y);
        // The full-size screen stays unshared, so the next copy goes into its memory.
        capture.image = QImage();
        if (w->Stopping())
            return;
        w->HandBack([this, result] { sendFrame(*result); });
    });
}

void cScreenSendThread::sendFrame(const sResult& result)
{
    if (terminated)
        return;
    ControlOn = ScreenStreamSend.IsControlAllowed(ViewerName);
    if (RequestedMode != Mode) {
        // The record was made for the old mode: dropped, and the next one is a full image.
        Mode = RequestedMode;
        offerJob();
        return;
    }
    const uint32_t now = GetTickCount();
    const bool cursorMoved = result.cursorX != SentCursorX || result.cursorY != SentCursorY;
    const bool cursorDue = cursorMoved && (LastRecordTick == 0 || now < LastRecordTick || now - LastRecordTick > 500);
    bool built = false;
    if (!result.data.isEmpty() || cursorDue) {
        screenwire::sFrameRecord record;
        if (!result.data.isEmpty()) {
            record.Kind = Mode != 0 ? screenwire::FrameImage : screenwire::FramePreview;
            record.Width = result.width;
            record.Height = result.height;
            record.X = result.x;
            record.Y = result.y;
            record.Jpeg = result.data;
        } else {
            record.Kind = screenwire::FrameCursor;
        }
        record.CursorX = result.cursorX;
        record.CursorY = result.cursorY;
        SentCursorX = result.cursorX;
        SentCursorY = result.cursorY;
        LastRecordTick = now;
        built = true;
        ++RecordsBuilt;
        if (ScreenStreamSend.IsStreaming(ViewerName) && MainFormWindow()) {
            QByteArray fields;
            AppendStringA24(fields, screenwire::BuildFrameRecord(record));
            connectionPart().SendPacket(197, screenwire::Message(screenwire::SubFrame, ViewerName, fields));
        }
    }
    if (AcknowledgedWhileBusy)
        Mode = RequestedMode;
    const bool wait = !terminated && !AcknowledgedWhileBusy && built && Mode > 0;
    AcknowledgedWhileBusy = false;
    if (Mode == 0) {
        // The preview went out: the full image follows at once, in mode 7.
        Mode = RequestedMode = 7;
    }
    if (wait)
        waiting = true;
    else if (!built)
        idleTimer.start();   // a still screen: look again in 30 ms
    else
        offerJob();
}
