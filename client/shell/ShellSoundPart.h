#pragma once
#include <QString>
#include "client/shell/EventSound.h"
#include <cstdint>
#include "client/parts/Links.h"

class TfChatClient;

// The main form's members for event sounds: whether a sound plays, and playing it.
class ShellSoundPart : public hvLinks {
public:
    void PlayEventSound(EventSound sound, const QString& channel, SoundSwitch soundSwitch = SoundSwitch::Obeyed);
    bool PlayUserSound(const QString& userName, const QString& address, int slot);
    void PlaySoundFile(const QString& path);
    void mpSoundsMP3Notify();
    void N14Click();

    bool Mp3Playing = false;
    uint32_t LastUserEventSoundTick = 0;
    uint32_t LastActivationSoundTick = 0;

public:
    ShellSoundPart();
    ~ShellSoundPart();

};

