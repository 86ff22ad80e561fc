// Quitting, closing to the tray, activation of the application and the tray steps of start-up.
#include "client/mainform/FoundationPart.h"
#include "client/parts/Checkpoints.h"
#include "client/mainform/TfOptions.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/admin/AdminPart.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/Session.h"
#include "client/mainform/ShellMenuPart.h"
#include "client/shell/ShellTrayPart.h"
#include "client/mainform/ShellWindowPart.h"
#include "client/mainform/hvApplication.h"
#include "client/protocol/SessionTimers.h"
#include "client/transfer/TfFilesTransfer.h"
#include "client/shell/ShellSkinPart.h"
#include "client/parts/ChatSurface.h"

#include <QApplication>
#include <QSystemTrayIcon>
#include <QMainWindow>

void FoundationPart::QuitProgram(bool ask)
{
    TraceCheckpoint(checkpoint::QuitProgram);
    hvLinks& c = links();
    if (ask && ShowMessageBox(c.languageTexts().GetLangString(QStringLiteral("MainWindow"), 62), mbIconNone, mbButtonsYesNo)
                   != mbResultYes)
        return;
    // A running transfer is asked about even when the user already confirmed the quit (a
    // transfer window never built has none).
    const TfFilesTransfer* transfer = fFilesTransfer.Made();
    if (transfer && !transfer->Finished && !transfer->HasNoPeerConnection()
        && ShowMessageBox(c.languageTexts().GetLangString(QStringLiteral("System"), 32), mbIconNone, mbButtonsYesNo)
               != mbResultYes)
        return;
    c.session().StopActivityReports();
    Quitting = true;
    c.formWindow().close();
}

void FoundationPart::Close1Click()
{
    TraceCheckpoint(checkpoint::Close1Click);
    QuitProgram(false);
}

bool FoundationPart::FormClose()
{
    TraceCheckpoint(checkpoint::FormClose);
    if (Quitting) {
        TraceCheckpoint(checkpoint::FormClose * 10 + 4);
        // Closing the main form ends the program.
        Application.Terminate();
        return true;
    }
    TraceCheckpoint(checkpoint::FormClose * 10 + 1);
    // The client lives in the tray: an ordinary close only hides it. Without a tray to bring it
    // back from, it is minimised instead, so the taskbar still reaches it.
    TraceCheckpoint(checkpoint::FormClose * 10 + 2);
    if (QSystemTrayIcon::isSystemTrayAvailable())
        formWindow().hide();
    else
        formWindow().showMinimized();
    TraceCheckpoint(checkpoint::FormClose * 10 + 3);
    return false;
}

void FoundationPart::ApplicationEvents1Activate()
{
    TraceCheckpoint(checkpoint::ApplicationEvents1Activate);
    hvLinks& c = links();
    if (QApplication::activeWindow() == &c.formWindow()) {
        // The chat input takes the focus once the chat windows exist; a failure there is reported
        // as module 60, code 11.
        try {
            c.shellWindowPart().FocusCurrentChatInput();
        } catch (...) {
            ReportModuleError(ErrorModule::InputFocus, 11, false);
        }
        c.shellSkinPart().SetSkinActiveLook(true);
    }
    // The detached user-list window's borders follow once that window is skinned.
    c.chatSurface().SetCurrentWindowUnread(false);
    c.chatSurface().UpdateTrayUnreadState();
}

void FoundationPart::ApplicationEvents1Deactivate()
{
    TraceCheckpoint(checkpoint::ApplicationEvents1Deactivate);
    shellSkinPart().SetSkinActiveLook(false);
}

void FoundationPart::CreateTrayIcons()
{
    TraceCheckpoint(checkpoint::CreateTrayIcons);
    hvLinks& c = links();
    c.shellWindowPart().EnsureTrayIcon();
    c.shellTrayPart().UpdateTrayIcon(0);
    c.shellTrayPart().UpdateTrayIcon(1);
}

void FoundationPart::StartTrayIconBlink()
{
    TraceCheckpoint(checkpoint::StartTrayIconBlink);
    TrayIconBlinkStarted = true;
    // The timer drives the settings window's tray-icon preview; a window not built yet starts
    // it when it is built.
    if (TfOptions* options = fOptions.Made())
        options->tmOptionsTrayIconsBlink->start();
}

void FoundationPart::TakeUpStartedState(QWidget* form, const char* className)
{
    hvLinks& c = links();
    c.languagePart().ApplyLanguageToLateForm(form, className);
    c.shellSkinPart().ApplySkinToLateForm(form, className);
    c.adminPart().ApplyAdminStateToLateForm(form);
    c.session().ApplySessionStateToLateForm(form);
    c.shellMenuPart().ApplyShellStateToLateForm(form);
    if (TrayIconBlinkStarted && form == fOptions)
        fOptions->tmOptionsTrayIconsBlink->start();
}
