#include "platform/WorkerThread.h"

#include <QCoreApplication>
#include <QMetaObject>

thread_local uint64_t WorkerThread::currentGeneration_ = 0;
thread_local WorkerThread* WorkerThread::current_ = nullptr;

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
    std::lock_guard lock(mutex_);
    if (Stopping())
        return false;
    if ((running_ || pending_) && policy_ == BusyPolicy::Drop)
        return false;
    pending_ = std::move(job);
    pendingGeneration_ = state_->generation.load();
    wake_.notify_one();
    return true;
}

bool WorkerThread::Busy() const
{
    std::lock_guard lock(mutex_);
    return running_ || pending_;
}

void WorkerThread::Reset()
{
    std::lock_guard lock(mutex_);
    state_->generation.fetch_add(1);
    pending_ = nullptr;
}

void WorkerThread::Stop()
{
    {
        std::lock_guard lock(mutex_);
        if (!thread_.joinable())
            return;
        state_->stopping.store(true);
        state_->generation.fetch_add(1);
        pending_ = nullptr;
        wake_.notify_one();
    }
    thread_.join();
    // Whatever a job queued and the event loop has not delivered yet goes with the receiver.
    receiver_.reset();
}

void WorkerThread::HandBack(std::function<void()> fn)
{
    QObject* receiver = receiver_.get();
    if (!receiver || !fn)
        return;
    const uint64_t generation = current_ == this ? currentGeneration_ : state_->generation.load();
    std::weak_ptr<State> weak = state_;
    QMetaObject::invokeMethod(
        receiver,
        [weak, generation, fn = std::move(fn)] {
            const auto state = weak.lock();
            if (!state || state->stopping.load() || state->generation.load() != generation)
                return;
            fn();
        },
        Qt::QueuedConnection);
}

void WorkerThread::Run()
{
    current_ = this;
    for (;;) {
        Job job;
        {
            std::unique_lock lock(mutex_);
            running_ = false;
            wake_.wait(lock, [this] { return Stopping() || pending_; });
            if (Stopping())
                return;
            job = std::move(pending_);
            pending_ = nullptr;
            currentGeneration_ = pendingGeneration_;
            running_ = true;
        }
        job();
        state_->jobsRun.fetch_add(1, std::memory_order_relaxed);
    }
}
