#pragma once
#include <QString>

#include <functional>

// Shows a file in the desktop's file manager with the file selected, through the file managers'
// common interface on the session bus (org.freedesktop.FileManager1, ShowItems). Where no bus or
// no such file manager answers, the fallback runs instead (the caller opens the folder). Nothing
// waits for the bus: the answer, or its failure, comes back to the event loop.
namespace showinfolder {

void ShowItem(const QString& path, std::function<void()> fallback);

// The bus to ask: empty (the default) is the session bus; otherwise a bus address of the
// caller's (tests serve the interface there themselves).
void SetBusAddress(const QString& address);

}  // namespace showinfolder
