#include "client/media/cScreenSendThread.h"

#include "client/parts/Links.h"
#include "client/media/ScreenFrameEncoder.h"

#include "client/foundation/wire/PacketWriters.h"
#include "client/parts/ServerLink.h"
#include "client/parts/MainForm.h"
#include "client/media/ScreenSharingWire.h"
#include "client/media/hvScreenStreamSend.h"
#include "platform/ScreenCapture.h"
#include "platform/TickCount.h"

#include <array>
#include <chrono>
#include <mutex>

namespace {

// The one copy of the screen that every sending thread takes its pictures from. A copy of each
// stream size (a quarter, half or the whole) is kept while it is younger than the sending loop's
// pause: threads that look at the screen at about the same time share one copy instead of each
// holding a screen's worth of memory and copying it again. A thread never gets a copy it has had
// already: each look of its own sees the screen as it is at that moment or later. The copies go
// when the last thread ends. Called on the workers; one of them copies at a time.
class SharedScreen {
public:
    static SharedScreen& Instance()
    {
        static SharedScreen shared;
        return shared;
    }

    void Join()
    {
        std::lock_guard lock(mutex);
        ++users;
    }

    void Leave()
    {
        std::lock_guard lock(mutex);
        if (--users > 0)
            return;
        users = 0;
        grabber.reset();
        screen = QImage();
        copies = {};
    }

    // The screen at the mode's stream size; the pointer as the copy found it, or -1 when control
    // is on. seen is the caller's own: the number of the last copy it had.
    void Capture(int mode, bool controlOn, quint64& seen, sScreenCapture& out)
    {
        const auto now = std::chrono::steady_clock::now();
        {
            std::lock_guard lock(mutex);
            // Modes of one stream size share a copy; the size comes from the screen's last copy.
            const QSize size = grabber ? screenwire::StreamSize(grabber->LastSize().width(),
                                                                grabber->LastSize().height(), mode)
                                       : QSize();
            sCopy* copy = nullptr;
            for (sCopy& c : copies)
                if (c.number && c.size == size && !size.isEmpty())
                    copy = &c;
            if (!copy || copy->number <= seen || now - copy->at >= kFresh) {
                if (!copy) {
                    // A size not kept yet takes the place of the oldest copy.
                    copy = &copies[0];
                    for (sCopy& c : copies)
                        if (c.number < copy->number)
                            copy = &c;
                }
                if (!grabber)
                    grabber = std::make_unique<ScreenGrabber>();
                // The copy of the whole screen goes into memory no earlier picture still holds: the
                // encoders keep the pictures they were last given, and writing into those would
                // first copy them (a copy of the whole screen for nothing).
                copy->capture = sScreenCapture();
                if (!screen.isDetached())
                    screen = QImage();
                CaptureScreenForMode(*grabber, screen, mode, false, copy->capture);
                copy->size = screenwire::StreamSize(grabber->LastSize().width(), grabber->LastSize().height(), mode);
                copy->number = ++copiesMade;
                copy->at = now;
            }
            out = copy->capture;
            seen = copy->number;
        }
        if (controlOn)
            out.cursorX = out.cursorY = -1.0;
    }

private:
    // A copy this young is the screen as it is now: younger than the 30 ms pause of a still
    // screen, so a thread back from its pause always finds the screen copied anew.
    static constexpr std::chrono::milliseconds kFresh{25};

    struct sCopy {
        quint64 number = 0;   // 0: none made
        std::chrono::steady_clock::time_point at;
        QSize size;   // the stream size it was made for
        sScreenCapture capture;
    };

    std::mutex mutex;
    int users = 0;
    quint64 copiesMade = 0;
    std::unique_ptr<ScreenGrabber> grabber;
    QImage screen;
    // One copy per stream size in use (a quarter, half and the whole screen).
    std::array<sCopy, 3> copies{};
};

}  // namespace

// ---- the thread ----

struct cScreenSendThread::sWork {
    ScreenFrameEncoder encoder;
    quint64 copySeen = 0;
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
    SharedScreen::Instance().Join();
}

cScreenSendThread::~cScreenSendThread()
{
    Terminate();
    // The worker has ended: nothing of this thread takes the shared copy any more.
    worker.reset();
    SharedScreen::Instance().Leave();
}

void cScreenSendThread::Dispose(std::unique_ptr<cScreenSendThread> thread)
{
    if (!thread)
        return;
    thread->Terminate();
    if (thread->sending) {
        // Its send is still on the stack below: the send frees it when it returns.
        thread->disposeAfterSend = true;
        thread.release();
    }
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
        sScreenCapture capture;
        SharedScreen::Instance().Capture(mode, controlOn, state->copySeen, capture);
        if (w->Stopping())
            return;
        auto result = std::make_shared<sResult>();
        result->cursorX = capture.cursorX;
        result->cursorY = capture.cursorY;
        result->width = capture.image.width();
        result->height = capture.image.height();
        state->encoder.Encode(capture.image, mode, result->data, result->x, result->y);
        // The shared copy is let go of at once: the next copy of the screen can use its memory.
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
            // The send may end the session (a send queue past its limit, a cipher error), and the
            // end stops this very thread: it is kept until the send has returned, then freed.
            sending = true;
            hvLinks::OfMainForm()->serverLink().SendPacket(197, screenwire::Message(screenwire::SubFrame, ViewerName, fields));
            sending = false;
            if (disposeAfterSend) {
                delete this;
                return;
            }
            if (terminated)
                return;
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
