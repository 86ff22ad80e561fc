#pragma once

// The support objects of the program (the user and channel models, the graphics, the sound and
// video devices, the plug-ins ...) are globals, each defined in its owner's library. They are built
// in the one fixed order below, before any other global of the program, and destroyed in exactly
// the reverse order after all of them: that is the lifetime every subsystem relies on, and an
// order that did not depend on the order the libraries are linked in. A definition names its row:
//
//     hvChanVis ChanVis HV_SUPPORT_OBJECT(ChanVis);
//
// Rows whose object does not exist are kept so the order stays visible. A constinit row is built
// before any of them (nothing runs for it); its row orders only its destruction.
enum class hvSupportRow : int {
    MainGraphics = 1,          // hvGraphics (client/shell)
    ChanVis = 2,               // hvChanVis (client/chat)
    ChatUsers = 3,             // hvChatUsers, constinit (client/model)
    Accounts = 4,              // hvAccounts (client/accounts)
    IgnoreList = 5,            // hvIgnoreList (client/model)
    Channels = 6,              // hvChannels (client/model)
    UsersListMain = 7,         // none
    UsersListStat = 8,         // none
    UserListVideo = 9,         // hvUserListVideo (client/media)
    Smilies = 10,              // hvSmilies (client/chat)
    BtSmilies = 11,            // hvBtSmilies (client/shell)
    SmiliesPanelBorders = 12,  // hvBorders (client/shell)
    Plugins = 13,              // hvPluginsClass, constinit (client/extensions)
    ClientLogs = 14,           // hvClientLogs (client/chat)
    // (the conversations, hvConversations in client/model: right after ClientLogs, which they
    // write into)
    CallWaveIn = 15,           // hvWaveIn (client/media)
    CallPreprocess = 16,       // hvAudioPreprocess (client/media)
    ConferencePreprocess = 17, // hvAudioPreprocess (client/media)
    CallSoundOut = 18,         // hvDirectSoundOut (client/media)
    // (the decoders of call voice, hvSpeexDecoders in client/media: right after CallSoundOut,
    // beside the call playback they feed)
    ConferenceSoundOut = 19,   // hvDirectSoundOut (client/media)
    UdpRetryQueue = 20,        // none
    TrayPopupMessages = 21,    // none
    UserGroups = 22,           // hvUserGroups (client/model)
    UserPopupMenus = 23,       // none
    VideoConfCapture = 24,     // hvVideoConfCapture (client/media)
    VideoConfWaveIn = 25,      // hvVideoConfWaveIn (client/media)
    VideoConfAudioOut = 26,    // hvVideoConfAudioOut (client/media)
    ExternalProcesses = 27,    // hvExternalProcesses (client/launcher)
    CryptClient = 28,          // hvCryptClient (client/protocol)
    ScreenStreamSend = 29,     // hvScreenStreamSend (client/media)
    ScreenStreamReceive = 30,  // hvScreenStreamReceive (client/media)
    PendingConferenceFrames = 31, // hvStringList (client/media)
    SoundOutputDevices = 32,   // none
    InputTextMenu = 33,        // hvPopupMenuInputText (client/inputtext)
};

// Rows are spaced two apart so that an object built right after another (CallSpeexDecoders after
// CallSoundOut) takes the odd priority between them.
#define HV_SUPPORT_OBJECT(row) __attribute__((init_priority(1000 + 2 * static_cast<int>(hvSupportRow::row))))
#define HV_SUPPORT_OBJECT_AFTER(row) __attribute__((init_priority(1001 + 2 * static_cast<int>(hvSupportRow::row))))
