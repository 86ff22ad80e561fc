#pragma once
#include <QByteArray>
#include <QString>

class QImage;
class QIODevice;

// Picture kinds: the one byte that says which format picture bytes are in. "Kinded" picture
// bytes are the kind followed by the picture's bytes, as pictures travel in packets and caches.
enum : quint8 {
    PictureKindGif = 0,
    PictureKindJpeg = 1,
    PictureKindBmp = 2,
    PictureKindPng = 3,
    PictureKindIcon = 4,       // a file kind only; never loaded as a picture
    PictureKindUnknown = 10,
};

// "gif", "jpg", "bmp", "png", "ico" for kinds 0 to 4, else empty.
QString PictureKindToExtension(int kind);
// From a lower-case extension without the full stop; 10 for anything unknown (case-sensitive).
quint8 ExtensionToPictureKind(const QString& extension);

// The kind the first bytes announce, by the signatures of the picture check; PictureKindUnknown
// when none matches. A JPEG is recognised by its JFIF header or, as cameras write it, by an
// EXIF segment in its place.
quint8 DetectPictureKind(const QByteArray& bytes);

// True when the bytes hold at least 10 bytes, carry the signature of the stated kind (0 to 3)
// and decode as a complete picture of no more than the allowed size.
bool VerifyPictureBytes(int kind, const QByteArray& bytes);
// The same over the whole content of a stream (read from its start; the position is left at 0).
bool VerifyPictureStream(int kind, QIODevice& stream);
// False for fewer than 3 bytes, else VerifyPictureBytes of the first byte's kind over the rest.
bool VerifyKindedPictureBytes(const QByteArray& bytes);

// Picture bytes of one format into an image; false (image untouched) when they are not a complete
// picture of that format or claim a size beyond the limit.
bool LoadJpegFromBytes(const QByteArray& bytes, QImage& image);
bool LoadBitmapFromBytes(const QByteArray& bytes, QImage& image);
bool LoadPngFromBytes(const QByteArray& bytes, QImage& image);
bool LoadGifFromBytes(const QByteArray& bytes, QImage& image);   // its first frame
