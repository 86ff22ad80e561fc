#pragma once
#include <QRect>
#include <QSize>

// The arithmetic of the picture view, kept apart from the window so that every clamp can be
// checked with plain numbers. W x H is the picture's size, VW x VH the view's, s the scale; pan
// offsets are screen pixels from the picture's centre to the view's centre (positive: right, down).

// Rounding of every view value: add a half and cut the fraction off toward zero, so 2.5 gives 3,
// -1.5 gives -1 and -0.6 gives 0.
int RoundToInt(double value);

// The scale that fits the picture into the view without ever enlarging it: the smaller of the
// two ratios, at most 1. An empty picture or view gives 1.
double FitScaleFor(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight);

// Zoom steps: the next scale up (false when it would pass MaxViewScale) and down (never below the
// fitted scale, where the pan offsets return to 0). Pan offsets follow the scale.
constexpr double ViewZoomStep = 1.1;
constexpr double MaxViewScale = 10.0;
bool ZoomInStep(double& scale, double& panX, double& panY);
void ZoomOutStep(double& scale, double& panX, double& panY, double fitScale);

// What one render draws.
struct sRenderPlan {
    double scale = 1.0;        // the scale of this render (exactly 1 when within 0.0001 of it)
    bool wholeVisible = false; // the whole picture fits into the view
    QRect source;              // the part of the picture shown, in picture pixels
    QSize frame;               // the size it has on screen
    double panX = 0.0;         // pan offsets after clamping to the picture's edges
    double panY = 0.0;
};

// The plan for a render of scale s with the given pan offsets: the visible part never leaves the
// picture, and a picture narrower (or lower) than the view is centred on that axis.
sRenderPlan PlanRender(int pictureWidth, int pictureHeight, int viewWidth, int viewHeight, double scale,
                       double panX, double panY);
