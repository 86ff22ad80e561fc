#include "client/mainform/ShellWindowPart.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/TestSeams.h"
#include "client/extensions/TfCheckForUpdates.h"
#include "client/mainform/TfChatClient.h"
#include "client/mainform/hvApplication.h"
#include "client/foundation/wire/hvDataGet.h"
#include "client/media/hvUserListVideo.h"
#include "client/media/hvVideoConfAudioOut.h"
#include "client/messages/TfMessages.h"
#include "client/messages/hvTrayPopupMessages.h"
#include "client/accounts/hvAccounts.h"
#include "client/chat/files/hvClientLogs.h"
#include "client/chat/hvChanVis.h"
#include "client/chat/SmiliesPanel.h"
#include "client/contacts/TfUsersStat.h"
#include "client/contacts/hvUsersList.h"
#include "richview/RichView.h"
#include "client/parts/TransferWindow.h"
#include "client/mainform/ShellWindowTimers.h"
#include "client/mainform/TfOptions.h"
#include "client/foundation/wire/ServerOptions.h"
#include "client/protocol/ServerAddressLock.h"
#include "platform/ProgramChannel.h"
#include "platform/TickCount.h"
#include "platform/TrayHost.h"
#include "platform/WindowMessages.h"

#include <QApplication>
#include <QCoreApplication>
#include <QAction>
#include <QIcon>
#include <QMenu>
#include <QPointer>
#include <QStyle>
#include <QSystemTrayIcon>

#include <atomic>
#include "client/parts/ChatLines.h"
#include "client/extensions/ExtensionsPart.h"
#include "client/mainform/FoundationPart.h"
#include "client/language/LanguagePart.h"
#include "client/parts/MediaLines.h"
#include "client/messages/MessagesPart.h"
#include "client/protocol/ConnectionPart.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/shell/Skin.h"
#include "client/shell/ShellTrayPart.h"
#include "client/shell/ShellSkinPart.h"
#include "client/parts/ChatSurface.h"


namespace {

std::atomic<int> channelCounter{0};

}  // namespace

ShellWindowPart::ShellWindowPart() = default;
namespace {
// The form the tray pop-ups' environment reaches now: its lambdas hold that form's parts.
const ShellWindowPart* trayPopupsBoundTo = nullptr;
}  // namespace

ShellWindowPart::~ShellWindowPart()
{
    // The pop-ups outlive the form (the stack is the program's): they must not reach a form that
    // is gone, as a later form's events would make them do before it binds them to itself.
    if (trayPopupsBoundTo == this) {
        TrayPopupMessages.Env = hvTrayPopupMessagesClass::sEnvironment();
        trayPopupsBoundTo = nullptr;
    }
}

ShellWindowTimers::ShellWindowTimers(ShellWindowPart& shell)
{
    tmCheckForUpdates.setInterval(1000);
    tmClearing.setInterval(3600000);
    tmTrayPopupMessagesTick.setInterval(15);
    tmTrayPopupMessageClick.setInterval(1);
    tmTrayPopupMessageClick.setSingleShot(true);
    connect(&tmCheckForUpdates, &QTimer::timeout, this, [&shell] { shell.tmCheckForUpdatesTimer(); });
    connect(&tmClearing, &QTimer::timeout, this, [&shell] { shell.tmClearingTimer(); });
    connect(&tmTrayPopupMessagesTick, &QTimer::timeout, this, [&shell] { shell.tmTrayPopupMessagesTickTimer(); });
    connect(&tmTrayPopupMessageClick, &QTimer::timeout, this, [&shell] { shell.tmTrayPopupMessageClickTimer(); });
}

ShellWindowTimers& ShellWindowPart::ShellTimers()
{
    if (!shellTimers)
        shellTimers = std::make_unique<ShellWindowTimers>(*this);
    return *shellTimers;
}

void ShellWindowPart::MainWindowProc(TMessage& message)
{
    if (message.Msg == WM_COPYDATA) {
        const auto* cds = reinterpret_cast<const COPYDATASTRUCT*>(message.LParam);
        // The block is only valid during the call: copy it before reading.
        QByteArray block;
        if (cds && cds->lpData && cds->cbData > 0)
            block = QByteArray(static_cast<const char*>(cds->lpData), qsizetype(cds->cbData));
        if (!HandleNotifierCopyData(block))
            return;
    }
    MainMessageMap(message);
}

bool ShellWindowPart::HandleNotifierCopyData(const QByteArray& block)
{
    formFacts().TraceCheckpoint(checkpoint::HandleNotifierCopyData);
    hvLinks& c = links();
    hvDataGet data;
    data.SetData(block);
    const quint32 code = data.Remaining() >= 4 ? quint32(data.ReadInt()) : 0;
    switch (code) {
    case CD_NOTIFIER_STARTED: {
        const QByteArray custom = data.ReadStringA24();
        if (data.Remaining() >= 4)
            c.messagesPart().NotifierStarted(custom, data.ReadBytes(4));
        return true;
    }
    case CD_NOTIFIER_CLICKED: {
        // The reader works on the bytes in place: they must outlive it.
        const QByteArray customBytes = data.ReadStringA24();
        hvDataGet custom;
        custom.SetData(customBytes);
        const int kind = custom.ReadByte();
        if (kind < 10 || kind > 13)
            return true;
        // A click while a modal window is open is lost, and goes no further.
        if (Application.ModalWindowOpen())
            return false;
        switch (kind) {
        case 10: NotifierMessageClicked(quint32(custom.ReadInt())); break;
        case 11: NotifierChannelClicked(custom.ReadStringW8()); break;
        case 12: NotifierScreenRequestClicked(custom.ReadStringW8()); break;
        case 13: NotifierFilesClicked(); break;
        }
        return true;
    }
    case CD_NOTIFIER_CLOSED:
        c.messagesPart().NotifierClosed(data.ReadStringA24());
        return true;
    default:
        return true;
    }
}

void ShellWindowPart::NotifierMessageClicked(quint32 messageId)
{
    formFacts().TraceCheckpoint(checkpoint::NotifierMessageClicked);
    if (Application.Minimized())
        Application.Restore();
    TfMessages* messages = fMessages.Get();
    if (!messages)
        return;
    if (messages->isMinimized())
        messages->setWindowState(messages->windowState() & ~Qt::WindowMinimized);
    messages->ShowMessageById(messageId);
    if (messages->isHidden())
        messages->show();
    // The notifier stood for this window: it comes to the front, as the notifier's own click
    // would bring it there.
    messages->raise();
    messages->activateWindow();
}

void ShellWindowPart::NotifierChannelClicked(const QString& name)
{
    formFacts().TraceCheckpoint(checkpoint::NotifierChannelClicked);
    chatLines().SwitchChatWindow(name, true);
    RestoreFromTray();
}

void ShellWindowPart::NotifierScreenRequestClicked(const QString& name)
{
    formFacts().TraceCheckpoint(checkpoint::NotifierScreenRequestClicked);
    mediaLines().ShowScreenRequestWindow(name);
}

void ShellWindowPart::NotifierFilesClicked()
{
    formFacts().TraceCheckpoint(checkpoint::NotifierFilesClicked);
    // The transfer window stops its notifier's flashing and comes up.
    transferWindow().ShowTransferWindowFromNotifier();
}

void ShellWindowPart::MainMessageMap(TMessage& message)
{
    formFacts().TraceCheckpoint(checkpoint::MainMessageMap);
    hvLinks& c = links();
    switch (message.Msg) {
    case WM_RESTORE_INSTANCE: WMRestoreInstance(message); return;
    case WM_RELAYOUT: WMRelayout(message); return;
    case WM_POWERBROADCAST: WMPowerBroadcast(message); return;
    default: break;
    }
    if (message.Msg == c.connectionPart().WM_SERVER_SOCKET) {
        c.connectionPart().WMServerSocket(message);
        return;
    }
    if (message.Msg == c.connectionPart().WM_MEDIA_SOCKET) {
        c.connectionPart().WMUdpSocket(message);
        return;
    }
    switch (message.Msg) {
    case WM_TRAY_CALLBACK: c.shellTrayPart().WMTrayCallback(message); break;
    case WM_PLUGIN_EVENTS: c.extensionsPart().WMPluginEvents(message); break;
    case WM_PLUGIN_STOP: c.extensionsPart().WMPluginStop(message); break;
    case WM_MOVE: WMMove(); break;
    default: break;
    }
}

void ShellWindowPart::WMRestoreInstance(TMessage&) { RestoreFromTray(); }

void ShellWindowPart::WMRelayout(TMessage&) { skin().RelayoutMainWindow(true); }

void ShellWindowPart::WMPowerBroadcast(TMessage& message) { message.Result = 0; }

void ShellWindowPart::RestoreFromTray()
{
    formFacts().TraceCheckpoint(checkpoint::RestoreFromTray);
    hvLinks& c = links();
    ShowTaskbarButton();
    Application.Restore();
    if (c.formWindow().isHidden())
        c.formWindow().show();
    if (fMessages.IsVisible() && fMessages->isMinimized())
        fMessages->setWindowState(fMessages->windowState() & ~Qt::WindowMinimized);
    QWidget* popup = QApplication::activeModalWidget();
    QWidget* front = popup && popup->isVisible() ? popup : static_cast<QWidget*>(&c.formWindow());
    front->raise();
    front->activateWindow();
}

void ShellWindowPart::ShowTaskbarButton()
{
    // The main window is its own taskbar entry: it has one exactly while it is shown.
}

void ShellWindowPart::FormShow()
{
    formFacts().TraceCheckpoint(checkpoint::FormShow);
    shellSkinPart().ApplyMainWindowPlacement();
    // The main user list follows the online users again while it can be seen.
    UsersListMain.SetActive(1);
}

void ShellWindowPart::FormHide()
{
    formFacts().TraceCheckpoint(checkpoint::FormHide);
    UsersListMain.SetActive(0);
}

void ShellWindowPart::FormActivate()
{
    formFacts().TraceCheckpoint(checkpoint::FormActivate);
    hvLinks& c = links();
    // A click into the emoticon panel activated the window: the panel keeps the focus.
    if (!(SmiliesPanel.rvSmilies && SmiliesPanel.rvSmilies->hasFocus())) {
        // A fault there is noted ("activated": it was caught and cost nothing more).
        try {
            testseams::EnterModuleStepSeam(ErrorModule::InputFocus, 1);
            FocusCurrentChatInput();
        } catch (...) {
            c.foundationPart().ReportModuleError(ErrorModule::InputFocus, 1, false);
        }
    }
    shellSkinPart().SetSkinActiveLook(true);
}

void ShellWindowPart::FormDeactivate()
{
    formFacts().TraceCheckpoint(checkpoint::FormDeactivate);
    shellSkinPart().SetSkinActiveLook(false);
}

void ShellWindowPart::ApplicationEvents1Restore()
{
    formFacts().TraceCheckpoint(checkpoint::ApplicationEvents1Restore);
    hvLinks& c = links();
    if (QApplication::activeWindow() == &c.formWindow())
        shellSkinPart().SetSkinActiveLook(true);
    else if (TfUsersStat* detached = fUsersStat.Made(); detached && detached->isActiveWindow())
        detached->SetBordersActive(true);
    if (fMessages.IsVisible() && fMessages->isMinimized())
        fMessages->setWindowState(fMessages->windowState() & ~Qt::WindowMinimized);
}

void ShellWindowPart::ApplicationEvents1Minimize() {}

void ShellWindowPart::ApplicationEvents1ModalEnd()
{
    formFacts().TraceCheckpoint(checkpoint::ApplicationEvents1ModalEnd);
    hvLinks& c = links();
    if (QApplication::activeWindow() == &c.formWindow())
        shellSkinPart().SetSkinActiveLook(true);
    if (TfUsersStat* detached = fUsersStat.Made(); detached && detached->isActiveWindow())
        detached->SetBordersActive(true);
    c.chatSurface().UpdateTrayUnreadState();
}

static void bindTrayPopups(ShellWindowPart* shell, hvLinks& c);

void ShellWindowPart::StartMainFormTimers()
{
    ShellTimers().tmClearing.start();
    bindTrayPopups(this, links());
}

void ShellWindowPart::StartUpdateCheckTimer()
{
    UpdateCheckStartTick = GetTickCount();
    ShellTimers().tmCheckForUpdates.setInterval(1000);
    ShellTimers().tmCheckForUpdates.start();
}

void ShellWindowPart::tmCheckForUpdatesTimer()
{
    formFacts().TraceCheckpoint(checkpoint::tmCheckForUpdatesTimer);
    const uint32_t now = GetTickCount();
    if (now < UpdateCheckStartTick)
        UpdateCheckStartTick = now;
    if (now - UpdateCheckStartTick > 3000) {
        // With no update service set up a scheduled check does nothing: the checker's window is
        // not built for it.
        quint16 port = 0;
        if (fCheckForUpdates.Made() || !TfCheckForUpdates::UpdateHost(&links(), port).isEmpty())
            fCheckForUpdates->StartCheck(false, false);
        ShellTimers().tmCheckForUpdates.setInterval(18000000);
    }
}

void ShellWindowPart::tmClearingTimer()
{
    formFacts().TraceCheckpoint(checkpoint::tmClearingTimer);
    chatSurface().SaveClearingData();
}

// The tray popup stack reads the settings and reaches the main window's timers through these.
static void bindTrayPopups(ShellWindowPart* shell, hvLinks& c)
{
    trayPopupsBoundTo = shell;
    auto settings = [&c] {
        TrayPopupMessages.Enabled = c.mainSettings().Values().TrayPopupMessagesEnabled;
        TrayPopupMessages.Animation = c.mainSettings().Values().TrayPopupMessagesAnimation;
        TrayPopupMessages.DisplayTime = qBound(1, c.mainSettings().Values().TrayPopupMessagesTime, 999);
    };
    settings();
    hvTrayPopupMessagesClass::sEnvironment& env = TrayPopupMessages.Env;
    env.ScreenScale = [&c] { return c.foundationPart().ScreenScale; };
    env.PopupsAllowed = [settings] {
        settings();
        return Accounts.StateTrayPopupMessages && !HistoryReplayRunning;
    };
    env.StartTickTimer = [shell] {
        QTimer& t = shell->ShellTimers().tmTrayPopupMessagesTick;
        const bool wasOff = !t.isActive();
        t.start();
        return wasOff;
    };
    env.StopTickTimer = [shell] { shell->ShellTimers().tmTrayPopupMessagesTick.stop(); };
    env.StartClickTimer = [shell] {
        shell->TrayPopupTargetWindow = TrayPopupMessages.ClickTarget;
        shell->ShellTimers().tmTrayPopupMessageClick.start();
    };
}

void ShellWindowPart::tmTrayPopupMessagesTickTimer()
{
    formFacts().TraceCheckpoint(checkpoint::tmTrayPopupMessagesTickTimer);
    bindTrayPopups(this, links());
    TrayPopupMessages.Animate();
}

void ShellWindowPart::tmTrayPopupMessageClickTimer()
{
    formFacts().TraceCheckpoint(checkpoint::tmTrayPopupMessageClickTimer);
    hvLinks& c = links();
    const QString noted = ChanVis.GetCurrentName();
    c.chatLines().SwitchChatWindow(TrayPopupTargetWindow, true);
    // The window left behind keeps showing the message that came while the user was away; the
    // window the popup opened is the one being read now.
    if (ChanVis.CurrentUnread && noted != ChanVis.GetCurrentName()) {
        ChanVis.SetIndication(noted, 2);
        c.chatSurface().SetCurrentWindowUnread(false);
    }
    c.chatSurface().UpdateTrayUnreadState();
    RestoreFromTray();
    ShellTimers().tmTrayPopupMessageClick.stop();
}

bool ShellWindowPart::OpenProgramChannel()
{
    if (programChannel && programChannel->IsListening())
        return true;
    if (ProgramChannelToken.isEmpty())
        ProgramChannelToken = NewProgramChannelToken();
    // One name per main window: several clients (and test fixtures) may run side by side.
    ProgramChannelName = QStringLiteral("TfChatClient-%1-%2")
                             .arg(QCoreApplication::applicationPid())
                             .arg(channelCounter.fetch_add(1));
    programChannel = std::make_unique<hvProgramChannelServer>();
    return programChannel->ListenForWindow(ProgramChannelName, ProgramChannelToken, &formWindow());
}

void ShellWindowPart::CloseProgramChannel() { programChannel.reset(); }

void ShellWindowPart::EnsureTrayIcon()
{
    if (MainTrayIcon)
        return;
    hvLinks& c = links();
    MainTrayIcon = new QSystemTrayIcon(&c.formWindow());
    QIcon icon = c.formWindow().windowIcon();
    if (icon.isNull())
        icon = QApplication::style()->standardIcon(QStyle::SP_ComputerIcon);
    MainTrayIcon->setIcon(icon);
    MainTrayIcon->setToolTip(c.foundationPart().ProductNameText);
    if (!MainTrayIcon->contextMenu())
        MainTrayIcon->setContextMenu(c.shellTrayPart().BuildTrayMenu());
    // A click reaches the tray callback as the mouse messages the icon would send: the pointer
    // passing over it, then the button. The second press of a double click is its own message,
    // which the callback leaves alone: the first press has already shown or hidden the window.
    QObject::connect(MainTrayIcon, &QSystemTrayIcon::activated, &c.formWindow(), [this](QSystemTrayIcon::ActivationReason r) {
        TMessage m;
        m.Msg = WM_TRAY_CALLBACK;
        switch (r) {
        case QSystemTrayIcon::Trigger:
            m.LParam = ShellTrayPart::TrayMouseMove;
            MainMessageMap(m);
            m.LParam = ShellTrayPart::TrayLeftButtonDown;
            break;
        case QSystemTrayIcon::DoubleClick: m.LParam = ShellTrayPart::TrayLeftButtonDoubleClick; break;
        case QSystemTrayIcon::MiddleClick: m.LParam = ShellTrayPart::TrayMiddleButtonDown; break;
        case QSystemTrayIcon::Context: m.LParam = ShellTrayPart::TrayRightButtonDown; break;
        default: return;
        }
        MainMessageMap(m);
    });
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        MainTrayIcon->show();
        return;
    }
    // No tray yet (a panel that comes up after the program): the icon shows once a tray host
    // appears; from then on the toolkit follows that host itself.
    FollowTrayHost(MainTrayIcon, [this] {
        if (MainTrayIcon && !MainTrayIcon->isVisible() && QSystemTrayIcon::isSystemTrayAvailable())
            MainTrayIcon->show();
    });
}

void ShellWindowPart::RemoveTrayIcon()
{
    shellTrayPart().UpdateTrayIcon(2);
    delete MainTrayIcon;
    MainTrayIcon = nullptr;
    shellTrayPart().Close1 = nullptr;
}

void ShellWindowPart::FocusCurrentChatInput()
{
    // A click into the main user list that activated the window leaves the focus there.
    if (!formWindow().isVisible() || quint32(GetTickCount() - UsersListMain.LastFocusTick) <= 100)
        return;
    chatLines().FocusChatInput();
}

void ShellWindowPart::FormDestroy()
{
    formFacts().TraceCheckpoint(checkpoint::FormDestroy);
    if (destroyed)
        return;
    destroyed = true;
    hvLinks& c = links();
    // Nothing from other programs may arrive while the window is being taken apart.
    CloseProgramChannel();
    c.connectionPart().CloseDataFolderLock();
    c.mediaLines().StopAllScreenSharing();
    c.mediaLines().UpdateClipboardViewer();
    UserListVideo.Clear();
    c.languagePart().ClearReplacementTexts();
    c.chatSurface().SaveClearingData();
    c.extensionsPart().RemoveAllPlugins();
    c.shellSkinPart().FreeAdvObjects();
    VideoConfAudioOut.CloseAll();
    c.mediaLines().FreeConferenceRenderer();
    c.chatSurface().FreeChatWindows();
    if (shellTimers) {
        shellTimers->tmCheckForUpdates.stop();
        shellTimers->tmClearing.stop();
        shellTimers->tmTrayPopupMessagesTick.stop();
        shellTimers->tmTrayPopupMessageClick.stop();
    }
    c.foundationPart().EventSoundPaths.clear();
    c.foundationPart().UnloadSystemShim();
    RemoveTrayIcon();
    c.foundationPart().InstalledFonts.clear();
    c.mediaLines().FreeConferenceMenuItems();
    c.mediaLines().StopConferenceMedia();
}

void ShellWindowPart::ApplyServerFlagsToOptionsDialog()
{
    if (TfOptions* options = fOptions.Made())
        options->ApplyServerFlags(uint8_t(sServerOptions.Flags), uint8_t(sServerOptions.Flags2));
}

void ShellWindowPart::UnlockOptionsServerAddress()
{
    if (TfOptions* options = fOptions.Made())
        options->UnlockServerAddress();
}

// A settings dialog built after the server's flags and enforced settings came takes what they
// left on the dialog that existed: the same calls, with the state as it is now.
void ShellWindowPart::ApplySessionStateToLateForm(QWidget* form, bool flagsApplied)
{
    if (form != fOptions)
        return;
    if (shellSettingsPart().EnforcedSettingsApplied) {
        fOptions->EnableAllSettings();
        fOptions->ApplyServerLocks();
    }
    if (flagsApplied) {
        fOptions->ApplyServerFlags(uint8_t(sServerOptions.Flags), uint8_t(sServerOptions.Flags2));
        // The server's lock of the address box ended with the session.
        if (ServerAddressLockLifted)
            fOptions->UnlockServerAddress();
    }
}

void ShellWindowPart::UserListFastSearchShown(bool shown)
{
    skin().SetUserListFastSearch(shown);
    if (skin().IsSkinApplied())
        skin().RelayoutMainWindow(false);
}
