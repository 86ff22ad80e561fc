#include "platform/WorkerThread.h"

#include <QCoreApplication>
#include <QMetaObject>

thread_local uint64_t WorkerThread::currentGeneration_ = 0;
thread_local WorkerThread* WorkerThread::current_ = nullptr;

// Released when the held result has run, or when its queued call is thrown away unrun (the
// receiver went with Stop): either way the worker may take the next job.
struct WorkerThread::Hold {
    std::shared_ptr<State> state;
    explicit Hold(std::shared_ptr<State> s) : state(std::move(s))
    {
        std::lock_guard lock(state->mutex);
        ++state->held;
    }
    ~Hold()
    {
        bool wake = false;
        {
            std::lock_guard lock(state->mutex);
            // Only a job waiting behind the hold needs the worker awake: waking it for nothing
            // costs two thread switches a frame for each worker of a call.
            wake = --state->held == 0 && state->jobWaiting;
        }
        // Woken outside the lock, so that the worker does not run only to wait for the mutex.
        if (wake)
            state->wake.notify_one();
    }
    Hold(const Hold&) = delete;
    Hold& operator=(const Hold&) = delete;
};

WorkerThread::WorkerThread(BusyPolicy policy)
    : policy_(policy), state_(std::make_shared<State>()), receiver_(std::make_unique<QObject>())
{
    thread_ = std::thread([this] { Run(); });
}

WorkerThread::~WorkerThread()
{
    Stop();
}

bool WorkerThread::Offer(Job job)
{
    if (!job)
        return false;
    bool wake = false;
    {
        std::lock_guard lock(state_->mutex);
        if (Stopping())
            return false;
        if ((running_ || pending_ || state_->held > 0) && policy_ == BusyPolicy::Drop)
            return false;
        pending_ = std::move(job);
        pendingGeneration_ = state_->generation.load();
        state_->jobWaiting = true;
        wake = state_->held == 0;
    }
    // A job behind a held result is woken for by the hold's release. The worker is woken
    // outside the lock, so that it does not run only to wait for the mutex.
    if (wake)
        state_->wake.notify_one();
    return true;
}

bool WorkerThread::Busy() const
{
    std::lock_guard lock(state_->mutex);
    return running_ || pending_ || state_->held > 0;
}

void WorkerThread::Reset()
{
    std::lock_guard lock(state_->mutex);
    state_->generation.fetch_add(1);
    pending_ = nullptr;
    state_->jobWaiting = false;
}

void WorkerThread::Stop()
{
    {
        std::lock_guard lock(state_->mutex);
        if (!thread_.joinable())
            return;
        state_->stopping.store(true);
        state_->generation.fetch_add(1);
        pending_ = nullptr;
        state_->jobWaiting = false;
        state_->wake.notify_all();
    }
    thread_.join();
    // Whatever a job queued and the event loop has not delivered yet goes with the receiver.
    receiver_.reset();
}

bool WorkerThread::SleepUntil(std::chrono::steady_clock::time_point deadline)
{
    std::unique_lock lock(state_->mutex);
    return !state_->wake.wait_until(lock, deadline, [this] { return Stopping(); });
}

void WorkerThread::HandBack(std::function<void()> fn, HandBackMode mode)
{
    QObject* receiver = receiver_.get();
    if (!receiver || !fn)
        return;
    const uint64_t generation = current_ == this ? currentGeneration_ : state_->generation.load();
    std::weak_ptr<State> weak = state_;
    std::shared_ptr<Hold> hold = mode == HandBackMode::HoldUntilRun ? std::make_shared<Hold>(state_) : nullptr;
    if (hold && current_ == this) {
        // The job's result is its last word: from here the hold keeps the worker busy, not the
        // rest of the job. Otherwise a worker that has not been given the processor again since
        // would still count as running once its result was taken, and drop the next job.
        std::lock_guard lock(state_->mutex);
        running_ = false;
    }
    QMetaObject::invokeMethod(
        receiver,
        [weak, generation, hold = std::move(hold), fn = std::move(fn)]() mutable {
            const auto state = weak.lock();
            if (state && !state->stopping.load() && state->generation.load() == generation)
                fn();
            // The result has been taken: the worker may go on (also when it was ignored).
            hold.reset();
        },
        Qt::QueuedConnection);
}

void WorkerThread::Run()
{
    current_ = this;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(state_->mutex);
            running_ = false;
            state_->wake.wait(lock, [this] { return Stopping() || (pending_ && state_->held == 0); });
            if (Stopping())
                return;
            job = std::move(pending_);
            pending_ = nullptr;
            state_->jobWaiting = false;
            currentGeneration_ = pendingGeneration_;
            running_ = true;
        }
        job();
        state_->jobsRun.fetch_add(1, std::memory_order_relaxed);
    }
}
