// The main form's start-up: FormCreate and its numbered stages.
#include "client/mainform/FoundationPart.h"
#include "client/mainform/SupportAddress.h"
#include "client/parts/Checkpoints.h"
#include "platform/FontConfigWarmUp.h"
#include "client/media/hvUserListVideo.h"
#include "client/foundation/dialogs/MessageBox.h"
#include "client/parts/TestSeams.h"
#include "client/parts/ChatLines.h"
#include "client/parts/AccountPanels.h"
#include "client/extensions/ExtensionsPart.h"
#include "client/language/LanguagePart.h"
#include "client/protocol/Session.h"
#include "client/shell/ShellSettingsPart.h"
#include "client/mainform/ShellWindowPart.h"
#include "client/mainform/hvApplication.h"
#include "client/accounts/hvAccounts.h"
#include "client/chat/ChatStores.h"
#include "client/model/hvChannels.h"
#include "client/contacts/ContactStores.h"
#include "client/contacts/UserLists.h"
#include "client/protocol/SessionTimers.h"
#include "platform/Library.h"
#include "client/shell/ShellSkinPart.h"
#include "client/parts/ChatSurface.h"

#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <exception>

namespace {

// The shim library's file name in the program folder. Every desktop this runs on is of the
// newer kind, so it is always the one that answers the full executable path.
const char* const ShimLibraryName = "sysshim_xp.so";

}  // namespace

// Sets the screen scale and clears the start-up state before the stages run, since
// ScaleConferenceButtons reads ScreenScale in stage 90. A failed stage has already been reported
// when control returns here.
void FoundationPart::FormCreate()
{
    TraceCheckpoint(checkpoint::FormCreate);
    const QScreen* screen = QGuiApplication::primaryScreen();
    // 96 dots per inch is scale 1.0, so 144 gives 1.5. A missing screen or a value of zero or less
    // counts as 96, which keeps the scale above zero.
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

// Runs the stages in a fixed order, since later ones use what earlier ones loaded. The number is
// set before each step, so a failure is reported under the step it happened in. The numbers are
// labels with gaps, and a called method may enter stages of its own. After a failure the remaining
// stages are skipped and the result is false.
bool FoundationPart::RunStartupStages()
{
    hvLinks& c = links();
    try {
        EnterStartupStage(0);
        ClearMenuTables();
        EnterStartupStage(5);  // pictures are decoded by Qt's image classes; nothing to start
        EnterStartupStage(9);
        PrepareEnvironment();
        EnterStartupStage(10);
        CreateWorkLists();
        EnterStartupStage(12);
        PrepareSoundsAndFolders();
        EnterStartupStage(20);
        LoadInstalledFonts();
        EnterStartupStage(22);
        if (!LoadSystemShim()) {
            // The number tells two failures apart: LoadSystemShim sets 24 when the library does
            // not load, while 22 remains when it loads but lacks the function.
            FailStartup(QStringLiteral("Program's start-up folder is corrupted (%1)").arg(StartupStage));
            return false;
        }
        EnterStartupStage(23);
        UserGroups.LoadFromFile(DataFolder + QStringLiteral("Config/Groups.ini"));
        EnterStartupStage(24);
        c.shellSkinPart().LoadGraphicPacks();
        EnterStartupStage(26);
        c.shellSettingsPart().LoadWindowPositions();
        EnterStartupStage(28);
        // The defaults from the program folder are read before the user's Main.ini, so the user's
        // file has the last word where both are applied.
        c.shellSettingsPart().LoadDefaults(ProgramFolder + QStringLiteral("Defaults.ini"));
        EnterStartupStage(29);
        c.shellSettingsPart().LoadMainSettings(DataFolder + QStringLiteral("Config/Main.ini"));
        c.shellSkinPart().StartSkinPrefetch();
        c.chatSurface().ApplyForumFonts();  // the board font, once the settings are known
        EnterStartupStage(30);
        c.shellSettingsPart().LoadNetworkSettings(DataFolder + QStringLiteral("Config/Network.ini"));
        EnterStartupStage(31);
        c.shellSettingsPart().LoadPanelSizes();
        EnterStartupStage(32);
        c.shellSettingsPart().LoadExternalCommands();
        EnterStartupStage(33);
        // The list refers to the global UserGroups object, already filled in stage 23. Both fields
        // are set before the file is loaded.
        IgnoreList.Groups = &UserGroups;
        IgnoreList.FilePath = DataFolder + QStringLiteral("Config/IgnoreList4.ini");
        IgnoreList.LoadFromFile(IgnoreList.FilePath);
        EnterStartupStage(34);
        Accounts.LoadAccounts(DataFolder + QStringLiteral("Config/Accounts/Accounts.ini"));
        EnterStartupStage(35);
        Smilies.ProgramFolder = ProgramFolder;
        Smilies.DataFolder = DataFolder;
        Smilies.HistoryFolder = HistoryFolder;
        Smilies.LoadFavourites();
        EnterStartupStage(40);
        Channels.SettingsFile = DataFolder + QStringLiteral("Config/ChannelSettings.ini");
        Channels.LoadIndividualSettings();
        // The channel is looked up on each call, so settings changed later are seen. A channel
        // without settings of its own gives a negative index and so mode 0; that check must come
        // before the cast to size_t.
        ClientLogs.ChannelHistoryMode = [](const QString& channel) {
            const int i = Channels.FindIndividualSettings(channel);
            return i < 0 ? 0 : int(Channels.IndividualSettings[size_t(i)].History);
        };
        EnterStartupStage(50);
        c.shellSettingsPart().UpdateAutostart();
        EnterStartupStage(60);
        // Only the exact spelling hides the window; other spellings were merged as duplicates.
        if (StartupOptions.contains(QStringLiteral("-tray"), Qt::CaseSensitive))
            Application.ShowMainForm = false;
        EnterStartupStage(80);
        // This enters stage 800 and then 81 to 92, so the number falls back to 90 on the next
        // line.
        CreateIconsAndUserLists();
        EnterStartupStage(90);
        ScaleConferenceButtons();
        EnterStartupStage(95);
        c.chatLines().OpenChatWindow(QStringLiteral(";sys"), ChatWindowOpening::Silent);
        c.chatLines().SwitchChatWindow(QStringLiteral(";sys"), false);
        EnterStartupStage(110);
        c.extensionsPart().ScanPlugins();
        EnterStartupStage(115);
        c.extensionsPart().StartSavedPlugins();
        EnterStartupStage(120);
        // The refresh and the form's timers start last, so a failure in any earlier stage leaves
        // them unstarted.
        c.session().StartIdleTimeRefresh();
        c.shellWindowPart().StartMainFormTimers();
    } catch (const std::exception&) {
        // An exception while the network settings load, for instance, shows "Error 30". The second
        // handler gives the same message for thrown objects that do not derive from
        // std::exception.
        FailStartup(QStringLiteral("Error %1. Please contact %2.").arg(StartupStage).arg(QLatin1String(kSupportMail)));
        return false;
    } catch (...) {
        FailStartup(QStringLiteral("Error %1. Please contact %2.").arg(StartupStage).arg(QLatin1String(kSupportMail)));
        return false;
    }
    return true;
}

// The number is stored before the test seam is called, so an exception from the seam is reported
// under the new stage.
void FoundationPart::EnterStartupStage(int stage)
{
    StartupStage = stage;
    testseams::EnterStartupStageSeam(stage);
}

// Shows the message, marks the start as failed and asks the application to end. It does not leave
// the calling method, which must return by itself, as RunStartupStages does.
void FoundationPart::FailStartup(const QString& text)
{
    ShowMessageBox(text, mbIconError, mbButtonsOK);
    StartupFailed = true;
    Application.Terminate();
}

void FoundationPart::ClearMenuTables()
{
    TraceCheckpoint(checkpoint::ClearMenuTables);
    // The run-time menu tables (accounts, states, skins) and the banner slots are built empty by
    // their owners; nothing is left over from an earlier run in this process.
}

void FoundationPart::CreateWorkLists()
{
    TraceCheckpoint(checkpoint::CreateWorkLists);
    EventSoundPaths.clear();
}

void FoundationPart::LoadInstalledFonts()
{
    TraceCheckpoint(checkpoint::LoadInstalledFonts);
    // The font configuration read since the program started (main) is in before the list.
    FinishFontConfigWarmUp();
    // The list is rebuilt from nothing, so a repeated call keeps no stale families. A family
    // reported twice is entered once, at its first position.
    InstalledFonts.clear();
    for (const QString& family : QFontDatabase::families()) {
        if (!InstalledFonts.contains(family))
            InstalledFonts.append(family);
    }
    // Without this font the names and sizes below keep the values they already had. The check
    // reads InstalledFonts and so has to follow the loop.
    if (IsFontInstalled(QStringLiteral("Segoe UI"))) {
        UserListVideo.CaptionFontName = QStringLiteral("Segoe UI");
        UserListVideo.CaptionFontSize = 10;
        ConferenceOverlayFontName = QStringLiteral("Segoe UI");
        ConferenceOverlayFontSize = 12;
    }
}

// Answers from the list LoadInstalledFonts filled, so before that call it finds nothing. Letter
// case counts: "segoe ui" does not match "Segoe UI". The cast lets this const method call
// TraceCheckpoint.
bool FoundationPart::IsFontInstalled(const QString& family) const
{
    const_cast<FoundationPart*>(this)->TraceCheckpoint(checkpoint::IsFontInstalled);
    return InstalledFonts.contains(family, Qt::CaseSensitive);
}

// Loads the shim from the companions folder and fetches its one function. Any earlier library is
// released first, so the call can be repeated. True means that both the library and the function
// are there.
bool FoundationPart::LoadSystemShim()
{
    TraceCheckpoint(checkpoint::LoadSystemShim);
    UnloadSystemShim();
    ShimLibrary = new hvLibrary;
    if (!ShimLibrary->Load(CompanionsFolder() + QLatin1String(ShimLibraryName))) {
        delete ShimLibrary;
        ShimLibrary = nullptr;
        StartupStage = 24;
        return false;
    }
    // If the name is not found the method fails but the library object stays, until
    // UnloadSystemShim deletes it.
    ShimGetMBN = reinterpret_cast<GetMBNProc>(ShimLibrary->GetProcAddress("_GetMBN"));
    return ShimGetMBN != nullptr;
}

void FoundationPart::UnloadSystemShim()
{
    // The function pointer is cleared before the library it came from is deleted, so it never
    // outlasts that library. With nothing loaded the call does no harm.
    ShimGetMBN = nullptr;
    if (ShimLibrary) {
        delete ShimLibrary;
        ShimLibrary = nullptr;
    }
}

// Builds the image lists, language list, accounts menu and main user list, then shows the taskbar
// button. Trouble leaves here as an exception, which RunStartupStages reports with the last number
// entered; "Error 800" thus points to the images or the languages.
bool FoundationPart::CreateIconsAndUserLists()
{
    TraceCheckpoint(checkpoint::CreateIconsAndUserLists);
    hvLinks& c = links();
    EnterStartupStage(800);
    // The detached list's inactive mark comes with the user lists.
    c.shellSkinPart().CreateImageLists();
    c.languagePart().ListLanguages();
    EnterStartupStage(81);
    c.accountPanels().RebuildAccountsMenu();
    EnterStartupStage(82);
    // The tray menu's sound and pop-up switches follow the settings once the tray menu exists.
    EnterStartupStage(86);
    // Enters 87 to 89 as it goes, so a failure names the step it happened in.
    CreateMainUserList(c);
    EnterStartupStage(90);
    EnterStartupStage(91);
    c.shellWindowPart().ShowTaskbarButton();
    EnterStartupStage(92);
    return true;
}

void FoundationPart::ScaleConferenceButtons()
{
    TraceCheckpoint(checkpoint::ScaleConferenceButtons);
    if (ScreenScale >= 1.5) {
        // The size is cut to a whole number, made even so that it halves exactly, and held to 512.
        // Scale 1.5 gives 1.25 * 48 = 60; scale 1.5625 gives 63, which becomes 62. Below 1.5 the
        // size stays as it was.
        int size = int((ScreenScale - 0.25) * 48);
        size -= size % 2;
        ConferenceButtonSize = qMin(size, 512);
    }
    const int half = ConferenceButtonSize / 2;
    // The line has one byte more than half the button size, each holding that half: size 60 gives
    // 31 bytes of value 30. It must be rebuilt whenever the button size changes.
    SoundMeterLine = QByteArray(half + 1, char(half));
}
