#pragma once

// The main window's tray icon, its program channel and its exit and log-in items as the features
// ask of them. The main form's window shell answers; a feature includes this header, never the
// main form's.

#include <QByteArray>
#include <QString>
#include <QtGlobal>

class QSystemTrayIcon;

class hvMainWindowShell {
public:
    // Window messages of the main window.
    static constexpr quint32 WM_MOVE = 0x0003;
    static constexpr quint32 WM_DRAWITEM = 0x002B;
    static constexpr quint32 WM_POWERBROADCAST = 0x0218;
    static constexpr quint32 WM_RESTORE_INSTANCE = 0x8000;
    static constexpr quint32 WM_PLUGIN_EVENTS = 0x800F;
    static constexpr quint32 WM_PLUGIN_STOP = 0x8010;
    static constexpr quint32 WM_RELAYOUT = 0x8047;
    static constexpr quint32 WM_TRAY_CALLBACK = 0x8064;
    // Codes of the notification programs' copy-data messages.
    static constexpr quint32 CD_NOTIFIER_STARTED = 0x6D3CC8;
    static constexpr quint32 CD_NOTIFIER_CLICKED = 0x6D3CC9;
    static constexpr quint32 CD_NOTIFIER_CLOSED = 0x6D3CCA;

    // The program-to-program channel of the main window; its name and the per-launch token go to
    // the programs the client starts.
    QString ProgramChannelName;
    QByteArray ProgramChannelToken;
    // The tray icon (created on first use; a desktop without a tray just never shows it).
    QSystemTrayIcon* MainTrayIcon = nullptr;
    // Whether the log-in item miEnter of the account menu is on; the menu, built later, takes it.
    bool EnterMenuEnabled = true;

    virtual void EnsureTrayIcon() = 0;
    virtual void RestoreFromTray() = 0;
    // The exit button of the main panel and the exit item; hidden while the server forbids
    // leaving the client (ShellSettingsPart::ExitHidden).
    virtual void SetExitItemsVisible(bool visible) = 0;
    // Off while the server makes the login name from its template.
    virtual void SetEnterMenuEnabled(bool enabled) = 0;
    virtual void StartUpdateCheckTimer() = 0;
    // The server's option flags reach the settings dialog (only when it is made).
    virtual void ApplyServerFlagsToOptionsDialog() = 0;
    // The server's lock of the settings dialog's address box ended.
    virtual void UnlockOptionsServerAddress() = 0;
    // A settings dialog built after the server's flags (when flagsApplied) and enforced
    // settings came takes what they left on it.
    virtual void ApplySessionStateToLateForm(QWidget* form, bool flagsApplied) = 0;
    // The main user list's fast-search box was shown or hidden: the skinned layout makes room
    // for it (once the skin is applied).
    virtual void UserListFastSearchShown(bool shown) = 0;

protected:
    hvMainWindowShell() = default;
    ~hvMainWindowShell() = default;
};

// What links.mainWindowShell() answers, for a file that reaches it through this header and
// not through the accessors' one (client/parts/Links.h), which every accessor added changes.
class hvLinks;
hvMainWindowShell& MainWindowShellOf(const hvLinks& links);
