#include "platform/Processes.h"
#include "platform/SessionBus.h"

#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>

#include <cerrno>
#include <csignal>

bool StartProgram(const QString& program, const QStringList& arguments, const QString& workingFolder,
                  qint64* pid, const QByteArray& channelToken)
{
    QProcess p;
    p.setProgram(program);
    p.setArguments(arguments);
    if (!workingFolder.isEmpty())
        p.setWorkingDirectory(workingFolder);
    QProcessEnvironment env = StartedProgramEnvironment();
    if (!channelToken.isEmpty())
        env.insert(QStringLiteral("HALVENOR_CHANNEL_TOKEN"), QString::fromLatin1(channelToken));
    p.setProcessEnvironment(env);
    return p.startDetached(pid);
}

bool ProcessIsRunning(qint64 pid)
{
    if (pid <= 0)
        return false;
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

QString ProcessExecutablePath(qint64 pid)
{
    if (pid <= 0)
        return QString();
    return QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(pid));
}
