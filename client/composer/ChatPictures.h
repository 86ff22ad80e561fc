#pragma once
#include <QByteArray>
#include <QImage>
#include <QString>

// A picture held in memory as the chat input editor or a plug-in hands it over: its decoded image
// and, when known, the bytes of the file it came from with that file's extension ("jpg", "png",
// "bmp", "gif", "ico"). A JPEG whose bytes are known can be sent without being encoded again.
struct sPictureGraphic {
    QString Extension;
    QByteArray Bytes;
    QImage Image;
};

// Byte and pixel limits of a picture's full-size original for a server's original level (0..8).
int OriginalByteLimitForLevel(int level);
int OriginalPixelLimitForLevel(int level);

// A picture file's bytes as a 24-bit bitmap. Large JPEGs are decoded at the smallest built-in
// reduction that still has at least minPixels pixels (0 = full size), which is what makes a camera
// photo cheap to prepare. Such a reduced JPEG lies in the thread's scratch memory (valid until the
// next picture is decoded on this thread) and its EXIF quarter turn is left to the caller, who
// turns the smaller pictures made from it instead: quarterTurns is 1 (clockwise) or 3
// (anticlockwise) then. Every other picture comes out with its EXIF orientation applied and
// quarterTurns 0.
bool DecodePictureForSending(const QByteArray& bytes, int kind, qint64 minPixels, QImage& bitmap,
                             int& quarterTurns);

// True when the long side is more than 24 times the short side while the picture is taller than
// 1600 or wider than 1800 pixels: such strips are refused.
bool IsPictureStrip(int width, int height);
