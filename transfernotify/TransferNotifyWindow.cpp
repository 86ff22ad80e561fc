/*
 * Draws the transfer button and applies the client's messages to it. The base class takes the
 * custom data and the report and finish callbacks; this code adds the message decoding and the
 * picture. The first caption comes from the command line through Start, later ones through
 * HandleClientMessage, and both pass through setCaption so that program title, window title and
 * painting stay in step.
 */
#include "transfernotify/TransferNotifyWindow.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QtEndian>

#include "platform/NotifierContract.h"

namespace {

// Two arrows, one each way, in a box of the given size.
void drawArrows(QPainter& p, const QRectF& box, const QColor& fill)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0x1F, 0x5F, 0x3A), qMax(1.0, box.width() / 24)));
    p.setBrush(fill);
    // The inset of 1 keeps the outline inside the box: at 48 pixels the pen is 2 wide, so half of
    // it reaches exactly to the edge.
    p.drawRoundedRect(box.adjusted(1, 1, -1, -1), box.width() / 8, box.width() / 8);
    const qreal w = box.width(), h = box.height();
    auto arrow = [&](qreal y, bool right) {
        // y is the arrow's centre line and t half the shaft's thickness. In a 48 pixel box the
        // shaft is 8.64 thick and the head about 19 high; the two heads sit at opposite ends, so
        // the arrows don't touch.
        const qreal x0 = box.left() + w * 0.18, x1 = box.left() + w * 0.82, t = h * 0.09, head = w * 0.2;
        QPainterPath path;
        if (right) {
            path.moveTo(x0, y - t);
            path.lineTo(x1 - head, y - t);
            path.lineTo(x1 - head, y - 2.2 * t);
            path.lineTo(x1, y);
            path.lineTo(x1 - head, y + 2.2 * t);
            path.lineTo(x1 - head, y + t);
            path.lineTo(x0, y + t);
        } else {
            path.moveTo(x1, y - t);
            path.lineTo(x0 + head, y - t);
            path.lineTo(x0 + head, y - 2.2 * t);
            path.lineTo(x0, y);
            path.lineTo(x0 + head, y + 2.2 * t);
            path.lineTo(x0 + head, y + t);
            path.lineTo(x1, y + t);
        }
        path.closeSubpath();
        p.fillPath(path, QColor(0x1F, 0x5F, 0x3A));
    };
    arrow(box.top() + h * 0.33, true);
    arrow(box.top() + h * 0.67, false);
}

}  // namespace

TransferNotifyWindow::TransferNotifyWindow(const sTransferNotifyLine& l, Report r, Finish f, QWidget* parent)
    : NotifierButtonWindow(l.CustomData, 0, std::move(r), std::move(f), parent), line(l)
{
    setObjectName(QStringLiteral("TransferNotifyWindow"));
    setWindowIcon(ProgramIcon());
    setFixedSize(300, 56);
}

// Needs the application object to exist, since it paints on pixmaps. Each size is drawn afresh
// rather than scaled, which keeps the outline at least one pixel wide at 16.
QIcon TransferNotifyWindow::ProgramIcon()
{
    QIcon icon;
    for (int size : {16, 32, 48}) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter p(&pixmap);
        drawArrows(p, QRectF(0, 0, size, size), QColor(0xDC, 0xF2, 0xE3));
        p.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void TransferNotifyWindow::Start(NotifierPresence::Kind kind, const QDBusConnection& bus)
{
    // Set before the presence starts, so TitleChanged is called once on a presence that is not yet
    // started.
    setCaption(line.Caption);
    presence.Start(kind, bus);
    setFlashing(line.Flash());
}

void TransferNotifyWindow::setCaption(const QString& caption)
{
    // The caption is both the button's text and the program's own title.
    QGuiApplication::setApplicationDisplayName(caption);
    setWindowTitle(caption);
    presence.TitleChanged();
    update();
}

qint32 TransferNotifyWindow::HandleClientMessage(const QByteArray& data)
{
    // Fewer than four bytes count as code 0, so nothing is read past the end.
    const quint32 code = data.size() >= 4 ? qFromLittleEndian<quint32>(data.constData()) : 0;
    switch (code) {
    case notifier::CD_NOTIFIER_CAPTION: {
        // A count that needs more than the message holds gives an empty caption, which is still set.
        const int units = data.size() >= 6 ? qFromLittleEndian<quint16>(data.constData() + 4) : 0;
        QString caption;
        // A count of 3 needs 6 + 2 * 3 = 12 bytes; bytes beyond that are ignored.
        if (data.size() >= 6 && data.size() - 6 >= 2 * qsizetype(units)) {
            caption.resize(units);
            for (int i = 0; i < units; ++i)
                caption[i] = QChar(qFromLittleEndian<quint16>(data.constData() + 6 + 2 * i));
        }
        setCaption(caption);
        return 1;
    }
    case notifier::WM_NOTIFIER_FLASH: setFlashing(true); return 1;
    case notifier::WM_NOTIFIER_STOP_FLASH: setFlashing(false); return 1;
    case notifier::NOTIFIER_QUIT:
        // After the answer went back. The client emptied its record of this notifier first, so
        // this end means nothing to it.
        QTimer::singleShot(0, this, [this] { end(0); });
        return 1;
    default: return 0;
    }
}

void TransferNotifyWindow::SessionEnding()
{
    // Sends the report only, and not once an end is under way; it does not end the program itself.
    if (!ending)
        report(notifier::ReportMessage(notifier::CD_NOTIFIER_CLOSED, CustomData()));
}

void TransferNotifyWindow::paintEvent(QPaintEvent*)
{
    // What a window system shows of a minimised window (a preview, a switcher's thumbnail).
    QPainter p(this);
    p.fillRect(rect(), QColor(0xF4, 0xF7, 0xF5));
    drawArrows(p, QRectF(10, 8, 40, 40), Flashing() ? QColor(0xFF, 0xE0, 0x82) : QColor(0xDC, 0xF2, 0xE3));
    drawCaption(p);
}
