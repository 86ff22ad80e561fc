/*
 * Decodes a JPEG held in memory, smooths it up to a larger size where asked and encodes it again;
 * the caller's bytes are replaced only after both codec steps succeeded.
 */
#include "historyviewer/PictureEnlarging.h"

#include "client/foundation/pictures/PictureCodec.h"

#include <QImage>

void ScaleBitmapGdiPlusInPlace(QImage& bitmap, int width, int height)
{
    if (bitmap.isNull() || width <= 0 || height <= 0)
        return;
    const QImage scaled = bitmap.convertToFormat(QImage::Format_RGB32)
                              .scaled(width, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    if (!scaled.isNull())
        bitmap = scaled;
}

bool ScaleJpegUp(QByteArray& jpeg, int width, int height, int quality)
{
    QImage bitmap;
    if (!DecodeImageToBitmap(jpeg, bitmap, false))
        return false;
    // A 100 x 80 picture grows to 150 x 120, but a request for 150 x 60 leaves it unscaled.
    if (quality == 2 && width >= bitmap.width() && height >= bitmap.height())
        ScaleBitmapGdiPlusInPlace(bitmap, width, height);
    QByteArray encoded;
    if (!EncodeHBitmapToJpeg(bitmap, encoded, 90))
        return false;
    jpeg = encoded;
    return true;
}
