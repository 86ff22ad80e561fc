#pragma once
#include <QObject>
#include <QPointer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

// One worker thread for media and long jobs, used the same way by every frame, picture and screen
// thread of the client:
//  - it does one job at a time; a job offered while it is busy is dropped (Drop), or replaces the
//    one job waiting behind the running one (KeepNewest);
//  - a job hands its result back to the user-interface thread with HandBack: a queued call that
//    never blocks the worker, and that is ignored when it arrives after Reset or Stop (the call,
//    peer or viewer it belonged to is gone by then). A result handed back with HoldUntilRun keeps
//    the worker busy until the user-interface thread has taken it: the next job waits (or is
//    dropped) meanwhile, so results never pile up in the event queue behind a slow interface;
//  - Stop sets a flag, wakes the worker and joins it. The worker never waits for the user-interface
//    thread, so stopping from inside a modal dialog or a closing window cannot deadlock. A job that
//    runs long should look at Stopping() between its steps.
// The object itself belongs to the user-interface thread: Offer, Reset, Stop and the destructor
// are called there.
class WorkerThread {
public:
    enum class BusyPolicy { Drop, KeepNewest };
    enum class HandBackMode {
        Release,      // the worker is free for the next job as soon as this job returns
        HoldUntilRun  // the worker stays busy until the result ran (or was discarded) on the UI thread
    };
    using Job = std::function<void()>;

    explicit WorkerThread(BusyPolicy policy = BusyPolicy::Drop);
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Gives the worker a job; false when it was dropped (busy under Drop, or stopped). Under
    // KeepNewest a job offered while one runs waits for it and displaces an older waiting job.
    bool Offer(Job job);
    // A job runs or waits, or a held result has not been taken yet.
    bool Busy() const;
    // Results handed back by jobs offered before this call are ignored from now on; jobs already
    // waiting are discarded. The running job finishes, its result unseen.
    void Reset();
    // Ends the thread (idempotent); results still on their way are ignored. Offer then refuses.
    void Stop();
    // True once Stop was called: long jobs end early.
    bool Stopping() const { return state_->stopping.load(std::memory_order_relaxed); }
    // Called from inside a job that keeps a rhythm (a test camera's frames): waits until the
    // deadline, or less when Stop comes first. False once stopping, so the job ends at once.
    bool SleepUntil(std::chrono::steady_clock::time_point deadline);

    // Called from inside a job: runs fn on the user-interface thread later, unless Reset or Stop
    // came first. Never blocks. A job that hands back with HoldUntilRun is to do nothing more
    // after it: from then on the hold alone keeps the worker busy.
    void HandBack(std::function<void()> fn, HandBackMode mode = HandBackMode::Release);

    // Jobs run since the thread started (for tests and statistics).
    uint64_t JobsRun() const { return state_->jobsRun.load(std::memory_order_relaxed); }

private:
    // What outlives the object: a held result still queued when the worker is destroyed releases
    // its hold here.
    struct State {
        std::atomic<bool> stopping{false};
        std::atomic<uint64_t> generation{0};
        std::atomic<uint64_t> jobsRun{0};
        std::mutex mutex;
        std::condition_variable wake;
        // Results handed back with HoldUntilRun that have not run or been discarded yet.
        int held = 0;
        // A job was offered and the worker has not taken it yet.
        bool jobWaiting = false;
    };
    struct Hold;
    void Run();

    const BusyPolicy policy_;
    std::shared_ptr<State> state_;
    // The user-interface thread's object that queued hand-backs are delivered to; deleted with
    // this object, which discards whatever is still queued for it.
    std::unique_ptr<QObject> receiver_;
    Job pending_;
    // The generation a pending or running job was offered in.
    uint64_t pendingGeneration_ = 0;
    bool running_ = false;
    std::thread thread_;
    static thread_local uint64_t currentGeneration_;
    static thread_local WorkerThread* current_;
};
