#include "platform/TaskbarFlash.h"

#include <QApplication>
#include <QWidget>

namespace {

testseams::TaskbarFlashSeam& flashSeam()
{
    static testseams::TaskbarFlashSeam seam;
    return seam;
}

}  // namespace

namespace taskbarflash {

void Start(QWidget* window)
{
    if (!window)
        return;
    if (flashSeam()) {
        flashSeam()(window);
        return;
    }
    // No end time: the desktop keeps the button flashing until the window is activated.
    QApplication::alert(window, 0);
}

}  // namespace taskbarflash

namespace testseams {

void SetTaskbarFlashSeam(TaskbarFlashSeam seam) { flashSeam() = std::move(seam); }

}  // namespace testseams
