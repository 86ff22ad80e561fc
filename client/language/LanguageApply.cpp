/*
 * Puts the texts of the loaded language into windows that already exist, so a language change
 * shows without rebuilding them. Most windows get two passes, the rows of the shared binding table
 * and the window's own ApplyLanguage, and the later pass wins where both set the same text. Two
 * helpers fix that order, one for each kind of window. The user list and the main panel have
 * functions of their own, driven by small tables that pair an item with a section and a string
 * number; ApplyLanguageToForms does not call them. Windows are reached through global pointers,
 * and a null one is skipped.
 */
#include "client/language/LanguageApply.h"
#include "client/language/LanguageBindings.h"
#include "client/foundation/startup/TfChatClient.h"

// Every window that sets its texts from the language file gets them again here; windows whose
// texts are not built yet keep the captions of their design.
#include "client/accounts/TfAuthorisation.h"
#include "client/accounts/TfChangePassword.h"
#include "client/accounts/TfSetupProfiles.h"
#include "client/accounts/TfUserPhotoAdvanced.h"
#include "client/admin/TfAddRestriction.h"
#include "client/admin/TfAdminPanel.h"
#include "client/admin/TfProcessAccountActivation.h"
#include "client/admin/TfRenameChannel.h"
#include "client/chat/TfAddLink.h"
#include "client/chat/TfChannelSettings.h"
#include "client/chat/TfChannels.h"
#include "client/chat/TfInviteToChannel.h"
#include "client/chat/TfNewChannel.h"
#include "client/chat/hvPopupMenuInputText.h"
#include "client/contacts/TfIgnore.h"
#include "client/contacts/TfIgnoreInformation.h"
#include "client/contacts/TfUserGroupsConfigure.h"
#include "client/contacts/TfUserInfo.h"
#include "client/contacts/TfUserListExternalCommandsConfigure.h"
#include "client/contacts/TfUsersStat.h"
#include "client/contacts/hvUsersList.h"
#include "client/contacts/hvUsersTree.h"
#include "client/extensions/TfCheckForUpdates.h"
#include "client/foundation/dialogs/TfAbout.h"
#include "client/foundation/dialogs/TfAddState.h"
#include "client/foundation/dialogs/TfAddUserObject.h"
#include "client/foundation/dialogs/TfChangeTopic.h"
#include "client/foundation/dialogs/TfCustomDialog.h"
#include "client/foundation/dialogs/TfEditAccount.h"
#include "client/foundation/dialogs/TfEditList.h"
#include "client/foundation/dialogs/TfFirstStart.h"
#include "client/foundation/dialogs/TfInputBox.h"
#include "client/foundation/dialogs/TfInputPassword.h"
#include "client/foundation/dialogs/TfSendImageProgress.h"
#include "client/media/TfVideo.h"
#include "client/media/TfVideoCallsFullScreen.h"
#include "client/media/TfVideoConferenceFullScreen.h"
#include "client/media/TfVideoFormat.h"
#include "client/messages/TfAddBulletin.h"
#include "client/messages/TfChatInTip.h"
#include "client/messages/TfForum.h"
#include "client/messages/TfMessages.h"
#include "client/messages/TfSendMesChoseUsers.h"
#include "client/messages/TfSendMessages.h"
#include "client/shell/SkinImage.h"
#include "client/shell/TfChangeAddressWarningDialog.h"
#include "client/shell/hvGraphics.h"
#include "client/shell/TfOptions.h"
#include "client/shell/TfProxySetup.h"
#include "client/transfer/TfChoseFiles.h"
#include "client/transfer/TfFilesTransfer.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>

namespace {

// The options menu's items by their tag; the separators (102, 105, 108, 109, 192) keep their "-".
const struct {
    // The item's tag, then the section and number of its string: {103, "UserList", 20} gives item
    // 103 string 20 of UserList. The string numbers follow no rule based on the tag, so a new item
    // needs its own row.
    int tag;
    const char* section;
    int text;
} kUserListOptionTexts[] = {
    {100, "UserList", 41}, {103, "UserList", 20}, {104, "UserList", 21}, {106, "UserList", 22},
    {107, "UserList", 23}, {110, "UserList", 35}, {130, "UserList", 25}, {131, "UserList", 26},
    {132, "UserList", 27}, {160, "General", 3},   {161, "General", 46},  {162, "General", 47},
    {190, "UserList", 42}, {191, "UserList", 43}, {101, "Options", 103}, {193, "Options", 95},
    {194, "Options", 94},  {210, "Options", 104}, {211, "Options", 105}, {212, "Options", 106},
};

// For windows that set their texts in code alone; a window that does not exist yet is passed over.
template <class F>
void ApplyTo(F* form)
{
    if (form)
        form->ApplyLanguage();
}

}  // namespace

// Finds the live window for a class name as the binding table spells it. The macro turns the class
// into the string to compare, so the match is exact and case-sensitive. Null means either that the
// name is not listed or that the window does not exist at the moment; the caller cannot tell
// which. A window added here is not relabelled by that alone: ApplyLanguageToForms keeps its own
// list, and the two have to be extended together.
QWidget* LanguageFormOf(const char* formClass)
{
    // Wrapped so that == compares characters instead of pointers. A null name becomes an empty
    // array, matches no class and ends in the null result.
    const QByteArray name(formClass);
#define HV_LANGUAGE_FORM(cls, instance) \
    if (name == #cls)                   \
        return instance;
    HV_LANGUAGE_FORM(TfChatClient, fChatClient)
    HV_LANGUAGE_FORM(TfInputBox, fInputBox)
    HV_LANGUAGE_FORM(TfSendImageProgress, fSendImageProgress)
    HV_LANGUAGE_FORM(TfFirstStart, fFirstStart)
    HV_LANGUAGE_FORM(TfOptions, fOptions)
    HV_LANGUAGE_FORM(TfProxySetup, fProxySetup)
    HV_LANGUAGE_FORM(TfAddState, fAddState)
    HV_LANGUAGE_FORM(TfChoseFiles, fChoseFiles)
    HV_LANGUAGE_FORM(TfAbout, fAbout)
    HV_LANGUAGE_FORM(TfAuthorisation, fAuthorisation)
    HV_LANGUAGE_FORM(TfForum, fForum)
    HV_LANGUAGE_FORM(TfAddBulletin, fAddBulletin)
    HV_LANGUAGE_FORM(TfIgnoreInformation, fIgnoreInformation)
    HV_LANGUAGE_FORM(TfChangeTopic, fChangeTopic)
    HV_LANGUAGE_FORM(TfFilesTransfer, fFilesTransfer)
    HV_LANGUAGE_FORM(TfChangePassword, fChangePassword)
    HV_LANGUAGE_FORM(TfMessages, fMessages)
    HV_LANGUAGE_FORM(TfSendMessages, fSendMessages)
    HV_LANGUAGE_FORM(TfSendMesChoseUsers, fSendMesChoseUsers)
    HV_LANGUAGE_FORM(TfUserInfo, fUserInfo)
    HV_LANGUAGE_FORM(TfUserGroupsConfigure, fUserGroupsConfigure)
    HV_LANGUAGE_FORM(TfChannelSettings, fChannelSettings)
    HV_LANGUAGE_FORM(TfAdminPanel, fAdminPanel)
    HV_LANGUAGE_FORM(TfChannels, fChannels)
    HV_LANGUAGE_FORM(TfInviteToChannel, fInviteToChannel)
    HV_LANGUAGE_FORM(TfCustomDialog, fCustomDialog)
    HV_LANGUAGE_FORM(TfChangeAddressWarningDialog, fChangeAddressWarningDialog)
    HV_LANGUAGE_FORM(TfUserListExternalCommandsConfigure, fUserListExternalCommandsConfigure)
    HV_LANGUAGE_FORM(TfProcessAccountActivation, fProcessAccountActivation)
    HV_LANGUAGE_FORM(TfEditList, fEditList)
    HV_LANGUAGE_FORM(TfAddRestriction, fAddRestriction)
    HV_LANGUAGE_FORM(TfRenameChannel, fRenameChannel)
    HV_LANGUAGE_FORM(TfEditAccount, fEditAccount)
    HV_LANGUAGE_FORM(TfInputPassword, fInputPassword)
    HV_LANGUAGE_FORM(TfNewChannel, fNewChannel)
    HV_LANGUAGE_FORM(TfAddLink, fAddLink)
    HV_LANGUAGE_FORM(TfCheckForUpdates, fCheckForUpdates)
    HV_LANGUAGE_FORM(TfAddUserObject, fAddUserObject)
    HV_LANGUAGE_FORM(TfIgnore, fIgnore)
    HV_LANGUAGE_FORM(TfSetupProfiles, fSetupProfiles)
    HV_LANGUAGE_FORM(TfUserPhotoAdvanced, fUserPhotoAdvanced)
    HV_LANGUAGE_FORM(TfVideo, fVideo)
    HV_LANGUAGE_FORM(TfVideoCallsFullScreen, fVideoCallsFullScreen)
    HV_LANGUAGE_FORM(TfVideoFormat, fVideoFormat)
#undef HV_LANGUAGE_FORM
    return nullptr;
}

namespace {

// The window's own code first, then the table's texts over it: the table is what every window
// shows, whatever numbers older code of a window still looks up.
template <class F>
void Relabel(F* form, const char* formClass)
{
    if (!form)
        return;
    // This order must stay: ApplyLanguage may write a caption the table also holds, and the
    // table's text has to be the one left standing.
    form->ApplyLanguage();
    ApplyLanguageBindings(form, formClass);
}

// Windows built around the table: its texts first, then the window's code sets what depends on
// its state (a countdown, the automatic scale, the plug-ins node) over them.
template <class F>
void RelabelStateful(F* form, const char* formClass)
{
    if (!form)
        return;
    // The reverse of Relabel. With the table applied last, a caption that the window had just
    // completed from its state would fall back to the plain language text.
    ApplyLanguageBindings(form, formClass);
    form->ApplyLanguage();
}

}  // namespace

// Runs on the GUI thread, since it changes widgets, and may run again for each new language
// because every pass overwrites the former texts. languageName serves the about box alone; the
// other windows read their strings from the language file already loaded, so that has to be loaded
// first. When adding a window, choose RelabelStateful if its code builds texts from its state,
// Relabel if the table should have the last word, and ApplyTo if it has no table rows.
void ApplyLanguageToForms(const QString& languageName)
{
    // The main window's own menus, tabs and panels.
    ApplyLanguageBindings(fChatClient, "TfChatClient");
    Relabel(fInputBox, "TfInputBox");
    Relabel(fSendImageProgress, "TfSendImageProgress");
    Relabel(fFirstStart, "TfFirstStart");
    RelabelStateful(fOptions, "TfOptions");
    RelabelStateful(fProxySetup, "TfProxySetup");
    Relabel(fAddState, "TfAddState");
    Relabel(fChoseFiles, "TfChoseFiles");
    // The about box carries its own few texts per language.
    if (fAbout) {
        // The table comes first here too, so the texts chosen by language name replace any caption
        // that both of them set.
        ApplyLanguageBindings(fAbout, "TfAbout");
        fAbout->SetLanguageTexts(languageName);
    }
    Relabel(fAuthorisation, "TfAuthorisation");
    Relabel(fForum, "TfForum");
    Relabel(fAddBulletin, "TfAddBulletin");
    Relabel(fIgnoreInformation, "TfIgnoreInformation");
    Relabel(fChangeTopic, "TfChangeTopic");
    Relabel(fFilesTransfer, "TfFilesTransfer");
    Relabel(fChangePassword, "TfChangePassword");
    Relabel(fMessages, "TfMessages");
    Relabel(fSendMessages, "TfSendMessages");
    Relabel(fSendMesChoseUsers, "TfSendMesChoseUsers");
    Relabel(fUserInfo, "TfUserInfo");
    Relabel(fUserGroupsConfigure, "TfUserGroupsConfigure");
    Relabel(fChannelSettings, "TfChannelSettings");
    // The text-input menus of the editors; the chat editors share one.
    InputTextMenu.ApplyLanguage();
    Relabel(fAdminPanel, "TfAdminPanel");
    RelabelStateful(fChannels, "TfChannels");
    RelabelStateful(fInviteToChannel, "TfInviteToChannel");
    Relabel(fCustomDialog, "TfCustomDialog");
    RelabelStateful(fChangeAddressWarningDialog, "TfChangeAddressWarningDialog");
    Relabel(fUserListExternalCommandsConfigure, "TfUserListExternalCommandsConfigure");
    Relabel(fProcessAccountActivation, "TfProcessAccountActivation");
    Relabel(fEditList, "TfEditList");
    Relabel(fAddRestriction, "TfAddRestriction");
    Relabel(fRenameChannel, "TfRenameChannel");
    Relabel(fEditAccount, "TfEditAccount");
    Relabel(fInputPassword, "TfInputPassword");
    RelabelStateful(fNewChannel, "TfNewChannel");
    Relabel(fAddLink, "TfAddLink");
    Relabel(fCheckForUpdates, "TfCheckForUpdates");
    Relabel(fAddUserObject, "TfAddUserObject");
    Relabel(fIgnore, "TfIgnore");
    Relabel(fSetupProfiles, "TfSetupProfiles");
    Relabel(fUserPhotoAdvanced, "TfUserPhotoAdvanced");
    Relabel(fVideo, "TfVideo");
    Relabel(fVideoCallsFullScreen, "TfVideoCallsFullScreen");
    Relabel(fVideoFormat, "TfVideoFormat");
    // Windows without rows of their own.
    ApplyTo(fUsersStat);
    ApplyTo(fVideoConferenceFullScreen);
    ApplyTo(fChatInTip);
}

// Relabels one user list, which the caller passes in, so each list needs its own call. Its search
// box and tree may be absent, and a tag for which the list has no item is skipped.
void ApplyLanguageToUserList(hvUsersList& list)
{
    if (list.SearchEdit)
        list.SearchEdit->setPlaceholderText(LangString(QStringLiteral("Buttons"), 47));
    for (const auto& item : kUserListOptionTexts)
        if (QAction* action = list.OptionItem(item.tag))
            action->setText(LangString(QString::fromLatin1(item.section), item.text));
    // The column titles are read from the language file whenever the header paints.
    if (list.Tree) {
        // The header paints in a viewport of its own, so updating the tree's viewport alone would
        // leave the old column titles on screen. Both calls just schedule a repaint; the titles
        // change once control returns to the event loop.
        list.Tree->header()->viewport()->update();
        list.Tree->viewport()->update();
    }
}

// Sets the tooltips of the panel's picture buttons and the hints of its name and state panels. A
// button without an image is skipped.
void ApplyLanguageToMainPanel()
{
    // Buttons 10 to 17 carry no hint of the language file.
    static const struct {
        // An index into MainGraphics.buttons, used without a range check, so it has to lie within
        // that array. The string cannot be worked out from the button: buttons 4, 5 and 6 take
        // strings 54, 53 and 52 in falling order, and buttons 8 and 9 share string 0 of Board.
        int button;
        const char* section;
        int text;
    } hints[] = {
        {0, "MainWindow", 46}, {1, "MainWindow", 47}, {2, "MainWindow", 48}, {3, "MainWindow", 49},
        {4, "MainWindow", 54}, {5, "MainWindow", 53}, {6, "MainWindow", 52}, {8, "Board", 0},
        {9, "Board", 0},       {7, "Buttons", 63},    {18, "MainWindow", 15}, {19, "FileTransfer", 7},
    };
    for (const auto& h : hints)
        if (SkinImage* image = MainGraphics.buttons[h.button].image)
            image->setToolTip(LangString(QString::fromLatin1(h.section), h.text));
    MainGraphics.namePanel.SetHint(LangString(QStringLiteral("MainWindow"), 50));
    MainGraphics.statePanel.SetHint(LangString(QStringLiteral("MainWindow"), 51));
}
