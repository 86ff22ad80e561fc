#pragma once
#include <QtGlobal>

class QRect;

// A screen rectangle as window placement records keep it: right and bottom lie just outside the
// rectangle, so width = Right - Left and height = Bottom - Top.
struct TRect {
    qint32 Left = 0;
    qint32 Top = 0;
    qint32 Right = 0;
    qint32 Bottom = 0;
    qint32 Width() const { return Right - Left; }
    qint32 Height() const { return Bottom - Top; }
    bool operator==(const TRect&) const = default;
};

TRect RectFromQRect(const QRect& rect);
QRect RectToQRect(const TRect& rect);

// A rectangle of the inner one's size centred in the outer one (halves truncated toward zero).
TRect CentreRect(const TRect& outer, const TRect& inner);
// Moves the window rectangle back into the area, keeping its size where it fits; true when any
// edge stood outside the area.
bool FitRectIntoArea(TRect& rect, const TRect& area);
// Which of the monitors (their whole rectangles) a window rectangle belongs to: the one it
// overlaps most, or, overlapping none (a monitor since detached), the one nearest to it; ties go
// to the earlier monitor. -1 when there are no monitors.
int NearestMonitor(const TRect* monitors, int count, const TRect& rect);
