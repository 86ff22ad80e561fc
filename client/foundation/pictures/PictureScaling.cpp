/*
 * Resizes, fits, turns and crops pictures held as QImage, and resizes JPEG bytes by decoding,
 * stretching and encoding them again. The fitting functions first compute a size and then pass it
 * to the stretching functions, which choose between one stretch and the two-step enlargement.
 * Pictures with alpha are split into a colour and a grey alpha picture, stretched alike and joined
 * again. No state is shared between calls; a size that cannot be used gives a null image.
 */
#include "client/foundation/pictures/PictureScaling.h"

#include "client/foundation/pictures/PictureCodec.h"

#include <QImage>
#include <QPainter>
#include <QTransform>
#include <algorithm>
#include <cmath>

namespace {

// Rounds halves up for values of zero and above: 2.5 becomes 3 and 2.4 becomes 2.
int nearest(double x)
{
    return int(std::trunc(x + 0.5));
}

Qt::TransformationMode modeOf(int quality)
{
    return (quality == 1 || quality == 2) ? Qt::SmoothTransformation : Qt::FastTransformation;
}

// The product is taken in 64 bits so that a large picture cannot overflow it. A picture of 50 x 50
// still counts as small.
bool isSmall(const QImage& image)
{
    return qint64(image.width()) * image.height() <= SmallPictureMaxPixels;
}

QImage scaledTo(const QImage& image, int width, int height, Qt::TransformationMode mode)
{
    if (width <= 0 || height <= 0 || image.isNull())
        return QImage();
    // An unchanged size returns the same shared pixels without resampling.
    if (image.width() == width && image.height() == height)
        return image;
    return image.scaled(width, height, Qt::IgnoreAspectRatio, mode);
}

// Small pictures are enlarged through an intermediate four times their size, which gives much
// softer edges than one smooth stretch.
QImage twoStep(const QImage& source, int width, int height)
{
    // A 20 x 10 picture meant for 30 x 15 first becomes 80 x 40 and is then reduced. As callers
    // pass small pictures only, the intermediate stays within 16 x 2,500 = 40,000 pixels.
    const QImage big = scaledTo(source, 4 * source.width(), 4 * source.height(), Qt::SmoothTransformation);
    return scaledTo(big, width, height, Qt::SmoothTransformation);
}

// The picture drawn over white: transparent parts become white.
QImage overWhite(const QImage& picture)
{
    QImage result(picture.size(), QImage::Format_RGB32);
    // A new QImage holds uninitialised memory, so it must be filled before anything is blended
    // onto it.
    result.fill(Qt::white);
    QPainter painter(&result);
    painter.drawImage(0, 0, picture);
    painter.end();
    return result;
}

// The alpha channel as a grey bitmap, so it can be stretched like colour.
QImage alphaAsGrey(const QImage& picture)
{
    // Plain ARGB32 gives one QRgb per pixel whatever the source format; a picture without alpha
    // comes out as 255 throughout.
    const QImage argb = picture.convertToFormat(QImage::Format_ARGB32);
    QImage grey(argb.size(), QImage::Format_RGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto* src = reinterpret_cast<const QRgb*>(argb.constScanLine(y));
        auto* dst = reinterpret_cast<QRgb*>(grey.scanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            const int a = qAlpha(src[x]);
            dst[x] = qRgb(a, a, a);
        }
    }
    return grey;
}

// Both pictures must have the same size and 32 bits per pixel, because their rows are read over
// the width and height of the first. The alpha is grey, so its blue channel stands for all three.
QImage combine(const QImage& colour, const QImage& alpha)
{
    QImage result(colour.size(), QImage::Format_ARGB32);
    for (int y = 0; y < result.height(); ++y) {
        const auto* c = reinterpret_cast<const QRgb*>(colour.constScanLine(y));
        const auto* a = reinterpret_cast<const QRgb*>(alpha.constScanLine(y));
        auto* out = reinterpret_cast<QRgb*>(result.scanLine(y));
        for (int x = 0; x < result.width(); ++x)
            out[x] = qRgba(qRed(c[x]), qGreen(c[x]), qBlue(c[x]), qBlue(a[x]));
    }
    return result;
}

} // namespace

void StretchBitmap(const QImage& source, QImage& destination, int width, int height, int quality)
{
    // Growth in one direction is enough for the two-step way: 40 x 40 to 60 x 20 takes it as well.
    if (quality == 2 && isSmall(source) && (source.width() < width || source.height() < height)) {
        destination = twoStep(source, width, height);
        return;
    }
    destination = scaledTo(source, width, height, modeOf(quality));
}

void StretchBitmapInPlace(QImage& bitmap, int width, int height, int quality)
{
    const int w0 = bitmap.width();
    const int h0 = bitmap.height();
    if (width < w0 || height < h0) {
        if (width > w0 || height > h0) {
            // One direction shrinks and the other grows: through a temporary bitmap.
            QImage temporary;
            StretchBitmap(bitmap, temporary, width, height, quality);
            bitmap = temporary;
        } else {
            // No side grows here, so the intermediate would bring nothing and one stretch does.
            bitmap = scaledTo(bitmap, width, height, modeOf(quality));
        }
        return;
    }
    // Neither side shrinks from here on; an unchanged size counts too.
    if (quality != 2 || !isSmall(bitmap))
        bitmap = scaledTo(bitmap, width, height, modeOf(quality));
    else
        bitmap = twoStep(bitmap, width, height);
}

QSize FitPictureSize(int width, int height, int pixelArea, int boxWidth, int boxHeight)
{
    if (width <= 0 || height <= 0)
        return QSize();
    int newWidth, newHeight;
    if (pixelArea < 1) {
        // Fits the height first and falls back to the width if the result sticks out. A 400 x 300
        // picture in a 200 x 200 box first gives 267 x 200, which is too wide, then 200 x 150.
        double s = double(boxHeight) / height;
        newHeight = nearest(height * s);
        newWidth = nearest(width * s);
        if (newHeight > boxHeight || newWidth > boxWidth) {
            s = double(boxWidth) / width;
            newHeight = nearest(height * s);
            newWidth = nearest(width * s);
        }
    } else {
        // The area grows with the square of the scale, hence the root: 400 x 300 with an area of
        // 30,000 gives 0.5 and 200 x 150. Truncating keeps the result from exceeding the area, but
        // a very thin picture may end with a side of 0: 1000 x 1 at area 100 gives 316 x 0.
        const double s = std::sqrt(double(pixelArea) / (double(width) * double(height)));
        newHeight = int(std::trunc(height * s));
        newWidth = int(std::trunc(width * s));
        if (boxWidth > 0 && boxWidth < newWidth) {
            // The height follows the narrowed width: 200 x 150 with a box width of 100 becomes 100
            // x 75.
            newHeight = nearest(height * s * boxWidth / (width * s));
            newWidth = boxWidth;
        }
    }
    return QSize(newWidth, newHeight);
}

void FitBitmapInto(const QImage& source, QImage& destination, int pixelArea, int boxWidth, int boxHeight,
                   int quality)
{
    const QSize size = FitPictureSize(source.width(), source.height(), pixelArea, boxWidth, boxHeight);
    // Covers both the invalid size of an empty picture and a side that was rounded down to 0.
    if (size.isEmpty()) {
        destination = QImage();
        return;
    }
    StretchBitmap(source, destination, size.width(), size.height(), quality);
}

void FitBitmapInPlace(QImage& bitmap, int pixelArea, int boxWidth, int boxHeight, int quality)
{
    const QSize size = FitPictureSize(bitmap.width(), bitmap.height(), pixelArea, boxWidth, boxHeight);
    if (size.isEmpty()) {
        bitmap = QImage();
        return;
    }
    StretchBitmapInPlace(bitmap, size.width(), size.height(), quality);
}

void TurnBitmapQuarter(const QImage& source, QImage& destination, int quarterTurns)
{
    if ((quarterTurns != 1 && quarterTurns != 3) || source.isNull()) {
        destination = source;
        return;
    }
    const QImage::Format format = source.format();
    // The loop below moves whole 32-bit pixels without looking inside them, so other formats are
    // left to Qt.
    if (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
        && format != QImage::Format_ARGB32_Premultiplied) {
        destination = source.transformed(QTransform().rotate(quarterTurns == 1 ? 90 : 270));
        return;
    }
    const int w = source.width();
    const int h = source.height();
    // The turned picture swaps width and height. Shared memory is replaced rather than reused,
    // since bits() would first copy old pixels that are about to be overwritten.
    if (destination.width() != h || destination.height() != w || destination.format() != format
        || !destination.isDetached())
        destination = QImage(h, w, format);
    // A failed allocation leaves a null destination.
    if (destination.isNull())
        return;
    const uchar* src = source.constBits();
    const qsizetype srcStride = source.bytesPerLine();
    uchar* dst = destination.bits();
    const qsizetype dstStride = destination.bytesPerLine();
    // In square tiles, so that both the rows read and the rows written stay in the cache.
    constexpr int tile = 32;
    // In a source 3 wide and 2 high, the top left pixel goes to row 0, column 1 when turned
    // clockwise, and to row 2, column 0 when turned anticlockwise.
    for (int ty = 0; ty < h; ty += tile) {
        const int yEnd = std::min(h, ty + tile);
        for (int tx = 0; tx < w; tx += tile) {
            const int xEnd = std::min(w, tx + tile);
            for (int y = ty; y < yEnd; ++y) {
                const auto* in = reinterpret_cast<const quint32*>(src + y * srcStride);
                if (quarterTurns == 1) {
                    // Clockwise: source row y becomes column h - 1 - y, read downwards.
                    const int column = h - 1 - y;
                    for (int x = tx; x < xEnd; ++x)
                        reinterpret_cast<quint32*>(dst + x * dstStride)[column] = in[x];
                } else {
                    // Anticlockwise: source row y becomes column y, read upwards.
                    for (int x = tx; x < xEnd; ++x)
                        reinterpret_cast<quint32*>(dst + (w - 1 - x) * dstStride)[y] = in[x];
                }
            }
        }
    }
}

void CropBitmapToAspect(QImage& bitmap, int widthPart, int heightPart)
{
    if (widthPart <= 0 || heightPart <= 0 || bitmap.isNull())
        return;
    const int w = bitmap.width();
    const int h = bitmap.height();
    const double ratio = double(widthPart) / heightPart;
    // At most one direction is cut. For 1 : 1, a 300 x 400 picture keeps 300 rows from row 50; a
    // 400 x 300 one would need 400 rows, so it falls through and keeps 300 columns from column 50.
    const int newHeight = nearest(w / ratio);
    if (newHeight < h) {
        bitmap = bitmap.copy(0, h / 2 - newHeight / 2, w, newHeight);
        return;
    }
    const int newWidth = nearest(h * ratio);
    if (newWidth < w)
        bitmap = bitmap.copy(w / 2 - newWidth / 2, 0, newWidth, h);
}

bool ResizeJpeg(QByteArray& jpeg, int width, int height, int quality)
{
    QImage bitmap;
    // A large photo made much smaller is decoded at a reduced size straight away: the decoder's
    // reduction averages blocks, which is what a smooth stretch would do with the full picture.
    const bool shrinkingSmoothly = (quality == 1 || quality == 2) && width > 0 && height > 0;
    // A false from the reduced decode is not yet a failure: the full decode is tried next.
    if (!(shrinkingSmoothly && DecodeJpegScaled(jpeg, width, height, bitmap))
        && !DecodeImageToBitmap(jpeg, bitmap, false))
        return false;
    // Brings the bitmap to the exact size asked for, whichever decode produced it.
    StretchBitmapInPlace(bitmap, width, height, quality);
    // The caller's bytes are replaced only after encoding has succeeded.
    QByteArray encoded;
    if (!EncodeHBitmapToJpeg(bitmap, encoded, 90))
        return false;
    jpeg = encoded;
    return true;
}

void ResizePngKeepAlpha(const QImage& source, QImage& destination, int width, int height)
{
    if (width == source.width() && height == source.height()) {
        if (&source != &destination)
            destination = source;
        return;
    }
    if (width <= 0 || height <= 0 || source.isNull()) {
        destination = QImage();
        return;
    }
    // Both parts are computed from the source before destination is written, so the two may be the
    // same image. Each gets a single smooth stretch, even when the picture is small.
    const QImage colour = scaledTo(overWhite(source), width, height, Qt::SmoothTransformation);
    const QImage alpha = scaledTo(alphaAsGrey(source), width, height, Qt::SmoothTransformation);
    destination = combine(colour, alpha);
}

void ResizePngInPlace(QImage& png, int width, int height)
{
    if (width == png.width() && height == png.height())
        return;
    if (width <= 0 || height <= 0 || png.isNull()) {
        png = QImage();
        return;
    }
    // Unlike ResizePngKeepAlpha this uses quality 2, so small pictures grow in two steps. Colour
    // and alpha must get the same arguments to end up equal in size for combine.
    QImage colour = overWhite(png);
    StretchBitmapInPlace(colour, width, height, 2);
    QImage alpha = alphaAsGrey(png);
    StretchBitmapInPlace(alpha, width, height, 2);
    png = combine(colour, alpha);
}
