// The audio layer on real devices: a private sound server (pulseaudio, started here as the
// current user with its socket in a temporary folder) offers a null sink as the default output
// and what that sink plays as the default input. halvenor-audio-loop, a process of its own, plays a
// tone through the call playback and records it back through the microphone object; the tone it
// recorded must have the frequency and level it was played with. Without pulseaudio the test is
// skipped. Without any sound server, asking for the devices prints nothing and the media
// framework's cache goes where the client puts it.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <cmath>

#include "platform/MultimediaModule.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestPeer.h"

namespace {

// A pulseaudio of the test's own; stopped when the object goes.
class PrivateSoundServer {
public:
    bool Start(const QString& program, const QString& folder)
    {
        socket = folder + QStringLiteral("/native");
        const QString script = folder + QStringLiteral("/server.pa");
        QFile f(script);
        if (!f.open(QIODevice::WriteOnly))
            return false;
        // The recording device is the sink's monitor seen through a plain source: device lists
        // leave monitors out.
        f.write("load-module module-null-sink sink_name=loop rate=32000 channels=1\n"
                "load-module module-remap-source source_name=loopback master=loop.monitor channels=1 rate=32000\n"
                "load-module module-native-protocol-unix auth-anonymous=1 socket=" + socket.toUtf8() + "\n"
                "set-default-sink loop\n"
                "set-default-source loopback\n");
        f.close();
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        // Its own home and runtime folder: no cookie, configuration or socket of the user's
        // session is read or touched.
        env.insert(QStringLiteral("HOME"), folder);
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), folder);
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), folder + QStringLiteral("/config"));
        env.remove(QStringLiteral("PULSE_SERVER"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::MergedChannels);
        // -n: no default script; the server also runs as root (CI) without --system.
        process.start(program, {QStringLiteral("-n"), QStringLiteral("--daemonize=no"), QStringLiteral("--exit-idle-time=-1"),
                                QStringLiteral("--disallow-exit"), QStringLiteral("--use-pid-file=no"),
                                QStringLiteral("--realtime=no"), QStringLiteral("--high-priority=no"),
                                QStringLiteral("-F"), script});
        if (!process.waitForStarted(5000))
            return false;
        return testpeer::PumpUntil([&] { return QFileInfo::exists(socket) || process.state() == QProcess::NotRunning; }, 10000)
               && process.state() == QProcess::Running;
    }
    ~PrivateSoundServer()
    {
        if (process.state() == QProcess::NotRunning)
            return;
        process.terminate();
        if (!process.waitForFinished(3000)) {
            process.kill();
            process.waitForFinished(3000);
        }
    }
    QString Log() { return QString::fromUtf8(process.readAll()); }

    QProcess process;
    QString socket;
};

}  // namespace

TEST(AudioDevicePath, AToneThroughTheRealPlaybackComesBackThroughTheRealRecording)
{
    const QString pulseaudio = QStandardPaths::findExecutable(QStringLiteral("pulseaudio"));
    if (pulseaudio.isEmpty())
        GTEST_SKIP() << "pulseaudio is not installed: the real sound device path is not tried";
    const QString program = testenv::programFolder() + QStringLiteral("halvenor-audio-loop");
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
    // A short path: the server's socket path must fit a socket address.
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/hvpa-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    PrivateSoundServer server;
    ASSERT_TRUE(server.Start(pulseaudio, dir.path())) << server.Log().toStdString();

    QProcess loop;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + server.socket);
    env.insert(QStringLiteral("HOME"), dir.path());
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    env.remove(QStringLiteral("HALVENOR_AUDIO"));
    loop.setProcessEnvironment(env);
    loop.setProcessChannelMode(QProcess::MergedChannels);
    const double frequency = 800.0;
    const int amplitude = 9000;
    loop.start(program, {QString::number(frequency), QString::number(amplitude)});
    ASSERT_TRUE(loop.waitForStarted(5000));
    const bool ended = testpeer::PumpUntil([&] { return loop.state() == QProcess::NotRunning; }, 20000);
    if (!ended) {
        loop.kill();
        loop.waitForFinished(3000);
    }
    const QString output = QString::fromUtf8(loop.readAll());
    ASSERT_TRUE(ended) << output.toStdString();
    ASSERT_EQ(loop.exitCode(), 0) << output.toStdString() << server.Log().toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("played on loop"))) << "the null sink is the device played on\n"
                                                                  << output.toStdString();

    // The stretches recorded between the tone's edges hold the tone as it was played. The null
    // sink takes the sound in real time: on a machine busy with other work one late write can
    // leave a short gap (the sound server plays silence then), so one stretch in ten may miss;
    // a path that plays nothing, or plays the tone wrong, misses them all.
    int stretches = 0;
    int holding = 0;
    QStringList missed;
    const double rms = amplitude / std::sqrt(2.0);
    for (const QString& line : output.split(QLatin1Char('\n'))) {
        if (!line.startsWith(QStringLiteral("recorded: ")))
            continue;
        const QStringList figures = line.mid(10).trimmed().split(QLatin1Char(' '));
        ASSERT_EQ(figures.size(), 2) << line.toStdString();
        ++stretches;
        if (std::abs(figures[0].toDouble() - frequency) <= 15.0 && std::abs(figures[1].toDouble() - rms) <= rms * 0.2)
            ++holding;
        else
            missed.append(line);
    }
    EXPECT_GE(holding * 10, stretches * 9) << missed.join(QLatin1Char('\n')).toStdString();
    // The program plays until 32 stretches came back; the edges are left out of the figures.
    EXPECT_GE(stretches, 30) << output.toStdString();
}

// Without a sound server (the one named is not there) the system backend has no sound devices,
// and asking for them prints nothing about the missing server; the media framework behind it
// keeps its cache in the folder the client gives it in its profile, and nothing is written into
// the home folder's cache.
TEST(AudioDevicePath, WithoutASoundServerNothingIsPrintedAndTheMediaCacheStaysInTheProfile)
{
    const QString program = testenv::programFolder() + QStringLiteral("halvenor-audio-loop");
    ASSERT_TRUE(QFile::exists(program)) << program.toStdString();
    QTemporaryDir dir(QDir::tempPath() + QStringLiteral("/hvmm-XXXXXX"));
    ASSERT_TRUE(dir.isValid());
    const QString home = dir.filePath(QStringLiteral("home"));
    const QString cache = dir.filePath(QStringLiteral("profile/Cache/Media/"));
    ASSERT_TRUE(QDir().mkpath(home));
    QProcess devices;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("PULSE_SERVER"), QStringLiteral("unix:") + dir.filePath(QStringLiteral("no-server")));
    env.insert(QStringLiteral("HOME"), home);
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    for (const char* name : {"XDG_CACHE_HOME", "GST_REGISTRY", "GST_REGISTRY_1_0", "HALVENOR_AUDIO", "HALVENOR_CAMERA"})
        env.remove(QLatin1String(name));
    devices.setProcessEnvironment(env);
    devices.setProcessChannelMode(QProcess::MergedChannels);
    devices.start(program, {QStringLiteral("devices"), cache});
    ASSERT_TRUE(devices.waitForStarted(5000));
    const bool ended = testpeer::PumpUntil([&] { return devices.state() == QProcess::NotRunning; }, 60000);
    if (!ended) {
        devices.kill();
        devices.waitForFinished(3000);
    }
    const QString output = QString::fromUtf8(devices.readAll());
    ASSERT_TRUE(ended) << output.toStdString();
    ASSERT_EQ(devices.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("devices: 0 0 "))) << "no sound devices without a server\n" << output.toStdString();
    EXPECT_FALSE(output.contains(QStringLiteral("pa_context_connect"))) << output.toStdString();
    EXPECT_FALSE(QFileInfo::exists(home + QStringLiteral("/.cache"))) << "written into the home folder's cache";
    EXPECT_TRUE(QFileInfo::exists(MultimediaCacheFile(cache))) << MultimediaCacheFile(cache).toStdString() << "\n"
                                                                 << output.toStdString();
}
