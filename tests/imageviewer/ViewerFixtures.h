#pragma once
// Pictures and folders made on the spot for the image viewer's tests.
#include <QBuffer>
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QString>

#include "client/foundation/pictures/PictureCodec.h"

namespace viewerfixtures {

// Left half red, right half blue, with a green top row band, so that turns and mirrors show.
inline QImage marked(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, y < height / 4 ? qRgb(0, 200, 0) : x < width / 2 ? qRgb(230, 0, 0) : qRgb(0, 0, 230));
    return image;
}

inline QByteArray jpegOf(const QImage& image, int quality = 90)
{
    QByteArray jpeg;
    EncodeHBitmapToJpeg(image, jpeg, quality);
    return jpeg;
}

// The JPEG with an EXIF segment carrying the orientation in place of its JFIF header, in Intel
// ("II") or Motorola ("MM") byte order, as cameras write it.
inline QByteArray withExifOrientation(const QByteArray& jfif, int orientation, bool motorola = false)
{
    const int app0Length = (uchar(jfif[4]) << 8) | uchar(jfif[5]);
    const QByteArray rest = jfif.mid(4 + app0Length);
    QByteArray tiff;
    if (motorola) {
        tiff = QByteArray("MM\x00\x2A\x00\x00\x00\x08", 8);
        tiff += QByteArray("\x00\x01", 2);
        tiff += QByteArray("\x01\x12\x00\x03\x00\x00\x00\x01", 8);
        tiff += char(0);
        tiff += char(orientation);
        tiff += QByteArray("\x00\x00", 2);
    } else {
        tiff = QByteArray("II\x2A\x00\x08\x00\x00\x00", 8);
        tiff += QByteArray("\x01\x00", 2);
        tiff += QByteArray("\x12\x01\x03\x00\x01\x00\x00\x00", 8);
        tiff += char(orientation);
        tiff += QByteArray("\x00\x00\x00", 3);
    }
    tiff += QByteArray("\x00\x00\x00\x00", 4);
    const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    QByteArray out("\xFF\xD8\xFF\xE1", 4);
    const int length = int(payload.size()) + 2;
    out += char(length >> 8);
    out += char(length & 0xFF);
    return out + payload + rest;
}

// The JPEG with the size in its frame header replaced; the data stays whole.
inline QByteArray withFrameSize(QByteArray jpeg, int width, int height)
{
    for (qsizetype i = 2; i + 9 < jpeg.size(); ++i) {
        if (uchar(jpeg[i]) == 0xFF && (uchar(jpeg[i + 1]) == 0xC0 || uchar(jpeg[i + 1]) == 0xC2)) {
            jpeg[i + 5] = char(height >> 8);
            jpeg[i + 6] = char(height & 0xFF);
            jpeg[i + 7] = char(width >> 8);
            jpeg[i + 8] = char(width & 0xFF);
            return jpeg;
        }
    }
    return jpeg;
}

inline bool writeFile(const QString& path, const QByteArray& bytes)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
}

inline QByteArray readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Close to a colour, allowing for JPEG's losses.
inline bool near(QRgb pixel, QRgb expected, int tolerance = 60)
{
    return std::abs(qRed(pixel) - qRed(expected)) <= tolerance && std::abs(qGreen(pixel) - qGreen(expected)) <= tolerance
        && std::abs(qBlue(pixel) - qBlue(expected)) <= tolerance;
}

} // namespace viewerfixtures
