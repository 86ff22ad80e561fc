#include "client/shell/SoundPlayback.h"

#include "platform/MultimediaModule.h"

namespace soundplayback {
namespace {

Hook& hook()
{
    static Hook h;
    return h;
}

}  // namespace

void SetHook(Hook h) { hook() = std::move(h); }

// The players live in the multimedia module, loaded with the first sound: without it nothing
// plays, as on a machine without a sound device.
void PlayWav(const QString& path)
{
    if (hook()) {
        hook()(Request::Wav, path);
        return;
    }
    if (multimedia::Module* module = SystemMultimedia())
        module->PlayWav(path);
}

void PlayMp3(const QString& path, std::function<void()> finished)
{
    if (hook()) {
        hook()(Request::Mp3, path);
        return;
    }
    if (multimedia::Module* module = SystemMultimedia())
        module->PlayMp3(path, std::move(finished));
}

void StopAll()
{
    if (hook()) {
        hook()(Request::Stop, QString());
        return;
    }
    // Before the first sound there is nothing to stop, and no reason to load the players.
    if (multimedia::Module* module = LoadedSystemMultimedia())
        module->StopSounds();
}

}  // namespace soundplayback
