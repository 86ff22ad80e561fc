// halvenor-transfer-notify: the client's file transfers as one button in the taskbar. The client
// starts it from the program folder with the command line of TransferNotifyLine.h and the channel
// token in the environment; it reports over the program channel and takes the client's messages
// on a channel of its own (platform/NotifierContract.h).
#include <QApplication>
#include <QSessionManager>

#include "platform/SessionBus.h"
#include "platform/NotifierContract.h"
#include "platform/ProgramChannel.h"
#include "platform/ProgramChannelSender.h"
#include "transfernotify/TransferNotifyLine.h"
#include "transfernotify/TransferNotifyWindow.h"

namespace {
// How long a report may wait for the client.
constexpr int kReportTimeoutMs = 2000;
}  // namespace

int main(int argc, char** argv)
{
    // One device pixel is one pixel, as everywhere in the program.
    qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    KeepFromStartingSessionBus();
    QApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("Halvenor File Transfer Notification"));
    app.setWindowIcon(TransferNotifyWindow::ProgramIcon());

    const sTransferNotifyLine line = ParseTransferNotifyLine(QCoreApplication::arguments().mid(1));
    // Without a window to report to and a window to stand for there is nothing to do.
    if (!line.Complete())
        return 0;
    const QByteArray token = qgetenv(notifier::TokenVariable);
    if (token.isEmpty())
        return notifier::CannotReachClient;
    // Children of this program, if it ever had any, need not see it.
    qunsetenv(notifier::TokenVariable);

    hvProgramChannelSender toClient(line.DataWindow, token, kReportTimeoutMs);
    TransferNotifyWindow window(
        line, [&](const QByteArray& message) { toClient.Send(message); },
        [](int exitCode) { QCoreApplication::exit(exitCode); });
    const quint32 pid = quint32(QCoreApplication::applicationPid());
    hvProgramChannelServer channel;
    if (!channel.Listen(notifier::NotifierWindowName(pid), token,
                        [&](quintptr, const QByteArray& data) { return window.HandleClientMessage(data); }))
        return notifier::CannotReachClient;
    QObject::connect(&app, &QGuiApplication::commitDataRequest, &window,
                     [&](QSessionManager&) { window.SessionEnding(); });
    // A button in the taskbar where there is one; elsewhere a desktop notification, or the
    // window itself.
    window.Start(NotifierPresence::ForThisDesktop());
    // The client learns that it runs and which channel takes its messages; a client that cannot
    // be reached would never hear of a click.
    toClient.Send(notifier::StartedMessage(line.CustomData, pid), [](bool delivered) {
        if (!delivered)
            QCoreApplication::exit(notifier::CannotReachClient);
    });
    return app.exec();
}
