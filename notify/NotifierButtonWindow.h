#pragma once
#include "platform/TaskbarClickWatch.h"
#include <QByteArray>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "notify/NotifierPresence.h"

class QPainter;

// What the windows of both notification programs share: the window stands minimised as a button
// in the taskbar (or as NotifierPresence says), asks for attention while the client wants it to
// flash, reports the user's click on it (a restore attempt from the taskbar, after which it goes
// straight back, or a click on the window where it stands open) and ends the program when the
// user closes it.
//
// The window knows no transport: what it reports goes to `report` (the program sends it over the
// program channel), and how the program ends goes to `finish` with the exit code.
class NotifierButtonWindow : public QWidget {
public:
    using Report = std::function<void(const QByteArray& message)>;
    using Finish = std::function<void(int exitCode)>;

    const NotifierPresence& Presence() const { return presence; }
    bool Flashing() const { return flashing; }
    QString Caption() const { return windowTitle(); }
    const QByteArray& CustomData() const { return customData; }

protected:
    // customData goes back with every click; the user's dismissal ends with dismissedExitCode.
    NotifierButtonWindow(const QByteArray& customData, int dismissedExitCode, Report report, Finish finish,
                         QWidget* parent);

    void setFlashing(bool on);
    // Ends the program once (a desktop notification goes first).
    void end(int exitCode);
    // The caption in bold beside the program's picture.
    void drawCaption(QPainter& p) const;

    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

    const Report report;
    bool ending = false;

private:
    void reportClick();

    const QByteArray customData;
    const int dismissedExitCode;
    const Finish finish;
    QTimer flashTimer;
    bool flashing = false;
    TaskbarClickWatch clicks;

protected:
    NotifierPresence presence;
};
