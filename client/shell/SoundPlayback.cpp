#include "client/shell/SoundPlayback.h"

#include <QCoreApplication>
#include <QUrl>

#ifdef HALVENOR_HAVE_MULTIMEDIA
#include <QAudioDevice>
#include <QAudioOutput>
#include <QCoreApplication>
#include <QMediaDevices>
#include <QMediaPlayer>
#include <QSoundEffect>
#endif

#include <memory>

namespace soundplayback {
namespace {

Hook& hook()
{
    static Hook h;
    return h;
}

#ifdef HALVENOR_HAVE_MULTIMEDIA
struct Players {
    std::unique_ptr<QSoundEffect> wav;
    std::unique_ptr<QMediaPlayer> mp3;
    std::unique_ptr<QAudioOutput> output;
};
Players& players()
{
    static Players p;
    // Qt Multimedia keeps the effects' samples in a global of its own, which is gone by the time
    // this static is destroyed at process exit: freeing an effect then writes into freed memory.
    // The players are therefore freed with the application object.
    static const bool freedWithApplication = [] {
        qAddPostRoutine([] {
            Players& q = players();
            q.wav.reset();
            q.mp3.reset();
            q.output.reset();
        });
        return true;
    }();
    Q_UNUSED(freedWithApplication);
    return p;
}

// Whether the machine has somewhere to play to. Asked once, not for every sound: each effect
// or player started without a device has the sound system complain again. The answer is asked
// anew when the system reports that its outputs changed (a headset plugged in).
enum class DeviceAnswer { Unknown, Present, Absent };
DeviceAnswer& deviceAnswer()
{
    static DeviceAnswer answer = DeviceAnswer::Unknown;
    return answer;
}

bool outputPresent()
{
    static bool watching = false;
    QCoreApplication* app = QCoreApplication::instance();
    if (!watching && app) {
        watching = true;
        // Owned by the application, so that it goes before the sound system does.
        auto* devices = new QMediaDevices(app);
        QObject::connect(devices, &QMediaDevices::audioOutputsChanged, devices,
                         [] { deviceAnswer() = DeviceAnswer::Unknown; });
    }
    DeviceAnswer& answer = deviceAnswer();
    if (answer == DeviceAnswer::Unknown)
        answer = QMediaDevices::audioOutputs().isEmpty() ? DeviceAnswer::Absent : DeviceAnswer::Present;
    return answer == DeviceAnswer::Present;
}
#endif

}  // namespace

void SetHook(Hook h) { hook() = std::move(h); }

void PlayWav(const QString& path)
{
    if (hook()) {
        hook()(Request::Wav, path);
        return;
    }
#ifdef HALVENOR_HAVE_MULTIMEDIA
    if (!outputPresent())
        return;
    Players& p = players();
    // A new effect for every sound, so that a sound still playing is cut the way the system's
    // asynchronous playback cuts it.
    p.wav = std::make_unique<QSoundEffect>();
    p.wav->setSource(QUrl::fromLocalFile(path));
    p.wav->play();
#else
    Q_UNUSED(path);
#endif
}

void PlayMp3(const QString& path, std::function<void()> finished)
{
    if (hook()) {
        hook()(Request::Mp3, path);
        return;
    }
#ifdef HALVENOR_HAVE_MULTIMEDIA
    if (!outputPresent())
        return;
    Players& p = players();
    if (!p.mp3) {
        p.mp3 = std::make_unique<QMediaPlayer>();
        p.output = std::make_unique<QAudioOutput>();
        p.mp3->setAudioOutput(p.output.get());
    }
    QObject::disconnect(p.mp3.get(), &QMediaPlayer::mediaStatusChanged, nullptr, nullptr);
    QObject::connect(p.mp3.get(), &QMediaPlayer::mediaStatusChanged, p.mp3.get(), [finished](QMediaPlayer::MediaStatus s) {
        if (s == QMediaPlayer::EndOfMedia && finished)
            finished();
    });
    p.mp3->setSource(QUrl::fromLocalFile(path));
    p.mp3->play();
#else
    Q_UNUSED(path);
    Q_UNUSED(finished);
#endif
}

void StopAll()
{
    if (hook()) {
        hook()(Request::Stop, QString());
        return;
    }
#ifdef HALVENOR_HAVE_MULTIMEDIA
    Players& p = players();
    if (p.wav)
        p.wav->stop();
    if (p.mp3) {
        p.mp3->stop();
        p.mp3->setSource(QUrl());
    }
#endif
}

}  // namespace soundplayback
