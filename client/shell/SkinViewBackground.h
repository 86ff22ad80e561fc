#pragma once
#include <QString>

#include "richview/RichView.h"

// How a rich view draws a skin's background picture for the skin's draw style: "tiled" tiles and
// scrolls with the text; "centered", "topleft" and "topright" place it once; the view has no
// bottom corners, so those and every other word stretch it.
inline RVBackgroundStyle SkinViewBackgroundStyle(const QString& drawStyle)
{
    const QString s = drawStyle.toLower();
    if (s == QLatin1String("tiled"))
        return RVBackgroundStyle::TiledAndScrolled;
    if (s == QLatin1String("centered"))
        return RVBackgroundStyle::Centered;
    if (s == QLatin1String("topleft"))
        return RVBackgroundStyle::TopLeft;
    if (s == QLatin1String("topright"))
        return RVBackgroundStyle::TopRight;
    return RVBackgroundStyle::Stretched;
}
