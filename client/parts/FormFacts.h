#pragma once

// Facts of the running client that every window and feature reads: where its data lives, how large
// it draws, who it is, which fonts the desktop has; and the few calls of the main form's foundation
// a feature makes (the module error line, the close of the main window). The main form's foundation
// fills the facts during the start-up and answers the calls; a feature includes this header and
// never the main form's, so that it links without the main form.

#include <QByteArray>
#include <QFont>
#include <QString>
#include <QStringList>

#include <cstdint>

#include "client/parts/ErrorModule.h"

class QObject;
class QWidget;

// The shim library's process-name query: process id, UTF-16 buffer, its size in characters ->
// characters written, 0 on failure.
using GetMBNProc = int (*)(long long pid, char16_t* buffer, int size);

class hvFormFacts {
public:
    // ---- Identity ----
    static constexpr int ClientBuild = 595;
    QString ProgramVersionText = QStringLiteral("5.92a");
    QString ProductNameText = QStringLiteral("Halvenor");

    // ---- Start-up ----
    int StartupStage = 0;
    bool StartupFailed = false;
    // The process parameters (without the program name) that the start-up options are built from;
    // the program entry fills it from the command line, tests fill it by hand.
    QStringList ProcessParameters;

    // ---- Screen and fonts ----
    double ScreenScale = 1.0;
    int ScreenPixelsPerInch = 96;
    QStringList InstalledFonts;
    int ConferenceButtonSize = 48;
    QByteArray SoundMeterLine;
    QString ConferenceOverlayFontName = QStringLiteral("Tahoma");
    int ConferenceOverlayFontSize = 8;
    QFont DefaultChatFont;
    QFont DefaultPopupFont;
    GetMBNProc ShimGetMBN = nullptr;

    // ---- Data folder, options and environment ----
    // The program folder: the shipped data (languages, skins, sounds, graphics, the emoticon pack,
    // the dictionaries, the help pages). The whole program folder in a build tree.
    QString ProgramFolder;
    // Where the programs the client starts, the shim library and the plug-ins lie when that is not
    // the program folder (an installed client, platform/ProgramLayout.h); empty when it is.
    QString CompanionFolder;
    QString CompanionsFolder() const { return CompanionFolder.isEmpty() ? ProgramFolder : CompanionFolder; }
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

    // ---- Quitting ----
    bool Quitting = false;
    // Whether the tray icon has started blinking: a settings window built later starts its blink timer.
    bool TrayIconBlinkStarted = false;

    // ---- Calls a feature makes of the foundation ----
    // Adds the "Error in module " (or "Module ... is activated") line to the system window. The
    // same line again within a second of its last showing, while that is still the system
    // window's newest line, is left out.
    virtual void ReportModuleError(ErrorModule module, int code, bool isError = true) = 0;
    // Notes the step the program is at, for the line of a fault nothing else caught.
    virtual void TraceCheckpoint(int checkpoint) = 0;
    // The main window's Close command: to the tray or out of the program, as the settings say.
    virtual void Close1Click() = 0;
    // Sets StartupStage (tests may fail a stage through testseams::SetStartupStageSeam).
    virtual void EnterStartupStage(int stage) = 0;
    // The application's handler for exceptions nothing else caught (one "Application error (" line).
    virtual void ApplicationException(QObject* sender, const QString& message) = 0;
    // A window built after the start-up steps takes up what they gave the windows that existed
    // then: the loaded language's texts, the skin's pieces, the running timers.
    virtual void TakeUpStartedState(QWidget* form, const char* className) = 0;

protected:
    hvFormFacts() = default;
    ~hvFormFacts() = default;
};

// The data folder of the running client (ends with "/"; empty before the main form exists).
QString CurrentDataFolder();
// The screen scale of the running client (1.0 before the main form exists).
double CurrentScreenScale();
// A design pixel size multiplied by the screen scale and truncated toward zero.
int ScaledPixels(int designPixels);

// What links.formFacts() answers, for a file that reaches it through this header and
// not through the accessors' one (client/parts/Links.h), which every accessor added changes.
class hvLinks;
hvFormFacts& FormFactsOf(const hvLinks& links);
