/*
 * Translates between picture kinds, file extensions and signatures, and hands picture bytes to
 * DecodePicture either to check or to load them. A check runs from a stream or from kinded bytes
 * down to VerifyPictureBytes, which compares the signature before it pays for a full decode. The
 * loaders go through one helper with a fixed format name instead of a kind. Nothing is kept
 * between calls.
 */
#include "client/foundation/pictures/PictureKinds.h"

#include "client/foundation/pictures/PictureDecoding.h"

#include <QIODevice>
#include <QImage>
#include <cstring>

QString PictureKindToExtension(int kind)
{
    switch (kind) {
    case PictureKindGif: return QStringLiteral("gif");
    case PictureKindJpeg: return QStringLiteral("jpg");
    case PictureKindBmp: return QStringLiteral("bmp");
    case PictureKindPng: return QStringLiteral("png");
    case PictureKindIcon: return QStringLiteral("ico");
    default: return QString();
    }
}

quint8 ExtensionToPictureKind(const QString& extension)
{
    if (extension == QLatin1String("gif"))
        return PictureKindGif;
    if (extension == QLatin1String("jpg") || extension == QLatin1String("jpeg"))
        return PictureKindJpeg;
    if (extension == QLatin1String("bmp"))
        return PictureKindBmp;
    if (extension == QLatin1String("png"))
        return PictureKindPng;
    if (extension == QLatin1String("ico"))
        return PictureKindIcon;
    return PictureKindUnknown;
}

quint8 DetectPictureKind(const QByteArray& bytes)
{
    // The furthest comparison below reads four bytes from offset 6, so ten bytes keep all of them
    // inside the data.
    if (bytes.size() < 10)
        return PictureKindUnknown;
    const char* b = bytes.constData();
    if (std::memcmp(b, "GIF8", 4) == 0)
        return PictureKindGif;
    if (b[0] == 'B' && b[1] == 'M')
        return PictureKindBmp;
    if (std::memcmp(b + 6, "JFIF", 4) == 0)
        return PictureKindJpeg;
    // Camera photos open with an EXIF segment where the JFIF header would stand.
    if (std::memcmp(b, "\xFF\xD8\xFF\xE1", 4) == 0 && std::memcmp(b + 6, "Exif", 4) == 0)
        return PictureKindJpeg;
    if (std::memcmp(b, "\x89PNG\x0D\x0A\x1A\x0A", 8) == 0)
        return PictureKindPng;
    return PictureKindUnknown;
}

namespace {

const char* formatOfKind(int kind)
{
    switch (kind) {
    case PictureKindGif: return "gif";
    case PictureKindJpeg: return "jpeg";
    case PictureKindBmp: return "bmp";
    case PictureKindPng: return "png";
    default: return nullptr;
    }
}

bool loadAs(const QByteArray& bytes, const char* format, QImage& image)
{
    // Decoding goes into a local image so that a failure leaves the caller's image as it was.
    QImage decoded;
    if (!DecodePicture(bytes, format, decoded, false))
        return false;
    image = decoded;
    return true;
}

} // namespace

bool VerifyPictureBytes(int kind, const QByteArray& bytes)
{
    // Relies on kinds 0 to 3 being consecutive. It also keeps formatOfKind from returning nullptr,
    // which would let DecodePicture go by the content.
    if (kind < PictureKindGif || kind > PictureKindPng)
        return false;
    if (DetectPictureKind(bytes) != kind)
        return false;
    QImage image;
    return DecodePicture(bytes, formatOfKind(kind), image, false);
}

bool VerifyPictureStream(int kind, QIODevice& stream)
{
    // A sequential device, such as a socket, cannot seek and is refused here.
    if (!stream.isOpen() || !stream.seek(0))
        return false;
    const QByteArray bytes = stream.readAll();
    stream.seek(0);
    return VerifyPictureBytes(kind, bytes);
}

bool VerifyKindedPictureBytes(const QByteArray& bytes)
{
    if (bytes.size() < 3)
        return false;
    // Bytes 01 FF D8 and so on are checked as kind 1 from the FF onwards. The cast keeps the kind
    // unsigned: a first byte of FF reads as 255 and fails the range check.
    return VerifyPictureBytes(quint8(bytes.at(0)), bytes.mid(1));
}

bool LoadJpegFromBytes(const QByteArray& bytes, QImage& image)
{
    return loadAs(bytes, "jpeg", image);
}

bool LoadBitmapFromBytes(const QByteArray& bytes, QImage& image)
{
    return loadAs(bytes, "bmp", image);
}

bool LoadPngFromBytes(const QByteArray& bytes, QImage& image)
{
    return loadAs(bytes, "png", image);
}

bool LoadGifFromBytes(const QByteArray& bytes, QImage& image)
{
    return loadAs(bytes, "gif", image);
}
