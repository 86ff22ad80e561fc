#pragma once

// What the session asks of the shell's own pieces: the main-panel buttons of the skin, the tray
// icon and the main settings. Each shell part implements its interface; the protocol folder
// includes this header and not the shell's.

#include <QString>

class hvPanelButtons {
public:
    virtual void SetPanelButtonEnabled(int number, bool enabled) = 0;

protected:
    ~hvPanelButtons() = default;
};

class hvTrayIcon {
public:
    virtual void SetTrayTip(const QString& text) = 0;
    // False when the tray has no icon to change.
    virtual bool UpdateTrayIcon(int operation) = 0;

protected:
    ~hvTrayIcon() = default;
};

class hvMainSettings {
public:
    // The server no longer allows the third desktop-access mode: a setting of it becomes the second.
    virtual void WithdrawThirdDesktopAccessMode() = 0;

protected:
    ~hvMainSettings() = default;
};
