#pragma once

// The main form's own dialogs (settings, about) as the features reach them: a feature asks here and
// never includes the dialog's header, so that it links without the main form. Each dialog's source
// names it here before main() runs; in a program without that dialog there is none.

#include <QString>

class QWidget;

// The settings dialog as the features drive it.
class hvSettingsWindow {
public:
    // A plug-in stopped: its row and buttons as the dialog's own Stop button leaves them.
    virtual void StopPlugin(int slot) = 0;
    // The sounds switch as the settings hold it.
    virtual void ShowSoundsSwitch(bool soundsOn) = 0;
    // The server announced stored channel messages: the box for them becomes visible.
    virtual void RevealStoredMessagesOption() = 0;
    // Enables every control that enforced settings can lock.
    virtual void EnableAllSettings() = 0;
    // Disables the controls the server's enforced settings locked.
    virtual void ApplyServerLocks() = 0;
    // The connection ended: the address box is free again.
    virtual void UnlockServerAddress() = 0;
    // The server address as typed in the address box.
    virtual QString ServerAddressText() const = 0;

protected:
    hvSettingsWindow() = default;
    ~hvSettingsWindow() = default;
};

// The dialogs' sources name them: `build` builds the settings dialog first when the program's
// windows are available.
void SetSettingsWindowSource(hvSettingsWindow* (*settings)(bool build));
void SetAboutWindowSource(QWidget* (*made)());

// The settings dialog if it was built; never builds it.
hvSettingsWindow* MadeSettingsWindow();
// The settings dialog, built first if the program's windows are available (nullptr otherwise).
hvSettingsWindow* SettingsWindow();
// The about window if it was built; never builds it.
QWidget* MadeAboutWindow();
// Whether the about window is shown; one never built is not, and asking does not build it.
bool AboutWindowShown();
