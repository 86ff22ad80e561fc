/*
 * Limits actions per category by counting the recorded ticks still inside the window and recording
 * a new tick only when the action is allowed.
 */
#include "client/chat/hvActionRateLimiter.h"

bool hvActionRateLimiter::Check(int category, quint32 now, int periodSeconds, int count)
{
    if (category < 0 || category >= kCategories)
        return true;
    auto& ring = m_ticks[size_t(category)];
    const quint32 window = quint32(periodSeconds) * 1000u;
    int n = 0;
    for (quint32& slot : ring) {
        // Unsigned subtraction gives the right age even after the tick counter wraps past its 32
        // bits.
        if (quint32(now - slot) < window)
            ++n;
        else
            slot = 0;
    }
    if (n >= count)
        return true;
    // The oldest slot takes the new action; free slots hold 0 and come first.
    size_t oldest = 0;
    for (size_t i = 1; i < ring.size(); ++i)
        if (ring[i] < ring[oldest])
            oldest = i;
    ring[oldest] = now;
    return false;
}
