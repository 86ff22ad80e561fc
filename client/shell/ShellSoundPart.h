/*
 * Declares the part that gates and plays sounds, reached by other code through the hvSounds
 * interface.
 */
#pragma once
#include <QString>
#include "client/shell/EventSound.h"
#include "client/shell/Sounds.h"
#include <cstdint>
#include "client/parts/Links.h"

class TfChatClient;

// The main form's members for event sounds: whether a sound plays, and playing it.
class ShellSoundPart : public hvLinks, public hvSounds {
public:
    void PlayEventSound(EventSound sound, const QString& channel, SoundSwitch soundSwitch = SoundSwitch::Obeyed) override;
    bool PlayUserSound(const QString& userName, const QString& address, int slot) override;
    void PlaySoundFile(const QString& path) override;
    void mpSoundsMP3Notify();
    void N14Click();

    // True from the start of an MP3 until its end notification or a stop request; WAV playback
    // does not set it.
    bool Mp3Playing = false;
    uint32_t LastUserEventSoundTick = 0;
    // GetTickCount value in milliseconds; 0 until the first activation sound.
    uint32_t LastActivationSoundTick = 0;

public:
    ShellSoundPart();
    ~ShellSoundPart();

};

