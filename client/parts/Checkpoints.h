#pragma once

// The checkpoint numbers of the main form's methods. Each of them records its number on entry
// (hvFormFacts::TraceCheckpoint), so that an "Application error" line, which carries the last
// number recorded, names the method that was running or ran last; a method that records points
// of its own inside uses its number × 10 + k for them. Every number here is one method's.
namespace checkpoint {

// The start-up.
inline constexpr int FormCreate = 110;
inline constexpr int LoadInstalledFonts = 111;
inline constexpr int ClearMenuTables = 112;
inline constexpr int IsFontInstalled = 113;
inline constexpr int PrepareEnvironment = 114;
inline constexpr int PrepareSoundsAndFolders = 116;
inline constexpr int StartTrayIconBlink = 117;
inline constexpr int LoadSystemShim = 118;
inline constexpr int CreateWorkLists = 119;
inline constexpr int CreateIconsAndUserLists = 120;
inline constexpr int CreateTrayIcons = 122;
inline constexpr int ScaleConferenceButtons = 124;
// Quitting, closing and the application's activation.
inline constexpr int Close1Click = 125;
inline constexpr int QuitProgram = 157;
inline constexpr int ApplicationEvents1Activate = 170;
inline constexpr int ApplicationEvents1Deactivate = 171;
inline constexpr int FormClose = 172;   // 1721 to 1724 inside
// The media socket's events.
inline constexpr int WMUdpSocket = 240;   // 2407 to 2411 inside

// The main window's messages, notifiers, events and timers.
inline constexpr int MainMessageMap = 600;
inline constexpr int HandleNotifierCopyData = 601;
inline constexpr int NotifierMessageClicked = 602;
inline constexpr int NotifierChannelClicked = 603;
inline constexpr int NotifierScreenRequestClicked = 604;
inline constexpr int NotifierFilesClicked = 605;
inline constexpr int RestoreFromTray = 606;
inline constexpr int FormShow = 607;
inline constexpr int FormHide = 608;
inline constexpr int FormActivate = 609;
inline constexpr int FormDeactivate = 610;
inline constexpr int ApplicationEvents1Restore = 611;
inline constexpr int ApplicationEvents1ModalEnd = 612;
inline constexpr int tmCheckForUpdatesTimer = 613;
inline constexpr int tmClearingTimer = 614;
inline constexpr int tmTrayPopupMessagesTickTimer = 615;
inline constexpr int tmTrayPopupMessageClickTimer = 616;
inline constexpr int WMMove = 617;
inline constexpr int FormDestroy = 618;
// The main menu, the main panel and the shortcuts.
inline constexpr int FormShortCut = 620;
inline constexpr int ApplicationEvents1ShortCut = 621;
inline constexpr int MainPanelButtonClick = 622;
inline constexpr int pMainPopup = 623;
inline constexpr int SkinsWebItemClick = 624;
inline constexpr int miIgnoreClick = 625;
inline constexpr int miChannelSettingsClick = 626;
inline constexpr int miMainMenuUserGroupsClick = 627;
inline constexpr int nAdminPanelClick = 628;
inline constexpr int N32_2Click = 629;
inline constexpr int miMainMenuFilesFolderClick = 630;
inline constexpr int miTrayHistoryClick = 631;
inline constexpr int N39Click = 632;
inline constexpr int Web1Click = 633;
inline constexpr int N3Click = 634;
inline constexpr int miAccountConfigClick = 635;
inline constexpr int miEnterClick = 636;
// The tray, the skinned layout and the settings' own timers.
inline constexpr int WMTrayCallback = 640;
inline constexpr int tmTrayFlashTimer = 641;
inline constexpr int N7Click = 642;
inline constexpr int miTrayAutoLoadWithWindowsClick = 643;
inline constexpr int FormResize = 644;
inline constexpr int tmSaveWindowsTimer = 645;
inline constexpr int tmSplitSaveTimer = 646;
// The server connection's socket events.
inline constexpr int WMServerSocket = 650;

// The handler of a server command: 5000 + the command's code (0 to 255), recorded by the
// dispatcher before it runs the handler; 5013 is the handler of command 13.
constexpr int ServerCommand(int code) { return 5000 + code; }

}  // namespace checkpoint
