#include "imageviewer/ViewerPicture.h"

#include <QBuffer>
#include <QFile>
#include <QImageIOHandler>
#include <QImageReader>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <turbojpeg.h>

#include "client/foundation/pictures/PictureCodec.h"
#include "client/foundation/pictures/PictureDecoding.h"
#include "client/foundation/pictures/PictureKinds.h"
#include "imageviewer/ImageViewMath.h"

namespace {

// The raw (stored) size of a JPEG from its header, or an empty size.
QSize jpegHeaderSize(const QByteArray& bytes)
{
    tjhandle handle = tjInitDecompress();
    if (!handle)
        return QSize();
    int width = 0, height = 0, subsampling = 0, colourspace = 0;
    const int rc = tjDecompressHeader3(handle, reinterpret_cast<const unsigned char*>(bytes.constData()),
                                       static_cast<unsigned long>(bytes.size()), &width, &height, &subsampling,
                                       &colourspace);
    tjDestroy(handle);
    if (rc != 0 || width <= 0 || height <= 0)
        return QSize();
    return QSize(width, height);
}

// Only the two quarter turns of the EXIF orientation are applied (6: a quarter clockwise, 8: a
// quarter anticlockwise); flips and the half turn leave the picture as stored.
int exifQuarterTurn(const QByteArray& bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    if (!buffer.open(QIODevice::ReadOnly))
        return 0;
    QImageReader reader(&buffer, "jpeg");
    const QImageIOHandler::Transformations t = reader.transformation();
    if (t == QImageIOHandler::TransformationRotate90)
        return 6;
    if (t == QImageIOHandler::TransformationRotate270)
        return 8;
    return 0;
}

QImage turned(const QImage& image, int orientation)
{
    if (orientation == 6)
        return image.transformed(QTransform().rotate(90));
    if (orientation == 8)
        return image.transformed(QTransform().rotate(270));
    return image;
}

} // namespace

bool ViewerPicture::Load(const QString& path, QSize fitBox)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    if (file.size() > MaxFileSize)
        return false;
    const QByteArray bytes = file.read(MaxFileSize + 1);
    if (bytes.size() > MaxFileSize)
        return false;
    return LoadBytes(bytes, fitBox);
}

bool ViewerPicture::LoadBytes(const QByteArray& bytes, QSize fitBox)
{
    if (bytes.isEmpty() || !PictureDataComplete(bytes))
        return false;
    const bool jpeg = DetectPictureKind(bytes) == PictureKindJpeg;
    QSize size;
    int orientation = 0;
    if (jpeg) {
        size = jpegHeaderSize(bytes);
        orientation = exifQuarterTurn(bytes);
    } else {
        // Anything else the image readers know is shown as well, as the desktop's own decoder did.
        size = PictureHeaderSize(bytes, nullptr);
    }
    if (!size.isValid() || size.isEmpty() || qint64(size.width()) * size.height() > MaxDecodedPixels)
        return false;
    if (orientation == 6 || orientation == 8)
        size.transpose();

    ViewerPicture next;
    next.bytes_ = bytes;
    next.size_ = size;
    next.orientation_ = orientation;
    next.jpeg_ = jpeg;
    const double scale =
        fitBox.isEmpty() ? 1.0 : FitScaleFor(size.width(), size.height(), fitBox.width(), fitBox.height());
    QImage first;
    if (!next.decode(bytes, scale, first))
        return false;
    if (first.size() == size)
        next.full_ = first;
    else
        next.reduced_ = first;
    *this = std::move(next);
    return true;
}

bool ViewerPicture::decode(const QByteArray& bytes, double scale, QImage& out) const
{
    if (jpeg_) {
        // The stored (unturned) size the view needs: at least s times the picture on each side.
        const QSize stored = (orientation_ == 6 || orientation_ == 8) ? size_.transposed() : size_;
        const double s = std::min(1.0, std::max(scale, 0.0));
        const int minWidth = std::min(stored.width(), int(std::ceil(stored.width() * s)));
        const int minHeight = std::min(stored.height(), int(std::ceil(stored.height() * s)));
        QImage image;
        if (DecodeJpegScaled(bytes, minWidth, minHeight, image)) {
            out = turned(image, orientation_);
            return true;
        }
        // The fast decoder knows no CMYK; the general one does (and refuses cut-off data too).
    }
    QImage image;
    if (!DecodePicture(bytes, nullptr, image, true) || image.size() != size_)
        return false;
    out = image;
    return true;
}

const QImage& ViewerPicture::FullSize()
{
    if (full_.isNull() && !size_.isEmpty()) {
        QImage image;
        if (decode(bytes_, 1.0, image) && image.size() == size_) {
            full_ = image;
        }
    }
    return full_;
}

const QImage& ViewerPicture::Detail(double scale)
{
    // The reduced bitmap stays beside the full one: scaling it is far cheaper while it suffices.
    if (!reduced_.isNull() && size_.width() > 0 && size_.height() > 0) {
        const double detailX = double(reduced_.width()) / size_.width();
        const double detailY = double(reduced_.height()) / size_.height();
        if (detailX + 1e-9 >= scale && detailY + 1e-9 >= scale)
            return reduced_;
    }
    const QImage& full = FullSize();
    return full.isNull() ? reduced_ : full;
}
