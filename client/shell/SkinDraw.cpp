/*
 * Draws skin pictures by a named placement style, resizes canvases and makes skin fonts. The
 * QImage overload opens a painter and passes the target's size to the QPainter one, where the
 * placement is worked out.
 */
#include "client/shell/SkinDraw.h"

#include <QPainter>

void DrawSkinPicture(QPainter& p, const QImage& pic, int W, int H, const QString& style)
{
    if (pic.isNull() && style != QLatin1String("stretched"))
        return;
    const int w = pic.width();
    const int h = pic.height();
    if (style == QLatin1String("none"))
        return;
    if (style == QLatin1String("stretched")) {
        if (!pic.isNull() && W > 0 && H > 0)
            p.drawImage(QRect(0, 0, W, H), pic);
        return;
    }
    if (style == QLatin1String("tiled")) {
        if (w <= 0 || h <= 0)
            return;
        // Rounds up so the last tile covers the rest: W = 250 and w = 100 give 2, then 3. The clip
        // cuts off what sticks out.
        int nx = W / w;
        if (nx * w < W)
            ++nx;
        int ny = H / h;
        if (ny * h < H)
            ++ny;
        p.save();
        p.setClipRect(0, 0, W, H);
        for (int j = 0; j < ny; ++j)
            for (int i = 0; i < nx; ++i)
                p.drawImage(i * w, j * h, pic);
        p.restore();
        return;
    }
    int x = 0;
    int y = 0;
    if (style == QLatin1String("centered")) {
        // A picture larger than the area gets a negative offset and loses both edges: W = 100 and
        // w = 160 give -30.
        x = W / 2 - w / 2;
        y = H / 2 - h / 2;
    } else if (style == QLatin1String("topright")) {
        x = W - w;
    } else if (style == QLatin1String("bottomleft")) {
        y = H - h;
    } else if (style == QLatin1String("bottomright")) {
        x = W - w;
        y = H - h;
    }
    // An unknown style ends here at 0, 0, the top left corner.
    p.drawImage(x, y, pic);
}

void DrawSkinPicture(QImage& target, const QImage& picture, const QString& style)
{
    if (target.isNull())
        return;
    QPainter p(&target);
    p.setCompositionMode(QPainter::CompositionMode_SourceOver);
    DrawSkinPicture(p, picture, target.width(), target.height(), style);
}

void ResizeCanvas(QImage& canvas, int width, int height)
{
    width = qMax(0, width);
    height = qMax(0, height);
    if (canvas.width() == width && canvas.height() == height && !canvas.isNull())
        return;
    // Zero or negative sizes end as a null image.
    if (width == 0 || height == 0) {
        canvas = QImage();
        return;
    }
    QImage grown(width, height, QImage::Format_ARGB32_Premultiplied);
    // White fills the new area and also shows through transparent parts of the old picture. A
    // smaller canvas crops at the right and bottom.
    grown.fill(Qt::white);
    if (!canvas.isNull()) {
        QPainter p(&grown);
        p.drawImage(0, 0, canvas);
    }
    canvas = grown;
}

QFont SkinFont(const QString& name, int size, bool bold, bool italic)
{
    QFont f(name);
    // Turns points into pixels at 96 per inch, so 9 becomes 12; at least 1, as Qt requires a
    // positive size.
    f.setPixelSize(qMax(1, qRound(size * 96.0 / 72.0)));
    f.setBold(bold);
    f.setItalic(italic);
    return f;
}
