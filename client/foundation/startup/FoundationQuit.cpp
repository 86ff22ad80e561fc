// Quitting, closing to the tray, activation of the application and the tray steps of start-up.
#include "client/foundation/startup/FoundationPart.h"
#include "client/shell/TfOptions.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/foundation/startup/TfChatClient.h"
#include "client/foundation/startup/hvApplication.h"
#include "client/protocol/SessionTimers.h"
#include "client/transfer/TfFilesTransfer.h"

#include <QApplication>
#include <QSystemTrayIcon>

void FoundationPart::QuitProgram(bool ask)
{
    TraceCheckpoint(157);
    TfChatClient& c = client();
    if (ask && ShowMessageBox(c.GetLangString(QStringLiteral("MainWindow"), 62), mbIconNone, mbButtonsYesNo)
                   != mbResultYes)
        return;
    // A running transfer is asked about even when the user already confirmed the quit (a
    // transfer window never built has none).
    const TfFilesTransfer* transfer = fFilesTransfer.Made();
    if (transfer && !transfer->Finished && !transfer->HasNoPeerConnection()
        && ShowMessageBox(c.GetLangString(QStringLiteral("System"), 32), mbIconNone, mbButtonsYesNo)
               != mbResultYes)
        return;
    c.Timers().tmITAP.stop();
    Quitting = true;
    c.close();
}

void FoundationPart::Close1Click()
{
    TraceCheckpoint(125);
    QuitProgram(false);
}

bool FoundationPart::FormClose()
{
    TraceCheckpoint(172);
    if (Quitting) {
        TraceCheckpoint(1724);
        // Closing the main form ends the program.
        Application.Terminate();
        return true;
    }
    TraceCheckpoint(1721);
    // The client lives in the tray: an ordinary close only hides it. Without a tray to bring it
    // back from, it is minimised instead, so the taskbar still reaches it.
    TraceCheckpoint(1722);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        client().hide();
    else
        client().showMinimized();
    TraceCheckpoint(1723);
    return false;
}

void FoundationPart::ApplicationEvents1Activate()
{
    TraceCheckpoint(170);
    TfChatClient& c = client();
    if (QApplication::activeWindow() == &c) {
        // The chat input takes the focus once the chat windows exist; a failure there is reported
        // as module 60, code 11.
        try {
            c.FocusCurrentChatInput();
        } catch (...) {
            ReportModuleError(ErrorModule::InputFocus, 11, false);
        }
        c.SetSkinActiveLook(true);
    }
    // The detached user-list window's borders follow once that window is skinned.
    c.SetCurrentWindowUnread(false);
    c.UpdateTrayUnreadState();
}

void FoundationPart::ApplicationEvents1Deactivate()
{
    TraceCheckpoint(171);
    client().SetSkinActiveLook(false);
}

void FoundationPart::CreateTrayIcons()
{
    TraceCheckpoint(122);
    TfChatClient& c = client();
    c.EnsureTrayIcon();
    c.UpdateTrayIcon(0);
    c.UpdateTrayIcon(1);
}

void FoundationPart::StartTrayIconBlink()
{
    TraceCheckpoint(117);
    TrayIconBlinkStarted = true;
    // The timer drives the settings window's tray-icon preview; a window not built yet starts
    // it when it is built.
    if (TfOptions* options = fOptions.Made())
        options->tmOptionsTrayIconsBlink->start();
}

void FoundationPart::TakeUpStartedState(QWidget* form, const char* className)
{
    TfChatClient& c = client();
    c.ApplyLanguageToLateForm(form, className);
    c.ApplySkinToLateForm(form, className);
    c.ApplyAdminStateToLateForm(form);
    c.ApplySessionStateToLateForm(form);
    c.ApplyShellStateToLateForm(form);
    if (TrayIconBlinkStarted && form == fOptions)
        fOptions->tmOptionsTrayIconsBlink->start();
}
