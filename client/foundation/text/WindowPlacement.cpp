#include "client/foundation/text/WindowPlacement.h"

#include <QRect>

TRect RectFromQRect(const QRect& rect)
{
    return TRect{rect.left(), rect.top(), rect.left() + rect.width(), rect.top() + rect.height()};
}

QRect RectToQRect(const TRect& rect)
{
    return QRect(rect.Left, rect.Top, rect.Width(), rect.Height());
}

TRect CentreRect(const TRect& outer, const TRect& inner)
{
    TRect r;
    r.Left = outer.Left + outer.Width() / 2 - inner.Width() / 2;
    r.Top = outer.Top + outer.Height() / 2 - inner.Height() / 2;
    r.Right = r.Left + inner.Width();
    r.Bottom = r.Top + inner.Height();
    return r;
}

namespace {

// One direction: low/high are left/right or top/bottom.
bool fitSpan(qint32& low, qint32& high, qint32 areaLow, qint32 areaHigh)
{
    bool changed = false;
    if (high > areaHigh) {
        changed = true;
        const qint32 size = high - low;
        if (size < areaHigh - areaLow) {
            high = areaHigh;
            low = areaHigh - size;
        } else {
            low = areaLow;
            high = areaHigh;
        }
    }
    if (low < areaLow) {
        changed = true;
        const qint32 size = high - low;
        if (size < areaHigh - areaLow) {
            low = areaLow;
            high = areaLow + size;
        } else {
            low = areaLow;
            high = areaHigh;
        }
    }
    return changed;
}

} // namespace

bool FitRectIntoArea(TRect& rect, const TRect& area)
{
    const bool horizontal = fitSpan(rect.Left, rect.Right, area.Left, area.Right);
    const bool vertical = fitSpan(rect.Top, rect.Bottom, area.Top, area.Bottom);
    return horizontal || vertical;
}

int NearestMonitor(const TRect* monitors, int count, const TRect& rect)
{
    // Distance along one axis between two spans; 0 where they meet or overlap.
    auto gap = [](qint64 a1, qint64 a2, qint64 b1, qint64 b2) { return b1 >= a2 ? b1 - a2 : (a1 >= b2 ? a1 - b2 : 0); };
    auto overlap = [](qint64 a1, qint64 a2, qint64 b1, qint64 b2) { return qMax<qint64>(0, qMin(a2, b2) - qMax(a1, b1)); };
    int best = -1;
    qint64 bestOverlap = 0, bestDistance = 0;
    for (int i = 0; i < count; ++i) {
        const TRect& m = monitors[i];
        const qint64 area = overlap(rect.Left, rect.Right, m.Left, m.Right) * overlap(rect.Top, rect.Bottom, m.Top, m.Bottom);
        const qint64 dx = gap(rect.Left, rect.Right, m.Left, m.Right), dy = gap(rect.Top, rect.Bottom, m.Top, m.Bottom);
        const qint64 distance = dx * dx + dy * dy;
        const bool better = best < 0 || (area > 0 || bestOverlap > 0 ? area > bestOverlap : distance < bestDistance);
        if (better) {
            best = i;
            bestOverlap = area;
            bestDistance = distance;
        }
    }
    return best;
}
