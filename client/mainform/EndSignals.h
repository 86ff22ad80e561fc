#pragma once
#include <functional>

class QObject;

// SIGTERM, the system's request to end the program (the session ending, a service manager, a
// plain `kill`), would end the process on the spot, with what it still had to write lost.
// Instead it is turned into a call of onEnd on the event loop of owner's thread, once, so the
// program quits as when the user quits it. A second SIGTERM after that ends the process at once,
// so a quit that hangs can still be ended.
void InstallEndSignalHandler(QObject* owner, std::function<void()> onEnd);
