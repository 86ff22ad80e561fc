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

}  // namespace testpeer
