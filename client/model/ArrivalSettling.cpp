#include "client/model/ArrivalSettling.h"

#include <QCoreApplication>
#include <QTimer>

#include <algorithm>

hvArrivalSettling::hvArrivalSettling(std::function<void()> settled) : settled_(std::move(settled)) {}

hvArrivalSettling::~hvArrivalSettling()
{
    // A process-wide owner goes after the application: its timer is stopped only while the
    // application's event loop is there to hold it.
    if (timer_ && QCoreApplication::instance())
        timer_->stop();
}

void hvArrivalSettling::Note()
{
    if (!timer_) {
        timer_ = std::make_unique<QTimer>();
        timer_->setSingleShot(true);
        QObject::connect(timer_.get(), &QTimer::timeout, [this] { fire(); });
    }
    if (!pending_) {
        pending_ = true;
        waiting_.start();
    }
    const qint64 left = std::max<qint64>(0, kLongestWaitMs - waiting_.elapsed());
    timer_->start(int(std::min<qint64>(kQuietMs, left)));
}

void hvArrivalSettling::Cancel()
{
    pending_ = false;
    if (timer_)
        timer_->stop();
}

void hvArrivalSettling::fire()
{
    if (!pending_)
        return;
    pending_ = false;
    settled_();
}

int hvArrivalRun::depth_ = 0;
std::vector<std::function<void()>> hvArrivalRun::closing_;

hvArrivalRun::hvArrivalRun() { ++depth_; }

hvArrivalRun::~hvArrivalRun()
{
    if (--depth_ > 0)
        return;
    // A closing call may open and close a run of its own: it adds to a list of its own.
    while (!closing_.empty()) {
        std::vector<std::function<void()>> calls;
        calls.swap(closing_);
        for (const std::function<void()>& call : calls)
            call();
    }
}

bool hvArrivalRun::Open() { return depth_ > 0; }

void hvArrivalRun::AtClose(std::function<void()> close) { closing_.push_back(std::move(close)); }
