/*
 * Hands files, folders and addresses to the desktop. Open gives the target to the hook if one is
 * set; otherwise it looks up an opener program and passes both on to OpenWith, which starts that
 * program or falls back to Qt. ShowInFolder returns to Open when no file manager takes its
 * request. Callers get no result: a failure shows up only as a message box, posted to the event
 * loop.
 */
#include "client/shell/DesktopOpen.h"

#include "client/foundation/dialogs/MessageBox.h"
#include "platform/SessionBus.h"
#include "platform/ShowInFolder.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>

namespace desktopopen {

namespace {
Hook& hook()
{
    // Built on first use and kept for the run; an empty function means that no hook is set.
    static Hook h;
    return h;
}

// The box comes after the handler that found the failure has returned.
void tell(const QString& text)
{
    QTimer::singleShot(0, qApp, [text] { ShowMessageBox(text, mbIconInformation, mbButtonsOK); });
}

}  // namespace

QString NothingOpenedText(const QString& target)
{
    return QStringLiteral("Nothing could open %1: this system has no program for it (or no desktop opener, %2).")
        .arg(target, QLatin1String(kOpener));
}

QString NotThereText(const QString& target)
{
    return QStringLiteral("%1 could not be opened: it does not exist.").arg(target);
}

void Open(const QString& target)
{
    if (hook()) {
        hook()(target);
        return;
    }
    // The opener serves a desktop session; anywhere else (no display) the toolkit decides.
    const QString platform = QGuiApplication::platformName();
    // Both an unlisted platform and an opener missing from PATH end as an empty string, which
    // OpenWith takes as the request to use Qt.
    const bool desktop = platform == QLatin1String("xcb") || platform == QLatin1String("wayland");
    OpenWith(target, desktop ? QStandardPaths::findExecutable(QLatin1String(kOpener)) : QString());
}

void ShowInFolder(const QString& path)
{
    const QString folder = QFileInfo(path).absolutePath();
    showinfolder::ShowItem(path, [folder] { Open(folder); });
}

void OpenWith(const QString& target, const QString& opener)
{
    const bool local = !target.contains(QLatin1String("://"));
    if (local && !QFileInfo::exists(target)) {
        tell(NotThereText(target));
        return;
    }
    const QUrl url = local ? QUrl::fromLocalFile(target) : QUrl(target);
    if (opener.isEmpty()) {
        bool opened = false;
        WithStartedProgramEnvironment([&] { opened = QDesktopServices::openUrl(url); });
        if (!opened)
            tell(NothingOpenedText(target));
        return;
    }
    // The opener ends once it has handed the target on, and says by its exit code whether any
    // program took it. It is never waited for.
    auto* process = new QProcess(qApp);
    process->setProgram(opener);
    process->setArguments({url.toString(QUrl::FullyEncoded)});
    process->setProcessEnvironment(StartedProgramEnvironment());
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    // The target is captured by value because this runs long after OpenWith has returned. The
    // process is still emitting the signal here, hence deleteLater and not delete.
    QObject::connect(process, &QProcess::finished, process, [process, target](int code, QProcess::ExitStatus status) {
        process->deleteLater();
        if (status != QProcess::NormalExit || code != 0)
            tell(NothingOpenedText(target));
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [process, target](QProcess::ProcessError error) {
        // A program that never started emits no finished signal, so it is reported and freed here.
        // After a crash finished still follows, and acting on it here too would show the box
        // twice.
        if (error != QProcess::FailedToStart)
            return;
        process->deleteLater();
        tell(NothingOpenedText(target));
    });
    // Started only after both handlers are connected, since a failed start can be signalled from
    // within start().
    process->start();
}

void SetHook(Hook h)
{
    hook() = std::move(h);
}

}  // namespace desktopopen
