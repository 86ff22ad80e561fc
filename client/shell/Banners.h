#pragma once
#include <QByteArray>
#include <QPointer>
#include <QString>

#include <cstdint>

class TImage;
class QMenu;

// One banner of the row at the top of the main window.
struct sAdvObject {
    uint8_t Kind = 0;     // picture kind: 0 GIF, 1 JPEG, 2 BMP, 3 PNG
    QByteArray Key;       // 16-byte key, also the picture's name in the cache
    QByteArray Data;      // picture bytes received so far
    QString Link;         // chat link the banner opens, may be empty
    uint16_t Left = 0;    // position inside the banner row
    uint8_t Top = 0;
};

struct BannerRow {
    static constexpr int MaxObjects = 16;
    // A banner picture larger than this is not a banner; its download is abandoned.
    static constexpr int MaxPictureBytes = 16 * 1024 * 1024;
    // A banner is shown only when the size its picture's header claims keeps it, and the whole
    // row, within these pixels (four bytes each once decoded); a banner past them stays empty.
    static constexpr qint64 MaxPicturePixels = 4'000'000;
    static constexpr qint64 MaxRowPixels = 8'000'000;

    int BannerRowHeight = 0;
    int BannerCount = 0;
    sAdvObject Objects[MaxObjects];
    QPointer<TImage> Controls[MaxObjects];
    // The pixels of each banner's picture as shown; 0 while it shows none.
    qint64 ShownPixels[MaxObjects] = {};
    // The banner's right-click menu with its one item, "Copy Link", and the index of the banner
    // it was opened on.
    QPointer<QMenu> pmAdvObject;
    int MenuTag = -1;
};

// A banner's key in the file cache (where its picture is kept with the extension "hvad"): the
// 32 lower-case hex digits of a 16-byte key; empty, and so never cached, for any other key.
QByteArray BannerCacheKey(const QByteArray& key);
