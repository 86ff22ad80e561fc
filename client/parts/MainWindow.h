#pragma once

// What the connection and the session ask of the main window: its update-check timer and its
// settings dialog, which takes the server's flags and address lock. The main window part
// implements it, so the protocol folder stays below the main form.

class QWidget;

class hvMainWindow {
public:
    virtual void StartUpdateCheckTimer() = 0;
    // The server's option flags reach the settings dialog (only when it is made).
    virtual void ApplyServerFlagsToOptionsDialog() = 0;
    // The server's lock of the settings dialog's address box ended.
    virtual void UnlockOptionsServerAddress() = 0;
    // A settings dialog built after the server's flags (when flagsApplied) and enforced
    // settings came takes what they left on it.
    virtual void ApplySessionStateToLateForm(QWidget* form, bool flagsApplied) = 0;

protected:
    ~hvMainWindow() = default;
};
