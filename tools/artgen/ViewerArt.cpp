// The history viewer's tool-button pictures: save, delete, font, colours and search, drawn at
// 16 and 32 pixels into Graphics/HistoryViewer/ of the program folder.
#include "ArtPainter.h"
#include "Generators.h"

#include <QDir>
#include <QPainterPath>

namespace {

void drawButton(QPainter& p, const QString& name, int size)
{
    const art::Palette& pal = art::palette();
    const double u = size / 16.0;
    auto P = [&](double x, double y) { return QPointF(x * u, y * u); };
    auto R = [&](double x, double y, double w, double h) { return QRectF(x * u, y * u, w * u, h * u); };
    p.setRenderHint(QPainter::Antialiasing, true);
    const QColor ink = pal.frameDark;
    if (name == QLatin1String("save")) {
        art::glyph(p, QStringLiteral("save"), R(0, 0, 16, 16), ink);
    } else if (name == QLatin1String("delete")) {
        art::glyph(p, QStringLiteral("delete"), R(0, 0, 16, 16), QColor(0xc0, 0x30, 0x30));
    } else if (name == QLatin1String("font")) {
        // A serif capital: two slanted stems, a bar and a foot line.
        QPen pen(ink, qMax(1.0, 1.6 * u), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.drawPolyline(QPolygonF() << P(3, 13.5) << P(8, 2.5) << P(13, 13.5));
        p.drawLine(P(5, 9.5), P(11, 9.5));
        p.drawLine(P(1.5, 13.5), P(4.5, 13.5));
        p.drawLine(P(11.5, 13.5), P(14.5, 13.5));
    } else if (name == QLatin1String("colours")) {
        // Three overlapping discs of colour.
        p.setPen(QPen(ink, qMax(1.0, 0.8 * u)));
        const QColor discs[3] = {QColor(0xe0, 0x40, 0x40, 220), QColor(0x40, 0xb0, 0x50, 220),
                                 QColor(0x3d, 0x6b, 0xfd, 220)};
        const QPointF centres[3] = {P(6, 6), P(10, 6), P(8, 10)};
        for (int i = 0; i < 3; ++i) {
            p.setBrush(discs[i]);
            p.drawEllipse(centres[i], 4 * u, 4 * u);
        }
    } else if (name == QLatin1String("search")) {
        QPen pen(ink, qMax(1.0, 1.6 * u), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
        p.setPen(pen);
        p.setBrush(pal.paperTint);
        p.drawEllipse(P(6.5, 6.5), 4.5 * u, 4.5 * u);
        p.setPen(QPen(ink, qMax(1.5, 2.4 * u), Qt::SolidLine, Qt::RoundCap));
        p.drawLine(P(10, 10), P(14, 14));
    }
}

}  // namespace

void GenerateHistoryViewerButtons(const QString& folder)
{
    QDir().mkpath(folder);
    for (const char* name : {"save", "delete", "font", "colours", "search"}) {
        for (int size : {16, 32}) {
            QImage image = art::canvas(size, size);
            {
                QPainter p(&image);
                drawButton(p, QString::fromLatin1(name), size);
            }
            const QString suffix = size == 16 ? QString() : QStringLiteral("_32");
            art::savePng(image, folder + QString::fromLatin1(name) + suffix + QStringLiteral(".png"));
        }
    }
}
