// halvenor-notify: the notification program the client starts for a personal message, a chat
// window with unread text or a screen-sharing request. Command line and messages are those of
// platform/NotifierContract.h; the channel token comes in the environment.
#include <QApplication>

#include "platform/SessionBus.h"
#include "notify/NotifierWindow.h"
#include "platform/NotifierContract.h"
#include "platform/ProgramChannel.h"
#include "platform/ProgramChannelSender.h"

int main(int argc, char** argv)
{
    // One device pixel is one pixel, as everywhere in the program.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    KeepFromStartingSessionBus();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Halvenor Notification"));

    notifier::sCommandLine line;
    if (!notifier::ParseCommandLine(QCoreApplication::arguments().mid(1), line))
        return notifier::BadCommandLine;
    const QByteArray token = qgetenv(notifier::TokenVariable);
    if (token.isEmpty())
        return notifier::CannotReachClient;
    // Children of this program, if it ever had any, need not see it.
    qunsetenv(notifier::TokenVariable);

    const quint32 pid = quint32(QCoreApplication::applicationPid());
    // Reports go out from a thread of their own: the client answers a click at once with a
    // message of its own (stop flashing, quit), which this window must be free to take.
    hvProgramChannelSender toClient(line.DataWindow, token, 2000);
    NotifierWindow window(
        line, [&](const QByteArray& message) { toClient.Send(message); },
        [](int exitCode) { QCoreApplication::exit(exitCode); });
    hvProgramChannelServer channel;
    if (!channel.Listen(notifier::NotifierWindowName(pid), token,
                        [&](quintptr, const QByteArray& data) { return window.HandleClientMessage(data); }))
        return notifier::CannotReachClient;
    // A button in the taskbar where there is one; elsewhere a desktop notification, or the
    // window itself.
    window.Start(NotifierPresence::ForThisDesktop());
    // The client learns that it runs, and which channel takes its messages.
    toClient.Send(notifier::StartedMessage(line.CustomData, pid), [](bool delivered) {
        if (!delivered)
            QCoreApplication::exit(notifier::CannotReachClient);
    });
    return app.exec();
}
