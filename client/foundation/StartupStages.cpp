// The main form's start-up: FormCreate and its numbered stages.
#include "client/foundation/FoundationPart.h"
#include "client/foundation/MessageBox.h"
#include "client/foundation/StartupLinks.h"
#include "client/foundation/TfChatClient.h"
#include "client/foundation/hvApplication.h"
#include "client/accounts/hvAccounts.h"
#include "client/protocol/SessionTimers.h"
#include "platform/Library.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <exception>

namespace {

// The shim library's file name in the program folder. Every desktop this runs on is of the
// newer kind, so it is always the one that answers the full executable path.
const char* const ShimLibraryName = "sysshim_xp.so";

}  // namespace

void FoundationPart::FormCreate()
{
    TraceCheckpoint(110);
    const QScreen* screen = QGuiApplication::primaryScreen();
    ScreenPixelsPerInch = screen ? qRound(screen->logicalDotsPerInch()) : 96;
    if (ScreenPixelsPerInch <= 0)
        ScreenPixelsPerInch = 96;
    ScreenScale = ScreenPixelsPerInch == 96 ? 1.0 : ScreenPixelsPerInch / 96.0;

    StartupOptions.clear();
    DefaultChatFont = QFont();
    DefaultPopupFont = QFont();
    ProgramVersionText.truncate(30);

    StartupStage = 0;
    if (!RunStartupStages())
        return;
}

bool FoundationPart::RunStartupStages()
{
    TfChatClient& c = client();
    try {
        StartupStage = 0;
        ClearMenuTables();
        StartupStage = 5;  // pictures are decoded by Qt's image classes; nothing to start
        StartupStage = 9;
        PrepareEnvironment();
        StartupStage = 10;
        CreateWorkLists();
        StartupStage = 12;
        PrepareSoundsAndFolders();
        StartupStage = 20;
        LoadInstalledFonts();
        StartupStage = 22;
        if (!LoadSystemShim()) {
            FailStartup(QStringLiteral("Program's start-up folder is corrupted (%1)").arg(StartupStage));
            return false;
        }
        StartupStage = 23;
        // Contact groups: hvUserGroups::LoadFromFile(DataFolder + "Config/Groups.ini") once the
        // contact groups exist.
        StartupStage = 24;
        // Graphic packs: MainGraphics.LoadGraphicPacks() once the graphics store exists.
        StartupStage = 26;
        startuplinks::LoadWindowPositions(c);
        StartupStage = 28;
        startuplinks::LoadDefaults(c, ProgramFolder + QStringLiteral("Defaults.ini"));
        StartupStage = 29;
        startuplinks::LoadMainSettings(c, DataFolder + QStringLiteral("Config/Main.ini"));
        StartupStage = 30;
        startuplinks::LoadNetworkSettings(c, DataFolder + QStringLiteral("Config/Network.ini"));
        StartupStage = 31;
        startuplinks::LoadPanelSizes(c);
        StartupStage = 32;
        startuplinks::LoadExternalCommands(c);
        StartupStage = 33;
        // Ignore rules: hvIgnoreList::LoadFromFile(DataFolder + "Config/IgnoreList4.ini").
        StartupStage = 34;
        Accounts.LoadAccounts(DataFolder + QStringLiteral("Config/Accounts/Accounts.ini"));
        StartupStage = 35;
        // Favourite emoticons: Smilies.LoadFavourites().
        StartupStage = 40;
        // Per-channel settings: Channels.LoadIndividualSettings().
        StartupStage = 50;
        startuplinks::UpdateAutostart(c);
        StartupStage = 60;
        // Only the exact spelling hides the window; other spellings were merged as duplicates.
        if (StartupOptions.contains(QStringLiteral("-tray"), Qt::CaseSensitive))
            Application.ShowMainForm = false;
        StartupStage = 80;
        CreateIconsAndUserLists();
        StartupStage = 90;
        ScaleConferenceButtons();
        StartupStage = 95;
        startuplinks::OpenSystemWindow(c);
        StartupStage = 110;
        // Plug-in slots: Plugins.ScanPlugins().
        StartupStage = 115;
        startuplinks::StartSavedPlugins(c);
        StartupStage = 120;
        startuplinks::StartIdleTimeTimer(c);
        c.StartMainFormTimers();
    } catch (const std::exception&) {
        FailStartup(QStringLiteral("Error %1. Please contact support@halvenor.chat.").arg(StartupStage));
        return false;
    } catch (...) {
        FailStartup(QStringLiteral("Error %1. Please contact support@halvenor.chat.").arg(StartupStage));
        return false;
    }
    return true;
}

void FoundationPart::FailStartup(const QString& text)
{
    ShowMessageBox(text, mbIconError, mbButtonsOK);
    StartupFailed = true;
    Application.Terminate();
}

void FoundationPart::ClearMenuTables()
{
    TraceCheckpoint(112);
    // The run-time menu tables (accounts, states, skins) and the banner slots are built empty by
    // their owners; nothing is left over from an earlier run in this process.
}

void FoundationPart::CreateWorkLists()
{
    TraceCheckpoint(119);
    EventSoundPaths.clear();
}

void FoundationPart::LoadInstalledFonts()
{
    TraceCheckpoint(111);
    InstalledFonts.clear();
    for (const QString& family : QFontDatabase::families()) {
        if (!InstalledFonts.contains(family))
            InstalledFonts.append(family);
    }
    if (IsFontInstalled(QStringLiteral("Segoe UI"))) {
        // The conference tile caption font becomes "Segoe UI" 10 with the conference code.
        ConferenceOverlayFontName = QStringLiteral("Segoe UI");
        ConferenceOverlayFontSize = 12;
    }
}

bool FoundationPart::IsFontInstalled(const QString& family) const
{
    const_cast<FoundationPart*>(this)->TraceCheckpoint(113);
    return InstalledFonts.contains(family, Qt::CaseSensitive);
}

bool FoundationPart::LoadSystemShim()
{
    TraceCheckpoint(118);
    UnloadSystemShim();
    ShimLibrary = new hvLibrary;
    if (!ShimLibrary->Load(ProgramFolder + QLatin1String(ShimLibraryName))) {
        delete ShimLibrary;
        ShimLibrary = nullptr;
        StartupStage = 24;
        return false;
    }
    ShimGetMBN = reinterpret_cast<GetMBNProc>(ShimLibrary->GetProcAddress("_GetMBN"));
    return ShimGetMBN != nullptr;
}

void FoundationPart::UnloadSystemShim()
{
    ShimGetMBN = nullptr;
    if (ShimLibrary) {
        delete ShimLibrary;
        ShimLibrary = nullptr;
    }
}

bool FoundationPart::CreateIconsAndUserLists()
{
    TraceCheckpoint(120);
    TfChatClient& c = client();
    StartupStage = 800;
    // Image lists from the graphic packs and the detached list's inactive mark come with the
    // graphics store and the user lists.
    startuplinks::ListLanguages(c);
    StartupStage = 81;
    startuplinks::RebuildAccountsMenu(c);
    StartupStage = 82;
    // The tray menu's sound and pop-up switches follow the settings once the tray menu exists.
    StartupStage = 86;
    StartupStage = 87;
    StartupStage = 88;
    StartupStage = 89;
    StartupStage = 90;
    StartupStage = 91;
    c.ShowTaskbarButton();
    StartupStage = 92;
    return true;
}

void FoundationPart::ScaleConferenceButtons()
{
    TraceCheckpoint(124);
    if (ScreenScale >= 1.5) {
        int size = int((ScreenScale - 0.25) * 48);
        size -= size % 2;
        ConferenceButtonSize = qMin(size, 512);
    }
    const int half = ConferenceButtonSize / 2;
    SoundMeterLine = QByteArray(half + 1, char(half));
}
