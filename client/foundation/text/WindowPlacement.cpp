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
