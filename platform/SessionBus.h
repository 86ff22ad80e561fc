#pragma once

// Whether the user's desktop session has a message bus: its address in the environment, or the
// standard socket in the user's runtime folder. Without one, asking the D-Bus library for the
// session bus makes it start a bus daemon of its own for the X display, which outlives the
// program; so nothing of ours speaks D-Bus then.
bool SessionBusAvailable();

// Run by every program before its application object exists: where the session has no bus, the
// D-Bus library (which the toolkit also asks, for accessibility and the tray) is told that there
// is none, so that nothing starts one. Programs started from here inherit that.
void KeepFromStartingSessionBus();
