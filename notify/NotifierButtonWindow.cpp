#include "notify/NotifierButtonWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

#include "platform/NotifierContract.h"

namespace {

constexpr int kFlashPeriodMs = 500;
}  // namespace

NotifierButtonWindow::NotifierButtonWindow(const QByteArray& data, int dismissedCode, Report r, Finish f,
                                           QWidget* parent)
    : QWidget(parent, Qt::Window), report(std::move(r)), customData(data), dismissedExitCode(dismissedCode),
      finish(std::move(f)), presence(
                                *this,
                                [this] {
                                    if (!ending)
                                        reportClick();
                                },
                                [this] { end(dismissedExitCode); })
{
    // Shown open, the whole window is the button that opens what it announces.
    setCursor(Qt::PointingHandCursor);
    flashTimer.setInterval(kFlashPeriodMs);
    // Each tick asks for attention for half a period: the taskbar button blinks until stopped.
    connect(&flashTimer, &QTimer::timeout, this, [this] { QApplication::alert(this, kFlashPeriodMs / 2); });
}

void NotifierButtonWindow::reportClick()
{
    report(notifier::ReportMessage(notifier::CD_NOTIFIER_CLICKED, customData));
}

void NotifierButtonWindow::setFlashing(bool on)
{
    flashing = on;
    if (on) {
        QApplication::alert(this, kFlashPeriodMs / 2);
        flashTimer.start();
    } else {
        flashTimer.stop();
    }
    // The picture shows whether it flashes.
    update();
}

void NotifierButtonWindow::changeEvent(QEvent* event)
{
    QWidget::changeEvent(event);
    if (ending)
        return;
    // The user tried to restore it: that is the click. The window goes back to the taskbar and
    // the client brings up what it stands for. Standing open, a restore is the click as well, and
    // the window stays open.
    const bool taskbar = presence.Current() == NotifierPresence::TaskbarButton;
    if ((taskbar && clicks.TakeChange(*this, event)) || presence.RestoredOpen(event))
        reportClick();
}

void NotifierButtonWindow::mousePressEvent(QMouseEvent* event)
{
    clicks.TakeMouse(*this, event);
    QWidget::mousePressEvent(event);
}

void NotifierButtonWindow::mouseReleaseEvent(QMouseEvent* event)
{
    // Shown open (a desktop without a taskbar), the window itself takes the click.
    if (clicks.TakeMouse(*this, event) && !ending)
        reportClick();
    QWidget::mouseReleaseEvent(event);
}

void NotifierButtonWindow::closeEvent(QCloseEvent* event)
{
    event->accept();
    end(dismissedExitCode);
}

void NotifierButtonWindow::end(int exitCode)
{
    if (ending)
        return;
    ending = true;
    flashTimer.stop();
    // A desktop notification goes with the program.
    presence.End([this, exitCode] { finish(exitCode); });
}

void NotifierButtonWindow::drawCaption(QPainter& p) const
{
    p.setPen(palette().color(QPalette::WindowText));
    QFont f = font();
    f.setBold(true);
    p.setFont(f);
    p.drawText(QRect(60, 0, width() - 68, height()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextWordWrap,
               windowTitle());
}
