/*
 * Runs a throwaway Wayland desktop for a test by starting a shell script as an unprivileged user
 * and waiting for it to report that it is up. Start makes a temporary folder with two parts, one
 * for the desktop's own files and one shared with the test, and hands both to that user before the
 * script runs. The script's output tells when the desktop is ready, and the file it leaves in its
 * folder supplies the environment. Logs and EndScreenCastBackEnd read other files from the same
 * folder, so they have nothing to work on before Start.
 */
#include "tests/support/HeadlessWayland.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QStandardPaths>

#include <csignal>
#include <unistd.h>

HeadlessWayland::HeadlessWayland() = default;

HeadlessWayland::~HeadlessWayland()
{
    // This runs before the members are destroyed, so the desktop stops while its temporary folder
    // still exists. SIGTERM comes first because a SIGKILL would give the script no chance to end
    // its children.
    if (desktop.state() != QProcess::NotRunning) {
        // The script ends what it started.
        ::kill(pid_t(desktop.processId()), SIGTERM);
        if (!desktop.waitForFinished(10000)) {
            desktop.kill();
            desktop.waitForFinished(5000);
        }
    }
}

QString HeadlessWayland::Missing()
{
    QStringList missing;
    for (const char* program : {"sway", "setpriv", "dbus-daemon", "pipewire", "wireplumber", "python3"})
        if (QStandardPaths::findExecutable(QString::fromLatin1(program)).isEmpty())
            missing << QString::fromLatin1(program);
    // These two are looked up by full path because libexec folders are not normally on PATH.
    for (const char* program : {"/usr/libexec/xdg-desktop-portal", "/usr/libexec/xdg-desktop-portal-wlr"})
        if (!QFile::exists(QString::fromLatin1(program)))
            missing << QString::fromLatin1(program);
    if (!missing.isEmpty())
        return QStringLiteral("not installed: ") + missing.join(QStringLiteral(", "));
    if (::geteuid() != 0)
        return QStringLiteral("the test is not root, and cannot start the desktop as another user");
    return QString();
}

QStringList HeadlessWayland::RunAs()
{
    // The closing "--" ends setpriv's own options, so arguments of the program that follows are
    // not taken for them.
    return QStringList{QStringLiteral("setpriv"), QStringLiteral("--reuid=%1").arg(kUser), QStringLiteral("--regid=%1").arg(kUser),
                       QStringLiteral("--clear-groups"), QStringLiteral("--")};
}

bool HeadlessWayland::EndScreenCastBackEnd()
{
    QFile file(dir ? dir->path() + QStringLiteral("/desktop/portal-wlr.pid") : QString());
    if (!file.open(QIODevice::ReadOnly))
        return false;
    // Text that is not a number gives 0, and kill with pid 0 would signal the test's own process
    // group, hence the check for a positive pid. True means the signal was sent, not that the
    // process has ended.
    const pid_t pid = pid_t(file.readAll().trimmed().toInt());
    return pid > 0 && ::kill(pid, SIGTERM) == 0;
}

bool HeadlessWayland::GiveToUser(const QString& path)
{
    const auto give = [](const QString& p) {
        return ::chown(QFile::encodeName(p).constData(), kUser, kUser) == 0;
    };
    if (!give(path))
        return false;
    QDirIterator it(path, QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot, QDirIterator::Subdirectories);
    while (it.hasNext())
        if (!give(it.next()))
            return false;
    return true;
}

QString HeadlessWayland::Folder() const { return dir ? dir->path() + QStringLiteral("/shared") : QString(); }

bool HeadlessWayland::Start(QSize size, const QString& sourceDir)
{
    dir = std::make_unique<QTemporaryDir>();
    // The user must reach the folder through every folder above it.
    if (!dir->isValid() || !QFile::setPermissions(dir->path(), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner
                                                                   | QFile::ExeGroup | QFile::ExeOther)) {
        error = QStringLiteral("no folder");
        return false;
    }
    const QString base = dir->path() + QStringLiteral("/desktop");
    if (!QDir().mkpath(base) || !QDir().mkpath(Folder()) || !GiveToUser(base) || !GiveToUser(Folder())) {
        error = QStringLiteral("the folders could not be given to the user");
        return false;
    }
    const QString script = sourceDir + QStringLiteral("/tests/support/wayland/headless-desktop.sh");
    const QStringList command =
        Command(QStringLiteral("bash"), {script, base, QStringLiteral("%1x%2").arg(size.width()).arg(size.height())});
    // With error output merged in, the script's complaints also reach the failure message below.
    desktop.setProcessChannelMode(QProcess::MergedChannels);
    desktop.setWorkingDirectory(base);
    desktop.start(command.first(), command.mid(1));
    QByteArray said;
    const QDeadlineTimer deadline(60000);
    // Output is gathered across reads, so a "ready" line that arrives in two pieces is still
    // found. The wait also ends early if the script exits.
    while (!said.contains("ready\n") && desktop.state() != QProcess::NotRunning && !deadline.hasExpired()) {
        desktop.waitForReadyRead(100);
        said += desktop.readAll();
        QCoreApplication::processEvents();
    }
    if (!said.contains("ready\n")) {
        error = QStringLiteral("the desktop did not come up: ") + QString::fromUtf8(said) + Logs();
        return false;
    }
    QFile file(base + QStringLiteral("/environment"));
    if (!file.open(QIODevice::ReadOnly)) {
        error = QStringLiteral("no environment");
        return false;
    }
    for (const QByteArray& line : file.readAll().split('\n')) {
        // Only the first "=" splits the line: "A=unix:path=/x" gives the name "A" and the value
        // "unix:path=/x". Empty lines and lines without a name are skipped.
        const int eq = line.indexOf('=');
        if (eq > 0)
            environment.insert(QString::fromUtf8(line.left(eq)), QString::fromUtf8(line.mid(eq + 1)));
    }
    return environment.contains(QStringLiteral("WAYLAND_DISPLAY"));
}

QString HeadlessWayland::Logs() const
{
    if (!dir)
        return QString();
    QString out;
    QDirIterator it(dir->path() + QStringLiteral("/desktop"), {QStringLiteral("*.log")}, QDir::Files);
    while (it.hasNext()) {
        QFile f(it.next());
        if (!f.open(QIODevice::ReadOnly))
            continue;
        const QByteArray text = f.readAll();
        // Just the last 3000 bytes of each log are kept, so the message stays readable.
        out += QStringLiteral("\n== ") + f.fileName() + QStringLiteral("\n") + QString::fromUtf8(text.right(3000));
    }
    return out;
}
