#pragma once

// The running client's sounds as windows play them. A window that only plays a sound includes
// this header and not the sound part, so that a change to how the parts link up does not
// rebuild it. These reach the program's main form: call them only while it exists.

#include <QString>

#include "client/shell/EventSound.h"

void PlayClientEventSound(EventSound sound, const QString& channel, SoundSwitch soundSwitch = SoundSwitch::Obeyed);
// A sound file (WAV or MP3) as the settings' preview plays it; an empty path stops the MP3.
void PlayClientSoundFile(const QString& path);
// Whether an MP3 is playing now.
bool ClientMp3Playing();
