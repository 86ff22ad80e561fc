#include "imageviewer/ImageViewMath.h"

#include <cmath>
#include <limits>

int RoundToInt(double value)
{
    const double r = std::trunc(value + 0.5);
    // Values far outside the view (a scale of 10 on the largest picture allowed) still fit; this
    // only keeps a nonsense value from being undefined.
    if (!(r > double(std::numeric_limits<int>::min())))
        return std::numeric_limits<int>::min();
    if (!(r < double(std::numeric_limits<int>::max())))
        return std::numeric_limits<int>::max();
    return int(r);
}

double FitScaleFor(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight)
{
    // A minimised window or a not yet decoded picture has nothing to fit into; a scale of 0 would
    // leave the picture invisible for good, since zooming multiplies it.
    if (pictureWidth <= 0 || pictureHeight <= 0 || viewWidth <= 0 || viewHeight <= 0)
        return 1.0;
    double s = double(viewHeight) / pictureHeight;
    if (RoundToInt(pictureHeight * s) > viewHeight || RoundToInt(pictureWidth * s) > viewWidth)
        s = double(viewWidth) / pictureWidth;
    if (s > 1.0)
        s = 1.0;
    return s;
}

bool ZoomInStep(double& scale, double& panX, double& panY)
{
    const double next = scale * ViewZoomStep;
    if (next > MaxViewScale)
        return false;
    scale = next;
    panX *= ViewZoomStep;
    panY *= ViewZoomStep;
    return true;
}

void ZoomOutStep(double& scale, double& panX, double& panY, double fitScale)
{
    scale *= 1.0 / ViewZoomStep;
    panX *= 1.0 / ViewZoomStep;
    panY *= 1.0 / ViewZoomStep;
    if (scale < fitScale) {
        scale = fitScale;
        panX = 0.0;
        panY = 0.0;
    }
}

namespace {

// One axis of a partly visible picture: the visible length and its first pixel, the frame's
// length and the pan offset, clamped so the visible part stays on the picture.
void clampAxis(int size, int viewSize, double scaled, double& visible, double& edge, double& frame, double& pan)
{
    if (RoundToInt(visible) > size) {
        // The scaled picture is narrower than the view: all of it, centred.
        visible = size;
        edge = 0.0;
        frame = scaled;
        pan = 0.0;
    } else if (RoundToInt(edge) <= 0) {
        pan = viewSize / 2.0 - scaled / 2.0;
        edge = 0.0;
    } else if (RoundToInt(edge) + RoundToInt(visible) >= size) {
        pan = scaled / 2.0 - viewSize / 2.0;
        edge = size - RoundToInt(visible);
    }
}

} // namespace

sRenderPlan PlanRender(int W, int H, int VW, int VH, double s, double panX, double panY)
{
    sRenderPlan plan;
    if (s > 0.9999 && s < 1.0001)
        s = 1.0;
    plan.scale = s;
    const double SW = W * s;
    const double SH = H * s;
    if (W <= 0 || H <= 0 || VW <= 0 || VH <= 0 || s <= 0.0
        || (RoundToInt(SW) <= VW && RoundToInt(SH) <= VH)) {
        plan.wholeVisible = true;
        plan.source = QRect(0, 0, qMax(W, 0), qMax(H, 0));
        plan.frame = s == 1.0 ? QSize(qMax(W, 0), qMax(H, 0)) : QSize(RoundToInt(SW), RoundToInt(SH));
        return plan;
    }
    double vw = VW / s;
    double vh = VH / s;
    double left = W / 2.0 - vw / 2.0 + panX / s;
    double top = H / 2.0 - vh / 2.0 + panY / s;
    double frameW = VW;
    double frameH = VH;
    clampAxis(W, VW, SW, vw, left, frameW, panX);
    clampAxis(H, VH, SH, vh, top, frameH, panY);
    plan.panX = panX;
    plan.panY = panY;
    const int x = RoundToInt(left);
    const int y = RoundToInt(top);
    // The clamps keep the rectangle inside the picture; the intersection only guards the copy.
    plan.source = QRect(x, y, RoundToInt(vw), RoundToInt(vh)).intersected(QRect(0, 0, W, H));
    plan.frame = s == 1.0 ? plan.source.size() : QSize(RoundToInt(frameW), RoundToInt(frameH));
    return plan;
}
