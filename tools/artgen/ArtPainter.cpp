#include "ArtPainter.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPainterPath>

namespace art {

const Palette& palette()
{
    static const Palette p;
    return p;
}

QImage canvas(int w, int h, QColor fill)
{
    QImage img(qMax(1, w), qMax(1, h), QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

QImage vgrad(int w, int h, QColor top, QColor bottom)
{
    QImage img = canvas(w, h);
    QPainter p(&img);
    QLinearGradient g(0, 0, 0, qMax(1, h));
    g.setColorAt(0, top);
    g.setColorAt(1, bottom);
    p.fillRect(img.rect(), g);
    return img;
}

QImage hgrad(int w, int h, QColor left, QColor right)
{
    QImage img = canvas(w, h);
    QPainter p(&img);
    QLinearGradient g(0, 0, qMax(1, w), 0);
    g.setColorAt(0, left);
    g.setColorAt(1, right);
    p.fillRect(img.rect(), g);
    return img;
}

static void ensureFolder(const QString& path) { QDir().mkpath(QFileInfo(path).absolutePath()); }

void saveBmp(const QImage& image, const QString& path)
{
    ensureFolder(path);
    image.convertToFormat(QImage::Format_RGB32).save(path, "BMP");
}

void savePng(const QImage& image, const QString& path)
{
    ensureFolder(path);
    image.save(path, "PNG");
}

void saveIco(const QImage& image, const QString& path)
{
    ensureFolder(path);
    image.convertToFormat(QImage::Format_ARGB32).save(path, "ICO");
}

void writeText(const QString& path, const QString& text)
{
    ensureFolder(path);
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        f.write(text.toUtf8());
}

namespace {

void person(QPainter& p, const QRectF& b, QColor c, bool female)
{
    const double u = b.width() / 16.0;
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QPointF(b.center().x(), b.top() + 5 * u), 3.2 * u, 3.2 * u);
    QPainterPath body;
    const double x0 = b.left() + (female ? 2.5 : 2.8) * u;
    const double x1 = b.right() - (female ? 2.5 : 2.8) * u;
    body.moveTo(x0, b.bottom() - 0.8 * u);
    body.cubicTo(x0, b.top() + 9 * u, x1, b.top() + 9 * u, x1, b.bottom() - 0.8 * u);
    body.closeSubpath();
    p.drawPath(body);
    if (female) {
        p.setBrush(c.darker(125));
        p.drawEllipse(QPointF(b.center().x(), b.top() + 3.3 * u), 3.5 * u, 1.6 * u);
    }
}

}  // namespace

void glyph(QPainter& p, const QString& name, const QRectF& box, QColor c)
{
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const double u = box.width() / 16.0;
    const QPointF o = box.topLeft();
    auto P = [&](double x, double y) { return QPointF(o.x() + x * u, o.y() + y * u); };
    auto R = [&](double x, double y, double w, double h) { return QRectF(o.x() + x * u, o.y() + y * u, w * u, h * u); };
    QPen pen(c, qMax(1.0, 1.5 * u), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    if (name == QLatin1String("users")) {
        person(p, R(-1.5, 1, 12, 14), c.darker(130), false);
        person(p, R(5, 2, 12, 14), c, false);
    } else if (name == QLatin1String("person")) {
        person(p, box, c, false);
    } else if (name == QLatin1String("female")) {
        person(p, box, c, true);
    } else if (name == QLatin1String("group")) {
        person(p, R(0, 2, 10, 12), c.darker(120), false);
        person(p, R(6, 2, 10, 12), c.darker(120), false);
        person(p, R(3, 3, 10, 13), c, false);
    } else if (name == QLatin1String("mail") || name == QLatin1String("send")) {
        p.drawRoundedRect(R(2, 4, 12, 9), u, u);
        p.drawPolyline(QPolygonF() << P(2.5, 4.5) << P(8, 9) << P(13.5, 4.5));
    } else if (name == QLatin1String("channels")) {
        p.drawLine(P(6, 2.5), P(4.5, 13.5));
        p.drawLine(P(11.5, 2.5), P(10, 13.5));
        p.drawLine(P(2.5, 6), P(14, 6));
        p.drawLine(P(2, 10), P(13.5, 10));
    } else if (name == QLatin1String("gear") || name == QLatin1String("settings")) {
        p.setPen(Qt::NoPen);
        p.setBrush(c);
        QPainterPath g;
        for (int i = 0; i < 8; ++i) {
            p.save();
            p.translate(P(8, 8));
            p.rotate(i * 45);
            p.drawRoundedRect(QRectF(-1.3 * u, -6.8 * u, 2.6 * u, 3 * u), 0.5 * u, 0.5 * u);
            p.restore();
        }
        QPainterPath ring;
        ring.addEllipse(P(8, 8), 4.8 * u, 4.8 * u);
        ring.addEllipse(P(8, 8), 2 * u, 2 * u);
        p.drawPath(ring);
    } else if (name == QLatin1String("power")) {
        p.drawArc(R(3, 3.5, 10, 10), 120 * 16, 300 * 16);
        p.drawLine(P(8, 2), P(8, 8));
    } else if (name == QLatin1String("picture")) {
        p.drawRoundedRect(R(2, 3, 12, 10), u, u);
        p.setBrush(c);
        p.drawEllipse(P(6, 6.5), 1.2 * u, 1.2 * u);
        p.setPen(Qt::NoPen);
        p.drawPolygon(QPolygonF() << P(3, 12) << P(7, 8) << P(9.5, 10.5) << P(11, 9) << P(13, 12));
    } else if (name == QLatin1String("smile")) {
        p.drawEllipse(R(2, 2, 12, 12));
        p.drawArc(R(5, 5, 6, 6), 200 * 16, 140 * 16);
        p.setBrush(c);
        p.drawEllipse(P(6, 6.5), 0.6 * u, 0.6 * u);
        p.drawEllipse(P(10, 6.5), 0.6 * u, 0.6 * u);
    } else if (name == QLatin1String("menu")) {
        for (double y : {4.5, 8.0, 11.5})
            p.drawLine(P(3, y), P(13, y));
    } else if (name == QLatin1String("board") || name == QLatin1String("boardNew")) {
        p.drawRoundedRect(R(3, 3, 10, 11.5), u, u);
        p.drawLine(P(5.5, 7), P(10.5, 7));
        p.drawLine(P(5.5, 10), P(10.5, 10));
        p.setBrush(c);
        p.drawRoundedRect(R(6, 1.5, 4, 2.5), 0.5 * u, 0.5 * u);
        if (name == QLatin1String("boardNew")) {
            p.setPen(Qt::NoPen);
            p.setBrush(QColor(0xff, 0x8a, 0x3d));
            p.drawEllipse(P(12.8, 3.2), 2.8 * u, 2.8 * u);
        }
    } else if (name == QLatin1String("logo")) {
        p.setPen(Qt::NoPen);
        QLinearGradient g(P(0, 0), P(16, 16));
        g.setColorAt(0, QColor(0x5b, 0xa8, 0xff));
        g.setColorAt(1, QColor(0x2f, 0x6b, 0xe0));
        p.setBrush(g);
        QPainterPath bubble;
        bubble.addRoundedRect(R(1, 1.5, 14, 10.5), 3 * u, 3 * u);
        // The tail overlaps the bubble: one shape, without a hole where the two meet.
        QPainterPath tail;
        tail.moveTo(P(4, 11));
        tail.lineTo(P(3.5, 15));
        tail.lineTo(P(8, 11.5));
        tail.closeSubpath();
        p.drawPath(bubble.united(tail));
        p.setPen(QPen(Qt::white, 1.6 * u, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(P(5.5, 4), P(5.5, 9.5));
        p.drawLine(P(10.5, 4), P(10.5, 9.5));
        p.drawLine(P(5.5, 6.75), P(10.5, 6.75));
    } else if (name == QLatin1String("close") || name == QLatin1String("delete")) {
        p.drawLine(P(4, 4), P(12, 12));
        p.drawLine(P(12, 4), P(4, 12));
    } else if (name == QLatin1String("maximize") || name == QLatin1String("window") || name == QLatin1String("fullscreen")) {
        p.drawRect(R(3.5, 3.5, 9, 9));
        if (name != QLatin1String("fullscreen"))
            p.drawLine(P(3.5, 5), P(12.5, 5));
    } else if (name == QLatin1String("restore")) {
        p.drawRect(R(3, 6, 7, 7));
        p.drawPolyline(QPolygonF() << P(6, 6) << P(6, 3) << P(13, 3) << P(13, 10) << P(10, 10));
    } else if (name == QLatin1String("minimize")) {
        p.drawLine(P(4, 12), P(12, 12));
    } else if (name == QLatin1String("shield")) {
        QPainterPath s;
        s.moveTo(P(8, 1.8));
        s.lineTo(P(13.5, 4));
        s.cubicTo(P(13.5, 9.5), P(11, 12.5), P(8, 14.5));
        s.cubicTo(P(5, 12.5), P(2.5, 9.5), P(2.5, 4));
        s.closeSubpath();
        p.drawPath(s);
        p.drawPolyline(QPolygonF() << P(5.5, 8) << P(7.5, 10) << P(10.8, 6));
    } else if (name == QLatin1String("clip") || name == QLatin1String("attach")) {
        QPainterPath s;
        s.moveTo(P(10.5, 5));
        s.lineTo(P(5.5, 10.5));
        s.cubicTo(P(4, 12), P(6, 14), P(7.5, 12.5));
        s.lineTo(P(13, 7));
        s.cubicTo(P(15.5, 4.5), P(11.5, 0.5), P(9, 3));
        s.lineTo(P(3.5, 8.5));
        s.cubicTo(P(0.5, 11.5), P(4.5, 15.5), P(7.5, 12.5));
        p.drawPath(s);
    } else if (name == QLatin1String("history")) {
        p.drawEllipse(R(2.5, 2.5, 11, 11));
        p.drawPolyline(QPolygonF() << P(8, 5) << P(8, 8) << P(10.5, 9.5));
    } else if (name == QLatin1String("download")) {
        p.drawLine(P(8, 2.5), P(8, 10));
        p.drawPolyline(QPolygonF() << P(4.5, 7) << P(8, 10.5) << P(11.5, 7));
        p.drawLine(P(3, 13.5), P(13, 13.5));
    } else if (name == QLatin1String("play")) {
        p.setBrush(c);
        p.drawPolygon(QPolygonF() << P(5, 3) << P(13, 8) << P(5, 13));
    } else if (name == QLatin1String("save")) {
        p.drawRoundedRect(R(2.5, 2.5, 11, 11), u, u);
        p.drawRect(R(5, 2.5, 6, 4));
        p.drawRect(R(4.5, 9, 7, 4.5));
    } else if (name == QLatin1String("folder") || name == QLatin1String("folderGroup")) {
        QPainterPath s;
        s.moveTo(P(2, 4));
        s.lineTo(P(6.5, 4));
        s.lineTo(P(8, 5.5));
        s.lineTo(P(14, 5.5));
        s.lineTo(P(14, 13));
        s.lineTo(P(2, 13));
        s.closeSubpath();
        QColor fill = c;
        fill.setAlpha(90);
        p.setBrush(fill);
        p.drawPath(s);
    } else if (name == QLatin1String("execute")) {
        p.drawRoundedRect(R(2, 3, 12, 10), u, u);
        p.drawPolyline(QPolygonF() << P(4.5, 6.5) << P(6.5, 8) << P(4.5, 9.5));
        p.drawLine(P(8, 10), P(11, 10));
    } else if (name == QLatin1String("plus")) {
        p.drawLine(P(8, 3), P(8, 13));
        p.drawLine(P(3, 8), P(13, 8));
    } else if (name == QLatin1String("minus")) {
        p.drawLine(P(3, 8), P(13, 8));
    } else if (name == QLatin1String("up")) {
        p.drawLine(P(8, 13), P(8, 3.5));
        p.drawPolyline(QPolygonF() << P(4, 7.5) << P(8, 3.5) << P(12, 7.5));
    } else if (name == QLatin1String("down")) {
        p.drawLine(P(8, 3), P(8, 12.5));
        p.drawPolyline(QPolygonF() << P(4, 8.5) << P(8, 12.5) << P(12, 8.5));
    } else if (name == QLatin1String("phone")) {
        QPen thick(c, 3 * u, Qt::SolidLine, Qt::RoundCap);
        p.setPen(thick);
        p.drawArc(R(3, 3, 10, 10), 200 * 16, 140 * 16);
    } else if (name == QLatin1String("hangup")) {
        QPen thick(c, 3 * u, Qt::SolidLine, Qt::RoundCap);
        p.setPen(thick);
        p.drawArc(R(2.5, 5.5, 11, 11), 30 * 16, 120 * 16);
    } else if (name == QLatin1String("mic") || name == QLatin1String("micOff")) {
        p.drawRoundedRect(R(6, 2, 4, 7.5), 2 * u, 2 * u);
        p.drawArc(R(4, 4.5, 8, 7.5), 180 * 16, 180 * 16);
        p.drawLine(P(8, 12), P(8, 14.5));
        if (name == QLatin1String("micOff"))
            p.drawLine(P(3, 3), P(13, 13));
    } else if (name == QLatin1String("camera") || name == QLatin1String("cameraOff")) {
        p.drawRoundedRect(R(1.5, 4.5, 9.5, 7.5), u, u);
        p.drawPolygon(QPolygonF() << P(11, 7) << P(14.5, 5) << P(14.5, 11.5) << P(11, 9.5));
        if (name == QLatin1String("cameraOff"))
            p.drawLine(P(2, 2.5), P(14, 14));
    } else if (name == QLatin1String("speaker") || name == QLatin1String("speakerOff")) {
        p.setBrush(c);
        p.drawPolygon(QPolygonF() << P(2, 6) << P(5, 6) << P(9, 3) << P(9, 13) << P(5, 10) << P(2, 10));
        p.setBrush(Qt::NoBrush);
        if (name == QLatin1String("speaker")) {
            p.drawArc(R(7, 5, 5, 6), -60 * 16, 120 * 16);
            p.drawArc(R(7, 3, 8, 10), -60 * 16, 120 * 16);
        } else {
            p.drawLine(P(11, 6), P(14.5, 10));
            p.drawLine(P(14.5, 6), P(11, 10));
        }
    } else if (name == QLatin1String("desktop") || name == QLatin1String("desktopOff")) {
        p.drawRoundedRect(R(1.5, 2.5, 13, 9), u, u);
        p.drawLine(P(8, 11.5), P(8, 13.5));
        p.drawLine(P(5, 13.8), P(11, 13.8));
        if (name == QLatin1String("desktopOff"))
            p.drawLine(P(2, 2), P(14, 14));
    } else if (name == QLatin1String("devices")) {
        p.drawRoundedRect(R(1.5, 3, 9, 7), u, u);
        p.drawRoundedRect(R(10.5, 5, 4, 8.5), u, u);
        p.drawLine(P(4, 12.8), P(8, 12.8));
    } else if (name == QLatin1String("switch")) {
        p.drawArc(R(3, 3, 10, 10), 30 * 16, 150 * 16);
        p.drawArc(R(3, 3, 10, 10), 210 * 16, 150 * 16);
        p.drawPolyline(QPolygonF() << P(10.5, 2.5) << P(12.5, 4) << P(10.5, 6));
        p.drawPolyline(QPolygonF() << P(5.5, 10) << P(3.5, 12) << P(5.5, 13.5));
    } else if (name == QLatin1String("edit")) {
        p.drawPolygon(QPolygonF() << P(3, 13) << P(3.5, 10) << P(11, 2.5) << P(13.5, 5) << P(6, 12.5));
    } else if (name == QLatin1String("importance")) {
        p.drawLine(P(8, 2.5), P(8, 9.5));
        p.setBrush(c);
        p.drawEllipse(P(8, 13), 1 * u, 1 * u);
    } else if (name == QLatin1String("cursor")) {
        p.setBrush(Qt::white);
        p.setPen(QPen(Qt::black, qMax(1.0, u)));
        p.drawPolygon(QPolygonF() << P(3, 1.5) << P(3, 13) << P(6, 10.5) << P(8, 14.5) << P(10, 13.5) << P(8, 9.5)
                                  << P(12, 9.5));
    } else if (name == QLatin1String("request")) {
        p.drawRoundedRect(R(1.5, 2.5, 13, 9), u, u);
        p.setBrush(c);
        p.drawPolygon(QPolygonF() << P(6.5, 4.5) << P(6.5, 11) << P(8, 9.5) << P(9, 11.5) << P(10, 11) << P(9, 9)
                                  << P(11, 9));
    } else {
        p.drawEllipse(R(3, 3, 10, 10));
    }
    p.restore();
}

}  // namespace art
