#include "client/extensions/PluginStateIcons.h"

#include <QPainter>
#include <QPixmap>

QIcon PluginStateIcon(bool started)
{
    QPixmap pixmap(16, 16);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(started ? QColor(0x1E, 0x7B, 0x2E) : QColor(0x80, 0x80, 0x80), 1.5));
    p.setBrush(started ? QColor(0x3C, 0xB3, 0x4A) : Qt::transparent);
    p.drawEllipse(QRectF(3, 3, 10, 10));
    return QIcon(pixmap);
}
