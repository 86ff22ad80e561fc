// The audio layer on the system's real devices, for a test that runs it against a private sound
// server whose default output is a null sink and whose default input is that sink's monitor:
//
//     halvenor-audio-loop <frequency Hz> <amplitude>
//
// It plays the tone through the call playback (one talker, 160 ms chunks fed as a peer's voice
// arrives) and records the default input through the microphone object at the same time until
// about a second and a half of sound came back (eight seconds at most), then
// prints each recorded 50 ms stretch that carries sound ("recorded: <Hz> <rms>") and how many
// there were ("recorded <n>"). Problems are printed as "audio loop failed: ..." with exit code 1.
// The process has its own sound-server connection (Qt Multimedia keeps one per process), so the
// test starting it chooses the server by the environment.
//
//     halvenor-audio-loop devices <cache folder>
//
// puts the media framework's cache into the folder as the client puts it into its profile, asks
// the system for its sound devices and cameras and prints how many there are ("devices: <inputs>
// <outputs> <cameras>").
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include <cstdio>

#include "platform/AudioCapture.h"
#include "platform/AudioDevices.h"
#include "platform/Camera.h"
#include "platform/DirectSoundOut.h"
#include "platform/MultimediaModule.h"
#include "tests/support/ToneAnalysis.h"

namespace {

constexpr int kRate = 32000;
constexpr int kChunkSamples = 5120;  // 160 ms
constexpr int kStretchBytes = 3200;  // 50 ms of 16-bit samples
// Playing goes on until this many stretches with sound came back (a second and a half), or
// for at most the time after it: a sound server may take a while to start a recording.
constexpr int kWantedStretches = 32;
constexpr int kLongestRunMs = 8000;

int failed(const char* what)
{
    std::printf("audio loop failed: %s\n", what);
    std::fflush(stdout);
    return 1;
}

// One chunk of the tone, continuing its phase from the chunks before.
QByteArray toneChunk(double frequency, int amplitude, int index)
{
    const QByteArray whole = tone::Make(frequency, amplitude, kRate, kChunkSamples * (index + 1));
    return whole.right(kChunkSamples * 2);
}

}  // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = QCoreApplication::arguments();
    if (args.size() == 3 && args[1] == QLatin1String("devices")) {
        SetMultimediaCacheFolder(args[2]);
        std::printf("devices: %d %d %d\n", int(AudioInputDevices(AudioBackend::System).size()),
                    int(AudioOutputDevices(AudioBackend::System).size()), int(CameraDevices(CameraBackend::System).size()));
        std::fflush(stdout);
        return 0;
    }
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: halvenor-audio-loop frequency amplitude\n");
        return 2;
    }
    const double frequency = args[1].toDouble();
    const int amplitude = args[2].toInt();
    if (AudioOutputDevices(AudioBackend::System).isEmpty())
        return failed("no output device");
    if (AudioInputDevices(AudioBackend::System).isEmpty())
        return failed("no input device");

    QByteArray recorded;
    AudioCapture microphone(AudioBackend::System);
    QObject::connect(&microphone, &AudioCapture::BufferFilled, [&](const QByteArray& pcm) { recorded += pcm; });
    if (!microphone.Open(QByteArray(), kRate, 16, 1280))
        return failed("the input device does not open");

    hvDirectSoundOut speakers(AudioBackend::System);
    int sent = 0;
    bool refused = false;
    QTimer feed;
    feed.setTimerType(Qt::PreciseTimer);
    feed.setInterval(kChunkSamples * 1000 / kRate);
    QObject::connect(&feed, &QTimer::timeout, [&] {
        // A chunk that finds both halves waiting is dropped, as a peer's late voice would be.
        if (!speakers.QueueChunk(0, toneChunk(frequency, amplitude, sent), kRate, 16) && speakers.Failed())
            refused = true;
        ++sent;
    });
    feed.start();
    QObject::connect(&feed, &QTimer::timeout, [&] {
        if (refused) {
            feed.stop();
            app.exit(1);
        }
    });
    QTimer enough;
    enough.setInterval(100);
    QObject::connect(&enough, &QTimer::timeout, [&] {
        if (tone::SoundBlocks(recorded, kStretchBytes).size() >= kWantedStretches)
            app.exit(0);
    });
    enough.start();
    QTimer::singleShot(kLongestRunMs, &app, [&] { app.exit(0); });
    // The first chunk at once, the way the first datagram of a call starts playback.
    speakers.QueueChunk(0, toneChunk(frequency, amplitude, sent++), kRate, 16);
    if (speakers.Failed())
        return failed("the output device does not open");
    if (app.exec() != 0)
        return failed("the output device failed while playing");
    feed.stop();
    const QByteArray device = speakers.OpenedDevice();
    speakers.CloseAll();
    microphone.Close();

    const QList<QByteArray> stretches = tone::SoundBlocks(recorded, kStretchBytes);
    std::printf("played on %s\n", device.constData());
    // The first and the last stretch with sound may hold the edges of the tone.
    for (qsizetype i = 1; i + 1 < stretches.size(); ++i)
        std::printf("recorded: %.1f %.1f\n", tone::Frequency(stretches[i], kRate), tone::Rms(stretches[i]));
    std::printf("recorded %d of %d bytes\n", int(std::max<qsizetype>(0, stretches.size() - 2)), int(recorded.size()));
    std::fflush(stdout);
    return 0;
}
