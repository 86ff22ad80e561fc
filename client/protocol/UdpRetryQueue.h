#pragma once
#include <QByteArray>
#include <array>
#include <cstdint>
#include <functional>

// Media datagrams whose first send on the UDP media socket failed (its send buffer was full),
// kept to be sent again when the socket can write, as long as they are fresh. Old audio and video
// are worthless, so the whole queue goes once its oldest datagram is too old. Ticks come from
// GetTickCount (platform/TickCount.h).
class hvcQueneData {
public:
    static constexpr int kCapacity = 128;
    // A failed send this long after the oldest queued one empties the queue and is dropped too.
    static constexpr uint32_t kAddMaxAgeMs = 100;
    // The oldest datagram is not retried once it is this old; the queue is emptied instead.
    static constexpr uint32_t kRetryMaxAgeMs = 200;

    struct structUDPQueue {
        QByteArray data;
        QByteArray address;  // 4 address bytes in text order, then the port as 16-bit little-endian
        uint32_t tick = 0;
    };

    hvcQueneData() { Init(); }
    void Init() { count_ = 0; }
    // Queues a datagram whose send failed.
    void Add(const QByteArray& data, const QByteArray& address);
    // Removes the oldest datagram after it has been sent.
    void PopFront();
    void Clear();
    // The socket can write: sends the queued datagrams oldest first through send (which returns
    // whether the socket took it) until one fails or the queue is empty; a stale oldest datagram
    // empties the queue instead.
    void SendQueued(const std::function<bool(const QByteArray& data, const QByteArray& address)>& send);

    int Count() const { return count_; }
    const structUDPQueue& Item(int index) const { return items_[index]; }

private:
    // The counter wrapped since the tick (it lies after now), or the tick is more than maxAge old.
    static bool staleAt(uint32_t tick, uint32_t now, uint32_t maxAge, bool atMaxAgeToo);

    std::array<structUDPQueue, kCapacity> items_;
    int count_ = 0;
};
