#include "client/language/LanguageBindings.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QTreeWidget>
#include <QTreeWidgetItemIterator>

#include "client/mainform/TfChatClient.h"
#include "client/foundation/text/TextFormat.h"
#include "client/language/LanguagePart.h"
#include "client/shell/SettingDescriptors.h"
#include "client/mainform/FoundationPart.h"

namespace {

const sLanguageBinding kBindings[] = {
    {"TfInputBox", "btOK", LangTarget::Caption, 0, "Buttons", 3},
    {"TfInputBox", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfInputBox", "cbShow", LangTarget::Caption, 0, "Password", 2},
    {"TfSendImageProgress", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfFirstStart", "eAddress", LangTarget::EditLabel, 0, "Options", 14},
    {"TfFirstStart", "btOK", LangTarget::Caption, 0, "Buttons", 3},
    {"TfFirstStart", "bhServerAddress", LangTarget::Own, 0, "FirstStart", 2},
    {"TfFirstStart", "cbProxyEnabled", LangTarget::Caption, 0, "FirstStart", 5},
    {"TfFirstStart", "gbProxySetup", LangTarget::Caption, 0, "FirstStart", 6},
    {"TfFirstStart", "eProxyAddress", LangTarget::EditLabel, 0, "FirstStart", 7},
    {"TfFirstStart", "lbPort2", LangTarget::Caption, 0, "FirstStart", 0},
    {"TfFirstStart", "cbProxyAuthentication", LangTarget::Caption, 0, "FirstStart", 9},
    {"TfFirstStart", "eProxyLogin", LangTarget::EditLabel, 0, "FirstStart", 10},
    {"TfFirstStart", "eProxyPassword", LangTarget::EditLabel, 0, "Password", 1},
    {"TfFirstStart", "cbShowPassword", LangTarget::Caption, 0, "Password", 2},
    {"TfOptions", "cbProxyEnabled", LangTarget::Caption, 0, "FirstStart", 5},
    {"TfOptions", "btConfigureProxy", LangTarget::Caption, 0, "Buttons", 50},
    {"TfOptions", "gbProxy", LangTarget::Caption, 0, "Options", 47},
    {"TfOptions", "", LangTarget::Window, 0, "Options", 0},
    {"TfOptions", "btOk", LangTarget::Caption, 0, "Buttons", 3},
    {"TfOptions", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfOptions", "btChangeDir", LangTarget::Caption, 0, "Buttons", 13},
    {"TfOptions", "btChangeServerAddress", LangTarget::Caption, 0, "Buttons", 13},
    {"TfOptions", "tvOptions", LangTarget::Node, 0, "Options", 10},
    {"TfOptions", "tvOptions", LangTarget::Node, 1, "Options", 8},
    {"TfOptions", "tvOptions", LangTarget::Node, 2, "Options", 11},
    {"TfOptions", "tvOptions", LangTarget::Node, 3, "Options", 41},
    {"TfOptions", "tvOptions", LangTarget::Node, 4, "Options", 40},
    {"TfOptions", "tvOptions", LangTarget::Node, 5, "Options", 58},
    {"TfOptions", "tvOptions", LangTarget::Node, 6, "Options", 114},
    {"TfOptions", "tvOptions", LangTarget::Node, 7, "Options", 9},
    {"TfOptions", "tvOptions", LangTarget::Node, 8, "Options", 12},
    {"TfOptions", "tvOptions", LangTarget::Node, 9, "Options", 61},
    {"TfOptions", "tvOptions", LangTarget::Node, 10, "Options", 86},
    {"TfOptions", "tvOptions", LangTarget::Node, 11, "Options", 13},
    {"TfOptions", "tvOptions", LangTarget::Node, 12, "Options", 137},
    {"TfOptions", "tvOptions", LangTarget::Node, 13, "Options", 123},
    {"TfOptions", "tvOptions", LangTarget::Node, 14, "Plugins", 0},
    {"TfOptions", "btStartPlugin", LangTarget::Caption, 0, "Plugins", 1},
    {"TfOptions", "btStopPlugin", LangTarget::Caption, 0, "Plugins", 2},
    {"TfOptions", "btConfigurePlugin", LangTarget::Caption, 0, "Plugins", 3},
    {"TfOptions", "btAboutPlugin", LangTarget::Caption, 0, "Plugins", 7},
    {"TfOptions", "btApply", LangTarget::Caption, 0, "Buttons", 2},
    {"TfOptions", "tsMainWindowView", LangTarget::Caption, 0, "Options", 41},
    {"TfOptions", "tsChannelsView", LangTarget::Caption, 0, "Options", 40},
    {"TfOptions", "GroupBox21", LangTarget::Caption, 0, "Options", 39},
    {"TfOptions", "GroupBox19", LangTarget::Caption, 0, "Options", 53},
    {"TfOptions", "gbHistoryLimits", LangTarget::Caption, 0, "Options", 73},
    {"TfOptions", "lbHistoryLimits1", LangTarget::Caption, 0, "Options", 74},
    {"TfOptions", "lbHistoryLimits2", LangTarget::Caption, 0, "Options", 75},
    {"TfOptions", "lbHistoryLimits3", LangTarget::Caption, 0, "Options", 76},
    {"TfOptions", "lbHistoryLimits4", LangTarget::Caption, 0, "Options", 77},
    {"TfOptions", "tsGeneral", LangTarget::Caption, 0, "Options", 59},
    {"TfOptions", "tsHistory", LangTarget::Caption, 0, "Options", 61},
    {"TfOptions", "gbLocalPorts", LangTarget::Caption, 0, "Options", 62},
    {"TfOptions", "lbLocalTCP", LangTarget::Caption, 0, "Options", 63},
    {"TfOptions", "lbLocalUDP", LangTarget::Caption, 0, "Options", 64},
    {"TfOptions", "GroupBox6", LangTarget::Caption, 0, "Options", 14},
    {"TfOptions", "gbMainTrayPopupMessages", LangTarget::Caption, 0, "Options", 1},
    {"TfOptions", "gbTrayIcons", LangTarget::Caption, 0, "Options", 51},
    {"TfOptions", "gbUserListItemSize", LangTarget::Caption, 0, "Options", 96},
    {"TfOptions", "gbFonts", LangTarget::Caption, 0, "Options", 97},
    {"TfOptions", "btChannelsMessagesFont", LangTarget::Caption, 0, "Options", 98},
    {"TfOptions", "btTraypopupMessagesFont", LangTarget::Caption, 0, "Options", 1},
    {"TfOptions", "btBulletinBoardFont", LangTarget::Caption, 0, "Options", 99},
    {"TfOptions", "pChannelsMessagesFontExample", LangTarget::Caption, 0, "Options", 100},
    {"TfOptions", "pTrayPopupMessagesFontExample", LangTarget::Caption, 0, "Options", 100},
    {"TfOptions", "pBulletinBoardFontExample", LangTarget::Caption, 0, "Options", 100},
    {"TfOptions", "GroupBox9", LangTarget::Caption, 0, "Options", 52},
    {"TfOptions", "GroupBox16", LangTarget::Caption, 0, "MainWindow", 13},
    {"TfOptions", "GroupBox7", LangTarget::Caption, 0, "MainWindow", 2},
    {"TfOptions", "btDefaults", LangTarget::Caption, 0, "Options", 67},
    {"TfOptions", "gbTaskbarButtons", LangTarget::Caption, 0, "Options", 115},
    {"TfOptions", "lbTaskbarMessageNotificationCount", LangTarget::Caption, 0, "Options", 118},
    {"TfOptions", "cbSkinScale", LangTarget::ScaleItem, 0, "Options", 102},
    {"TfOptions", "lbDelayInSeconds", LangTarget::Caption, 0, "Options", 72},
    {"TfOptions", "gbVideoClips", LangTarget::Caption, 0, "Options", 109},
    {"TfOptions", "lbVideoClipsSize", LangTarget::Caption, 0, "Options", 111},
    {"TfOptions", "cbShowPictures", LangTarget::Caption, 0, "Options", 17},
    {"TfOptions", "gbChannelsView", LangTarget::Caption, 0, "Options", 20},
    {"TfOptions", "cbPublicChannelsPreviousMessages", LangTarget::Caption, 0, "Options", 46},
    {"TfOptions", "GroupBox23", LangTarget::Caption, 0, "Options", 68},
    {"TfOptions", "gbFilesReceiveCatalog", LangTarget::Caption, 0, "Options", 34},
    {"TfOptions", "GroupBox1", LangTarget::Caption, 0, "Options", 23},
    {"TfOptions", "cbSoundsD", LangTarget::Caption, 0, "Options", 24},
    {"TfOptions", "cbSounds", LangTarget::Item, 0, "Options", 25},
    {"TfOptions", "cbSounds", LangTarget::Item, 1, "Options", 26},
    {"TfOptions", "cbSounds", LangTarget::Item, 2, "Options", 27},
    {"TfOptions", "cbSounds", LangTarget::Item, 3, "Options", 28},
    {"TfOptions", "cbSounds", LangTarget::Item, 4, "Options", 29},
    {"TfOptions", "cbSounds", LangTarget::Item, 5, "Options", 30},
    {"TfOptions", "cbSounds", LangTarget::Item, 6, "Options", 31},
    {"TfOptions", "cbSounds", LangTarget::Item, 7, "Options", 32},
    {"TfOptions", "cbSounds", LangTarget::Item, 8, "Options", 33},
    {"TfOptions", "cbSounds", LangTarget::Item, 9, "Options", 18},
    {"TfOptions", "btOpenGroupsConfigure", LangTarget::Caption, 0, "UserGroupsConfigure", 0},
    {"TfOptions", "btOpenIgnoreList", LangTarget::Caption, 0, "Ignore", 0},
    {"TfOptions", "btOpenChannelsSettings", LangTarget::Caption, 0, "ConfigureChannel", 0},
    {"TfOptions", "gbPrimaryUserList", LangTarget::Caption, 0, "Options", 84},
    {"TfOptions", "gbPrimaryUserListView", LangTarget::Caption, 0, "Options", 86},
    {"TfOptions", "cbPrimaryUserListViewFastSearch", LangTarget::Caption, 0, "Options", 87},
    {"TfOptions", "gbPrimaryUserListGroup", LangTarget::Caption, 0, "Options", 88},
    {"TfOptions", "rbPrimaryUserListGroupChannels", LangTarget::Caption, 0, "Options", 89},
    {"TfOptions", "rbPrimaryUserListGroupGroups", LangTarget::Caption, 0, "Options", 90},
    {"TfOptions", "gbPrimaryUserListColumns", LangTarget::Caption, 0, "UserList", 21},
    {"TfOptions", "cbPrimaryUserListColumnsIP", LangTarget::Caption, 0, "General", 3},
    {"TfOptions", "cbPrimaryUserListColumnsIT", LangTarget::Caption, 0, "General", 46},
    {"TfOptions", "cbPrimaryUserListColumnsAP", LangTarget::Caption, 0, "General", 47},
    {"TfOptions", "gbPrimaryUserListGridLines", LangTarget::Caption, 0, "Options", 91},
    {"TfOptions", "cbPrimaryUserListGridLinesHoriz", LangTarget::Caption, 0, "Options", 92},
    {"TfOptions", "cbPrimaryUserListGridLinesVert", LangTarget::Caption, 0, "Options", 93},
    {"TfOptions", "cbPrimaryUserListShowOfflineUsersInGroups", LangTarget::Caption, 0, "Options", 94},
    {"TfOptions", "cbPrimaryUserListShowOther", LangTarget::Caption, 0, "Options", 95},
    {"TfOptions", "gbSecondaryUserList", LangTarget::Caption, 0, "Options", 85},
    {"TfOptions", "gbSecondaryUserListView", LangTarget::Caption, 0, "Options", 86},
    {"TfOptions", "cbSecondaryUserListViewFastSearch", LangTarget::Caption, 0, "Options", 87},
    {"TfOptions", "gbSecondaryUserListGroup", LangTarget::Caption, 0, "Options", 88},
    {"TfOptions", "rbSecondaryUserListGroupChannels", LangTarget::Caption, 0, "Options", 89},
    {"TfOptions", "rbSecondaryUserListGroupGroups", LangTarget::Caption, 0, "Options", 90},
    {"TfOptions", "gbSecondaryUserListColumns", LangTarget::Caption, 0, "UserList", 21},
    {"TfOptions", "cbSecondaryUserListColumnsIP", LangTarget::Caption, 0, "General", 3},
    {"TfOptions", "cbSecondaryUserListColumnsIT", LangTarget::Caption, 0, "General", 46},
    {"TfOptions", "cbSecondaryUserListColumnsAP", LangTarget::Caption, 0, "General", 47},
    {"TfOptions", "gbSecondaryUserListGridLines", LangTarget::Caption, 0, "Options", 91},
    {"TfOptions", "cbSecondaryUserListGridLinesHoriz", LangTarget::Caption, 0, "Options", 92},
    {"TfOptions", "cbSecondaryUserListGridLinesVert", LangTarget::Caption, 0, "Options", 93},
    {"TfOptions", "cbSecondaryUserListShowOfflineUsersInGroups", LangTarget::Caption, 0, "Options", 94},
    {"TfOptions", "cbSecondaryUserListShowOther", LangTarget::Caption, 0, "Options", 95},
    {"TfOptions", "gbUserListDefaultAction", LangTarget::Caption, 0, "Options", 69},
    {"TfOptions", "gbHistoryMain", LangTarget::Caption, 0, "Options", 52},
    {"TfOptions", "btUserListExternalCommandsConfigure", LangTarget::Caption, 0, "Options", 7},
    {"TfOptions", "gbDesktopMainSettings", LangTarget::Caption, 0, "Options", 124},
    {"TfOptions", "gbDesktopAccessPassword", LangTarget::Caption, 0, "Password", 1},
    {"TfOptions", "btDesktopAccessSetPassword", LangTarget::Caption, 0, "Password", 7},
    {"TfOptions", "cbDesktopAccessMode", LangTarget::Item, 0, "Options", 126},
    {"TfOptions", "cbDesktopAccessMode", LangTarget::Item, 1, "Options", 128},
    {"TfOptions", "cbDesktopAccessMode", LangTarget::Item, 2, "Options", 130},
    {"TfOptions", "gbVideoCallsMainSettings", LangTarget::Caption, 0, "Options", 52},
    {"TfOptions", "btVideoCallsSetFormat", LangTarget::Caption, 0, "Options", 140},
    {"TfProxySetup", "", LangTarget::Window, 0, "FirstStart", 6},
    {"TfProxySetup", "gbAddress", LangTarget::Caption, 0, "FirstStart", 7},
    {"TfProxySetup", "gbPort", LangTarget::Caption, 0, "FirstStart", 0},
    {"TfProxySetup", "gbAuthentication", LangTarget::Caption, 0, "FirstStart", 8},
    {"TfProxySetup", "cbProxyAuthentication", LangTarget::Caption, 0, "FirstStart", 9},
    {"TfProxySetup", "eProxyLogin", LangTarget::EditLabel, 0, "FirstStart", 10},
    {"TfProxySetup", "eProxyPassword", LangTarget::EditLabel, 0, "Password", 1},
    {"TfProxySetup", "cbShowPassword", LangTarget::Caption, 0, "Password", 2},
    {"TfProxySetup", "btOK", LangTarget::Caption, 0, "Buttons", 3},
    {"TfProxySetup", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfAddState", "", LangTarget::Window, 0, "AddState", 4},
    {"TfAddState", "GroupBox1", LangTarget::Caption, 0, "AddState", 5},
    {"TfAddState", "GroupBox2", LangTarget::Caption, 0, "AddState", 6},
    {"TfAddState", "cbSoundsDisable", LangTarget::Caption, 0, "AddState", 7},
    {"TfAddState", "cbMesImportanceDisable", LangTarget::Caption, 0, "AddState", 8},
    {"TfAddState", "cbTrayPopupMessagesDisable", LangTarget::Caption, 0, "AddState", 9},
    {"TfAddState", "btOK", LangTarget::Caption, 0, "Buttons", 3},
    {"TfAddState", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfChoseFiles", "", LangTarget::Window, 0, "FileTransfer", 0},
    {"TfChoseFiles", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfChoseFiles", "btReady", LangTarget::Caption, 0, "Buttons", 6},
    {"TfChoseFiles", "bAddFile", LangTarget::Caption, 0, "FileTransfer", 7},
    {"TfChoseFiles", "bAddFolder", LangTarget::Caption, 0, "FileTransfer", 8},
    {"TfChoseFiles", "btClear", LangTarget::Caption, 0, "Buttons", 1},
    {"TfChoseFiles", "nDel", LangTarget::Caption, 0, "Buttons", 1},
    {"TfAbout", "", LangTarget::Window, 0, "MainWindow", 1},
    {"TfAuthorisation", "miCopyLink", LangTarget::Caption, 0, "Buttons", 25},
    {"TfAuthorisation", "", LangTarget::Window, 0, "Authorisation", 32},
    {"TfAuthorisation", "miSavePassword", LangTarget::Caption, 0, "Authorisation", 36},
    {"TfAuthorisation", "miChangePassword", LangTarget::Caption, 0, "Authorisation", 37},
    {"TfAuthorisation", "miDeleteFromClient", LangTarget::Caption, 0, "Authorisation", 38},
    {"TfAuthorisation", "miDeleteFromServer", LangTarget::Caption, 0, "Authorisation", 39},
    {"TfAuthorisation", "btInformationOK", LangTarget::Caption, 0, "Buttons", 3},
    {"TfAuthorisation", "btActivationOK", LangTarget::Caption, 0, "Buttons", 3},
    {"TfAuthorisation", "btActivationCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfAuthorisation", "btRegister", LangTarget::Caption, 0, "Buttons", 3},
    {"TfAuthorisation", "btFirstAuthorisationCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfAuthorisation", "btWrongPasswordOK", LangTarget::Caption, 0, "Buttons", 3},
    {"TfAuthorisation", "btWrongPasswordCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfAuthorisation", "btUserPasswordOK", LangTarget::Own, 0, "Buttons", 3},
    {"TfAuthorisation", "btOtherUsingAccountReconnect", LangTarget::Caption, 0, "Buttons", 46},
    {"TfAuthorisation", "btOtherUsingAccountExit", LangTarget::Caption, 0, "Buttons", 45},
    {"TfAuthorisation", "btPassChangePassword", LangTarget::Caption, 0, "Buttons", 13},
    {"TfAuthorisation", "Label9", LangTarget::Caption, 0, "Password", 1},
    {"TfAuthorisation", "cbShowPasswordActivation", LangTarget::Caption, 0, "Password", 2},
    {"TfAuthorisation", "cbShowPasswordWrongPassword", LangTarget::Caption, 0, "Password", 2},
    {"TfAuthorisation", "cbSavePasswordActivation", LangTarget::Caption, 0, "Password", 3},
    {"TfAuthorisation", "cbSavePasswordPasswordWrong", LangTarget::Caption, 0, "Password", 3},
    {"TfAuthorisation", "Label4", LangTarget::Caption, 0, "Authorisation", 20},
    {"TfAuthorisation", "lbEnterName", LangTarget::Caption, 0, "Authorisation", 27},
    {"TfAuthorisation", "lbAlreadyRegistered", LangTarget::Caption, 0, "Authorisation", 22},
    {"TfAuthorisation", "Label7", LangTarget::Caption, 0, "Authorisation", 23},
    {"TfAuthorisation", "btUserRegisteredEnter", LangTarget::Caption, 0, "Authorisation", 24},
    {"TfAuthorisation", "Label8", LangTarget::Caption, 0, "Authorisation", 25},
    {"TfAuthorisation", "btEnterNewName", LangTarget::Caption, 0, "Authorisation", 26},
    {"TfAuthorisation", "cbShowAuthorisationWindow", LangTarget::Caption, 0, "Authorisation", 21},
    {"TfAuthorisation", "Label2", LangTarget::Caption, 0, "Authorisation", 28},
    {"TfAuthorisation", "rvRememberPassword", LangTarget::Own, 0, "Authorisation", 29},
    {"TfAuthorisation", "cbSavePasswordOnPC", LangTarget::Caption, 0, "Authorisation", 30},
    {"TfAuthorisation", "lbPasswordIsWrong", LangTarget::Caption, 0, "Authorisation", 31},
    {"TfAuthorisation", "lbIPLimitIsOver", LangTarget::Caption, 0, "Authorisation", 34},
    {"TfAuthorisation", "btIPLimitIsOverSend", LangTarget::Caption, 0, "Buttons", 7},
    {"TfAuthorisation", "btIPLimitIsOverCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfForum", "miCopyPicture", LangTarget::Caption, 0, "Buttons", 31},
    {"TfForum", "miSavePictureAs", LangTarget::Caption, 0, "Buttons", 32},
    {"TfForum", "miCopyPostLink", LangTarget::Caption, 0, "Buttons", 25},
    {"TfForum", "miCopyLink", LangTarget::Caption, 0, "Buttons", 25},
    {"TfForum", "miCopy", LangTarget::Caption, 0, "Buttons", 28},
    {"TfForum", "", LangTarget::Window, 0, "Board", 0},
    {"TfForum", "btAddPost", LangTarget::Caption, 0, "Board", 33},
    {"TfAddBulletin", "", LangTarget::Window, 0, "Board", 33},
    {"TfAddBulletin", "gbTitle", LangTarget::Caption, 0, "General", 51},
    {"TfAddBulletin", "gbText", LangTarget::Caption, 0, "General", 24},
    {"TfAddBulletin", "gbExpiryDate", LangTarget::Caption, 0, "General", 15},
    {"TfAddBulletin", "lbDays", LangTarget::Caption, 0, "General", 16},
    {"TfAddBulletin", "lbHours", LangTarget::Caption, 0, "General", 17},
    {"TfAddBulletin", "lbMins", LangTarget::Caption, 0, "General", 18},
    {"TfAddBulletin", "gbOptions", LangTarget::Caption, 0, "Board", 34},
    {"TfAddBulletin", "cbImportantPost", LangTarget::Caption, 0, "Board", 35},
    {"TfAddBulletin", "cbClosePost", LangTarget::Caption, 0, "Board", 36},
    {"TfAddBulletin", "tsPictures", LangTarget::Caption, 0, "Board", 37},
    {"TfAddBulletin", "tsFiles", LangTarget::Caption, 0, "Board", 47},
    {"TfAddBulletin", "btAddPicture", LangTarget::Caption, 0, "Buttons", 40},
    {"TfAddBulletin", "btAddFile", LangTarget::Caption, 0, "Buttons", 40},
    {"TfAddBulletin", "tsVoting", LangTarget::Caption, 0, "Board", 38},
    {"TfAddBulletin", "cbIncludeVoting", LangTarget::Caption, 0, "Board", 39},
    {"TfAddBulletin", "gbVotingQuestion", LangTarget::Caption, 0, "Board", 40},
    {"TfAddBulletin", "gbVotingAnswers", LangTarget::Caption, 0, "Board", 41},
    {"TfAddBulletin", "gbVotingOptions", LangTarget::Caption, 0, "Board", 34},
    {"TfAddBulletin", "cbVotingShowUsers", LangTarget::Caption, 0, "Board", 42},
    {"TfAddBulletin", "cbVotingForbidOneIP", LangTarget::Caption, 0, "Board", 43},
    {"TfAddBulletin", "cbVotingHideResults", LangTarget::Caption, 0, "Board", 44},
    {"TfAddBulletin", "lbMaxAnswers", LangTarget::Caption, 0, "Board", 45},
    {"TfAddBulletin", "btOK", LangTarget::Caption, 0, "Buttons", 3},
    {"TfAddBulletin", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfIgnoreInformation", "", LangTarget::Window, 0, "UserList", 8},
    {"TfIgnoreInformation", "btClose", LangTarget::Caption, 0, "Buttons", 5},
    {"TfChangeTopic", "btOK", LangTarget::Caption, 0, "Buttons", 3},
    {"TfChangeTopic", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfFilesTransfer", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfFilesTransfer", "btAccept", LangTarget::Caption, 0, "Buttons", 15},
    {"TfFilesTransfer", "btChangeDir", LangTarget::Caption, 0, "Buttons", 13},
    {"TfFilesTransfer", "btAdditionalOptions", LangTarget::Hint, 0, "Buttons", 63},
    {"TfFilesTransfer", "Label1", LangTarget::Own, 0, "FileTransfer", 12},
    {"TfFilesTransfer", "Label2", LangTarget::Caption, 0, "FileTransfer", 10},
    {"TfFilesTransfer", "Label3", LangTarget::Caption, 0, "FileTransfer", 11},
    {"TfFilesTransfer", "gbDir", LangTarget::Caption, 0, "FileTransfer", 17},
    {"TfFilesTransfer", "miReceiveFilesImmediately", LangTarget::Caption, 0, "Options", 5},
    {"TfFilesTransfer", "miAutoReplaceFiles", LangTarget::Caption, 0, "Options", 78},
    {"TfFilesTransfer", "miReceiveFilesImmediatelyFromAll", LangTarget::Caption, 0, "FileTransfer", 55},
    {"TfChangePassword", "btOK", LangTarget::Caption, 0, "Buttons", 3},
    {"TfChangePassword", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfChangePassword", "eOldPassword", LangTarget::EditLabel, 0, "Password", 4},
    {"TfChangePassword", "eNewPassword", LangTarget::EditLabel, 0, "Password", 5},
    {"TfChangePassword", "", LangTarget::Window, 0, "Authorisation", 12},
    {"TfChangePassword", "cbOldPasswordShow", LangTarget::Caption, 0, "Password", 2},
    {"TfChangePassword", "cbNewPasswordShow", LangTarget::Caption, 0, "Password", 2},
    {"TfMessages", "miDownloadFile", LangTarget::Caption, 0, "Buttons", 59},
    {"TfMessages", "miExecuteFile", LangTarget::Caption, 0, "Buttons", 14},
    {"TfMessages", "miSaveFileAs", LangTarget::Caption, 0, "Buttons", 18},
    {"TfMessages", "miShowFileInFolder", LangTarget::Caption, 0, "Buttons", 61},
    {"TfMessages", "btCloseMes", LangTarget::Caption, 0, "Buttons", 5},
    {"TfMessages", "btReply", LangTarget::Caption, 0, "Buttons", 12},
    {"TfMessages", "miAdditionalOptionsPrivate", LangTarget::Caption, 0, "Messages", 45},
    {"TfMessages", "miAdditionalOptionsCloseAll", LangTarget::Caption, 0, "Messages", 46},
    {"TfMessages", "btAdditionalOptions", LangTarget::Hint, 0, "Buttons", 63},
    {"TfMessages", "miOpenOriginalImage", LangTarget::Caption, 0, "Messages", 29},
    {"TfMessages", "nCopyPicture", LangTarget::Caption, 0, "Buttons", 31},
    {"TfMessages", "nSavePictureAs", LangTarget::Caption, 0, "Buttons", 32},
    {"TfMessages", "miCopy", LangTarget::Caption, 0, "Buttons", 28},
    {"TfMessages", "miCopyLink", LangTarget::Caption, 0, "Buttons", 25},
    {"TfMessages", "miSelectAll", LangTarget::Caption, 0, "Buttons", 30},
    {"TfMessages", "miHistory", LangTarget::Caption, 0, "UserList", 37},
    {"TfSendMessages", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfSendMessages", "btSend", LangTarget::Caption, 0, "Buttons", 7},
    {"TfSendMessages", "miCopy", LangTarget::Caption, 0, "Buttons", 28},
    {"TfSendMessages", "miCopyLink", LangTarget::Caption, 0, "Buttons", 25},
    {"TfSendMessages", "miSelectAll", LangTarget::Caption, 0, "Buttons", 30},
    {"TfSendMessages", "miInsertSmilie", LangTarget::Caption, 0, "Smilies", 1},
    {"TfSendMessages", "miAddSmilieToFavorites", LangTarget::Caption, 0, "Smilies", 2},
    {"TfSendMessages", "miDeleteFromFavorites", LangTarget::Caption, 0, "Smilies", 3},
    // Each of the composer's image buttons is one control for all its looks, so one hint row.
    {"TfSendMessages", "imInsertSmileNormal", LangTarget::Hint, 0, "MainWindow", 52},
    {"TfSendMessages", "imImportanceNormal", LangTarget::Hint, 0, "Messages", 7},
    {"TfSendMessages", "imAttachFileNormal", LangTarget::Hint, 0, "FileTransfer", 7},
    {"TfSendMesChoseUsers", "", LangTarget::Window, 0, "Messages", 33},
    {"TfSendMesChoseUsers", "gbSettings", LangTarget::Caption, 0, "Messages", 34},
    {"TfSendMesChoseUsers", "cbGroupsEnabled", LangTarget::Caption, 0, "Messages", 35},
    {"TfSendMesChoseUsers", "cbShowOfflineUsers", LangTarget::Caption, 0, "Messages", 36},
    {"TfSendMesChoseUsers", "gbManualOfflineUsers", LangTarget::Caption, 0, "Messages", 36},
    {"TfSendMesChoseUsers", "btCheckAll", LangTarget::Caption, 0, "Messages", 38},
    {"TfSendMesChoseUsers", "btClearCheck", LangTarget::Caption, 0, "Messages", 39},
    {"TfSendMesChoseUsers", "miCheck", LangTarget::Caption, 0, "Messages", 37},
    {"TfSendMesChoseUsers", "miUncheck", LangTarget::Caption, 0, "Messages", 39},
    {"TfSendMesChoseUsers", "eFastSearch", LangTarget::TextHint, 0, "Buttons", 47},
    {"TfSendMesChoseUsers", "btManualAddOfflineUser", LangTarget::Caption, 0, "Buttons", 40},
    {"TfSendMesChoseUsers", "btOK", LangTarget::Caption, 0, "Buttons", 3},
    {"TfSendMesChoseUsers", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfChatClient", "nColor", LangTarget::Caption, 0, "MainWindow", 2},
    {"TfChatClient", "miMainMenuFilesFolder", LangTarget::Caption, 0, "MainWindow", 132},
    {"TfChatClient", "miMainMenuHistory", LangTarget::Caption, 0, "MainWindow", 133},
    {"TfChatClient", "miMainMenuUserGroups", LangTarget::Caption, 0, "MainWindow", 134},
    {"TfChatClient", "miTrayFilesFolder", LangTarget::Caption, 0, "MainWindow", 132},
    {"TfChatClient", "miTrayHistory", LangTarget::Caption, 0, "MainWindow", 133},
    {"TfChatClient", "miTrayAutoLoadWithWindows", LangTarget::Caption, 0, "Options", 15},
    {"TfChatClient", "miIgnore", LangTarget::Caption, 0, "Ignore", 0},
    {"TfChatClient", "N39", LangTarget::Caption, 0, "MainWindow", 11},
    {"TfChatClient", "Web1", LangTarget::Caption, 0, "MainWindow", 14},
    {"TfChatClient", "N3", LangTarget::Caption, 0, "MainWindow", 12},
    {"TfChatClient", "N16", LangTarget::Caption, 0, "MainWindow", 8},
    {"TfChatClient", "miCurrentChannelHistory", LangTarget::Caption, 0, "MainWindow", 9},
    {"TfChatClient", "N24", LangTarget::Caption, 0, "MainWindow", 9},
    {"TfChatClient", "miButtonClearChannel", LangTarget::Caption, 0, "MainWindow", 8},
    {"TfChatClient", "miAccountConfig", LangTarget::Caption, 0, "MainWindow", 75},
    {"TfChatClient", "miEnter", LangTarget::Caption, 0, "MainWindow", 76},
    {"TfChatClient", "miNewState", LangTarget::Caption, 0, "MainWindow", 77},
    {"TfChatClient", "N4", LangTarget::Caption, 0, "MainWindow", 10},
    {"TfChatClient", "N15", LangTarget::Caption, 0, "MainWindow", 10},
    {"TfChatClient", "N17", LangTarget::Caption, 0, "Buttons", 30},
    {"TfChatClient", "miChannelFind", LangTarget::Caption, 0, "Buttons", 62},
    {"TfChatClient", "miConfigureChannel", LangTarget::Caption, 0, "MainWindow", 3},
    {"TfChatClient", "miButtonConfigureChannel", LangTarget::Caption, 0, "MainWindow", 3},
    {"TfChatClient", "miChannelSettings", LangTarget::Caption, 0, "ConfigureChannel", 0},
    {"TfChatClient", "miOpenOriginalImage", LangTarget::Caption, 0, "Messages", 29},
    {"TfChatClient", "nCopyPicture", LangTarget::Caption, 0, "Buttons", 31},
    {"TfChatClient", "nSavePictureAs", LangTarget::Caption, 0, "Buttons", 32},
    {"TfChatClient", "N28", LangTarget::Caption, 0, "Buttons", 25},
    {"TfChatClient", "N29", LangTarget::Caption, 0, "Buttons", 28},
    {"TfChatClient", "btVideoConferenceConnect", LangTarget::Caption, 0, "MainWindow", 110},
    {"TfChatClient", "btVideoConferenceFullScreen", LangTarget::Hint, 0, "MainWindow", 115},
    {"TfChatClient", "btVideoConferenceSendDesktop", LangTarget::Hint, 0, "MainWindow", 116},
    {"TfChatClient", "btVideoConferenceConfigureDevices", LangTarget::Hint, 0, "MainWindow", 117},
    {"TfChatClient", "btVideoConferenceDisconnect", LangTarget::Hint, 0, "MainWindow", 118},
    {"TfChatClient", "miVCVideoSourceList", LangTarget::Caption, 0, "MainWindow", 119},
    {"TfChatClient", "miVCAudioSourceList", LangTarget::Caption, 0, "MainWindow", 120},
    {"TfChatClient", "miVCAudioOutList", LangTarget::Caption, 0, "MainWindow", 121},
    {"TfChatClient", "miSpeakerHotkey", LangTarget::Caption, 0, "MainWindow", 122},
    {"TfChatClient", "miSpeakerHotkeyOff", LangTarget::Caption, 0, "MainWindow", 123},
    {"TfChatClient", "miSpeakerHotkeyOther", LangTarget::Caption, 0, "MainWindow", 124},
    {"TfChatClient", "miVideoConferenceFullScreen", LangTarget::Caption, 0, "MainWindow", 115},
    {"TfChatClient", "miVideoConferenceSourceDesktop", LangTarget::Caption, 0, "MainWindow", 116},
    {"TfChatClient", "miSpeakerClear", LangTarget::Caption, 0, "UserList", 56},
    {"TfChatClient", "miSpeakerInvite", LangTarget::Caption, 0, "UserList", 55},
    {"TfChatClient", "miInsertSmilie", LangTarget::Caption, 0, "Smilies", 1},
    {"TfChatClient", "miAddSmilieToFavorites", LangTarget::Caption, 0, "Smilies", 2},
    {"TfChatClient", "miDeleteFromFavorites", LangTarget::Caption, 0, "Smilies", 3},
    {"TfChatClient", "nCopyLink", LangTarget::Caption, 0, "Buttons", 25},
    {"TfChatClient", "N1", LangTarget::Caption, 0, "MainWindow", 7},
    {"TfChatClient", "nLang", LangTarget::Caption, 0, "MainWindow", 13},
    {"TfChatClient", "nAdminPanel", LangTarget::Caption, 0, "MainWindow", 15},
    {"TfChatClient", "N32_2", LangTarget::Caption, 0, "MainWindow", 16},
    {"TfChatClient", "N31", LangTarget::Caption, 0, "Buttons", 18},
    {"TfChatClient", "N14", LangTarget::Caption, 0, "MainWindow", 55},
    {"TfChatClient", "Close1", LangTarget::Caption, 0, "Buttons", 22},
    {"TfChatClient", "miTopicChange", LangTarget::Caption, 0, "Buttons", 13},
    {"TfChatClient", "miTopicCopy", LangTarget::Caption, 0, "Buttons", 28},
    {"TfChatClient", "miTopicClear", LangTarget::Caption, 0, "Buttons", 1},
    {"TfChatClient", "N7", LangTarget::Caption, 0, "MainWindow", 57},
    {"TfChatClient", "miFont", LangTarget::Caption, 0, "Options", 19},
    {"TfUserInfo", "nCopyPicture", LangTarget::Caption, 0, "Buttons", 31},
    {"TfUserInfo", "nSavePictureAs", LangTarget::Caption, 0, "Buttons", 32},
    {"TfUserInfo", "miCopy", LangTarget::Caption, 0, "Buttons", 28},
    {"TfUserInfo", "miCopyLink", LangTarget::Caption, 0, "Buttons", 25},
    {"TfUserInfo", "miSelectAll", LangTarget::Caption, 0, "Buttons", 30},
    {"TfUserInfo", "eFullName", LangTarget::EditLabel, 0, "Account", 3},
    {"TfUserInfo", "eBirthday", LangTarget::EditLabel, 0, "Account", 4},
    {"TfUserInfo", "lbContacts", LangTarget::Caption, 0, "Account", 5},
    {"TfUserInfo", "lbWork", LangTarget::Caption, 0, "Account", 11},
    {"TfUserInfo", "lbNotes", LangTarget::Caption, 0, "Account", 12},
    {"TfUserInfo", "eLogin", LangTarget::EditLabel, 0, "General", 1},
    {"TfUserInfo", "eIP", LangTarget::EditLabel, 0, "General", 3},
    {"TfUserInfo", "eVersion", LangTarget::EditLabel, 0, "Account", 26},
    {"TfUserInfo", "lbWait", LangTarget::Caption, 0, "System", 2},
    {"TfUserInfo", "btClose", LangTarget::Caption, 0, "Buttons", 5},
    {"TfUserGroupsConfigure", "", LangTarget::Window, 0, "UserGroupsConfigure", 0},
    {"TfUserGroupsConfigure", "btOK", LangTarget::Caption, 0, "Buttons", 3},
    {"TfUserGroupsConfigure", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfUserGroupsConfigure", "btApply", LangTarget::Caption, 0, "Buttons", 2},
    {"TfUserGroupsConfigure", "btNewGroup", LangTarget::Hint, 0, "UserGroupsConfigure", 2},
    {"TfUserGroupsConfigure", "btNewUser", LangTarget::Hint, 0, "UserGroupsConfigure", 3},
    {"TfUserGroupsConfigure", "btGroupUp", LangTarget::Hint, 0, "UserGroupsConfigure", 4},
    {"TfUserGroupsConfigure", "btGroupDown", LangTarget::Hint, 0, "UserGroupsConfigure", 5},
    {"TfUserGroupsConfigure", "btDelete", LangTarget::Hint, 0, "Buttons", 19},
    {"TfUserGroupsConfigure", "miAddGroup", LangTarget::Caption, 0, "UserGroupsConfigure", 2},
    {"TfUserGroupsConfigure", "miAddUser", LangTarget::Caption, 0, "UserGroupsConfigure", 3},
    {"TfUserGroupsConfigure", "miGroupUp", LangTarget::Caption, 0, "UserGroupsConfigure", 4},
    {"TfUserGroupsConfigure", "miGroupDown", LangTarget::Caption, 0, "UserGroupsConfigure", 5},
    {"TfUserGroupsConfigure", "miRenameGroup", LangTarget::Caption, 0, "Administration", 98},
    {"TfUserGroupsConfigure", "miCopyGroup", LangTarget::Caption, 0, "Buttons", 28},
    {"TfUserGroupsConfigure", "miDeleteGroup", LangTarget::Caption, 0, "Buttons", 19},
    {"TfUserGroupsConfigure", "miCopyUser", LangTarget::Caption, 0, "Buttons", 28},
    {"TfUserGroupsConfigure", "miDeleteUser", LangTarget::Caption, 0, "Buttons", 19},
    {"TfUserGroupsConfigure", "miDeleteItem", LangTarget::Caption, 0, "Buttons", 19},
    {"TfChannelSettings", "", LangTarget::Window, 0, "ConfigureChannel", 0},
    {"TfChannelSettings", "lbNewMessagesIndicationMode", LangTarget::Caption, 0, "ConfigureChannel", 2},
    {"TfChannelSettings", "lbTrayPopupMessagesMode", LangTarget::Caption, 0, "ConfigureChannel", 3},
    {"TfChannelSettings", "lbSoundsMode", LangTarget::Caption, 0, "ConfigureChannel", 4},
    {"TfChannelSettings", "lbHistoryMode", LangTarget::Caption, 0, "ConfigureChannel", 5},
    {"TfChannelSettings", "lbEnterLeaveMessagesMode", LangTarget::Caption, 0, "ConfigureChannel", 6},
    {"TfChannelSettings", "lbChangeStateMessagesMode", LangTarget::Caption, 0, "ConfigureChannel", 7},
    {"TfChannelSettings", "btAdd", LangTarget::Caption, 0, "Buttons", 40},
    {"TfChannelSettings", "btDelete", LangTarget::Caption, 0, "Buttons", 19},
    {"TfChannelSettings", "btClose", LangTarget::Caption, 0, "Buttons", 5},
    {"TfChannelSettings", "miCopy", LangTarget::Caption, 0, "Buttons", 28},
    {"TfChannelSettings", "miDelete", LangTarget::Caption, 0, "Buttons", 19},
    {"TfChannelSettings", "cbNewMessagesIndicationMode", LangTarget::Item, 0, "General", 54},
    {"TfChannelSettings", "cbNewMessagesIndicationMode", LangTarget::Item, 1, "General", 55},
    {"TfChannelSettings", "cbNewMessagesIndicationMode", LangTarget::Item, 2, "General", 56},
    {"TfChannelSettings", "cbTrayPopupMessagesMode", LangTarget::Item, 0, "General", 54},
    {"TfChannelSettings", "cbTrayPopupMessagesMode", LangTarget::Item, 1, "General", 55},
    {"TfChannelSettings", "cbTrayPopupMessagesMode", LangTarget::Item, 2, "General", 56},
    {"TfChannelSettings", "cbSoundsMode", LangTarget::Item, 0, "General", 54},
    {"TfChannelSettings", "cbSoundsMode", LangTarget::Item, 1, "General", 55},
    {"TfChannelSettings", "cbSoundsMode", LangTarget::Item, 2, "General", 56},
    {"TfChannelSettings", "cbHistoryMode", LangTarget::Item, 0, "General", 54},
    {"TfChannelSettings", "cbHistoryMode", LangTarget::Item, 1, "General", 55},
    {"TfChannelSettings", "cbHistoryMode", LangTarget::Item, 2, "General", 56},
    {"TfChannelSettings", "cbEnterLeaveMessagesMode", LangTarget::Item, 0, "General", 54},
    {"TfChannelSettings", "cbEnterLeaveMessagesMode", LangTarget::Item, 1, "General", 55},
    {"TfChannelSettings", "cbEnterLeaveMessagesMode", LangTarget::Item, 2, "General", 56},
    {"TfChannelSettings", "cbChangeStateMessagesMode", LangTarget::Item, 0, "General", 54},
    {"TfChannelSettings", "cbChangeStateMessagesMode", LangTarget::Item, 1, "General", 55},
    {"TfChannelSettings", "cbChangeStateMessagesMode", LangTarget::Item, 2, "General", 56},
    {"TfChannelSettings", "cbVideoClipsMode", LangTarget::Item, 0, "General", 54},
    {"TfChannelSettings", "cbVideoClipsMode", LangTarget::Item, 1, "General", 55},
    {"TfChannelSettings", "cbVideoClipsMode", LangTarget::Item, 2, "General", 56},
    {"TfChannelSettings", "lbVideoClipsMode", LangTarget::Caption, 0, "Options", 109},
    {"TfAdminPanel", "miCopyAdmin", LangTarget::Caption, 0, "Buttons", 28},
    {"TfAdminPanel", "miServerLogFind", LangTarget::Caption, 0, "Buttons", 62},
    {"TfAdminPanel", "miServerLogCopy", LangTarget::Caption, 0, "Buttons", 28},
    {"TfAdminPanel", "miServerLogSelectAll", LangTarget::Caption, 0, "Buttons", 30},
    {"TfAdminPanel", "eFastSearch", LangTarget::TextHint, 0, "Buttons", 47},
    {"TfAdminPanel", "eRightsItemsFastSearch", LangTarget::TextHint, 0, "Buttons", 47},
    {"TfAdminPanel", "eBansListFastSearch", LangTarget::TextHint, 0, "Buttons", 47},
    {"TfAdminPanel", "", LangTarget::Window, 0, "MainWindow", 15},
    {"TfAdminPanel", "tsRestrictions", LangTarget::Caption, 0, "Administration", 41},
    {"TfAdminPanel", "tsChannelsOptions", LangTarget::Caption, 0, "Administration", 0},
    {"TfAdminPanel", "tsAdminsList", LangTarget::Caption, 0, "Administration", 42},
    {"TfAdminPanel", "tsAccounts", LangTarget::Caption, 0, "Administration", 43},
    {"TfAdminPanel", "tsForum", LangTarget::Caption, 0, "General", 30},
    {"TfAdminPanel", "tsServerLogs", LangTarget::Caption, 0, "Administration", 17},
    {"TfAdminPanel", "tsForce", LangTarget::Caption, 0, "Administration", 107},
    {"TfAdminPanel", "stWait1", LangTarget::Caption, 0, "System", 2},
    {"TfAdminPanel", "VSTBansList", LangTarget::Column, 0, "General", 14},
    {"TfAdminPanel", "VSTBansList", LangTarget::Column, 1, "General", 21},
    {"TfAdminPanel", "VSTBansList", LangTarget::Column, 2, "Bans", 27},
    {"TfAdminPanel", "VSTBansList", LangTarget::Column, 3, "Bans", 29},
    {"TfAdminPanel", "VSTBansList", LangTarget::Column, 4, "Bans", 32},
    {"TfAdminPanel", "VSTBansList", LangTarget::Column, 5, "General", 22},
    {"TfAdminPanel", "miEditBan", LangTarget::Caption, 0, "Buttons", 60},
    {"TfAdminPanel", "miBansListCopyDate", LangTarget::Caption, 0, "General", 14},
    {"TfAdminPanel", "miBansListCopyModerator", LangTarget::Caption, 0, "General", 21},
    {"TfAdminPanel", "miBansListCopyRestricted", LangTarget::Caption, 0, "Bans", 27},
    {"TfAdminPanel", "miBansListCopySphere", LangTarget::Caption, 0, "Bans", 29},
    {"TfAdminPanel", "miBansListCopyExpiryTime", LangTarget::Caption, 0, "Bans", 32},
    {"TfAdminPanel", "miBansListCopyReason", LangTarget::Caption, 0, "General", 22},
    {"TfAdminPanel", "tsForceChannels", LangTarget::Caption, 0, "Administration", 108},
    {"TfAdminPanel", "tsForceGroups", LangTarget::Caption, 0, "Administration", 109},
    {"TfAdminPanel", "gbForceChannelsOptionsGeneral", LangTarget::Caption, 0, "Options", 52},
    {"TfAdminPanel", "cbForceChannelsEnabled", LangTarget::Caption, 0, "Administration", 112},
    {"TfAdminPanel", "cbForceChannelsForbidOther", LangTarget::Caption, 0, "Administration", 113},
    {"TfAdminPanel", "gbForceChannelsUsers", LangTarget::Caption, 0, "ChannelsList", 7},
    {"TfAdminPanel", "gbForceChannelsChannels", LangTarget::Caption, 0, "Options", 40},
    {"TfAdminPanel", "gbForceUserGroupsMode", LangTarget::Caption, 0, "Administration", 117},
    {"TfAdminPanel", "cbForceUserGroupsMode", LangTarget::Item, 0, "General", 56},
    {"TfAdminPanel", "cbForceUserGroupsMode", LangTarget::Item, 1, "Administration", 117},
    {"TfAdminPanel", "cbForceUserGroupsMode", LangTarget::Item, 2, "Administration", 118},
    {"TfAdminPanel", "cbForceUserGroupsMode", LangTarget::Item, 3, "Administration", 119},
    {"TfAdminPanel", "gbGroups", LangTarget::Caption, 0, "Administration", 121},
    {"TfAdminPanel", "gbUsersInGroup", LangTarget::Caption, 0, "Administration", 122},
    {"TfAdminPanel", "btForceChannelsApply", LangTarget::Caption, 0, "Buttons", 2},
    {"TfAdminPanel", "btForceGroupsApply", LangTarget::Caption, 0, "Buttons", 2},
    {"TfAdminPanel", "btGroupAdd", LangTarget::Hint, 0, "Buttons", 40},
    {"TfAdminPanel", "btGroupDelete", LangTarget::Hint, 0, "Buttons", 19},
    {"TfAdminPanel", "btGroupEdit", LangTarget::Hint, 0, "Buttons", 66},
    {"TfAdminPanel", "btGroupUp", LangTarget::Hint, 0, "General", 11},
    {"TfAdminPanel", "btGroupDown", LangTarget::Hint, 0, "General", 12},
    {"TfAdminPanel", "btUserInGroupAdd", LangTarget::Hint, 0, "Buttons", 40},
    {"TfAdminPanel", "btUserInGroupDelete", LangTarget::Hint, 0, "Buttons", 19},
    {"TfAdminPanel", "btUserInGroupEdit", LangTarget::Hint, 0, "Buttons", 66},
    {"TfAdminPanel", "btForceChannelsAddUser", LangTarget::Hint, 0, "Buttons", 40},
    {"TfAdminPanel", "btForceChannelsDeleteUser", LangTarget::Hint, 0, "Buttons", 19},
    {"TfAdminPanel", "btForceChannelsEditUserList", LangTarget::Hint, 0, "Buttons", 66},
    {"TfAdminPanel", "btForceChannelsAddChannel", LangTarget::Hint, 0, "Buttons", 40},
    {"TfAdminPanel", "btForceChannelsDeleteChannel", LangTarget::Hint, 0, "Buttons", 19},
    {"TfAdminPanel", "btForceChannelsEditChannelList", LangTarget::Hint, 0, "Buttons", 66},
    {"TfAdminPanel", "miGroupRename", LangTarget::Caption, 0, "Buttons", 67},
    {"TfAdminPanel", "miGroupCopy", LangTarget::Caption, 0, "Buttons", 28},
    {"TfAdminPanel", "miGroupDelete", LangTarget::Caption, 0, "Buttons", 19},
    {"TfAdminPanel", "miUserInGroupCopy", LangTarget::Caption, 0, "Buttons", 28},
    {"TfAdminPanel", "miUserInGroupDelete", LangTarget::Caption, 0, "Buttons", 19},
    {"TfAdminPanel", "miForceChannelsUsersCopy", LangTarget::Caption, 0, "Buttons", 28},
    {"TfAdminPanel", "miForceChannelsUsersDelete", LangTarget::Caption, 0, "Buttons", 19},
    {"TfAdminPanel", "miForceChannelsChannelsCopy", LangTarget::Caption, 0, "Buttons", 28},
    {"TfAdminPanel", "miForceChannelsChannelsDelete", LangTarget::Caption, 0, "Buttons", 19},
    {"TfAdminPanel", "btAddRestriction", LangTarget::Caption, 0, "Bans", 35},
    {"TfAdminPanel", "nDel", LangTarget::Caption, 0, "Buttons", 19},
    {"TfAdminPanel", "btDeleteRestriction", LangTarget::Caption, 0, "Bans", 46},
    {"TfAdminPanel", "miDeleteAdmin", LangTarget::Caption, 0, "Buttons", 19},
    {"TfAdminPanel", "miActivationExceptionsCopy", LangTarget::Caption, 0, "Buttons", 28},
    {"TfAdminPanel", "miActivationExceptionsDelete", LangTarget::Caption, 0, "Buttons", 19},
    {"TfAdminPanel", "gbGreetings", LangTarget::Caption, 0, "Administration", 31},
    {"TfAdminPanel", "gbPictures", LangTarget::Caption, 0, "Administration", 45},
    {"TfAdminPanel", "GroupBox11", LangTarget::Caption, 0, "Administration", 46},
    {"TfAdminPanel", "gbChannelsOptionsChannel", LangTarget::Caption, 0, "Administration", 96},
    {"TfAdminPanel", "btRenameChannel", LangTarget::Caption, 0, "Administration", 98},
    {"TfAdminPanel", "btCloseChannel", LangTarget::Caption, 0, "Buttons", 20},
    {"TfAdminPanel", "cbPictures", LangTarget::Item, 0, "Administration", 68},
    {"TfAdminPanel", "cbPictures", LangTarget::Item, 1, "Administration", 69},
    {"TfAdminPanel", "cbPictures", LangTarget::Item, 2, "Administration", 70},
    {"TfAdminPanel", "cbPictures", LangTarget::Item, 3, "Administration", 71},
    {"TfAdminPanel", "cbPictures", LangTarget::Item, 4, "Administration", 72},
    {"TfAdminPanel", "cbPictures", LangTarget::Item, 5, "Administration", 73},
    {"TfAdminPanel", "btAddRightsItem", LangTarget::Caption, 0, "Buttons", 40},
    {"TfAdminPanel", "btDeleteRightsItem", LangTarget::Caption, 0, "Buttons", 20},
    {"TfAdminPanel", "gbRights", LangTarget::Caption, 0, "Rights", 0},
    {"TfAdminPanel", "btAllRights", LangTarget::Caption, 0, "Rights", 1},
    {"TfAdminPanel", "cbUserAccountsModerator", LangTarget::Caption, 0, "Rights", 2},
    {"TfAdminPanel", "cbAdminsListModerator", LangTarget::Caption, 0, "Rights", 3},
    {"TfAdminPanel", "cbMultipleRecMessages", LangTarget::Caption, 0, "Rights", 4},
    {"TfAdminPanel", "cbBoardModerator", LangTarget::Caption, 0, "Rights", 5},
    {"TfAdminPanel", "cbAllChannelsModerator", LangTarget::Caption, 0, "Rights", 6},
    {"TfAdminPanel", "cbChannelsListedModerator", LangTarget::Caption, 0, "Rights", 7},
    {"TfAdminPanel", "cbAccountsActivationModerator", LangTarget::Caption, 0, "Rights", 8},
    {"TfAdminPanel", "cbAccessToServerLogs", LangTarget::Caption, 0, "Rights", 9},
    {"TfAdminPanel", "cbAccessToForcingSettings", LangTarget::Caption, 0, "Rights", 10},
    {"TfAdminPanel", "GroupBox3", LangTarget::Caption, 0, "Administration", 56},
    {"TfAdminPanel", "cbHideIP", LangTarget::Caption, 0, "Administration", 57},
    {"TfAdminPanel", "cbDisableFloodDetect", LangTarget::Caption, 0, "Administration", 76},
    {"TfAdminPanel", "btReplace", LangTarget::Caption, 0, "Buttons", 2},
    {"TfAdminPanel", "btModerateChannelAdd", LangTarget::Caption, 0, "Buttons", 40},
    {"TfAdminPanel", "miDeleteModerateChannel", LangTarget::Caption, 0, "Buttons", 19},
    {"TfAdminPanel", "miCopyModerateChannel", LangTarget::Caption, 0, "Buttons", 28},
    {"TfAdminPanel", "miBansListCopy", LangTarget::Caption, 0, "Buttons", 28},
    {"TfAdminPanel", "gbAuthorisationSettings", LangTarget::Caption, 0, "Administration", 60},
    {"TfAdminPanel", "rbActivationOn", LangTarget::Caption, 0, "Administration", 61},
    {"TfAdminPanel", "rbActivationOff", LangTarget::Caption, 0, "Administration", 62},
    {"TfAdminPanel", "gbActivationMessage", LangTarget::Caption, 0, "Administration", 63},
    {"TfAdminPanel", "gbActivationExceptions", LangTarget::Caption, 0, "Administration", 78},
    {"TfAdminPanel", "btActivationExceptionAdd", LangTarget::Caption, 0, "Buttons", 40},
    {"TfAdminPanel", "btActivationExceptionRemove", LangTarget::Caption, 0, "Buttons", 19},
    {"TfAdminPanel", "lvActUsers", LangTarget::Column, 0, "General", 14},
    {"TfAdminPanel", "lvActUsers", LangTarget::Column, 1, "General", 0},
    {"TfAdminPanel", "lvActUsers", LangTarget::Column, 2, "General", 3},
    {"TfAdminPanel", "lbSameIP", LangTarget::Caption, 0, "Administration", 65},
    {"TfAdminPanel", "lbIPinBansList", LangTarget::Caption, 0, "Administration", 66},
    {"TfAdminPanel", "lbCurrentActUserMessage", LangTarget::Caption, 0, "General", 23},
    {"TfAdminPanel", "leCurrentActUserHardwareID", LangTarget::EditLabel, 0, "General", 4},
    {"TfAdminPanel", "lbSameHID", LangTarget::Caption, 0, "Administration", 79},
    {"TfAdminPanel", "tsActivation", LangTarget::Caption, 0, "Administration", 64},
    {"TfAdminPanel", "tsActivationNewItems", LangTarget::Caption, 0, "Administration", 80},
    {"TfAdminPanel", "tsActivationOldItems", LangTarget::Caption, 0, "Administration", 81},
    {"TfAdminPanel", "tsActivationOptions", LangTarget::Caption, 0, "Administration", 82},
    {"TfAdminPanel", "gbActivationSignals", LangTarget::Caption, 0, "Administration", 83},
    {"TfAdminPanel", "cbActivationRequestSound", LangTarget::Caption, 0, "Administration", 84},
    {"TfAdminPanel", "btPlaySoundActivationRequest", LangTarget::Hint, 0, "Ignore", 28},
    {"TfAdminPanel", "miChangeStatus", LangTarget::Caption, 0, "Administration", 86},
    {"TfAdminPanel", "miDeleteProcessedActItem", LangTarget::Caption, 0, "Buttons", 19},
    {"TfAdminPanel", "miDeleteNewActItem", LangTarget::Caption, 0, "Buttons", 19},
    {"TfAdminPanel", "miAccepted", LangTarget::Caption, 0, "Administration", 87},
    {"TfAdminPanel", "miRejected", LangTarget::Caption, 0, "Administration", 88},
    {"TfAdminPanel", "miNotProcessed", LangTarget::Caption, 0, "Administration", 89},
    {"TfAdminPanel", "lvActUsersProcessed1", LangTarget::Column, 0, "General", 14},
    {"TfAdminPanel", "lvActUsersProcessed1", LangTarget::Column, 1, "General", 0},
    {"TfAdminPanel", "lvActUsersProcessed1", LangTarget::Column, 2, "General", 3},
    {"TfAdminPanel", "lvActUsersProcessed1", LangTarget::Column, 3, "General", 4},
    {"TfAdminPanel", "lvActUsersProcessed1", LangTarget::Column, 4, "General", 23},
    {"TfAdminPanel", "lvActUsersProcessed1", LangTarget::Column, 5, "General", 21},
    {"TfAdminPanel", "lvActUsersProcessed1", LangTarget::Column, 6, "General", 25},
    {"TfAdminPanel", "miCopyProcessedActItem", LangTarget::Caption, 0, "Buttons", 28},
    {"TfAdminPanel", "miCopyProcessedActName", LangTarget::Caption, 0, "General", 0},
    {"TfAdminPanel", "miCopyProcessedActIP", LangTarget::Caption, 0, "General", 3},
    {"TfAdminPanel", "miCopyProcessedActHardwareID", LangTarget::Caption, 0, "General", 4},
    {"TfAdminPanel", "miActUsersCopy", LangTarget::Caption, 0, "Buttons", 28},
    {"TfAdminPanel", "miActUsersCopyName", LangTarget::Caption, 0, "General", 0},
    {"TfAdminPanel", "miActUsersCopyIP", LangTarget::Caption, 0, "General", 3},
    {"TfAdminPanel", "btAuthorisationTypeApply", LangTarget::Caption, 0, "Buttons", 2},
    {"TfAdminPanel", "btActivate", LangTarget::Caption, 0, "Buttons", 15},
    {"TfAdminPanel", "btDisactivate", LangTarget::Caption, 0, "Buttons", 43},
    {"TfAdminPanel", "btActivateAll", LangTarget::Caption, 0, "Buttons", 42},
    {"TfAdminPanel", "btDisactivateAll", LangTarget::Caption, 0, "Buttons", 44},
    {"TfAdminPanel", "miActivate", LangTarget::Caption, 0, "Buttons", 15},
    {"TfAdminPanel", "miDisactivate", LangTarget::Caption, 0, "Buttons", 43},
    {"TfAdminPanel", "miALDeleteAccount", LangTarget::Caption, 0, "Buttons", 20},
    {"TfAdminPanel", "miALCopy", LangTarget::Caption, 0, "Buttons", 28},
    {"TfAdminPanel", "miALUserInfo", LangTarget::Caption, 0, "UserList", 12},
    {"TfAdminPanel", "miALSendMessage", LangTarget::Caption, 0, "UserList", 3},
    {"TfAdminPanel", "miALAddRestriction", LangTarget::Caption, 0, "UserList", 11},
    {"TfAdminPanel", "miALConfogureRights", LangTarget::Caption, 0, "UserList", 9},
    {"TfAdminPanel", "miALChangePassword", LangTarget::Caption, 0, "Administration", 59},
    {"TfAdminPanel", "miALCopyName", LangTarget::Caption, 0, "General", 0},
    {"TfAdminPanel", "miALCopyIP", LangTarget::Caption, 0, "General", 3},
    {"TfAdminPanel", "miALCopyHardwareID", LangTarget::Caption, 0, "General", 4},
    {"TfAdminPanel", "VSTAccountsList", LangTarget::Column, 1, "General", 0},
    {"TfAdminPanel", "VSTAccountsList", LangTarget::Column, 0, "Administration", 94},
    {"TfAdminPanel", "VSTAccountsList", LangTarget::Column, 2, "General", 3},
    {"TfAdminPanel", "VSTAccountsList", LangTarget::Column, 3, "General", 4},
    {"TfAdminPanel", "cbVisibleMode", LangTarget::Caption, 0, "Administration", 33},
    {"TfAdminPanel", "cbInviteOnly", LangTarget::Caption, 0, "Administration", 34},
    {"TfAdminPanel", "cbModTopic", LangTarget::Caption, 0, "Administration", 35},
    {"TfAdminPanel", "cbDisableMediaContent", LangTarget::Caption, 0, "Administration", 37},
    {"TfAdminPanel", "cbDisableChannelFiles", LangTarget::Caption, 0, "Administration", 38},
    {"TfAdminPanel", "btApplyChannelOptions", LangTarget::Caption, 0, "Buttons", 2},
    {"TfAdminPanel", "gbForumSections", LangTarget::Caption, 0, "Administration", 10},
    {"TfAdminPanel", "gbSectionName", LangTarget::Caption, 0, "General", 49},
    {"TfAdminPanel", "gbSectionDescription", LangTarget::Caption, 0, "General", 50},
    {"TfAdminPanel", "gbForumSectionAcessRead", LangTarget::Caption, 0, "Administration", 11},
    {"TfAdminPanel", "gbForumSectionAcessWritePosts", LangTarget::Caption, 0, "Administration", 12},
    {"TfAdminPanel", "gbForumSectionAcessWriteComments", LangTarget::Caption, 0, "Administration", 13},
    {"TfAdminPanel", "cbForumSectionAcessReadAllowAll", LangTarget::Caption, 0, "Administration", 14},
    {"TfAdminPanel", "cbForumSectionAcessWritePostsAllowAll", LangTarget::Caption, 0, "Administration", 14},
    {"TfAdminPanel", "cbForumSectionAcessWriteCommentsAllowAll", LangTarget::Caption, 0, "Administration", 14},
    {"TfAdminPanel", "btForumSectionAdd", LangTarget::Caption, 0, "Buttons", 40},
    {"TfAdminPanel", "btForumSectionAccessReadAdd", LangTarget::Caption, 0, "Buttons", 40},
    {"TfAdminPanel", "btForumSectionAccessWritePostsAdd", LangTarget::Caption, 0, "Buttons", 40},
    {"TfAdminPanel", "btForumSectionAccessWriteCommentsAdd", LangTarget::Caption, 0, "Buttons", 40},
    {"TfAdminPanel", "btForumSectionDelete", LangTarget::Caption, 0, "Buttons", 19},
    {"TfAdminPanel", "btForumSectionAccessReadDelete", LangTarget::Caption, 0, "Buttons", 19},
    {"TfAdminPanel", "btForumSectionAccessWritePostsDelete", LangTarget::Caption, 0, "Buttons", 19},
    {"TfAdminPanel", "btForumSectionAccessWriteCommentsDelete", LangTarget::Caption, 0, "Buttons", 19},
    {"TfAdminPanel", "miForumDelete", LangTarget::Caption, 0, "Buttons", 19},
    {"TfAdminPanel", "btForumApply", LangTarget::Caption, 0, "Buttons", 2},
    {"TfChannels", "eFastSearch", LangTarget::TextHint, 0, "Buttons", 47},
    {"TfChannels", "stWait", LangTarget::Caption, 0, "System", 2},
    {"TfChannels", "", LangTarget::Window, 0, "ChannelsList", 0},
    {"TfChannels", "btCreateChannel", LangTarget::Caption, 0, "ChannelsList", 9},
    {"TfChannels", "btJoinToChannel", LangTarget::Caption, 0, "ChannelsList", 10},
    {"TfChannels", "nCopyChanname", LangTarget::Caption, 0, "ChannelsList", 12},
    {"TfChannels", "nChangeTopic", LangTarget::Caption, 0, "ChannelsList", 13},
    {"TfChannels", "nCloseChannel", LangTarget::Caption, 0, "ChannelsList", 14},
    {"TfChannels", "VSTChannelsList", LangTarget::Column, 0, "ChannelsList", 6},
    {"TfChannels", "VSTChannelsList", LangTarget::Column, 1, "ChannelsList", 7},
    {"TfChannels", "VSTChannelsList", LangTarget::Column, 2, "ChannelsList", 8},
    {"TfInviteToChannel", "", LangTarget::Window, 0, "Invite", 0},
    {"TfInviteToChannel", "btApplyInvite", LangTarget::Caption, 0, "Buttons", 48},
    {"TfInviteToChannel", "btRejectInvite", LangTarget::Caption, 0, "Buttons", 49},
    {"TfCustomDialog", "btYes", LangTarget::Caption, 0, "Buttons", 48},
    {"TfCustomDialog", "btNo", LangTarget::Caption, 0, "Buttons", 49},
    {"TfCustomDialog", "btYesToAll", LangTarget::Caption, 0, "Buttons", 64},
    {"TfCustomDialog", "btNoToAll", LangTarget::Caption, 0, "Buttons", 65},
    {"TfChangeAddressWarningDialog", "", LangTarget::Window, 0, "General", 58},
    {"TfChangeAddressWarningDialog", "lbWarningText", LangTarget::Newlines, 0, "Options", 80},
    {"TfChangeAddressWarningDialog", "btUnlock", LangTarget::Unlock, 0, "Options", 81},
    {"TfChangeAddressWarningDialog", "btClose", LangTarget::Caption, 0, "Buttons", 5},
    {"TfUserListExternalCommandsConfigure", "", LangTarget::Window, 0, "Options", 7},
    {"TfUserListExternalCommandsConfigure", "gbInformation", LangTarget::Caption, 0, "System", 1},
    {"TfUserListExternalCommandsConfigure", "btOK", LangTarget::Caption, 0, "Buttons", 3},
    {"TfUserListExternalCommandsConfigure", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfUserListExternalCommandsConfigure", "lbCaption", LangTarget::Caption, 0, "General", 49},
    {"TfUserListExternalCommandsConfigure", "lbCommand", LangTarget::Caption, 0, "Options", 143},
    {"TfUserListExternalCommandsConfigure", "lbInformation", LangTarget::Caption, 0, "Options", 144},
    {"TfProcessAccountActivation", "", LangTarget::Window, 0, "Administration", 3},
    {"TfProcessAccountActivation", "gbReason", LangTarget::Caption, 0, "General", 22},
    {"TfProcessAccountActivation", "gbExpiryDate", LangTarget::Caption, 0, "Administration", 4},
    {"TfProcessAccountActivation", "lbDays", LangTarget::Caption, 0, "General", 16},
    {"TfProcessAccountActivation", "lbHours", LangTarget::Caption, 0, "General", 17},
    {"TfProcessAccountActivation", "lbMins", LangTarget::Caption, 0, "General", 18},
    {"TfProcessAccountActivation", "btOK", LangTarget::Caption, 0, "Buttons", 3},
    {"TfProcessAccountActivation", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfEditList", "", LangTarget::Window, 0, "MainWindow", 146},
    {"TfEditList", "btOK", LangTarget::Caption, 0, "Buttons", 3},
    {"TfEditList", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfAddRestriction", "", LangTarget::Window, 0, "Bans", 35},
    {"TfAddRestriction", "btAdd", LangTarget::Caption, 0, "Buttons", 40},
    {"TfAddRestriction", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfAddRestriction", "btReplace", LangTarget::Caption, 0, "Buttons", 41},
    {"TfAddRestriction", "gbObject", LangTarget::Caption, 0, "Bans", 27},
    {"TfAddRestriction", "gbSphere", LangTarget::Caption, 0, "Bans", 29},
    {"TfAddRestriction", "cbObject", LangTarget::Item, 0, "General", 20},
    {"TfAddRestriction", "cbObject", LangTarget::Item, 1, "General", 3},
    {"TfAddRestriction", "cbObject", LangTarget::Item, 2, "General", 5},
    {"TfAddRestriction", "cbObject", LangTarget::Item, 3, "General", 4},
    {"TfAddRestriction", "cbIdentificatorUserName", LangTarget::Caption, 0, "General", 0},
    {"TfAddRestriction", "cbIdentificatorUserIP", LangTarget::Caption, 0, "General", 3},
    {"TfAddRestriction", "cbIdentificatorUserHardwareID", LangTarget::Caption, 0, "General", 4},
    {"TfAddRestriction", "gbExpiryDate", LangTarget::Caption, 0, "General", 15},
    {"TfAddRestriction", "lbDays", LangTarget::Caption, 0, "General", 16},
    {"TfAddRestriction", "lbHours", LangTarget::Caption, 0, "General", 17},
    {"TfAddRestriction", "lbMins", LangTarget::Caption, 0, "General", 18},
    {"TfAddRestriction", "gbReason", LangTarget::Caption, 0, "General", 22},
    {"TfAddRestriction", "cbAnonymousRestriction", LangTarget::Caption, 0, "Bans", 34},
    {"TfAddRestriction", "leIPRangeFrom", LangTarget::EditLabel, 0, "General", 7},
    {"TfAddRestriction", "leIPRangeTo", LangTarget::EditLabel, 0, "General", 8},
    {"TfRenameChannel", "lbWait", LangTarget::Caption, 0, "System", 2},
    {"TfRenameChannel", "eChanName", LangTarget::EditLabel, 0, "Administration", 100},
    {"TfRenameChannel", "btOK", LangTarget::Caption, 0, "Buttons", 3},
    {"TfRenameChannel", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfEditAccount", "", LangTarget::Window, 0, "General", 1},
    {"TfEditAccount", "btAdd", LangTarget::Caption, 0, "Buttons", 40},
    {"TfEditAccount", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfInputPassword", "", LangTarget::Window, 0, "Password", 0},
    {"TfInputPassword", "cbSavePassword", LangTarget::Caption, 0, "Password", 3},
    {"TfInputPassword", "cbShowPassword", LangTarget::Caption, 0, "Password", 2},
    {"TfInputPassword", "ePassword", LangTarget::EditLabel, 0, "Password", 1},
    {"TfInputPassword", "btOK", LangTarget::Caption, 0, "Buttons", 3},
    {"TfInputPassword", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfNewChannel", "cbChannelVisible", LangTarget::Caption, 0, "ChannelsList", 2},
    {"TfNewChannel", "cbChannelInviteOnly", LangTarget::Caption, 0, "ChannelsList", 3},
    {"TfNewChannel", "", LangTarget::Window, 0, "ChannelsList", 5},
    {"TfNewChannel", "btOK", LangTarget::Caption, 0, "Buttons", 3},
    {"TfNewChannel", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfAddLink", "", LangTarget::Window, 0, "AddLink", 0},
    {"TfAddLink", "lbLinkMode", LangTarget::Caption, 0, "AddLink", 1},
    {"TfAddLink", "cbLinkMode", LangTarget::Item, 0, "AddLink", 2},
    {"TfAddLink", "cbLinkMode", LangTarget::Item, 1, "AddLink", 3},
    {"TfAddLink", "cbLinkMode", LangTarget::Item, 2, "AddLink", 4},
    {"TfAddLink", "cbLinkMode", LangTarget::Item, 3, "AddLink", 5},
    {"TfAddLink", "eText", LangTarget::EditLabel, 0, "AddLink", 6},
    {"TfAddLink", "btAdd", LangTarget::Caption, 0, "Buttons", 40},
    {"TfAddLink", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfCheckForUpdates", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfCheckForUpdates", "btUpdate", LangTarget::Caption, 0, "CheckForUpdates", 10},
    {"TfCheckForUpdates", "lbChangesLink", LangTarget::Caption, 0, "CheckForUpdates", 7},
    {"TfCheckForUpdates", "lbDownloadLink", LangTarget::Caption, 0, "CheckForUpdates", 8},
    {"TfAddUserObject", "leIPRange1", LangTarget::EditLabel, 0, "General", 7},
    {"TfAddUserObject", "leIPRange2", LangTarget::EditLabel, 0, "General", 8},
    {"TfAddUserObject", "btAdd", LangTarget::Caption, 0, "Buttons", 40},
    {"TfAddUserObject", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfIgnore", "", LangTarget::Window, 0, "Ignore", 0},
    {"TfIgnore", "btClose", LangTarget::Caption, 0, "Buttons", 5},
    {"TfIgnore", "btAdd", LangTarget::Caption, 0, "Buttons", 40},
    {"TfIgnore", "btDelete", LangTarget::Caption, 0, "Buttons", 20},
    {"TfIgnore", "nDel", LangTarget::Caption, 0, "Buttons", 20},
    {"TfIgnore", "miCopy", LangTarget::Caption, 0, "Buttons", 28},
    {"TfIgnore", "gbColor", LangTarget::Caption, 0, "Ignore", 5},
    {"TfIgnore", "gbActions", LangTarget::Caption, 0, "Ignore", 30},
    {"TfIgnore", "cbIgnoreMessagesImportance", LangTarget::Caption, 0, "Ignore", 31},
    {"TfIgnore", "cbIgnoreMessagesMultipleAddress", LangTarget::Caption, 0, "Ignore", 32},
    {"TfIgnore", "cbIgnoreMessages", LangTarget::Caption, 0, "Ignore", 33},
    {"TfIgnore", "cbIgnoreChannelsPublic", LangTarget::Caption, 0, "Ignore", 34},
    {"TfIgnore", "cbIgnoreImagesPrivate", LangTarget::Caption, 0, "Ignore", 41},
    {"TfIgnore", "cbIgnoreImagesPublic", LangTarget::Caption, 0, "Ignore", 42},
    {"TfIgnore", "cbIgnoreDesktopRequests", LangTarget::Caption, 0, "Ignore", 35},
    {"TfIgnore", "cbIgnoreChannelsSystem", LangTarget::Caption, 0, "Ignore", 36},
    {"TfIgnore", "cbIgnoreChannelsInvite", LangTarget::Caption, 0, "Ignore", 37},
    {"TfIgnore", "cbIgnoreVoiceChat", LangTarget::Caption, 0, "Ignore", 38},
    {"TfIgnore", "cbIgnoreFileTransfer", LangTarget::Caption, 0, "Ignore", 39},
    {"TfIgnore", "cbIgnoreForum", LangTarget::Caption, 0, "Ignore", 40},
    {"TfIgnore", "gbOther", LangTarget::Caption, 0, "Ignore", 3},
    {"TfIgnore", "cbShowOffline", LangTarget::Caption, 0, "Ignore", 18},
    {"TfIgnore", "cbReceiveFilesWithoutRequest", LangTarget::Caption, 0, "Options", 5},
    {"TfIgnore", "cbColorChannels", LangTarget::Caption, 0, "Ignore", 14},
    {"TfIgnore", "cbColorUserListFont", LangTarget::Caption, 0, "Ignore", 15},
    {"TfIgnore", "cbColorUserListBackground", LangTarget::Caption, 0, "Ignore", 16},
    {"TfIgnore", "gbSounds", LangTarget::Caption, 0, "Ignore", 19},
    {"TfIgnore", "cbSound1", LangTarget::Caption, 0, "Ignore", 20},
    {"TfIgnore", "cbSound2", LangTarget::Caption, 0, "Ignore", 21},
    {"TfIgnore", "cbSound3", LangTarget::Caption, 0, "Ignore", 22},
    {"TfIgnore", "cbSound4", LangTarget::Caption, 0, "Ignore", 23},
    {"TfIgnore", "cbSound5", LangTarget::Caption, 0, "Ignore", 24},
    {"TfIgnore", "cbSound6", LangTarget::Caption, 0, "Ignore", 25},
    {"TfIgnore", "btOpenSound1", LangTarget::Hint, 0, "Ignore", 26},
    {"TfIgnore", "btOpenSound2", LangTarget::Hint, 0, "Ignore", 26},
    {"TfIgnore", "btOpenSound3", LangTarget::Hint, 0, "Ignore", 26},
    {"TfIgnore", "btOpenSound4", LangTarget::Hint, 0, "Ignore", 26},
    {"TfIgnore", "btOpenSound5", LangTarget::Hint, 0, "Ignore", 26},
    {"TfIgnore", "btOpenSound6", LangTarget::Hint, 0, "Ignore", 26},
    {"TfIgnore", "btPlaySound1", LangTarget::Hint, 0, "Ignore", 28},
    {"TfIgnore", "btPlaySound2", LangTarget::Hint, 0, "Ignore", 28},
    {"TfIgnore", "btPlaySound3", LangTarget::Hint, 0, "Ignore", 28},
    {"TfIgnore", "btPlaySound4", LangTarget::Hint, 0, "Ignore", 28},
    {"TfIgnore", "btPlaySound5", LangTarget::Hint, 0, "Ignore", 28},
    {"TfIgnore", "btPlaySound6", LangTarget::Hint, 0, "Ignore", 28},
    {"TfSetupProfiles", "btOK", LangTarget::Caption, 0, "Buttons", 3},
    {"TfSetupProfiles", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfSetupProfiles", "btClearPhoto", LangTarget::Caption, 0, "Buttons", 1},
    {"TfSetupProfiles", "btLoadPhoto", LangTarget::Caption, 0, "Buttons", 17},
    {"TfSetupProfiles", "eFullName", LangTarget::EditLabel, 0, "Account", 3},
    {"TfSetupProfiles", "eBirthday", LangTarget::EditLabel, 0, "Account", 4},
    {"TfSetupProfiles", "GroupBox1", LangTarget::Caption, 0, "Account", 15},
    {"TfSetupProfiles", "GroupBox2", LangTarget::Caption, 0, "Account", 17},
    {"TfSetupProfiles", "GroupBox3", LangTarget::Caption, 0, "Account", 16},
    {"TfSetupProfiles", "lbContacts", LangTarget::Caption, 0, "Account", 5},
    {"TfSetupProfiles", "lbWork", LangTarget::Caption, 0, "Account", 11},
    {"TfSetupProfiles", "lbNotes", LangTarget::Caption, 0, "Account", 12},
    {"TfUserPhotoAdvanced", "btOK", LangTarget::Caption, 0, "Buttons", 3},
    {"TfUserPhotoAdvanced", "btCancel", LangTarget::Caption, 0, "Buttons", 4},
    {"TfUserPhotoAdvanced", "", LangTarget::Window, 0, "Account", 16},
    {"TfUserPhotoAdvanced", "btCut", LangTarget::Caption, 0, "Account", 20},
    {"TfUserPhotoAdvanced", "btInclude", LangTarget::Caption, 0, "Account", 21},
    {"TfVideo", "lbPreview", LangTarget::Caption, 0, "Voice", 3},
    {"TfVideo", "miLocalVideoFullScreen", LangTarget::Caption, 0, "Voice", 25},
    {"TfVideo", "miRemoteVideoFullScreen", LangTarget::Caption, 0, "Voice", 25},
    {"TfVideo", "miVideoRemoteUsersShowStatistics", LangTarget::Caption, 0, "Voice", 24},
    {"TfVideo", "miVideoRemoteUsersShowVolume", LangTarget::Caption, 0, "Voice", 23},
    {"TfVideo", "miAcceptCallForbidVideo", LangTarget::Caption, 0, "Voice", 35},
    {"TfVideo", "miAcceptCallForbidAudio", LangTarget::Caption, 0, "Voice", 36},
    {"TfVideo", "btVideoPause", LangTarget::Hint, 0, "Voice", 28},
    {"TfVideo", "btAudioPause", LangTarget::Hint, 0, "Voice", 29},
    {"TfVideo", "btConfigure", LangTarget::Hint, 0, "Voice", 30},
    {"TfVideo", "btSendDesktop", LangTarget::Hint, 0, "Voice", 31},
    {"TfVideo", "btChangeCamera", LangTarget::Hint, 0, "Voice", 32},
    {"TfVideo", "btFullScreen", LangTarget::Hint, 0, "Voice", 25},
    {"TfVideo", "miVideoPause", LangTarget::Caption, 0, "Voice", 28},
    {"TfVideo", "miAudioPause", LangTarget::Caption, 0, "Voice", 29},
    {"TfVideo", "miConfigure", LangTarget::Caption, 0, "Voice", 30},
    {"TfVideo", "miSendDesktop", LangTarget::Caption, 0, "Voice", 31},
    {"TfVideo", "miChangeCamera", LangTarget::Caption, 0, "Voice", 32},
    {"TfVideoCallsFullScreen", "miFullScreen", LangTarget::Caption, 0, "Voice", 25},
    {"TfVideoFormat", "tsVideo", LangTarget::Caption, 0, "Voice", 1},
    {"TfVideoFormat", "tsAudio", LangTarget::Caption, 0, "Voice", 0},
    {"TfVideoFormat", "gbVideoCompression", LangTarget::Caption, 0, "Voice", 5},
    {"TfVideoFormat", "", LangTarget::Window, 0, "Voice", 30},
    {"TfVideoFormat", "btSettings", LangTarget::Caption, 0, "Voice", 6},
    {"TfVideoFormat", "gbVideoDevice", LangTarget::Caption, 0, "Voice", 12},
    {"TfVideoFormat", "gbColorRange", LangTarget::Caption, 0, "Voice", 13},
    {"TfVideoFormat", "gbResolution", LangTarget::Caption, 0, "Voice", 14},
    {"TfVideoFormat", "gbFPS", LangTarget::Caption, 0, "Voice", 15},
    {"TfVideoFormat", "gbWaveOutDevice", LangTarget::Caption, 0, "Voice", 7},
    {"TfVideoFormat", "gbInDevice", LangTarget::Caption, 0, "Voice", 8},
    {"TfVideoFormat", "gbFormat", LangTarget::Caption, 0, "Voice", 9},
    {"TfVideoFormat", "gbDelay", LangTarget::Caption, 0, "Voice", 10},
    {"TfVideoFormat", "cbPreprocess", LangTarget::Caption, 0, "Voice", 11},
    {"TfVideoFormat", "cbCompression", LangTarget::Item, 0, "Voice", 17},
    {"TfVideoFormat", "cbCompression", LangTarget::Item, 1, "Voice", 18},
    {"TfVideoFormat", "cbCompression", LangTarget::Item, 2, "Voice", 19},
    {"TfVideoFormat", "cbCompression", LangTarget::Item, 3, "Voice", 20},
};

QTreeWidgetItem* NodeAt(QTreeWidget* tree, int index)
{
    QTreeWidgetItemIterator it(tree);
    for (int i = 0; *it; ++it, ++i)
        if (i == index)
            return *it;
    return nullptr;
}

// Another window the form owns (a dialog made with the form as its parent) keeps its own controls;
// menus are windows too but belong to the form that built them.
bool IsOtherWindow(QObject* object)
{
    auto* w = qobject_cast<QWidget*>(object);
    return w && w->isWindow() && !qobject_cast<QMenu*>(w);
}

void CollectNamed(QObject* parent, const QString& name, QList<QObject*>& found)
{
    for (QObject* child : parent->children()) {
        if (IsOtherWindow(child))
            continue;
        if (child->objectName() == name && (child->isWidgetType() || qobject_cast<QAction*>(child)))
            found.append(child);
        CollectNamed(child, name, found);
    }
}

void CollectLabelsOf(QObject* parent, const QString& editName, QList<QObject*>& found)
{
    for (QObject* child : parent->children()) {
        if (IsOtherWindow(child))
            continue;
        if (auto* label = qobject_cast<QLabel*>(child))
            if (label->buddy() && label->buddy()->objectName() == editName)
                found.append(label);
        CollectLabelsOf(child, editName, found);
    }
}

// A tree of our own item model shows its column titles through the model's header data.
bool SetColumnTitle(QWidget* w, int column, const QString& text)
{
    if (auto* t = qobject_cast<QTreeWidget*>(w)) {
        t->headerItem()->setText(column, text);
        return true;
    }
    if (auto* v = qobject_cast<QAbstractItemView*>(w))
        if (v->model() && column < v->model()->columnCount())
            return v->model()->setHeaderData(column, Qt::Horizontal, text);
    return false;
}

QString ColumnTitle(QWidget* w, int column)
{
    if (auto* t = qobject_cast<QTreeWidget*>(w))
        return column < t->columnCount() ? t->headerItem()->text(column) : QString();
    if (auto* v = qobject_cast<QAbstractItemView*>(w))
        if (v->model() && column < v->model()->columnCount())
            return v->model()->headerData(column, Qt::Horizontal).toString();
    return QString();
}

}  // namespace

const QList<sLanguageBinding>& LanguageBindings()
{
    static const QList<sLanguageBinding> rows = [] {
        QList<sLanguageBinding> r(std::begin(kBindings), std::end(kBindings));
        // The captions of the settings dialog's controls of plain settings are kept with the settings.
        for (const sSettingDescriptor& d : SettingDescriptors()) {
            if (d.caption.section)
                r.append({"TfOptions", d.control, LangTarget::Caption, 0, d.caption.section, d.caption.text});
            if (d.caption2.section)
                r.append({"TfOptions", d.control2, LangTarget::Caption, 0, d.caption2.section, d.caption2.text});
        }
        return r;
    }();
    return rows;
}

QString LanguageBindingText(const sLanguageBinding& row)
{
    QString text = LangString(QString::fromLatin1(row.section), row.text);
    switch (row.target) {
    case LangTarget::ScaleItem: {
        const double scale = MainFormWindow() && foundationPart().ScreenScale > 0 ? foundationPart().ScreenScale : 1.0;
        const QString automatic =
            scale > 1.75 ? QStringLiteral("225%") : scale > 1.25 ? QStringLiteral("150%") : QStringLiteral("100%");
        const int at = text.indexOf(QStringLiteral("%VALUE%"));
        if (at >= 0)
            text.replace(at, 7, automatic);
        break;
    }
    case LangTarget::Newlines:
        text = ExpandNewlineEscapes(text);
        break;
    case LangTarget::Unlock: {
        const int at = text.indexOf(QStringLiteral("[%SEC%]"));
        if (at >= 0)
            text.remove(at, 7);
        break;
    }
    default:
        break;
    }
    return text;
}

QList<QObject*> BoundTargetsOf(QWidget* form, const sLanguageBinding& row)
{
    QList<QObject*> found;
    if (!form)
        return found;
    if (!*row.control) {
        found.append(form);
        return found;
    }
    const QString name = QString::fromLatin1(row.control);
    if (row.target == LangTarget::EditLabel) {
        // The label carries the edit's name with "_label", or names the edit as its buddy.
        CollectNamed(form, name + QStringLiteral("_label"), found);
        if (found.isEmpty())
            CollectLabelsOf(form, name, found);
        return found;
    }
    CollectNamed(form, name, found);
    return found;
}

QString BoundTextOfObject(QObject* target, const sLanguageBinding& row)
{
    if (auto* a = qobject_cast<QAction*>(target))
        return row.target == LangTarget::Hint ? a->toolTip() : a->text();
    auto* w = qobject_cast<QWidget*>(target);
    if (!w)
        return QString();
    switch (row.target) {
    case LangTarget::Window:
        return w->windowTitle();
    case LangTarget::Hint:
        return w->toolTip();
    case LangTarget::Description:
        return w->whatsThis();
    case LangTarget::TextHint:
        if (auto* e = qobject_cast<QLineEdit*>(w))
            return e->placeholderText();
        return QString();
    case LangTarget::Item:
    case LangTarget::ScaleItem:
        if (auto* c = qobject_cast<QComboBox*>(w))
            return row.index < c->count() ? c->itemText(row.index) : QString();
        if (auto* l = qobject_cast<QListWidget*>(w))
            return row.index < l->count() ? l->item(row.index)->text() : QString();
        return QString();
    case LangTarget::Node:
        if (auto* t = qobject_cast<QTreeWidget*>(w))
            if (QTreeWidgetItem* node = NodeAt(t, row.index))
                return node->text(0);
        return QString();
    case LangTarget::Column:
        return ColumnTitle(w, row.index);
    default:
        break;
    }
    if (auto* m = qobject_cast<QMenu*>(w))
        return m->title();
    if (auto* b = qobject_cast<QAbstractButton*>(w))
        return b->text();
    if (auto* g = qobject_cast<QGroupBox*>(w))
        return g->title();
    if (auto* l = qobject_cast<QLabel*>(w))
        return l->text();
    // Pages and panels keep their caption as their window title.
    return w->windowTitle();
}

QString BoundTextOf(QWidget* form, const sLanguageBinding& row)
{
    const QList<QObject*> targets = BoundTargetsOf(form, row);
    return targets.isEmpty() ? QString() : BoundTextOfObject(targets.first(), row);
}

namespace {

void SetBoundText(QObject* target, const sLanguageBinding& row, const QString& text)
{
    if (auto* a = qobject_cast<QAction*>(target)) {
        if (row.target == LangTarget::Hint)
            a->setToolTip(text);
        else
            a->setText(text);
        return;
    }
    auto* w = qobject_cast<QWidget*>(target);
    if (!w)
        return;
    switch (row.target) {
    case LangTarget::Window:
        w->setWindowTitle(text);
        return;
    case LangTarget::Hint:
        w->setToolTip(text);
        return;
    case LangTarget::Description:
        w->setWhatsThis(text);
        return;
    case LangTarget::TextHint:
        if (auto* e = qobject_cast<QLineEdit*>(w))
            e->setPlaceholderText(text);
        return;
    case LangTarget::Item:
    case LangTarget::ScaleItem:
        // Replaced in place, so a combo box keeps its selection.
        if (auto* c = qobject_cast<QComboBox*>(w)) {
            if (row.index < c->count())
                c->setItemText(row.index, text);
        } else if (auto* l = qobject_cast<QListWidget*>(w)) {
            if (row.index < l->count())
                l->item(row.index)->setText(text);
        }
        return;
    case LangTarget::Node:
        if (auto* t = qobject_cast<QTreeWidget*>(w))
            if (QTreeWidgetItem* node = NodeAt(t, row.index))
                node->setText(0, text);
        return;
    case LangTarget::Column:
        SetColumnTitle(w, row.index, text);
        return;
    default:
        break;
    }
    if (auto* m = qobject_cast<QMenu*>(w))
        m->setTitle(text);
    else if (auto* b = qobject_cast<QAbstractButton*>(w))
        b->setText(text);
    else if (auto* g = qobject_cast<QGroupBox*>(w))
        g->setTitle(text);
    else if (auto* l = qobject_cast<QLabel*>(w))
        l->setText(text);
    else
        w->setWindowTitle(text);
}

}  // namespace

void ApplyLanguageBindings(QWidget* form, const char* formClass)
{
    if (!form)
        return;
    for (const sLanguageBinding& row : LanguageBindings()) {
        if (qstrcmp(row.form, formClass) != 0 || row.target == LangTarget::Own)
            continue;
        const QList<QObject*> targets = BoundTargetsOf(form, row);
        if (targets.isEmpty())
            continue;
        const QString text = LanguageBindingText(row);
        for (QObject* target : targets)
            SetBoundText(target, row, text);
    }
}
