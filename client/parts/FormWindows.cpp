/*
 * Holds one function pointer per dialog and answers nullptr while no source is registered.
 */
#include "client/parts/FormWindows.h"

#include <QWidget>

namespace {
// Constant-initialised, so that a source named during another file's initialiser stays named.
using SettingsSource = hvSettingsWindow* (*)(bool);
using AboutSource = QWidget* (*)();
constinit SettingsSource settingsSource = nullptr;
constinit AboutSource aboutSource = nullptr;
}  // namespace

void SetSettingsWindowSource(hvSettingsWindow* (*settings)(bool build)) { settingsSource = settings; }
void SetAboutWindowSource(QWidget* (*made)()) { aboutSource = made; }

// False asks the source only for a dialog it already has, true lets it build one; callers must
// expect null from either.
hvSettingsWindow* MadeSettingsWindow() { return settingsSource ? settingsSource(false) : nullptr; }
hvSettingsWindow* SettingsWindow() { return settingsSource ? settingsSource(true) : nullptr; }
QWidget* MadeAboutWindow() { return aboutSource ? aboutSource() : nullptr; }

bool AboutWindowShown()
{
    QWidget* about = MadeAboutWindow();
    // Tests the pointer first, since there may be no window.
    return about && about->isVisible();
}
