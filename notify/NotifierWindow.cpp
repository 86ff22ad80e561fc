#include "notify/NotifierWindow.h"

#include <QPainter>
#include <QTimer>
#include <QtEndian>

NotifierWindow::NotifierWindow(const notifier::sCommandLine& l, Report r, Finish f, QWidget* parent)
    : NotifierButtonWindow(l.CustomData, notifier::Dismissed, std::move(r), std::move(f), parent), line(l)
{
    setObjectName(QStringLiteral("NotifierWindow"));
    setWindowTitle(line.Caption);
    setFixedSize(280, 56);
}

void NotifierWindow::Start(NotifierPresence::Kind kind, const QDBusConnection& bus)
{
    presence.Start(kind, bus);
    setFlashing(line.Flash);
}

qint32 NotifierWindow::HandleClientMessage(const QByteArray& data)
{
    if (data.size() < 4)
        return 0;
    const quint32 code = qFromLittleEndian<quint32>(data.constData());
    switch (code) {
    case notifier::WM_NOTIFIER_FLASH: setFlashing(true); return 1;
    case notifier::WM_NOTIFIER_STOP_FLASH: setFlashing(false); return 1;
    case notifier::NOTIFIER_QUIT:
        // After the answer went back.
        QTimer::singleShot(0, this, [this] { end(notifier::QuitByClient); });
        return 1;
    case notifier::CD_NOTIFIER_CAPTION: {
        if (data.size() < 6)
            return 0;
        const int units = qFromLittleEndian<quint16>(data.constData() + 4);
        if (data.size() < 6 + 2 * units)
            return 0;
        QString caption(units, Qt::Uninitialized);
        for (int i = 0; i < units; ++i)
            caption[i] = QChar(qFromLittleEndian<quint16>(data.constData() + 6 + 2 * i));
        setWindowTitle(caption);
        presence.TitleChanged();
        update();
        return 1;
    }
    case notifier::CD_SCREEN_REQUEST_STATE:
        if (data.size() < 5)
            return 0;
        screenRequestState = quint8(data[4]);
        return 1;
    default: return 0;
    }
}

void NotifierWindow::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.fillRect(rect(), QColor(0xF4, 0xF6, 0xFA));
    p.setRenderHint(QPainter::Antialiasing);
    // A letter for a message, a speech bubble for a chat window, a screen for a request.
    const QRectF icon(12, 14, 36, 28);
    p.setPen(QPen(QColor(0x2E, 0x5C, 0x9E), 2));
    p.setBrush(Flashing() ? QColor(0xFF, 0xE0, 0x82) : Qt::white);
    const quint8 kind = line.CustomData.isEmpty() ? 0 : quint8(line.CustomData[0]);
    if (kind == notifier::KindChatWindow) {
        p.drawRoundedRect(icon.adjusted(0, 0, 0, -6), 6, 6);
        p.drawLine(QPointF(icon.left() + 8, icon.bottom() - 6), QPointF(icon.left() + 4, icon.bottom()));
    } else if (kind == notifier::KindScreenRequest) {
        p.drawRect(icon.adjusted(0, 0, 0, -6));
        p.drawLine(QPointF(icon.center().x(), icon.bottom() - 6), QPointF(icon.center().x(), icon.bottom()));
    } else {
        p.drawRect(icon);
        p.drawLine(icon.topLeft(), icon.center());
        p.drawLine(icon.topRight(), icon.center());
    }
    drawCaption(p);
}
