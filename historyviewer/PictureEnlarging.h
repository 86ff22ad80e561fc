#pragma once
#include <QByteArray>

class QImage;

// Enlarging of message pictures on displays of scale 1.5 and above.

// Replaces the JPEG with the picture at the new size, smoothed bilinearly and encoded again as a
// JPEG of quality 90. Only quality 2 with a size not smaller than the picture in either dimension
// scales; otherwise, and when the scaling fails, the picture is re-encoded at its own size.
// False (bytes untouched) when the bytes are no JPEG that decodes.
bool ScaleJpegUp(QByteArray& jpeg, int width, int height, int quality);
// Scales the bitmap to the new size with bilinear smoothing; an empty target size or an empty
// bitmap leaves it as it is.
void ScaleBitmapGdiPlusInPlace(QImage& bitmap, int width, int height);
