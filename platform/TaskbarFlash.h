#pragma once
#include <functional>

class QWidget;

// Asking for the user's attention through a top-level window's taskbar button: the button
// flashes until the window is activated.
namespace taskbarflash {

void Start(QWidget* window);

}  // namespace taskbarflash

namespace testseams {

// Takes each request to flash a window's taskbar button in place of the desktop, so tests see
// which window would flash. Empty: the desktop flashes it.
using TaskbarFlashSeam = std::function<void(QWidget* window)>;
void SetTaskbarFlashSeam(TaskbarFlashSeam seam);

}  // namespace testseams
