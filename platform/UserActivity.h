#pragma once
#include <cstdint>
#include <memory>

// What the desktop session tells about the user: how long ago the last keyboard or mouse input
// was, and which process owns the foreground window. On X11 the first comes from the screen
// saver extension, the second from the window manager's _NET_ACTIVE_WINDOW and _NET_WM_PID.
// Without an X display nothing is known: idle 0 and no foreground window.
struct ForegroundWindowInfo {
    bool Present = false;       // a foreground window exists
    int64_t ProcessId = 0;      // its owning process, 0 when the window manager does not say
};

class UserActivitySource {
public:
    virtual ~UserActivitySource() = default;
    // Milliseconds since the last user input; 0 when not known.
    virtual uint64_t IdleMilliseconds() = 0;
    virtual ForegroundWindowInfo ForegroundWindow() = 0;
};

// The source in use: the X11 one unless a test put another in its place.
UserActivitySource& CurrentUserActivity();
// Puts a source in place (tests); nullptr puts the X11 source back. The caller keeps the
// object alive while it is in place.
void SetUserActivitySource(UserActivitySource* source);
