#include "client/media/cRendererJpegToBmpThread.h"

#include "client/foundation/pictures/PictureCodec.h"
#include "platform/WorkerThread.h"

#include <array>
#include <deque>
#include <memory>

namespace {

struct DecodeJob {
    cRendererJpegToBmpThread::Mode mode = cRendererJpegToBmpThread::Conference;
    QByteArray jpeg;
    int maxWidth = 0, maxHeight = 0;
    cRendererJpegToBmpThread::Done done;
};

// The shared workers. Each takes one picture at a time; the next picture is offered only when the
// worker's previous one came back, so a worker never holds more than one. Under KeepNewest an
// offer made while the worker still finishes its last job waits for it instead of being refused.
struct DecodePool {
    struct Slot {
        std::unique_ptr<WorkerThread> worker;
        bool busy = false;
    };
    std::array<Slot, cRendererJpegToBmpThread::kWorkers> workerSlots;
    std::deque<DecodeJob> waiting;

    void run(size_t index, DecodeJob job)
    {
        Slot& slot = workerSlots[index];
        if (!slot.worker)
            slot.worker = std::make_unique<WorkerThread>(WorkerThread::BusyPolicy::KeepNewest);
        slot.busy = true;
        WorkerThread* worker = slot.worker.get();
        auto shared = std::make_shared<DecodeJob>(std::move(job));
        const bool offered = worker->Offer([this, index, worker, shared] {
            QImage picture = cRendererJpegToBmpThread::Decode(shared->jpeg, shared->maxWidth, shared->maxHeight);
            shared->jpeg.clear();
            worker->HandBack([this, index, shared, picture] {
                workerSlots[index].busy = false;
                if (shared->done)
                    shared->done(picture);
                next();
            });
        });
        if (!offered)
            slot.busy = false;
    }

    void next()
    {
        for (size_t i = 0; i < workerSlots.size() && !waiting.empty(); ++i) {
            if (workerSlots[i].busy)
                continue;
            DecodeJob job = std::move(waiting.front());
            waiting.pop_front();
            run(i, std::move(job));
        }
    }

    bool start(DecodeJob job)
    {
        for (size_t i = 0; i < workerSlots.size(); ++i) {
            if (!workerSlots[i].busy) {
                run(i, std::move(job));
                return true;
            }
        }
        // Each kind waits within its own bound: a flood of conference pictures never crowds out
        // a screen record, whose sharer sends nothing more until it is answered.
        int sameKind = 0;
        for (const DecodeJob& w : waiting)
            sameKind += w.mode == job.mode ? 1 : 0;
        if (sameKind >= cRendererJpegToBmpThread::kWaiting)
            return false;
        waiting.push_back(std::move(job));
        return true;
    }

    void stop()
    {
        waiting.clear();
        for (Slot& s : workerSlots) {
            s.worker.reset();
            s.busy = false;
        }
    }

    int inFlight() const
    {
        int n = int(waiting.size());
        for (const Slot& s : workerSlots)
            n += s.busy;
        return n;
    }
};

DecodePool& decodePool()
{
    static DecodePool p;
    return p;
}

}  // namespace

bool cRendererJpegToBmpThread::Start(Mode mode, const QByteArray& jpeg, int maxWidth, int maxHeight, Done done)
{
    DecodeJob job;
    job.mode = mode;
    job.jpeg = jpeg;
    job.maxWidth = maxWidth;
    job.maxHeight = maxHeight;
    job.done = std::move(done);
    return decodePool().start(std::move(job));
}

void cRendererJpegToBmpThread::StopAll()
{
    decodePool().stop();
}

int cRendererJpegToBmpThread::InFlight()
{
    return decodePool().inFlight();
}

QImage cRendererJpegToBmpThread::Decode(const QByteArray& jpeg, int maxWidth, int maxHeight)
{
    QImage picture;
    if (!jpeg.isEmpty() && !DecodeJpegWithin(jpeg, maxWidth, maxHeight, picture))
        picture = QImage();
    return picture;
}
