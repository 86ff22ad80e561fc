#pragma once
#include <QByteArray>
#include <QSize>

class QImage;

// Safe decoding of picture bytes from outside: a picture is decoded only when its header gives a
// size of at most MaxDecodedPixels and, for the formats we know, its data is complete (a cut-off
// picture is refused rather than shown half grey). Safe on any thread.

constexpr qint64 MaxDecodedPixels = 100'000'000;

// format: "jpeg", "png", "bmp", "gif" or nullptr to go by the content. A format named is the only
// one the bytes are read as: bytes that do not open with its signature are refused (a GIF sent as
// a JPEG is not read as a GIF), here and in the two functions below. With applyOrientation the
// camera's EXIF orientations 6 and 8 (turned a quarter clockwise or anticlockwise) are undone;
// no other orientation is applied. Images come out as 32-bit RGB, or ARGB when they carry alpha.
bool DecodePicture(const QByteArray& bytes, const char* format, QImage& image, bool applyOrientation);

// The size the picture decodes to, from its header without decoding: for a GIF its canvas (the
// logical screen its frames are painted into), which may be far larger than its first frame. An
// invalid size when there is none.
QSize PictureHeaderSize(const QByteArray& bytes, const char* format);

// The number of frames of an animated picture (read from its blocks, nothing decoded); 1 for a
// still picture or one whose count cannot be read.
int PictureFrameCount(const QByteArray& bytes, const char* format);

// Whether the data of a JPEG, PNG, GIF or BMP file runs to its proper end. Other data: true.
bool PictureDataComplete(const QByteArray& bytes);
