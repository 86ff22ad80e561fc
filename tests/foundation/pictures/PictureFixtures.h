#pragma once
// Tiny pictures made on the spot for the picture tests.
#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QtEndian>
#include <zlib.h>

namespace fixtures {

inline QByteArray saved(const QImage& image, const char* format)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A picture whose left half is red and right half blue.
inline QImage halves(int width, int height)
{
    QImage image(width, height, QImage::Format_RGB32);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            image.setPixel(x, y, x < width / 2 ? qRgb(255, 0, 0) : qRgb(0, 0, 255));
    return image;
}

// The classic 1 x 1 GIF.
inline QByteArray tinyGif()
{
    return QByteArray("GIF89a\x01\x00\x01\x00\x80\x00\x00\xff\xff\xff\x00\x00\x00"
                      "!\xf9\x04\x01\x00\x00\x00\x00,\x00\x00\x00\x00\x01\x00\x01\x00\x00\x02\x02\x44\x01\x00;",
                      43);
}

// A JPEG whose first segment is an EXIF block with the given orientation instead of JFIF.
inline QByteArray withExifOrientation(const QByteArray& jfif, int orientation)
{
    const int app0Length = (uchar(jfif[4]) << 8) | uchar(jfif[5]);
    const QByteArray rest = jfif.mid(4 + app0Length);
    QByteArray tiff("II\x2A\x00\x08\x00\x00\x00", 8);
    tiff += QByteArray("\x01\x00", 2);                           // one entry
    tiff += QByteArray("\x12\x01\x03\x00\x01\x00\x00\x00", 8);   // orientation, SHORT, count 1
    tiff += char(orientation);
    tiff += QByteArray("\x00\x00\x00", 3);
    tiff += QByteArray("\x00\x00\x00\x00", 4);                   // no next directory
    const QByteArray payload = QByteArray("Exif\x00\x00", 6) + tiff;
    QByteArray out("\xFF\xD8\xFF\xE1", 4);
    const int length = int(payload.size()) + 2;
    out += char(length >> 8);
    out += char(length & 0xFF);
    return out + payload + rest;
}

inline QByteArray pngChunk(const char* type, const QByteArray& data)
{
    QByteArray chunk;
    char be[4];
    qToBigEndian<quint32>(quint32(data.size()), be);
    chunk += QByteArray(be, 4);
    const QByteArray body = QByteArray(type, 4) + data;
    chunk += body;
    qToBigEndian<quint32>(quint32(crc32(0, reinterpret_cast<const Bytef*>(body.constData()), uInt(body.size()))), be);
    chunk += QByteArray(be, 4);
    return chunk;
}

// A well-formed PNG that claims to be width x height pixels with almost no data behind it.
inline QByteArray pngClaiming(quint32 width, quint32 height)
{
    QByteArray ihdr(13, '\0');
    qToBigEndian<quint32>(width, ihdr.data());
    qToBigEndian<quint32>(height, ihdr.data() + 4);
    ihdr[8] = 8;   // bit depth
    ihdr[9] = 2;   // RGB
    const QByteArray idat = QByteArray("\x78\x9c\x03\x00\x00\x00\x00\x01", 8);
    return QByteArray("\x89PNG\x0D\x0A\x1A\x0A", 8) + pngChunk("IHDR", ihdr) + pngChunk("IDAT", idat)
        + pngChunk("IEND", QByteArray());
}

} // namespace fixtures
