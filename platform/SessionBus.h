#pragma once
#include <QProcessEnvironment>
#include <QString>

#include <functional>

class QDBusConnection;

// Whether the user's desktop session has a message bus: its address in the environment, or the
// standard socket in the user's runtime folder (a socket, nothing else of that name). Without one,
// asking the D-Bus library for the session bus makes it start a bus daemon of its own for the X
// display, which outlives the program; so nothing of ours speaks D-Bus then.
bool SessionBusAvailable();

// Run by every program before its application object exists: where the session has no bus, the
// D-Bus library (which the toolkit also asks, for accessibility and the tray) is told that there
// is none, so that nothing starts one. That word is for this program alone: what it starts gets
// the environment this program was started with (below).
void KeepFromStartingSessionBus();

// The environment for a program started from here: this program's own, without the bus address
// KeepFromStartingSessionBus set for this program's use. A browser opened from a link must find
// the user's session as the user has it.
QProcessEnvironment StartedProgramEnvironment();

// Runs `start`, a call into the toolkit that starts a program with this process's environment
// (opening a link through the desktop services), with that address taken out for the call. Only
// on the thread of the windows, around a call that starts the program and returns.
void WithStartedProgramEnvironment(const std::function<void()>& start);

// The bus a desktop-service client talks on: a connection of its own to address when one is given
// (a test's private bus; named once, from prefix, in connectionName), else the session bus where
// the session has one, else a connection that is not connected.
QDBusConnection ServiceBus(const QString& address, QString& connectionName, const QString& prefix);
