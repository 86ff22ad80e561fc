#pragma once
#include <QtGlobal>
#include <array>

// The client-side rate limits of the six action categories: per category a ring of the tick
// counts of the recent actions (0 = free slot), compared with the server's window (seconds) and
// count. Lives for the whole process; neither saved nor cleared at reconnects.
class hvActionRateLimiter {
public:
    static constexpr int kCategories = 6;
    static constexpr int kSlots = 256;

    // True when the action must be dropped (the window already holds `count` actions); otherwise
    // the action is recorded at `now` and false is returned. A category outside 0..5 is refused.
    bool Check(int category, quint32 now, int periodSeconds, int count);

private:
    std::array<std::array<quint32, kSlots>, kCategories> m_ticks{};
};
