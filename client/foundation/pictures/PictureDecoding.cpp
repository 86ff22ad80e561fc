#include "client/foundation/pictures/PictureDecoding.h"

#include <QBuffer>
#include <algorithm>
#include <QImage>
#include <QImageIOHandler>
#include <QImageReader>
#include <QTransform>
#include <cstring>
#include <mutex>

namespace {

quint32 be32(const uchar* p)
{
    return (quint32(p[0]) << 24) | (quint32(p[1]) << 16) | (quint32(p[2]) << 8) | quint32(p[3]);
}
quint32 le32(const uchar* p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}
quint16 le16(const uchar* p)
{
    return quint16(p[0] | (p[1] << 8));
}

// Walks the marker segments up to the end-of-image marker; the entropy-coded data after each
// start-of-scan is skipped up to the next real marker.
bool jpegComplete(const uchar* b, qsizetype n)
{
    if (n < 4 || b[0] != 0xFF || b[1] != 0xD8)
        return false;
    qsizetype i = 2;
    while (i < n) {
        if (b[i] != 0xFF) {   // stray bytes between segments, as some writers leave: skip them
            ++i;
            continue;
        }
        while (i < n && b[i] == 0xFF)
            ++i;
        if (i >= n)
            return false;
        const uchar marker = b[i];
        ++i;
        if (marker == 0xD9)
            return true;
        if (marker == 0x00 || marker == 0x01 || (marker >= 0xD0 && marker <= 0xD7))
            continue;
        if (i + 2 > n)
            return false;
        const qsizetype length = (qsizetype(b[i]) << 8) | b[i + 1];
        if (length < 2 || i + length > n)
            return false;
        i += length;
        if (marker != 0xDA)
            continue;
        // Entropy-coded data: 0xFF is followed by 0x00 (a stuffed byte) or a restart marker
        // inside it; anything else is the next marker.
        for (;;) {
            const void* ff = std::memchr(b + i, 0xFF, size_t(n - i));
            if (!ff)
                return false;
            i = static_cast<const uchar*>(ff) - b;
            if (i + 1 >= n)
                return false;
            const uchar next = b[i + 1];
            if (next == 0x00 || next == 0xFF || (next >= 0xD0 && next <= 0xD7)) {
                i += next == 0xFF ? 1 : 2;
                continue;
            }
            break;
        }
    }
    return false;
}

bool pngComplete(const uchar* b, qsizetype n)
{
    static const uchar signature[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n < 8 || std::memcmp(b, signature, 8) != 0)
        return false;
    qsizetype i = 8;
    while (i + 12 <= n) {
        const quint32 length = be32(b + i);
        if (length > 0x7FFFFFFFu)
            return false;
        const bool end = std::memcmp(b + i + 4, "IEND", 4) == 0;
        if (qsizetype(length) > n - i - 12)
            return false;
        i += 12 + qsizetype(length);
        if (end)
            return true;
    }
    return false;
}

// Data sub-blocks: a size byte and that many bytes, until a size of 0.
bool skipSubBlocks(const uchar* b, qsizetype n, qsizetype& i)
{
    while (i < n) {
        const uchar size = b[i++];
        if (size == 0)
            return true;
        if (i + size > n)
            return false;
        i += size;
    }
    return false;
}

// A GIF counts as complete when every block it starts is whole and at least one image is in it;
// a missing trailer after the last whole block is tolerated, as every viewer does.
bool gifComplete(const uchar* b, qsizetype n)
{
    if (n < 13 || std::memcmp(b, "GIF8", 4) != 0)
        return false;
    qsizetype i = 13;
    if (b[10] & 0x80)
        i += 3 * (qsizetype(1) << ((b[10] & 7) + 1));
    int images = 0;
    while (i < n) {
        const uchar block = b[i++];
        if (block == 0x3B)
            return images > 0;
        if (block == 0x21) {
            if (i >= n)
                return false;
            ++i;   // label
            if (!skipSubBlocks(b, n, i))
                return false;
        } else if (block == 0x2C) {
            if (i + 9 > n)
                return false;
            const uchar packed = b[i + 8];
            i += 9;
            if (packed & 0x80)
                i += 3 * (qsizetype(1) << ((packed & 7) + 1));
            if (i >= n)
                return false;
            ++i;   // LZW minimum code size
            if (!skipSubBlocks(b, n, i))
                return false;
            ++images;
        } else {
            return images > 0;   // trailing bytes after the pictures
        }
    }
    return images > 0;
}

// What a GIF decodes to: the decoder paints every frame into the logical screen the file
// declares, and takes the first frame's extent only for a side the screen leaves at 0. The
// reader's own size is the first frame's when the screen is much larger than it, so it is no
// bound on what decoding allocates (a 1 x 1 frame on a 10,000 x 10,000 screen is 400 MB).
// Invalid when the header or the first frame's descriptor is not there.
QSize gifCanvasSize(const uchar* b, qsizetype n)
{
    if (n < 13 || std::memcmp(b, "GIF8", 4) != 0)
        return QSize();
    int width = le16(b + 6);
    int height = le16(b + 8);
    if (width > 0 && height > 0)
        return QSize(width, height);
    qsizetype i = 13;
    if (b[10] & 0x80)
        i += 3 * (qsizetype(1) << ((b[10] & 7) + 1));
    while (i < n) {
        const uchar block = b[i++];
        if (block == 0x21) {
            if (i >= n)
                return QSize();
            ++i;   // label
            if (!skipSubBlocks(b, n, i))
                return QSize();
        } else if (block == 0x2C) {
            if (i + 9 > n)
                return QSize();
            if (width <= 0)
                width = le16(b + i) + le16(b + i + 4);
            if (height <= 0)
                height = le16(b + i + 2) + le16(b + i + 6);
            return QSize(width, height);
        } else {
            return QSize();
        }
    }
    return QSize();
}

// The format the signature at the start of the bytes announces, among the four the client reads;
// nullptr when none is there.
const char* signatureFormat(const uchar* b, qsizetype n)
{
    static const uchar png[8] = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xD8)
        return "jpeg";
    if (n >= 8 && std::memcmp(b, png, 8) == 0)
        return "png";
    if (n >= 4 && std::memcmp(b, "GIF8", 4) == 0)
        return "gif";
    if (n >= 2 && b[0] == 'B' && b[1] == 'M')
        return "bmp";
    return nullptr;
}

// The client's own name of a hinted format among the four it reads; nullptr for any other hint.
const char* clientFormat(const char* hint)
{
    if (qstricmp(hint, "jpeg") == 0 || qstricmp(hint, "jpg") == 0)
        return "jpeg";
    for (const char* f : {"png", "gif", "bmp"})
        if (qstricmp(hint, f) == 0)
            return f;
    return nullptr;
}

// The decoder the bytes go to. The image reader does not keep to a hint by itself: when the
// hinted decoder cannot read the bytes it takes whichever decoder the content suits (a GIF sent
// as a JPEG would be decoded as the GIF it is, past every bound read for a JPEG), and its GIF
// decoder, once asked for, reads any six bytes as the signature. So a hinted kind must be what
// the content's signature says, or the bytes are refused, as a decoder of that kind refuses them;
// without a hint the signature decides, and failing one the reader finds its decoder by the
// content, as it always did. False when refused.
bool decoderFormat(const QByteArray& bytes, const char* hint, QByteArray& format)
{
    const char* signature = signatureFormat(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
    if (hint) {
        const char* hinted = clientFormat(hint);
        if (hinted && (!signature || std::strcmp(hinted, signature) != 0))
            return false;
        format = hinted ? hinted : hint;
    } else if (signature) {
        format = signature;
    }
    return true;
}

// A reader held to the decoder decoderFormat chose, so that what is checked is what is read.
struct BoundReader {
    QBuffer buffer;
    QImageReader reader;
    bool ok = false;

    BoundReader(const QByteArray& bytes, const char* hint)
    {
        QByteArray format;
        if (!decoderFormat(bytes, hint, format))
            return;
        buffer.setData(bytes);
        if (!buffer.open(QIODevice::ReadOnly))
            return;
        reader.setDevice(&buffer);
        if (!format.isEmpty()) {
            reader.setFormat(format);
            reader.setAutoDetectImageFormat(false);
        }
        ok = true;
    }
};

bool bmpComplete(const uchar* b, qsizetype n)
{
    if (n < 26 || b[0] != 'B' || b[1] != 'M')
        return false;
    const quint32 offset = le32(b + 10);
    const quint32 headerSize = le32(b + 14);
    qint64 width, height;
    int bits;
    quint32 compression = 0, imageSize = 0;
    if (headerSize == 12) {
        width = le16(b + 18);
        height = le16(b + 20);
        bits = le16(b + 24);
    } else if (headerSize >= 40 && n >= 38) {
        width = qint32(le32(b + 18));
        height = qint32(le32(b + 22));
        bits = le16(b + 28);
        compression = le32(b + 30);
        imageSize = le32(b + 34);
    } else {
        return false;
    }
    if (width <= 0 || height == 0)
        return false;
    if (height < 0)
        height = -height;
    if (compression == 0 || compression == 3 || compression == 6) {
        // No pixel holds more than 32 bits; a larger count would also take the row size past
        // what the arithmetic below can hold.
        if (bits <= 0 || bits > 32)
            return false;
        const qint64 stride = ((width * bits + 31) / 32) * 4;
        // Rows counted by division: width and height may each be near 2^31.
        return qint64(offset) <= qint64(n) && height <= (qint64(n) - qint64(offset)) / stride;
    }
    // Run-length and embedded formats: the stored data size must be there.
    return imageSize > 0 && qint64(offset) + qint64(imageSize) <= qint64(n);
}

// The size a picture decodes to, read before anything is decoded: the header's, and for a GIF
// its canvas.
QSize decodedSize(QImageReader& reader, const QByteArray& bytes)
{
    if (reader.format() == "gif") {
        const QSize canvas = gifCanvasSize(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
        if (canvas.isValid())
            return canvas;
    }
    return reader.size();
}

void setAllocationLimitOnce()
{
    static std::once_flag once;
    // 100 megapixels at 4 bytes, with room for the decoder's own buffers.
    std::call_once(once, [] { QImageReader::setAllocationLimit(int(MaxDecodedPixels * 4 / (1024 * 1024)) + 64); });
}

} // namespace

bool PictureDataComplete(const QByteArray& bytes)
{
    const auto* b = reinterpret_cast<const uchar*>(bytes.constData());
    const qsizetype n = bytes.size();
    if (n >= 2 && b[0] == 0xFF && b[1] == 0xD8)
        return jpegComplete(b, n);
    if (n >= 8 && b[0] == 0x89 && std::memcmp(b + 1, "PNG", 3) == 0)
        return pngComplete(b, n);
    if (n >= 4 && std::memcmp(b, "GIF8", 4) == 0)
        return gifComplete(b, n);
    if (n >= 2 && b[0] == 'B' && b[1] == 'M')
        return bmpComplete(b, n);
    return true;
}

QSize PictureHeaderSize(const QByteArray& bytes, const char* format)
{
    setAllocationLimitOnce();
    BoundReader bound(bytes, format);
    return bound.ok ? decodedSize(bound.reader, bytes) : QSize();
}

int PictureFrameCount(const QByteArray& bytes, const char* format)
{
    setAllocationLimitOnce();
    BoundReader bound(bytes, format);
    return bound.ok ? std::max(1, bound.reader.imageCount()) : 1;
}

bool DecodePicture(const QByteArray& bytes, const char* format, QImage& image, bool applyOrientation)
{
    setAllocationLimitOnce();
    if (bytes.isEmpty() || !PictureDataComplete(bytes))
        return false;
    BoundReader bound(bytes, format);
    if (!bound.ok)
        return false;
    QImageReader& reader = bound.reader;
    reader.setAutoTransform(false);
    // The size the header claims decides before a single pixel is allocated.
    const QSize size = decodedSize(reader, bytes);
    if (!size.isValid() || size.width() <= 0 || size.height() <= 0
        || qint64(size.width()) * qint64(size.height()) > MaxDecodedPixels)
        return false;
    const QImageIOHandler::Transformations transformation =
        applyOrientation ? reader.transformation() : QImageIOHandler::TransformationNone;
    QImage decoded;
    if (!reader.read(&decoded) || decoded.isNull())
        return false;
    if (qint64(decoded.width()) * qint64(decoded.height()) > MaxDecodedPixels)
        return false;
    decoded = decoded.convertToFormat(decoded.hasAlphaChannel() ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    // Only the two quarter turns are undone, as photos from phones need; flips and half turns are
    // left as they come.
    if (transformation == QImageIOHandler::TransformationRotate90)
        decoded = decoded.transformed(QTransform().rotate(90));
    else if (transformation == QImageIOHandler::TransformationRotate270)
        decoded = decoded.transformed(QTransform().rotate(270));
    image = decoded;
    return true;
}
