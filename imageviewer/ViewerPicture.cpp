#include "imageviewer/ViewerPicture.h"

#include <QFile>
#include <QTransform>
#include <algorithm>
#include <cmath>
#include <cstring>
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

// The EXIF orientation tag (0x0112) of a JPEG's first EXIF segment, or 0 when there is none.
// Reads only the segments before the picture data, every offset checked against the segment.
int exifOrientation(const QByteArray& bytes)
{
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return 0;
    qsizetype i = 2;
    while (i + 4 <= n && b[i] == 0xFF) {
        if (b[i + 1] == 0xFF) {   // fill bytes before a marker
            ++i;
            continue;
        }
        const uchar marker = b[i + 1];
        if (marker == 0xDA || marker == 0xD9)   // the picture data starts: no EXIF before it
            return 0;
        const qsizetype length = (qsizetype(b[i + 2]) << 8) | b[i + 3];
        if (length < 2 || i + 2 + length > n)
            return 0;
        const uchar* seg = b + i + 4;
        const qsizetype segLength = length - 2;
        if (marker == 0xE1 && segLength >= 14 && std::memcmp(seg, "Exif\0\0", 6) == 0) {
            const uchar* tiff = seg + 6;
            const qsizetype size = segLength - 6;
            const bool intel = tiff[0] == 'I' && tiff[1] == 'I';
            if (!intel && !(tiff[0] == 'M' && tiff[1] == 'M'))
                return 0;
            auto u16 = [&](qsizetype at) -> quint32 {
                return intel ? quint32(tiff[at] | (tiff[at + 1] << 8)) : quint32((tiff[at] << 8) | tiff[at + 1]);
            };
            auto u32 = [&](qsizetype at) -> quint32 {
                return intel ? (u16(at) | (u16(at + 2) << 16)) : ((u16(at) << 16) | u16(at + 2));
            };
            const quint32 ifd = u32(4);
            if (ifd < 8 || qsizetype(ifd) + 2 > size)
                return 0;
            const quint32 count = u16(ifd);
            for (quint32 e = 0; e < count; ++e) {
                const qsizetype entry = qsizetype(ifd) + 2 + qsizetype(e) * 12;
                if (entry + 12 > size)
                    return 0;
                if (u16(entry) == 0x0112)
                    return u16(entry + 2) == 3 ? int(u16(entry + 8)) : 0;   // a SHORT, as written
            }
            return 0;
        }
        i += 2 + length;
    }
    return 0;
}

// Only the two quarter turns are applied (6: a quarter clockwise, 8: a quarter anticlockwise);
// flips and the half turn leave the picture as stored.
int exifQuarterTurn(const QByteArray& bytes)
{
    const int orientation = exifOrientation(bytes);
    return orientation == 6 || orientation == 8 ? orientation : 0;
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
