#include "platform/TickCount.h"

#include <QElapsedTimer>

namespace {

// Offset added to the monotonic milliseconds so that the first ticks of a run are far from 0.
constexpr uint32_t kTickBase = 0x10000000u;

std::function<uint32_t()>& tickSource() {
    static std::function<uint32_t()> source;
    return source;
}

uint32_t monotonicTick() {
    static QElapsedTimer timer = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    // QElapsedTimer uses the monotonic clock; the time since the first call plus the base keeps
    // the counter away from zero; the cast wraps the way the counter is meant to.
    return static_cast<uint32_t>(static_cast<uint64_t>(timer.elapsed()) + kTickBase);
}

}  // namespace

uint32_t GetTickCount() {
    const auto& source = tickSource();
    return source ? source() : monotonicTick();
}

void SetTickCountSource(std::function<uint32_t()> source) { tickSource() = std::move(source); }
