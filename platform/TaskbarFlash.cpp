#include "platform/TaskbarFlash.h"

#include <QApplication>
#include <QWidget>

namespace taskbarflash {

namespace {

Hook& hook()
{
    static Hook h;
    return h;
}

}  // namespace

void Start(QWidget* window)
{
    if (!window)
        return;
    if (hook()) {
        hook()(window);
        return;
    }
    // No end time: the desktop keeps the button flashing until the window is activated.
    QApplication::alert(window, 0);
}

void SetHook(Hook h) { hook() = std::move(h); }

}  // namespace taskbarflash
