#pragma once
// The layout of a skin's pack of decoded pictures (client/shell/SkinPrefetch.h), in the byte order
// of the machine that made it (another one's fails the magic): a header, then its tables of
// fixed-size records (the folders, the names in them, the pictures), the names' text (UTF-16)
// and the pixels, each picture's rows as they are in memory.
#include <QtGlobal>

#include <zlib.h>

namespace SkinPackFormat {

constexpr quint32 Magic = 0x50535648;  // "HVSP"
constexpr quint32 Version = 2;
constexpr qint64 MaxBytes = qint64(512) << 20;
constexpr int MaxSide = 16384;
constexpr quint64 PixelAlignment = 64;

struct Header {
    quint32 magic;
    quint32 version;
    quint32 folderCount;
    quint32 entryCount;
    quint32 pictureCount;
    quint32 indexCrc;  // of everything from the folders' table to the end of the text
    quint64 foldersAt;
    quint64 entriesAt;
    quint64 picturesAt;
    quint64 textAt;
    quint64 textChars;
    quint64 pixelsAt;
};
struct Folder {
    quint64 pathAt;  // in characters from the start of the text; the path below the skin's folder
    quint32 pathChars;
    quint32 entryCount;
    quint64 firstEntry;
    qint64 changedNs;  // the folder's time of change before it was read (a copy of it has another)
};
struct Entry {
    quint64 nameAt;
    quint32 nameChars;
    quint32 picture;  // counted from 1; 0 for none
    qint8 kind;       // 'd' a folder, 'f' a regular file, '?' anything else
    char unused[7];
};
struct Picture {
    qint64 fileSize;  // the file's size and time of change when it was read
    qint64 changedNs;
    qint32 width;
    qint32 height;
    qint64 bytesPerLine;
    qint32 format;  // a QImage::Format of 32 bits a pixel
    quint32 fileCrc;  // the CRC-32 of the file's bytes: the same file copied elsewhere has another time
    quint64 at;  // from the start of the pixels
};

// The checksum the header holds, of a pack whose tables and text lie inside it.
inline quint32 IndexCrc(const uchar* pack, const Header& h)
{
    return quint32(::crc32(0, pack + h.foldersAt, uInt(h.textAt + h.textChars * 2 - h.foldersAt)));
}

}  // namespace SkinPackFormat
