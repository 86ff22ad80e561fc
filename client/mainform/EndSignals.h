#pragma once
#include <functional>

class QObject;

// The system's requests to end the program: SIGTERM (the session ending, a service manager, a
// plain `kill`), SIGHUP (its terminal gone) and SIGINT (Ctrl+C in its terminal). Each would end
// the process on the spot, with what it still had to write lost; instead the signal is turned
// into a call of onEnd on the event loop of owner's thread, once, so the program quits as when
// the user quits it. A second signal after that ends the process at once, so a quit that hangs
// can still be ended.
void InstallEndSignalHandler(QObject* owner, std::function<void()> onEnd);
