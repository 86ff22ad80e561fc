#pragma once
#include <QString>
#include <QtGlobal>

#include <memory>
#include "client/parts/Links.h"
#include "client/parts/ShellSurface.h"

class QAction;
class QMenu;
class QTimer;
class TfChatClient;
struct TMessage;
struct EnforcedSettingsState;
struct sMainSettingsChange;

// The main form's members for the tray icon: its look by session and unread state, blinking,
// the tip, and what a click on it does.
class ShellTrayPart : public hvLinks, public hvTrayIcon {
public:
    // Mouse messages the tray callback carries in its second parameter.
    static constexpr qint64 TrayMouseMove = 0x200;
    static constexpr qint64 TrayLeftButtonDown = 0x201;
    static constexpr qint64 TrayLeftButtonDoubleClick = 0x203;
    static constexpr qint64 TrayRightButtonDown = 0x204;
    static constexpr qint64 TrayMiddleButtonDown = 0x207;
    static constexpr int TrayTipLimit = 127;

    // 0 adds, 1 modifies, 2 deletes the icon; false when the desktop has no tray to show it in.
    bool UpdateTrayIcon(int operation) override;
    void SetTrayNotifyState(int state);
    void SetTrayTip(const QString& text) override;
    void WMTrayCallback(TMessage& message);
    void SwitchToUnreadWindow();
    void tmTrayFlashTimer();
    void N7Click();
    QTimer* tmTrayFlash();
    // The tray menu pmTray with its captions from the language file.
    QMenu* BuildTrayMenu();
    QMenu* pmTray = nullptr;
    QAction* miTrayFilesFolder = nullptr;
    QAction* miTrayHistory = nullptr;
    QAction* miTrayAutoLoadWithWindows = nullptr;
    QAction* Close1 = nullptr;
    // The "No sounds" and "No pop-up messages" items: they show their settings whoever changes
    // them, and the server's locks disable them with the menu's other items.
    QAction* SoundsOffItem() const { return N14; }
    QAction* PopupsOffItem() const { return N7; }
    void ApplyServerLocks(const EnforcedSettingsState& state);

    int TrayNotifyState = 0;
    bool TrayBlinkPhase = true;
    QString TrayTip;
    bool TrayFrontAtMouseMove = false;
    // What the last modify showed: the pack name of the icon ("" for the blank blink phase) and
    // the tip as the tray got it; and how many modifies reached the tray.
    QString TrayIconShown;
    QString TrayTipShown;
    int TrayModifyCount = 0;

public:
    ShellTrayPart();
    ~ShellTrayPart();

private:
    void FollowSettings(const sMainSettingsChange& change);

    QAction* N14 = nullptr;
    QAction* N7 = nullptr;
    int settingsListener_ = 0;
    std::unique_ptr<QTimer> flashTimer_;
};

