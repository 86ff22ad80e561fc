#pragma once
#include <QByteArray>
#include <QSize>

class QImage;

// Scaling of bitmaps (32-bit QImages) and PNG pictures. Quality levels: 0 (and any value other
// than 1 and 2) fast, without smoothing; 1 smooth; 2 smooth, and small pictures (at most 2,500
// pixels) are enlarged in two steps through an intermediate four times their size. Works on the
// caller's own images only, so the media worker threads may call it too.

constexpr int SmallPictureMaxPixels = 2500;

void StretchBitmap(const QImage& source, QImage& destination, int width, int height, int quality);
void StretchBitmapInPlace(QImage& bitmap, int width, int height, int quality);

// The size a W x H picture gets from the fitting rule: with pixelArea below 1 it is enlarged or
// reduced until it touches the box; otherwise it gets about pixelArea pixels and at most
// boxWidth columns (when boxWidth is above 0). An empty size for an empty picture.
QSize FitPictureSize(int width, int height, int pixelArea, int boxWidth, int boxHeight);
void FitBitmapInto(const QImage& source, QImage& destination, int pixelArea, int boxWidth, int boxHeight,
                   int quality);
void FitBitmapInPlace(QImage& bitmap, int pixelArea, int boxWidth, int boxHeight, int quality);

// The bitmap turned by a quarter clockwise (quarterTurns 1) or anticlockwise (3) into
// destination, pixel for pixel as QImage::transformed would; any other count copies nothing and
// leaves destination as the source. When destination already has the turned size, 32 bits per
// pixel and no other user, its memory is written in place (so it may be a scratch bitmap).
void TurnBitmapQuarter(const QImage& source, QImage& destination, int quarterTurns);

// Crops the bitmap in place to its centre part of the ratio widthPart : heightPart.
void CropBitmapToAspect(QImage& bitmap, int widthPart, int heightPart);

// The JPEG decoded, scaled and encoded again at quality 90; false (bytes untouched) when the
// bytes are no JPEG.
bool ResizeJpeg(QByteArray& jpeg, int width, int height, int quality);
// The PNG scaled with colour and alpha stretched separately; colour under transparent parts
// becomes white.
void ResizePngKeepAlpha(const QImage& source, QImage& destination, int width, int height);
void ResizePngInPlace(QImage& png, int width, int height);
