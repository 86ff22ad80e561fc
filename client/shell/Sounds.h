#pragma once

#include <QString>

#include "client/shell/EventSound.h"

// The event and user sounds as the windows and features play them. The sound part implements it; a
// file that only plays sounds includes this header and not the part's.
class hvSounds {
public:
    virtual void PlayEventSound(EventSound sound, const QString& channel, SoundSwitch soundSwitch = SoundSwitch::Obeyed) = 0;
    // False when the user has no sound of his own in that slot (or it may not play now).
    virtual bool PlayUserSound(const QString& userName, const QString& address, int slot) = 0;
    virtual void PlaySoundFile(const QString& path) = 0;

protected:
    ~hvSounds() = default;
};

// What links.sounds() answers, for a file that reaches it through this header and
// not through the accessors' one (client/parts/Links.h), which every accessor added changes.
class hvLinks;
hvSounds& SoundsOf(const hvLinks& links);
