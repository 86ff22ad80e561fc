#pragma once
#include <QByteArray>

#include "notify/NotifierButtonWindow.h"
#include "platform/NotifierContract.h"

// The notifier's one window: it stands minimised in the taskbar with the caption the client
// gave, asks for attention while the client wants it to flash, and tells the client when the
// user clicks it (tries to restore it from its taskbar button, after which it stays minimised,
// or, on a desktop that shows it open, clicks the window itself; the client brings up what it
// stands for) or closes it (the user's dismissal: the program ends with notifier::Dismissed).
// Where no taskbar would show it, it goes out as a desktop notification instead, or stands open
// (NotifierPresence): the notification's action is the click, closing it the dismissal.
class NotifierWindow : public NotifierButtonWindow {
public:
    NotifierWindow(const notifier::sCommandLine& line, Report report, Finish finish, QWidget* parent = nullptr);

    // Shows the window minimised (or as `kind` says), flashing when the command line asked for it.
    void Start(NotifierPresence::Kind kind = NotifierPresence::TaskbarButton,
               const QDBusConnection& bus = QDBusConnection(QString()));
    // One message from the client; the value goes back to it (1 taken, 0 not understood).
    qint32 HandleClientMessage(const QByteArray& data);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    notifier::sCommandLine line;
    quint8 screenRequestState = 0;
};
