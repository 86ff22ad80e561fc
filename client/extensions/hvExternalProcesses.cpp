/*
 * Starts two companion viewers as child processes and keeps track of them in a fixed array of
 * slots. The public run methods build an argument list from the folder and language fields, which
 * must be set beforehand, and hand it to start, which takes a free slot. A slot is emptied by the
 * process's own signals, or by Cleanup at the end.
 */
#include "client/extensions/hvExternalProcesses.h"

#include "client/chat/files/HistoryFileName.h"

#include <QDir>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QWidget>

namespace {

// The number of the monitor showing the owner window (0 when unknown).
int MonitorOf(const QWidget* owner)
{
    const QScreen* screen = owner ? owner->screen() : nullptr;
    const int index = screen ? int(QGuiApplication::screens().indexOf(const_cast<QScreen*>(screen))) : -1;
    return index < 0 ? 0 : index;
}

}  // namespace

// Forgets the pointers without ending any program, so it belongs before the first start.
void hvExternalProcesses::Init()
{
    slots_.fill(nullptr);
}

QStringList hvExternalProcesses::HistoryViewerArguments(const QString& historyFolder, const QString& language,
                                                        const QString& windowName, const QString& fileName,
                                                        const QString& userName, int monitor)
{
    // Every item travels as an argument of its own: no quoting, no shell.
    QStringList args = {QStringLiteral("-halvenor"), QStringLiteral("-ld"), historyFolder, QStringLiteral("-language"),
                        language};
    if (!userName.isEmpty()) {
        // The viewer opens a user's history by its file name.
        args << QStringLiteral("-source") << QStringLiteral("user") << HistoryFileName(userName);
    } else if (!windowName.isEmpty() || !fileName.isEmpty()) {
        // A window ";sys" gives "-source events" with no file name, "&bob" gives "-source user"
        // and any other name "-source channel", the last two followed by fileName. With every name
        // empty, "-source" is left out.
        if (windowName.startsWith(QLatin1Char(';')))
            args << QStringLiteral("-source") << QStringLiteral("events");
        else if (windowName.startsWith(QLatin1Char('&')))
            args << QStringLiteral("-source") << QStringLiteral("user") << fileName;
        else
            args << QStringLiteral("-source") << QStringLiteral("channel") << fileName;
    }
    args << QStringLiteral("-monitor") << QString::number(monitor);
    return args;
}

QStringList hvExternalProcesses::ImageViewerArguments(const QString& picturePath, const QString& language, int monitor)
{
    return {QStringLiteral("-halvenor"), picturePath, QStringLiteral("-language"), language,
            QStringLiteral("-monitor"), QString::number(monitor)};
}

bool hvExternalProcesses::RunHistoryViewer(const QString& windowName, const QString& fileName, QWidget* owner,
                                           const QString& userName)
{
    return start(QLatin1String(kHistoryViewer),
                 HistoryViewerArguments(HistoryFolder, LanguageName, windowName, fileName, userName, MonitorOf(owner)));
}

bool hvExternalProcesses::RunImageViewer(const QString& picturePath, QWidget* owner)
{
    return start(QLatin1String(kImageViewer), ImageViewerArguments(picturePath, LanguageName, MonitorOf(owner)));
}

bool hvExternalProcesses::start(const QString& program, const QStringList& arguments)
{
    int free = -1;
    for (int i = 0; i < kSlots && free < 0; ++i)
        if (!slots_[size_t(i)])
            free = i;
    // With all 100 slots taken nothing is created, and the caller gets false.
    if (free < 0)
        return false;
    auto* process = new QProcess();
    process->setProgram(QDir(ProgramFolder).filePath(program));
    process->setArguments(arguments);
    QProcess** slot = &slots_[size_t(free)];
    *slot = process;
    // Runs inside a signal of the process itself, hence deleteLater rather than delete. The
    // comparison leaves the slot alone if it no longer holds this process.
    auto release = [slot, process] {
        if (*slot == process)
            *slot = nullptr;
        process->deleteLater();
    };
    QObject::connect(process, &QProcess::finished, process, release);
    // A program that fails to start emits no finished signal, so its slot is released here. A
    // crash emits both signals and is left to finished, which keeps the release to one call.
    QObject::connect(process, &QProcess::errorOccurred, process, [process, release](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            release();
    });
    process->start();
    // Starting is asynchronous: true means a slot was found and the start requested, not that the
    // program runs.
    return true;
}

int hvExternalProcesses::RunningCount() const
{
    int n = 0;
    for (const QProcess* p : slots_)
        n += p != nullptr;
    return n;
}

void hvExternalProcesses::Cleanup()
{
    // Taken by reference, so that setting p to null empties the slot itself and a second Cleanup
    // finds nothing to do.
    for (QProcess*& p : slots_) {
        if (!p)
            continue;
        // Only asked to end: at exit the process object is left to the system, since destroying
        // it would wait for the program.
        p->disconnect();
        p->terminate();
        p = nullptr;
    }
}
