#pragma once
#include <functional>

class QObject;

// The desktop's tray host (the notification area an icon docks into) may start after the
// program: a session whose panel comes up late, or a tray restarted. Qt docks an icon that was
// shown while a host was there and follows that host from then on, but an icon asked for while
// there was none is never docked. This tells the program when a host appears (or goes), so that
// it can show its icon then.
//
// On X11 the new host announces itself on the root window (the MANAGER message of the system
// tray's selection), which the platform plugin reports; elsewhere nothing is told. Returns whether
// the change is followed; changed runs on the program's thread for as long as context lives.
bool FollowTrayHost(QObject* context, std::function<void()> changed);
