#pragma once
#include <functional>

class QWidget;

// Asking for the user's attention through a top-level window's taskbar button: the button
// flashes until the window is activated. While a hook is set nothing flashes and every request
// goes to the hook instead, so tests can see which window would flash.
namespace taskbarflash {

void Start(QWidget* window);

using Hook = std::function<void(QWidget* window)>;
void SetHook(Hook hook);

}  // namespace taskbarflash
