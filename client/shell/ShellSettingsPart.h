#pragma once
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <memory>

#include "client/shell/ExternalCommands.h"
#include "client/shell/MainSettings.h"
#include "client/shell/MainSettingsStore.h"
#include "client/shell/NetworkSettings.h"
#include "client/shell/RecentServerList.h"
#include "client/parts/Links.h"
#include "client/parts/ShellSurface.h"

class QTimer;
class TfChatClient;

// Saved sizes beyond any screen's (only a damaged Position.ini or Windows.hvpos holds them) are
// read as this many pixels.
constexpr qint64 kMaxSavedPixels = 1 << 20;
// A size saved at `savedPercent` % as it is at the current scale, truncated like every scaled size;
// the size is taken within kMaxSavedPixels first, and the result stays well inside an int.
int ConvertSavedPixels(qint64 pixels, int savedPercent, double scale);

class hvDataGet;
struct EnforcedSettingsState;

// The main form's members for the settings files and the values read from them. The main form owns one; its methods
// reach the other parts through the part links (client/parts/PartLinks.h).
class ShellSettingsPart : public hvLinks, public hvMainSettings {
public:
    // Config/Main.ini and Defaults.ini. The settings are read through MainSettings() and changed
    // through their store, which tells its listeners.
    const sMainSettingsRecord& MainSettings() const { return mainSettings_.Values(); }
    hvMainSettingsStore& MainSettingsStore() { return mainSettings_; }
    QString DefaultLanguage;
    QString DefaultServerAddress;
    void LoadDefaults(const QString& path);
    void LoadMainSettings(const QString& path);
    void SaveMainSettings();
    void WithdrawThirdDesktopAccessMode() override;
    const sMainSettingsRecord& Values() const override { return mainSettings_.Values(); }
    hvMainSettingsStore& Store() override { return mainSettings_; }
    void Save() override { SaveMainSettings(); }

    // Config/Network.ini and the recent server addresses.
    sNetworkSettingsRecord sNetworkSettings;
    RecentServerList RecentServerAddresses;
    void LoadNetworkSettings(const QString& path);
    void SaveNetworkSettings(const QString& path);
    void RunFirstStartDialog();

    // Config/Windows.hvpos (the records are the globals WindowPlaces) and Config/Position.ini.
    void LoadWindowPositions();
    void ScheduleSaveWindowPositions();
    void tmSaveWindowsTimer();
    void LoadPanelSizes();
    void tmSplitSaveTimer();
    // Remembers the panel sizes and writes them to Config/Position.ini when they changed.
    void SavePanelSizes(int userListWidth, int inputHeight);
    // The remembered width of the user-list panel and height of the message input panel.
    int PanelSizeUserList = 200;
    int PanelSizeInput = 21;
    // The grip-drag code starts this timer; it then runs for the rest of the session.
    QTimer* tmSplitSave();
    QTimer* tmSaveWindows();

    // Start with the desktop session and Config/Commands.ini.
    void UpdateAutostart();
    void miTrayAutoLoadWithWindowsClick();
    sExternalCommand ExternalCommands[kExternalCommandCount];
    void LoadExternalCommands();
    void SaveExternalCommands();

    // Server code 92: the settings the server imposes (EnforcedSettings.cpp). What it locked and
    // imposed lasts until the next one; whether one came, for a settings dialog built later; and
    // whether it hid the exit items.
    void HandleEnforcedSettings(hvDataGet& data);
    EnforcedSettingsState& Enforced();
    bool EnforcedSettingsApplied = false;
    bool ExitHidden = false;

public:
    ShellSettingsPart();
    ~ShellSettingsPart();

private:
    hvMainSettingsStore mainSettings_;

    QString ConfigPath(const char* fileName) const;
    void EnsureSettingsTimers();

    uint32_t lastWindowsChangeTick_ = 0;
    std::unique_ptr<QTimer> saveWindowsTimer_;
    std::unique_ptr<QTimer> splitSaveTimer_;
    std::unique_ptr<EnforcedSettingsState> enforcedState;
};

