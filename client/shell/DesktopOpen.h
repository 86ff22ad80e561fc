#pragma once
#include <QString>

#include <functional>

// Opening a document, folder or web address with the desktop's own handler ("open" verb). The
// desktop reports its own errors; nothing comes back. While a hook is set nothing is opened and
// every request goes to the hook instead, so tests can see what would open.
namespace desktopopen {

void Open(const QString& target);

using Hook = std::function<void(const QString& target)>;
void SetHook(Hook hook);

}  // namespace desktopopen
