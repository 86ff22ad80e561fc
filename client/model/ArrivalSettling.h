#pragma once
#include <QElapsedTimer>

#include <functional>
#include <memory>
#include <vector>

class QTimer;

// Work that follows arrivals but need only show where they ended (the notifiers of the newest
// messages, a sound, a window brought forward), done once a burst of them is in rather than once
// per arrival: it runs when no arrival came for kQuietMs, and at the latest kLongestWaitMs after
// the first arrival it waits for, so that a stream that never pauses still gets it. A burst of
// thousands then starts a notifier program only for each message that ends up with one.
// User-interface thread only.
class hvArrivalSettling {
public:
    static constexpr int kQuietMs = 150;
    static constexpr int kLongestWaitMs = 10000;

    explicit hvArrivalSettling(std::function<void()> settled);
    ~hvArrivalSettling();
    hvArrivalSettling(const hvArrivalSettling&) = delete;
    hvArrivalSettling& operator=(const hvArrivalSettling&) = delete;

    // An arrival: the work runs once the arrivals pause.
    void Note();
    bool Pending() const { return pending_; }
    // The work is done by other means now: nothing waits any longer.
    void Cancel();

private:
    void fire();

    std::function<void()> settled_;
    // Made at the first arrival: a process-wide instance outlives the application, which a timer
    // must not.
    std::unique_ptr<QTimer> timer_;
    QElapsedTimer waiting_;
    bool pending_ = false;
};

// A run of arrivals handled without the event loop coming round (a slice of incoming frames):
// while one is open, a store puts the records and marks of its arrivals together and writes them
// once the outermost run closes, in one synced write for the whole run instead of one per
// arrival; each arrival's receipt still goes only once its record and mark are on the disk.
// Without one open, arrivals are written at once. User-interface thread only.
class hvArrivalRun {
public:
    hvArrivalRun();
    ~hvArrivalRun();
    hvArrivalRun(const hvArrivalRun&) = delete;
    hvArrivalRun& operator=(const hvArrivalRun&) = delete;

    static bool Open();
    // `close` runs when the outermost open run closes (each registered call once, in order).
    static void AtClose(std::function<void()> close);

private:
    static int depth_;
    static std::vector<std::function<void()>> closing_;
};
