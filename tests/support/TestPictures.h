#pragma once
#include <QBuffer>
#include <QByteArray>
#include <QColor>
#include <QImage>

namespace testpeer {

// A picture of one colour in a file format ("JPEG", "PNG").
inline QByteArray SolidPicture(int width, int height, QColor colour, const char* format)
{
    QImage image(width, height, QImage::Format_RGB32);
    image.fill(colour);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}

// A JPEG of one colour, as the tests' pictures and emoticons.
inline QByteArray SolidJpeg(int width, int height, QColor colour) { return SolidPicture(width, height, colour, "JPEG"); }

// A GIF of one pixel on a logical screen of width x height (35 bytes), as a hostile sender makes
// them: the decoder paints it into the whole screen.
inline QByteArray GifOnScreen(quint16 width, quint16 height)
{
    QByteArray g = QByteArray::fromHex("47494638396101000100800000000000ffffff2c00000000010001000002024401003b");
    g[6] = char(width & 0xFF);
    g[7] = char(width >> 8);
    g[8] = char(height & 0xFF);
    g[9] = char(height >> 8);
    return g;
}

}  // namespace testpeer
