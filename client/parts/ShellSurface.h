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

struct sMainSettingsRecord;
class hvMainSettingsStore;

// The main settings (Config/Main.ini): every window and feature reads them here, and changes them
// through their store, which tells its listeners.
class hvMainSettings {
public:
    virtual const sMainSettingsRecord& Values() const = 0;
    virtual hvMainSettingsStore& Store() = 0;
    // Writes them to their file now.
    virtual void Save() = 0;
    // The server no longer allows the third desktop-access mode: a setting of it becomes the second.
    virtual void WithdrawThirdDesktopAccessMode() = 0;

protected:
    ~hvMainSettings() = default;
};

// What links.panelButtons(), links.trayIcon() and links.mainSettings() answer, for a file that
// reaches them through this header and not through the accessors' one (client/parts/Links.h),
// which every accessor added changes.
class hvLinks;
hvPanelButtons& PanelButtonsOf(const hvLinks& links);
hvTrayIcon& TrayIconOf(const hvLinks& links);
hvMainSettings& MainSettingsOf(const hvLinks& links);
