#include "client/launcher/hvExternalProcesses.h"

#include "client/chat/files/HistoryFileName.h"
#include "client/parts/ChatLines.h"
#include "client/parts/MainForm.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/parts/MessageWindows.h"
#include "client/parts/Links.h"
#include "client/parts/TransferWindow.h"
#include "platform/NotifierContract.h"
#include "platform/ProgramChannel.h"
#include "platform/SessionBus.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <csignal>
#include <vector>
#include <fcntl.h>
#include <linux/close_range.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// How long the client waits for a notifier to take a message: short, the window must not freeze.
constexpr int kNotifierAnswerMs = 500;

// Runs in the child between fork and exec: no descriptor of the client beyond the standard three
// survives the exec, and the child ends with the client.
void PrepareChild()
{
#ifdef CLOSE_RANGE_CLOEXEC
    if (close_range(3, ~0U, CLOSE_RANGE_CLOEXEC) != 0)
#endif
    {
        const long max = sysconf(_SC_OPEN_MAX);
        for (long fd = 3; fd < (max > 0 ? max : 1024); ++fd) {
            const int flags = fcntl(int(fd), F_GETFD);
            if (flags >= 0 && !(flags & FD_CLOEXEC))
                fcntl(int(fd), F_SETFD, flags | FD_CLOEXEC);
        }
    }
    prctl(PR_SET_PDEATHSIG, SIGTERM);
}

// The number of the monitor showing the owner window (0 when unknown).
int MonitorOf(const QWidget* owner)
{
    const QScreen* screen = owner ? owner->screen() : nullptr;
    const int index = screen ? int(QGuiApplication::screens().indexOf(const_cast<QScreen*>(screen))) : -1;
    return index < 0 ? 0 : index;
}

}  // namespace

void hvExternalProcesses::Init()
{
    slots_.fill(sSlot());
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
                 HistoryViewerArguments(HistoryFolder, LanguageName, windowName, fileName, userName, MonitorOf(owner)),
                 0) >= 0;
}

bool hvExternalProcesses::RunImageViewer(const QString& picturePath, QWidget* owner)
{
    return start(QLatin1String(kImageViewer), ImageViewerArguments(picturePath, LanguageName, MonitorOf(owner)), 1)
        >= 0;
}

int hvExternalProcesses::start(const QString& program, const QStringList& arguments, int kind, const QByteArray& token)
{
    int free = -1;
    for (int i = 0; i < kSlots && free < 0; ++i)
        if (!slots_[size_t(i)].Process)
            free = i;
    if (free < 0)
        return -1;
    // Owned by the launcher as well: a process object whose program ended goes later, and one
    // still waiting for that at the client's end goes with the launcher's cleanup.
    if (!processOwner)
        processOwner = std::make_unique<QObject>();
    auto* process = new QProcess(processOwner.get());
    process->setProgram(QDir(ProgramFolder).filePath(program));
    process->setArguments(arguments);
    // The standard channels lead nowhere: nobody reads them, and a full pipe would stop the program.
    process->setStandardInputFile(QProcess::nullDevice());
    process->setStandardOutputFile(QProcess::nullDevice());
    process->setStandardErrorFile(QProcess::nullDevice());
    QProcessEnvironment env = StartedProgramEnvironment();
    env.remove(QLatin1String(notifier::TokenVariable));
    if (!token.isEmpty())
        env.insert(QLatin1String(notifier::TokenVariable), QString::fromLatin1(token));
    process->setProcessEnvironment(env);
    process->setChildProcessModifier(PrepareChild);
    sSlot& slot = slots_[size_t(free)];
    slot = sSlot();
    slot.Process = process;
    slot.Kind = kind;
    QObject::connect(process, &QProcess::finished, process, [this, free, process](int code, QProcess::ExitStatus status) {
        finished(free, process, true, status, code);
    });
    QObject::connect(process, &QProcess::errorOccurred, process, [this, free, process](QProcess::ProcessError error) {
        if (error == QProcess::FailedToStart)
            finished(free, process, false, QProcess::CrashExit, -1);
    });
    process->start();
    return free;
}

void hvExternalProcesses::finished(int index, QProcess* process, bool started, QProcess::ExitStatus status, int code)
{
    sSlot& slot = slots_[size_t(index)];
    if (slot.Process != process)
        return;
    const sSlot ended = slot;
    slot = sSlot();
    process->deleteLater();
    // The slot is free before the relay: what the relay changes may start a notifier again.
    if (ended.Kind == 2 && started && !ended.CustomData.isEmpty() && !ended.NoRelay
        && EndIsDismissal(ended.Reported, status, code))
        RelayResult(ended.CustomData);
}

bool hvExternalProcesses::EndIsDismissal(bool reported, QProcess::ExitStatus status, int exitCode)
{
    return reported && status == QProcess::NormalExit && exitCode == notifier::Dismissed;
}

void hvExternalProcesses::RelayResult(const QByteArray& custom)
{
    hvDataGet data;
    data.SetData(custom);
    hvLinks* form = hvLinks::OfMainForm();
    switch (data.ReadByte()) {
    case notifier::KindMessage:
        if (form)
            form->messageWindows().DeleteNotifiedMessage(data.ReadInt());
        break;
    case notifier::KindChatWindow:
        if (form)
            form->chatLines().SwitchChatWindow(data.ReadStringW8(), true);
        break;
    case notifier::KindFileTransfer:
        // The user closed the transfers' button.
        if (form)
            form->transferWindow().TransferNotifierDismissed();
        break;
    default:
        // A screen request's notifier relays nothing.
        break;
    }
}

QString hvExternalProcesses::NotifierProgram(quint8 kind)
{
    switch (kind) {
    case notifier::KindMessage:
    case notifier::KindChatWindow:
    case notifier::KindScreenRequest: return QLatin1String(kNotifier);
    case notifier::KindFileTransfer: return QLatin1String(kTransferNotifier);
    default: return QString();
    }
}

bool hvExternalProcesses::NotifierProgramPresent(quint8 kind) const
{
    const QString program = NotifierProgram(kind);
    return !program.isEmpty() && QFileInfo(QDir(ProgramFolder).filePath(program)).isExecutable();
}

int hvExternalProcesses::RunNotifier(const QString& caption, const QByteArray& custom, const QString& popupWindow,
                                     const QString& dataWindow, bool flash)
{
    if (custom.isEmpty())
        return -1;
    const QString program = NotifierProgram(quint8(custom[0]));
    if (program.isEmpty())
        return -1;
    notifier::sCommandLine line;
    line.CustomData = custom;
    line.Caption = caption;
    line.DataWindow = dataWindow;
    line.PopupWindow = popupWindow;
    line.Flash = flash;
    const int index = start(program, notifier::CommandLineArguments(line), 2, ChannelToken);
    if (index < 0)
        return -1;
    ++NotifierStarts;
    sSlot& slot = slots_[size_t(index)];
    slot.CustomData = custom;
    slot.Flashing = flash;
    slot.ProgramFlashing = flash;
    slot.Caption = caption;
    slot.ProgramCaption = caption;
    // A program that failed to start at once has already left its slot.
    if (slot.Process)
        slot.Pid = slot.Process->processId();
    return index;
}

int hvExternalProcesses::FindNotifier(const QByteArray& custom) const
{
    if (custom.isEmpty())
        return -1;
    for (int i = 0; i < kSlots; ++i) {
        const sSlot& s = slots_[size_t(i)];
        if (s.Process && s.Kind == 2 && s.CustomData == custom)
            return i;
    }
    return -1;
}

bool hvExternalProcesses::IsNotifier(int i) const
{
    return i >= 0 && i < kSlots && slots_[size_t(i)].Process && slots_[size_t(i)].Kind == 2;
}

QByteArray hvExternalProcesses::NotifierCustomData(int i) const
{
    return IsNotifier(i) ? slots_[size_t(i)].CustomData : QByteArray();
}

bool hvExternalProcesses::NotifierFlashing(int i) const { return IsNotifier(i) && slots_[size_t(i)].Flashing; }
bool hvExternalProcesses::NotifierReported(int i) const { return IsNotifier(i) && slots_[size_t(i)].Reported; }
qint64 hvExternalProcesses::NotifierPid(int i) const { return IsNotifier(i) ? slots_[size_t(i)].Pid : 0; }

void hvExternalProcesses::sendToNotifier(int i, const QByteArray& message, bool* delivered)
{
    const sSlot& s = slots_[size_t(i)];
    qint32 answer = 0;
    // Taken only when the program says so: a program that did not understand keeps its old state.
    const bool ok = s.Reported && s.Pid > 0
        && SendCopyData(notifier::NotifierWindowName(s.Pid), ChannelToken, 0, message, &answer, kNotifierAnswerMs)
        && answer == 1;
    if (delivered)
        *delivered = ok;
}

void hvExternalProcesses::SetNotifierFlashing(int i, bool flash)
{
    if (!IsNotifier(i))
        return;
    sSlot& s = slots_[size_t(i)];
    const bool changed = s.Flashing != flash;
    s.Flashing = flash;
    if (!s.Reported || (s.ProgramFlashing == flash && !s.FlashUnsure))
        return;
    // A new wish earns a fresh set of retries; a repeat of the one still pending waits for them.
    if (changed || !s.Retry || !s.Retry->isActive()) {
        s.RetriesLeft = kNotifierRetries;
        sendUnconfirmed(i);
    }
}

void hvExternalProcesses::sendUnconfirmed(int i)
{
    if (!IsNotifier(i))
        return;
    sSlot& s = slots_[size_t(i)];
    // An ended notifier (emptied custom data) and one that has not reported take nothing.
    if (!s.Reported || s.CustomData.isEmpty())
        return;
    if (s.Retry)
        s.Retry->stop();
    // Taken only when the program says so: a program that did not answer in time (or at all)
    // keeps its old state here, and the change goes again below.
    if (s.Flashing != s.ProgramFlashing || s.FlashUnsure) {
        const bool flash = s.Flashing;
        bool ok = false;
        sendToNotifier(i, notifier::CodeMessage(flash ? notifier::WM_NOTIFIER_FLASH : notifier::WM_NOTIFIER_STOP_FLASH),
                       &ok);
        s.FlashUnsure = !ok;
        if (ok)
            s.ProgramFlashing = flash;
    }
    if (s.Caption != s.ProgramCaption || s.CaptionUnsure) {
        const QString caption = s.Caption;
        bool ok = false;
        sendToNotifier(i, notifier::CaptionMessage(caption), &ok);
        s.CaptionUnsure = !ok;
        if (ok)
            s.ProgramCaption = caption;
    }
    if ((!s.FlashUnsure && !s.CaptionUnsure) || s.RetriesLeft <= 0)
        return;
    --s.RetriesLeft;
    if (!s.Retry) {
        s.Retry = new QTimer(s.Process);
        s.Retry->setSingleShot(true);
        QProcess* process = s.Process;
        QObject::connect(s.Retry, &QTimer::timeout, process, [this, i, process] { retryUnconfirmed(i, process); });
    }
    s.Retry->start(kNotifierRetryMs);
}

void hvExternalProcesses::retryUnconfirmed(int i, QProcess* process)
{
    // The slot may hold another program by now, or none.
    if (slots_[size_t(i)].Process == process)
        sendUnconfirmed(i);
}

void hvExternalProcesses::EndNotifier(int i)
{
    if (!IsNotifier(i))
        return;
    sSlot& s = slots_[size_t(i)];
    s.CustomData.clear();
    if (s.Retry)
        s.Retry->stop();
    bool ok = false;
    sendToNotifier(i, notifier::CodeMessage(notifier::NOTIFIER_QUIT), &ok);
    if (!ok && s.Process)
        s.Process->terminate();
}

void hvExternalProcesses::EndNotifiersOfKind(quint8 kind, const std::array<bool, kSlots>& kept)
{
    for (int slot = 0; slot < kSlots; ++slot) {
        if (kept[size_t(slot)] || !IsNotifier(slot))
            continue;
        const QByteArray& custom = slots_[size_t(slot)].CustomData;
        if (!custom.isEmpty() && quint8(custom[0]) == kind)
            EndNotifier(slot);
    }
}

void hvExternalProcesses::SendScreenRequestState(const QString& viewerName, quint8 state)
{
    const int i = FindNotifier(notifier::ScreenRequestCustomData(viewerName));
    if (i >= 0 && slots_[size_t(i)].Reported)
        sendToNotifier(i, notifier::ScreenRequestStateMessage(state));
}

void hvExternalProcesses::NotifierStarted(const QByteArray& custom, quint32 pid)
{
    const int i = FindNotifier(custom);
    if (i < 0 || slots_[size_t(i)].Pid != qint64(pid) || pid == 0)
        return;
    sSlot& s = slots_[size_t(i)];
    s.Reported = true;
    // A change of mind between the start and this report reaches the program now.
    if (s.Flashing != s.ProgramFlashing || s.Caption != s.ProgramCaption) {
        s.RetriesLeft = kNotifierRetries;
        sendUnconfirmed(i);
    }
}

void hvExternalProcesses::SetNotifierCaption(int i, const QString& caption)
{
    if (!IsNotifier(i))
        return;
    sSlot& s = slots_[size_t(i)];
    const bool changed = s.Caption != caption;
    s.Caption = caption;
    // Only a change is sent: the caption follows every block of a transfer, its text far less
    // often. The same text again while one is pending leaves it to the retries.
    if (!s.Reported || (s.ProgramCaption == caption && !s.CaptionUnsure))
        return;
    if (changed || !s.Retry || !s.Retry->isActive()) {
        s.RetriesLeft = kNotifierRetries;
        sendUnconfirmed(i);
    }
}

QString hvExternalProcesses::NotifierCaption(int i) const
{
    return IsNotifier(i) ? slots_[size_t(i)].Caption : QString();
}

bool hvExternalProcesses::NotifierProgramFlashing(int i) const
{
    return IsNotifier(i) && slots_[size_t(i)].ProgramFlashing;
}

QString hvExternalProcesses::NotifierProgramCaption(int i) const
{
    return IsNotifier(i) ? slots_[size_t(i)].ProgramCaption : QString();
}

void hvExternalProcesses::NotifierClosed(const QByteArray& custom)
{
    const int i = FindNotifier(custom);
    if (i >= 0)
        slots_[size_t(i)].NoRelay = true;
}

int hvExternalProcesses::RunningCount() const
{
    int n = 0;
    for (const sSlot& s : slots_)
        n += s.Process != nullptr;
    return n;
}

void hvExternalProcesses::Cleanup()
{
    // Every started program is asked to end, and given a moment to; one that is still running
    // then (busy, or deaf to the request) is ended. Each process object goes with its program, so
    // nothing of it outlives the client and no program is left behind unreaped. Nothing is relayed.
    std::vector<QProcess*> started;
    for (sSlot& s : slots_) {
        if (!s.Process)
            continue;
        s.Process->disconnect();
        if (s.Retry)
            s.Retry->stop();
        started.push_back(s.Process);
        s = sSlot();
    }
    for (QProcess* process : started)
        process->terminate();
    const QDeadlineTimer asked(kEndWaitMs);
    for (QProcess* process : started) {
        if (process->state() != QProcess::NotRunning && !process->waitForFinished(int(asked.remainingTime()))) {
            process->kill();
            process->waitForFinished(kEndWaitMs);
        }
        delete process;
    }
    // Those whose programs ended just before, still waiting to go.
    processOwner.reset();
}

int hvExternalProcesses::ProcessObjects() const
{
    return processOwner ? int(processOwner->children().size()) : 0;
}
