/*
 * Decides whether a client sound may be heard and hands its file to soundplayback. Event sounds
 * pass a chain of gates before their path is looked up by event number; user sounds are searched
 * for by name under the data folder and go through PlaySoundFile. The free functions at the end
 * forward to the main form's part, so they are for use while that form exists.
 */
#include "client/shell/ShellSoundPart.h"
#include "client/shell/EventSoundPlaying.h"
#include "client/parts/UserListOptions.h"
#include "client/parts/OwnAccount.h"
#include "client/parts/FormFacts.h"
#include "client/parts/ShellSurface.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "client/foundation/text/FileHelpers.h"
#include "client/shell/SoundPlayback.h"
#include "client/parts/FormWindows.h"
#include "platform/TickCount.h"
#include "client/parts/ChatSurface.h"

#include <QFileInfo>

ShellSoundPart::ShellSoundPart() = default;
ShellSoundPart::~ShellSoundPart() = default;


void ShellSoundPart::PlayEventSound(EventSound sound, const QString& channel, SoundSwitch soundSwitch)
{
    hvLinks& c = links();
    if (!c.ownAccount().AccountSoundsOn() || c.chatSurface().ReplayingSavedMessages())
        return;
    // The window's own sound mode decides; without one the program-wide switch does.
    if (!c.chatSurface().WindowSoundsOn(channel))
        return;
    const int kind = int(sound);
    const bool obeyed = soundSwitch == SoundSwitch::Obeyed;
    // A caller that does not pass Obeyed skips the per-event setting and the burst limit below,
    // but not the account and window gates above.
    if (obeyed && kind >= 0 && kind < sMainSettingsRecord::SoundEventCount && !c.mainSettings().Values().SoundEvents[kind])
        return;
    const uint32_t now = GetTickCount();
    // Joins, leaves and changes come in bursts; a played test sound does not count towards them.
    if (obeyed && (sound == EventSound::UserIn || sound == EventSound::UserOut || sound == EventSound::Changes)) {
        // The three kinds share one tick, so a leave 50 ms after a join is silent. Unsigned
        // subtraction survives the counter's wrap: from 0xFFFFFFF0 to 0x20 gives 48. A refused
        // sound does not move the tick, so a steady stream is still heard.
        if (uint32_t(now - LastUserEventSoundTick) < 100)
            return;
        LastUserEventSoundTick = now;
    }
    if (sound == EventSound::ActivationRequest) {
        // Zero means none has played yet; without that test a request in the counter's first
        // second would be dropped.
        if (LastActivationSoundTick != 0 && uint32_t(now - LastActivationSoundTick) < 1000)
            return;
        LastActivationSoundTick = now;
    }
    if (kind < 0 || kind >= c.formFacts().EventSoundPaths.size())
        return;
    soundplayback::PlayWav(c.formFacts().EventSoundPaths[kind]);
}

bool ShellSoundPart::PlayUserSound(const QString& userName, const QString& address, int slot)
{
    hvLinks& c = links();
    if (!c.mainSettings().Values().Sounds || !c.ownAccount().AccountSoundsOn())
        return false;
    const QString base = c.userLists().UserSoundName(userName, address, slot);
    if (base.isEmpty())
        return false;
    const QString folder = c.formFacts().DataFolder + QStringLiteral("Config/Sounds/");
    // The order matters: when both files exist, the .wav one is played.
    for (const char* ext : {".wav", ".mp3"}) {
        const QString path = folder + base + QLatin1String(ext);
        if (QFileInfo(path).isFile()) {
            PlaySoundFile(path);
            return true;
        }
    }
    return false;
}

void ShellSoundPart::PlaySoundFile(const QString& path)
{
    // An empty path is the request to stop everything, as N14Click uses it.
    if (path.isEmpty()) {
        Mp3Playing = false;
        soundplayback::StopAll();
        return;
    }
    const QString ext = GetNormalisedExtension(path);
    if (ext == QLatin1String("wav")) {
        soundplayback::PlayWav(path);
    } else if (ext == QLatin1String("mp3")) {
        Mp3Playing = false;
        // The callback holds this object's address, so the part has to outlive the playback it
        // starts.
        soundplayback::PlayMp3(path, [this] { mpSoundsMP3Notify(); });
        Mp3Playing = true;
    }
}

void ShellSoundPart::mpSoundsMP3Notify() { Mp3Playing = false; }

void ShellSoundPart::N14Click()
{
    hvLinks& c = links();
    c.mainSettings().Store().Set(&sMainSettingsRecord::Sounds, !c.mainSettings().Values().Sounds);
    // A settings dialog shows the switch from the settings whenever it opens.
    if (hvSettingsWindow* options = MadeSettingsWindow())
        options->ShowSoundsSwitch(c.mainSettings().Values().Sounds);
    c.mainSettings().Save();
    // Switching sounds off also silences what is playing now; switching them on starts nothing.
    if (!c.mainSettings().Values().Sounds)
        PlaySoundFile(QString());
}

void PlayClientEventSound(EventSound sound, const QString& channel, SoundSwitch soundSwitch)
{
    hvLinks::OfMainForm()->sounds().PlayEventSound(sound, channel, soundSwitch);
}
void PlayClientSoundFile(const QString& path) { hvLinks::OfMainForm()->sounds().PlaySoundFile(path); }
bool ClientMp3Playing() { return hvLinks::OfMainForm()->shellSoundPart().Mp3Playing; }
