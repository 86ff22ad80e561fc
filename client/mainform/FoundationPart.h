#pragma once

#include "client/mainform/ErrorModule.h"

#include <QFont>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include "client/parts/FormFacts.h"
#include "client/parts/PartLinks.h"

class hvLibrary;
class QObject;
class QWidget;
class TfChatClient;

// The shim library's process-name query: process id, UTF-16 buffer, its size in characters ->
// characters written, 0 on failure.
using GetMBNProc = int (*)(long long pid, char16_t* buffer, int size);

// The main form's members for start-up, data folders, diagnostics and support objects. The main form owns one; its methods
// reach the other parts through the part links (client/parts/PartLinks.h).
class FoundationPart : public hvPartLinks {
public:
    // ---- Diagnostics ----
    // Records the number of the main-form method being entered, for application-error lines.
    void TraceCheckpoint(int checkpoint);
    // Adds the "Error in module " (or "Module ... is activated") line to the system window. The
    // same line again within a second of its last showing, while that is still the system
    // window's newest line, is only counted; the next line shown for it says how often it came.
    void ReportModuleError(ErrorModule module, int code, bool isError = true);
    // The application's handler for exceptions nothing else caught: one "Application error (" line
    // in the system window, the same fault from the same place within a second only once.
    void ApplicationException(QObject* sender, const QString& message);

    int LastCheckpoint = 0;
    uint32_t LastCheckpointTick = 0;
    int LastReportedCheckpoint = 0;
    uint32_t LastReportTick = 0;
    QString LastReportedMessage;
    QString LastModuleErrorText;
    QString LastModuleErrorShown;   // the text of its last line, with the count when it had one
    uint32_t LastModuleErrorTick = 0;
    int ModuleErrorRepeats = 0;   // repeats of LastModuleErrorText since it was last shown

    // ---- Identity ----
    static constexpr int ClientBuild = 595;
    QString ProgramVersionText = QStringLiteral("5.92a");
    QString ProductNameText = QStringLiteral("Halvenor");

    // ---- Start-up ----
    // Runs the numbered start-up stages. Never throws: a failure shows one message box with the
    // stage number, sets StartupFailed and asks the application to terminate.
    void FormCreate();
    int StartupStage = 0;
    bool StartupFailed = false;
    // The process parameters (without the program name) that the start-up options are built from;
    // the program entry fills it from the command line, tests fill it by hand.
    QStringList ProcessParameters;
    // Sets StartupStage (tests may fail a stage through testseams::SetStartupStageSeam).
    void EnterStartupStage(int stage);

    double ScreenScale = 1.0;
    int ScreenPixelsPerInch = 96;
    QStringList InstalledFonts;
    int ConferenceButtonSize = 48;
    QByteArray SoundMeterLine;
    QString ConferenceOverlayFontName = QStringLiteral("Tahoma");
    int ConferenceOverlayFontSize = 8;
    QFont DefaultChatFont;
    QFont DefaultPopupFont;
    hvLibrary* ShimLibrary = nullptr;
    GetMBNProc ShimGetMBN = nullptr;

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

    QString ProgramFolder;
    // The running program's file (what the desktop session starts).
    QString ProgramFile;
    QString AppDataRoot;
    QString DataFolder;
    QString HistoryFolder;
    QString ReceivedFilesFolder;
    bool PortableMode = false;
    QStringList StartupOptions;
    QStringList EventSoundPaths;
    quint8 OwnUserFlags = 0x08;
    int WindowsMajorVersion = 0;
    int WindowsMinorVersion = 0;
    QByteArray UdpReceiveBuffer;

    // ---- Quitting, closing to the tray, activation ----
    bool Quitting = false;
    void QuitProgram(bool ask);
    void Close1Click();
    // The close request of the main window: true lets it close, false keeps it (hidden).
    bool FormClose();
    void ApplicationEvents1Activate();
    void ApplicationEvents1Deactivate();
    void CreateTrayIcons();
    void StartTrayIconBlink();
    // Whether StartTrayIconBlink has run: a settings window built later starts its blink timer.
    bool TrayIconBlinkStarted = false;

    // ---- Windows built on first use ----
    // A window built after the start-up steps takes up what they gave the windows that existed
    // then: the loaded language's texts, the skin's pieces, the running timers.
    void TakeUpStartedState(QWidget* form, const char* className);

public:
    FoundationPart() = default;
    ~FoundationPart() = default;

private:
    bool RunStartupStages();
    void FailStartup(const QString& text);
};
