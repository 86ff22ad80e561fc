#pragma once

// The module numbers of the "Error in module" and "Module ... is activated" lines: each names the
// place that caught a fault of its own. The code beside it says which step of that place failed,
// or carries a command or file error code where noted. The line shows the number in decimal.
enum class ErrorModule : int {
    CommandHandler = 1,      // a server command's handler failed; the code is the command code
    OnlineListMismatch = 17, // a server notice about a user that the online list contradicts
    EmoticonPanel = 40,      // building an emoticon panel
    AccountSwitch = 45,      // the server switched to another account than the one asked for
    FrameType = 51,          // a frame from the server that is not a data frame
    EmptyFrame = 54,         // a frame header announcing an empty body
    OversizedFrame = 55,     // a frame body above the limit; the code is the body's first byte
    InputFocus = 60,         // giving the chat input the focus; the code says from where
    SoundInstall = 64,       // copying a personal sound file; the code is the file error
    TooManyAdapters = 72,    // more network adapters than the machine identifier takes
    MessageStart = 80,       // the composer starting a personal message
    MainForm = 90,           // the session's start and end, the activity batch, switching windows
    UserRemoval = 301,       // taking a user who went offline out of the lists
    UserListCommand = 302    // a command of the user lists; the code is the command code
};
