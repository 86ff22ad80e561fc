#pragma once
// Starting the scripted client of the transfer and call tests (halvenor-e2e-media) as a process
// of its own: each user gets a profile folder whose network settings name ports of his own (two
// clients on one machine cannot both take the default ones) and a home folder of his own (where
// received files go), and the test sound devices.
#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTcpServer>
#include <QUdpSocket>

#include <initializer_list>

#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPeer.h"

namespace e2emedia {

struct ClientRun {
    QString name;
    QString profile;  // ends with "/"
    QString home;
    QProcess process;
    QByteArray output;
    // An X display to show the client on (xcb); empty: offscreen.
    QString display;
    // Set in the client's environment after the defaults (a camera, say).
    QMap<QString, QString> environment;
    // Runs the program through this command (a program and its first arguments; another user's
    // setpriv, say); empty: the program itself.
    QStringList runAs;
};

inline quint16 FreeTcpPort()
{
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost, 0);
    return probe.serverPort();
}

inline quint16 FreeUdpPort()
{
    QUdpSocket probe;
    probe.bind(QHostAddress::LocalHost, 0);
    return probe.localPort();
}

// Makes the user's folders under base; false when they cannot be written. The UDP media port
// written into his network settings is udpPort, or a free one when it is 0.
inline bool PrepareClient(ClientRun& run, const QString& base, const QString& name, quint16 udpPort = 0)
{
    run.name = name;
    run.profile = base + QLatin1Char('/') + name + QStringLiteral("/profile/");
    run.home = base + QLatin1Char('/') + name + QStringLiteral("/home");
    if (!QDir().mkpath(run.profile + QStringLiteral("Config")) || !QDir().mkpath(run.home))
        return false;
    QFile ini(run.profile + QStringLiteral("Config/Network.ini"));
    if (!ini.open(QIODevice::WriteOnly))
        return false;
    const QByteArray text = "[Main]\r\nClient_TCP_port=" + QByteArray::number(FreeTcpPort()) + "\r\nClient_UDP_port="
                            + QByteArray::number(udpPort != 0 ? udpPort : FreeUdpPort()) + "\r\n";
    return ini.write(text) == text.size();
}

// Starts a scripted client program with its arguments, in the user's own folders.
inline void StartProgram(ClientRun& run, const QString& programName, const QStringList& arguments)
{
    const QString program = testenv::programFolder() + programName;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (run.display.isEmpty()) {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    } else {
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("DISPLAY"), run.display);
        // The desktop bus the toolkit asks for on a display leads nowhere: the test program's
        // own environment says so (SetTestProgramEnvironment), and the client inherits it.
    }
    env.insert(QStringLiteral("HALVENOR_AUDIO"), QStringLiteral("test"));
    env.insert(QStringLiteral("HOME"), run.home);
    env.remove(QStringLiteral("XDG_CONFIG_HOME"));
    env.remove(QStringLiteral("XDG_DATA_HOME"));
    env.remove(QStringLiteral("HALVENOR_PROGRAM_FOLDER"));
    for (auto it = run.environment.cbegin(); it != run.environment.cend(); ++it)
        env.insert(it.key(), it.value());
    run.process.setProcessEnvironment(env);
    run.process.setProcessChannelMode(QProcess::MergedChannels);
    QObject::connect(&run.process, &QProcess::readyRead, [&run] { run.output += run.process.readAll(); });
    if (run.runAs.isEmpty())
        run.process.start(program, arguments);
    else
        run.process.start(run.runAs.first(), run.runAs.mid(1) + QStringList{program} + arguments);
    if (!run.process.waitForStarted(10000))
        run.output += "not started";
}

// Starts the scripted client of transfers and calls: server address, own name, partner, profile,
// then the role's words.
inline void StartClient(ClientRun& run, const QString& server, const QString& partner, const QStringList& role)
{
    StartProgram(run, QStringLiteral("halvenor-e2e-media"), QStringList{server, run.name, partner, run.profile} + role);
}

// Waits until every run ended; one still running after the time is killed (false).
inline bool WaitEnded(std::initializer_list<ClientRun*> runs, int timeoutMs = 90000)
{
    const bool ended = testpeer::PumpUntil(
        [&] {
            for (ClientRun* r : runs)
                if (r->process.state() != QProcess::NotRunning)
                    return false;
            return true;
        },
        timeoutMs);
    for (ClientRun* r : runs) {
        if (r->process.state() != QProcess::NotRunning) {
            r->process.kill();
            r->process.waitForFinished(5000);
        }
        r->output += r->process.readAll();
    }
    return ended;
}

inline bool EndedClean(const ClientRun& r)
{
    return r.process.exitStatus() == QProcess::NormalExit && r.process.exitCode() == 0
           && r.output.contains(r.name.toUtf8() + ": all steps done");
}

// The text after "<name>: <start>" on the first line that has it; a null string when none.
inline QString LineAfter(const ClientRun& r, const QString& start)
{
    const QString prefix = r.name + QStringLiteral(": ") + start;
    for (const QString& line : QString::fromUtf8(r.output).split(QLatin1Char('\n')))
        if (line.startsWith(prefix))
            return line.mid(prefix.size()).trimmed();
    return QString();
}

inline std::string BothOutputs(const ClientRun& a, const ClientRun& b)
{
    return (a.name + QStringLiteral(":\n") + QString::fromUtf8(a.output) + QStringLiteral("\n") + b.name
            + QStringLiteral(":\n") + QString::fromUtf8(b.output))
        .toStdString();
}

// Whether the client of that run printed that line (its name, a colon, the line).
inline bool Said(const ClientRun& run, const QString& line)
{
    return QString::fromUtf8(run.output).split(QLatin1Char('\n')).contains(run.name + QStringLiteral(": ") + line);
}

}  // namespace e2emedia
