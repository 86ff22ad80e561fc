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
