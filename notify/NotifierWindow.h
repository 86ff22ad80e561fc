#pragma once
#include "platform/TaskbarClickWatch.h"
#include <QByteArray>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <functional>

#include "notify/NotifierPresence.h"
#include "platform/NotifierContract.h"

// The notifier's one window: it stands minimised in the taskbar with the caption the client
// gave, asks for attention while the client wants it to flash, and tells the client when the
// user clicks it (tries to restore it from its taskbar button, after which it stays minimised,
// or, on a desktop that shows it open, clicks the window itself; the client brings up what it
// stands for) or closes it (the user's dismissal: the program ends with notifier::Dismissed).
// Where no taskbar would show it, it goes out as a desktop notification instead, or stands open
// (NotifierPresence): the notification's action is the click, closing it the dismissal.
//
// The window knows no transport: what it reports goes to `report` (the program sends it over the
// program channel), and how the program ends goes to `finish` with the exit code.
class NotifierWindow : public QWidget {
public:
    using Report = std::function<void(const QByteArray& message)>;
    using Finish = std::function<void(int exitCode)>;

    NotifierWindow(const notifier::sCommandLine& line, Report report, Finish finish, QWidget* parent = nullptr);

    // Shows the window minimised (or as `kind` says), flashing when the command line asked for it.
    void Start(NotifierPresence::Kind kind = NotifierPresence::TaskbarButton,
               const QDBusConnection& bus = QDBusConnection(QString()));
    const NotifierPresence& Presence() const { return presence; }
    // One message from the client; the value goes back to it (1 taken, 0 not understood).
    qint32 HandleClientMessage(const QByteArray& data);

    bool Flashing() const { return flashing; }
    QString Caption() const { return windowTitle(); }
    const QByteArray& CustomData() const { return line.CustomData; }

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void setFlashing(bool on);
    void end(int exitCode);

    notifier::sCommandLine line;
    Report report;
    Finish finish;
    QTimer flashTimer;
    bool flashing = false;
    bool ending = false;
    TaskbarClickWatch clicks;
    quint8 screenRequestState = 0;
    NotifierPresence presence;
};
