#pragma once
#include <QFont>
#include <QImage>
#include <QString>

class QPainter;

// Draws a skin picture into a W x H area with one of the skin draw styles: "none", "stretched",
// "tiled", "centered", "topleft", "topright", "bottomleft", "bottomright"; any other word draws
// at the top-left corner. A tiled picture of zero width or height draws nothing.
void DrawSkinPicture(QPainter& painter, const QImage& picture, int width, int height, const QString& style);
// The same onto an image of its own size.
void DrawSkinPicture(QImage& target, const QImage& picture, const QString& style);
// The picture resized the way a canvas is: the old pixels stay at the top-left corner.
void ResizeCanvas(QImage& canvas, int width, int height);
// A skin font: sized in points at 96 pixels per inch whatever the screen says.
QFont SkinFont(const QString& name, int size, bool bold, bool italic);
