#pragma once

// The program's eleven event sounds, numbered as their files are kept in EventSoundPaths and
// their switches in sMainSettingsRecord::SoundEvents (the activation request has a switch of its
// own, which its callers read).
enum class EventSound : int {
    Messages = 0,           // a personal message or a channel invitation
    CaretRet = 1,           // an own message sent
    ChatRet = 2,            // a channel message
    ChatRetPriv = 3,        // a private chat message
    UserIn = 4,             // a user joined a channel
    UserOut = 5,            // a user left a channel
    Changes = 6,            // an action message or a channel event line
    JoinChan = 7,           // a channel window opened
    Files = 8,              // an incoming file offer
    RingIn = 9,             // an incoming call rings
    ActivationRequest = 10  // a registration request waits for an administrator
};

// Whether the sound's own switch in the settings is obeyed. The settings dialog's test button
// plays a sound even when its switch is off.
enum class SoundSwitch { Obeyed, Overridden };
