#pragma once
#include <QColor>
#include <QImage>
#include <QPainter>
#include <QString>

// Shared drawing helpers of the art generator: every picture of the default skin and the
// default graphic packs is drawn from these few shapes so the set looks of one piece.
namespace art {

// The palette of the default look.
struct Palette {
    QColor frameDark{0x24, 0x33, 0x52};
    QColor frameDark2{0x2e, 0x42, 0x69};
    QColor frameInactive{0x5d, 0x66, 0x78};
    QColor frameInactive2{0x6e, 0x77, 0x89};
    QColor glyph{0xe4, 0xea, 0xf6};
    QColor glyphOver{0xff, 0xff, 0xff};
    QColor glyphPressed{0xa9, 0xc4, 0xf5};
    QColor glyphDisabled{0x76, 0x83, 0x9e};
    QColor accent{0x3d, 0x8b, 0xfd};
    QColor paper{0xff, 0xff, 0xff};
    QColor paperTint{0xf5, 0xf7, 0xfb};
    QColor line{0xc2, 0xcc, 0xdb};
    QColor lineSoft{0xe3, 0xe8, 0xf0};
    QColor band{0xe9, 0xee, 0xf6};
    QColor band2{0xdc, 0xe3, 0xee};
    QColor text{0x1f, 0x2a, 0x3d};
};
const Palette& palette();

QImage canvas(int w, int h, QColor fill = Qt::transparent);
QImage vgrad(int w, int h, QColor top, QColor bottom);
QImage hgrad(int w, int h, QColor left, QColor right);
void saveBmp(const QImage& image, const QString& path);
void savePng(const QImage& image, const QString& path);
void saveIco(const QImage& image, const QString& path);
void writeText(const QString& path, const QString& text);

// Glyph names: "users", "mail", "channels", "gear", "power", "picture", "smile", "menu",
// "board", "boardNew", "logo", "close", "maximize", "restore", "minimize", "shield", "clip",
// "person", "group", "folderGroup", "send", "video", "desktop", "history", "download", "play",
// "save", "folder", "execute", "plus", "minus", "up", "down", "delete", "phone", "mic",
// "micOff", "camera", "cameraOff", "speaker", "speakerOff", "fullscreen", "devices", "switch",
// "edit", "window", "importance", "cursor".
void glyph(QPainter& p, const QString& name, const QRectF& box, QColor colour);

}  // namespace art
