/*
 * Runs a first-in, first-out queue in a fixed array whose slot 0 is the oldest datagram, so that
 * one tick decides whether the whole queue is stale.
 */
#include "client/protocol/UdpRetryQueue.h"

#include "platform/TickCount.h"

bool hvcQueneData::staleAt(uint32_t tick, uint32_t now, uint32_t maxAge, bool atMaxAgeToo)
{
    if (tick > now)
        return true;
    // The age as a difference, so a tick near the top of the counter is not taken for old.
    const uint32_t age = now - tick;
    return atMaxAgeToo ? age >= maxAge : age > maxAge;
}

void hvcQueneData::Add(const QByteArray& data, const QByteArray& address)
{
    const uint32_t now = GetTickCount();
    // With the oldest datagram at tick 1000, one arriving at 1100 is still queued; at 1101 the
    // queue is emptied and the newcomer is lost too.
    if (count_ > 0 && staleAt(items_[0].tick, now, kAddMaxAgeMs, false)) {
        Clear();
        return;
    }
    // A full queue drops the newcomer and keeps the older datagrams.
    if (count_ >= kCapacity)
        return;
    items_[count_] = structUDPQueue{data, address, now};
    ++count_;
}

void hvcQueneData::PopFront()
{
    if (count_ <= 0)
        return;
    for (int i = 1; i < count_; ++i)
        items_[i - 1] = std::move(items_[i]);
    --count_;
    items_[count_] = structUDPQueue{};
}

void hvcQueneData::Clear()
{
    for (int i = 0; i < count_; ++i)
        items_[i] = structUDPQueue{};
    count_ = 0;
}

void hvcQueneData::SendQueued(const std::function<bool(const QByteArray&, const QByteArray&)>& send)
{
    while (count_ > 0) {
        // The clock is read again for each datagram, because the sends before it take time.
        if (staleAt(items_[0].tick, GetTickCount(), kRetryMaxAgeMs, true)) {
            Clear();
            return;
        }
        if (!send(items_[0].data, items_[0].address))
            return;
        PopFront();
    }
}
