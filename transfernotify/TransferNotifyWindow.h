#pragma once
#include <QByteArray>
#include <QIcon>

#include "notify/NotifierButtonWindow.h"
#include "transfernotify/TransferNotifyLine.h"

// The file-transfer notifier's one window. It stands as a button in the taskbar: shown
// minimised, carrying the caption the client gives it (the transfer window's caption, progress
// included), flashing while the client wants attention for an incoming offer. A restore attempt is
// the user's click: it is reported and the window goes straight back to the taskbar. A desktop
// without a taskbar shows the window open, and a click on it is reported the same way. Closing it
// ends the program without a word to the client, which takes that end for the user's choice.
// Where no taskbar would show it, it goes out as a desktop notification instead, or stands open
// (NotifierPresence): the notification's action is the click, closing it the user's choice.
class TransferNotifyWindow : public NotifierButtonWindow {
public:
    TransferNotifyWindow(const sTransferNotifyLine& line, Report report, Finish finish, QWidget* parent = nullptr);

    // Sets the caption, shows the window minimised (or as `kind` says) and flashes when the
    // command line said "1".
    void Start(NotifierPresence::Kind kind = NotifierPresence::TaskbarButton,
               const QDBusConnection& bus = QDBusConnection(QString()));
    // One message from the client over the program channel: a new caption, flash, stop flashing
    // or quit. 1 when taken, 0 when ignored.
    qint32 HandleClientMessage(const QByteArray& data);
    // The desktop session is ending: the end that follows is not the user's choice.
    void SessionEnding();

    // The program's icon, drawn (two arrows, one each way).
    static QIcon ProgramIcon();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void setCaption(const QString& caption);

    sTransferNotifyLine line;
};
