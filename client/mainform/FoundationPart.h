#pragma once

#include <QString>

#include <cstdint>
#include "client/parts/ErrorModule.h"
#include "client/parts/FormFacts.h"
#include "client/parts/Links.h"

class hvLibrary;
class QObject;
class QWidget;
class TfChatClient;

// The main form's members for start-up, data folders, diagnostics and support objects. The main
// form owns one; its methods reach the other parts through the part links
// (client/parts/PartLinks.h). The facts it fills for every feature are its hvFormFacts side.
class FoundationPart : public hvLinks, public hvFormFacts {
public:
    // ---- Diagnostics ----
    // Records the number of the main-form method being entered, for application-error lines.
    void TraceCheckpoint(int checkpoint) override;
    void ReportModuleError(ErrorModule module, int code, bool isError = true) override;
    // The application's handler for exceptions nothing else caught: one "Application error (" line
    // in the system window, the same fault from the same place within a second only once.
    void ApplicationException(QObject* sender, const QString& message) override;

    int LastCheckpoint = 0;
    uint32_t LastCheckpointTick = 0;
    int LastReportedCheckpoint = 0;
    uint32_t LastReportTick = 0;
    QString LastReportedMessage;
    QString LastModuleErrorText;
    // The lines the system window has had (SystemLinesAppended), as counted once the last module
    // line was added: while the count stays, that line is still the newest.
    quint64 SystemLinesAppended = 0;
    quint64 LastModuleErrorLine = 0;
    uint32_t LastModuleErrorTick = 0;

    // ---- Start-up ----
    // Runs the numbered start-up stages. Never throws: a failure shows one message box with the
    // stage number, sets StartupFailed and asks the application to terminate.
    void FormCreate();
    void EnterStartupStage(int stage) override;

    hvLibrary* ShimLibrary = nullptr;

    // Stages that the start-up runs; public so that tests can run one on its own.
    void ClearMenuTables();
    void CreateWorkLists();
    void LoadInstalledFonts();
    bool IsFontInstalled(const QString& family) const;
    bool LoadSystemShim();
    void UnloadSystemShim();
    bool CreateIconsAndUserLists();
    void ScaleConferenceButtons();

    // ---- Data folder, options and environment ----
    bool PrepareEnvironment();
    bool PrepareSoundsAndFolders();
    QString ResolveSoundPath(const QString& fileName) const;

    // ---- Quitting, closing to the tray, activation ----
    void QuitProgram(bool ask);
    void Close1Click() override;
    // The close request of the main window: true lets it close, false keeps it (hidden).
    bool FormClose();
    void ApplicationEvents1Activate();
    void ApplicationEvents1Deactivate();
    void CreateTrayIcons();
    void StartTrayIconBlink();

    // ---- Windows built on first use ----
    // A window built after the start-up steps takes up what they gave the windows that existed
    // then: the loaded language's texts, the skin's pieces, the running timers.
    void TakeUpStartedState(QWidget* form, const char* className) override;

public:
    FoundationPart();
    ~FoundationPart();

private:
    int systemLinesListener = 0;
    bool RunStartupStages();
    void FailStartup(const QString& text);
};

