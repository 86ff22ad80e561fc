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

// The main form's methods in the feature folders, in the order of their files.
// The chat: windows, tabs, views, rendering, links and the input.
inline constexpr int ConfirmPrivateSend = 700;
inline constexpr int ChatHeaderButtonClick = 701;
inline constexpr int AddSystemLine = 702;
inline constexpr int UpdateChannelNotifiers = 703;
inline constexpr int ApplyForumFonts = 704;
inline constexpr int CheckActionRate = 705;
inline constexpr int RememberMessageText = 706;
inline constexpr int ApplyStarCorrection = 707;
inline constexpr int AddMarkupText = 708;
inline constexpr int MessageTimeStamp = 709;
inline constexpr int BuildSenderHeader = 710;
inline constexpr int GetHeaderStyle = 711;
inline constexpr int CreateTextStyles = 712;
inline constexpr int TrimChatView = 713;
inline constexpr int ShowTextMessage = 714;
inline constexpr int ShowActionMessage = 715;
inline constexpr int ShowPictureMessage = 716;
inline constexpr int ShowFileMessage = 717;
inline constexpr int ShowChannelEvent = 718;
inline constexpr int ShowNoGreetingLine = 719;
inline constexpr int MarkChannelMessageDeleted = 720;
inline constexpr int ClearChatWindow = 721;
inline constexpr int ShowChannelGreeting = 722;
inline constexpr int GetViewLineLimit = 723;
inline constexpr int ChatViewMouseDown = 724;
inline constexpr int InputHistoryOlder = 725;
inline constexpr int InputHistoryNewer = 726;
inline constexpr int SendInputAction = 727;
inline constexpr int ShowCurrentTopic = 728;
inline constexpr int OpenChatWindow = 729;
inline constexpr int SwitchChatWindow = 730;
inline constexpr int CloseChatWindow = 731;
inline constexpr int SwapTabs = 732;
inline constexpr int SaveChannelOrder = 733;
inline constexpr int RestoreActiveWindow = 734;
inline constexpr int ShowPrivateMessageList = 735;
inline constexpr int JoinChannel = 736;
inline constexpr int JoinChannelByName = 737;
inline constexpr int InviteToChannel = 738;
inline constexpr int SetCurrentWindowUnread = 739;
inline constexpr int UpdateTrayUnreadState = 740;
inline constexpr int ChatInputChange = 741;
inline constexpr int DescribeInternalLink = 742;
inline constexpr int FollowInternalLink = 743;
inline constexpr int ShowSmiliesPanel = 744;
// The user lists, the account and state menus.
inline constexpr int RebuildAccountsMenu = 800;
inline constexpr int SetAccountServerOpsEnabled = 801;
inline constexpr int OnAccountMenuClick = 802;
inline constexpr int RebuildStatesMenu = 803;
inline constexpr int pmStatesPopup = 804;
inline constexpr int OnStateMenuClick = 805;
inline constexpr int SelectState = 806;
inline constexpr int SetState = 807;
inline constexpr int OnDeleteStateClick = 808;
inline constexpr int miNewStateClick = 809;
inline constexpr int SendChannelTopic = 810;
inline constexpr int RefreshUserLists = 811;
inline constexpr int RemoveOnlineUser = 812;
inline constexpr int RefreshPrivateChatUser = 813;
inline constexpr int FillUserNames = 814;
inline constexpr int FillUserNamesOnDropDown = 815;
inline constexpr int QueueUserListCommand = 816;
inline constexpr int tULExecTimer = 817;
// The personal messages.
inline constexpr int SaveUnreadPrivateChats = 850;
inline constexpr int LoadUnreadPrivateChats = 851;
// The conferences, the call sound level and the clipboard viewer.
inline constexpr int pmVideoConferencePopup = 860;
inline constexpr int FreeConferenceMenuItems = 861;
inline constexpr int VideoSourceItemClick = 862;
inline constexpr int AudioSourceItemClick = 863;
inline constexpr int AudioOutItemClick = 864;
inline constexpr int HotkeyDialogShortCut = 865;
inline constexpr int miSpeakerHotkeyOffClick = 866;
inline constexpr int UpdateConferencePanel = 867;
inline constexpr int UpdateSpeakButtonEnabled = 868;
inline constexpr int LayoutSpeakerPanel = 869;
inline constexpr int ApplySpeakerPanelHeight = 870;
inline constexpr int DrawConferenceSoundLevel = 871;
inline constexpr int imSoundLevelClick = 872;
inline constexpr int imSoundLevelMouseEnter = 873;
inline constexpr int imSoundLevelMouseLeave = 874;
inline constexpr int imSoundLevelMouseDown = 875;
inline constexpr int imSoundLevelMouseUp = 876;
inline constexpr int sbVideoConferenceSpeakerMouseDown = 877;
inline constexpr int sbVideoConferenceSpeakerMouseMove = 878;
inline constexpr int sbVideoConferenceSpeakerMouseUp = 879;
inline constexpr int btVideoConferenceConfigureDevicesClick = 880;
inline constexpr int btVideoConferenceSendDesktopClick = 881;
inline constexpr int miVideoConferenceSourceDesktopClick = 882;
inline constexpr int btVideoConferenceFullScreenClick = 883;
inline constexpr int imSpeakerFrameDblClick = 884;
inline constexpr int miVideoConferenceFullScreenClick = 885;
inline constexpr int sbVideoConferenceULResize = 886;
inline constexpr int QueueTileFrame = 887;
inline constexpr int QueueSpeakerFrame = 888;
inline constexpr int ShowDecodedConferenceFrame = 889;
inline constexpr int ScaleSpeakerFrame = 890;
inline constexpr int TakeWaitingSpeakerFrame = 891;
inline constexpr int DrawSpeakerFrame = 892;
inline constexpr int DropPendingSpeakerFrames = 893;
inline constexpr int ResetSpeakerFrame = 894;
inline constexpr int FreeConferenceRenderer = 895;
inline constexpr int IsConferenceAudioActive = 896;
inline constexpr int btVideoConferenceConnectClick = 897;
inline constexpr int btVideoConferenceDisconnectClick = 898;
inline constexpr int LeaveConference = 899;
inline constexpr int btVideoConferenceStartRecordClick = 900;
inline constexpr int SetConferenceSpeaker = 901;
inline constexpr int miSpeakerClearClick = 902;
inline constexpr int InviteItemClick = 903;
inline constexpr int tmVideoConferenceDeviceControllerTimer = 904;
inline constexpr int tmVideoConferenceOnlySendDesktopTimer = 905;
inline constexpr int StopConferenceMedia = 906;
inline constexpr int UpdateKeepAwake = 907;
inline constexpr int ShowCallSoundLevel = 908;
inline constexpr int UpdateClipboardViewer = 909;
// Composing and sending: chat texts, pictures and files, the server file store.
inline constexpr int SendFileToChat = 930;
inline constexpr int UploadServerFileChunk = 931;
inline constexpr int DownloadServerFile = 932;
inline constexpr int ReceiveServerFileChunk = 933;
inline constexpr int CheckSendRights = 934;
inline constexpr int GetReceivedFilesFolder = 935;
inline constexpr int SendPicture = 936;
inline constexpr int OpenOriginalPicture = 937;
inline constexpr int SendInputText = 938;
inline constexpr int SendPastedPicture = 939;
inline constexpr int InputEditorKeyDown = 940;
inline constexpr int ChatWindowDropFiles = 941;
inline constexpr int SendChatText = 942;
inline constexpr int ChatViewJump = 943;
// The plug-ins.
inline constexpr int NotifyPlugins = 960;
inline constexpr int StartSavedPlugins = 961;
inline constexpr int WMPluginEvents = 962;
inline constexpr int WMPluginStop = 963;
// The log-in.
inline constexpr int GetAdapterMacs = 980;
inline constexpr int SendAuthorisation = 981;

// The handler of a server command: 5000 + the command's code (0 to 255), recorded by the
// dispatcher before it runs the handler; 5013 is the handler of command 13.
constexpr int ServerCommand(int code) { return 5000 + code; }

}  // namespace checkpoint
