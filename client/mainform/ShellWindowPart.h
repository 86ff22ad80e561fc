#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

#include <cstdint>
#include <functional>
#include <memory>
#include "client/parts/MainWindowShell.h"
#include "client/parts/Links.h"

class QAction;
class QSystemTrayIcon;
class TfChatClient;
class ShellWindowTimers;
class hvProgramChannelServer;
struct TMessage;

// The main form's members for the main window shell: message map, tray icon, taskbar and sounds. The main form owns one; its methods
// reach the other parts through the part links (client/parts/PartLinks.h).
class ShellWindowPart : public hvLinks, public hvMainWindowShell {
public:
    // The window messages and copy-data codes of the main window are hvMainWindowShell's.

    // Sees every message of the main window first (copy data from the notification programs),
    // then hands it to the form's message map.
    void MainWindowProc(TMessage& message);
    // The form's own message map; what it does not handle keeps a result of 0.
    void MainMessageMap(TMessage& message);
    // One copy-data block from a notification program. False when the block was dropped and must
    // not reach the form's own handling (a click while a modal window is open).
    bool HandleNotifierCopyData(const QByteArray& block);

    void WMRestoreInstance(TMessage& message);
    void WMRelayout(TMessage& message);
    void WMPowerBroadcast(TMessage& message);

    void RestoreFromTray() override;
    void ShowTaskbarButton();
    void FormShow();
    void FormHide();
    void FormActivate();
    void FormDeactivate();
    // The main form's teardown, once, at exit.
    void FormDestroy();
    void ApplicationEvents1Restore();
    void ApplicationEvents1Minimize();
    void ApplicationEvents1ModalEnd();

    // Timers of the main form.
    void StartMainFormTimers();
    void StartUpdateCheckTimer() override;
    // The settings dialog and the server's flags and address lock.
    void ApplyServerFlagsToOptionsDialog() override;
    void UnlockOptionsServerAddress() override;
    void ApplySessionStateToLateForm(QWidget* form, bool flagsApplied) override;
    void UserListFastSearchShown(bool shown) override;
    void tmCheckForUpdatesTimer();
    void tmClearingTimer();
    void tmTrayPopupMessagesTickTimer();
    void tmTrayPopupMessageClickTimer();
    ShellWindowTimers& ShellTimers();
    uint32_t UpdateCheckStartTick = 0;
    // The chat window a clicked tray popup leads to.
    QString TrayPopupTargetWindow;

    // The program-to-program channel of the main window; its name and the per-launch token go to
    // the programs the client starts.
    bool OpenProgramChannel();
    void CloseProgramChannel();
    hvProgramChannelServer* ProgramChannel() const { return programChannel.get(); }

    // Notification clicks by kind.
    void NotifierMessageClicked(quint32 messageId);
    void NotifierChannelClicked(const QString& name);
    void NotifierScreenRequestClicked(const QString& name);
    void NotifierFilesClicked();

    // The tray icon (created on first use; a desktop without a tray just never shows it).
    void EnsureTrayIcon() override;
    void RemoveTrayIcon();
    // Operation 0 adds the icon, 1 shows the current state (the offline look while TrayOffline
    // is set) and the tip, 2 deletes it. True when the icon is there afterwards (after delete:
    // when it is gone).
    // The tray icon's tip; a changed text is shown at once.
    // The tray menu's start-with-the-desktop item (built with the rest of the tray menu).
    // The tray menu's sounds-off and pop-up-messages-off items (built with the rest of the tray
    // menu) and its exit item.
    // The exit button of the main panel and the exit item; hidden while the server forbids
    // leaving the client (ShellSettingsPart::ExitHidden).
    void SetExitItemsVisible(bool visible) override;

    // Own administrator rights (server command 39): stored in the saved-accounts store, then
    // the menu items and administration tabs they open.
    // Main-panel buttons.
    // Main menu items that follow the login state: the log-in item miEnter of the account menu
    // is off while the server makes the login name from its template. The menu, built later,
    // takes the state when it is built.
    void SetEnterMenuEnabled(bool enabled) override;

    // Placement of the main window: restored on every show, recorded after moves and resizes
    // once placed (slot 1 of the window records).
    void WMMove();
    // Layout and look of the skinned window.
    void ApplyMainFont();
    // Sizes of the user-list panel and the message input; -1 while they do not exist.
    // Gives the current chat window's input the focus, when there is one.
    void FocusCurrentChatInput();

public:
    ShellWindowPart();
    ~ShellWindowPart();

private:
    std::unique_ptr<hvProgramChannelServer> programChannel;
    std::unique_ptr<ShellWindowTimers> shellTimers;
    bool destroyed = false;
};

