#include "client/mainform/LanguageApply.h"
#include "client/language/LanguageBindings.h"
#include "client/parts/MainForm.h"

#include <QMainWindow>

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
#include "client/inputtext/TfAddLink.h"
#include "client/chat/TfChannelSettings.h"
#include "client/chat/TfChannels.h"
#include "client/chat/TfInviteToChannel.h"
#include "client/chat/TfNewChannel.h"
#include "client/inputtext/hvPopupMenuInputText.h"
#include "client/contacts/TfIgnore.h"
#include "client/contacts/TfIgnoreInformation.h"
#include "client/contacts/TfUserGroupsConfigure.h"
#include "client/contacts/TfUserInfo.h"
#include "client/contacts/TfUserListExternalCommandsConfigure.h"
#include "client/contacts/TfUsersStat.h"
#include "client/contacts/hvUsersList.h"
#include "client/contacts/hvUsersTree.h"
#include "client/extensions/TfCheckForUpdates.h"
#include "client/mainform/TfAbout.h"
#include "client/foundation/dialogs/TfAddState.h"
#include "client/contacts/TfAddUserObject.h"
#include "client/chat/TfChangeTopic.h"
#include "client/foundation/dialogs/TfCustomDialog.h"
#include "client/foundation/dialogs/TfEditAccount.h"
#include "client/foundation/dialogs/TfEditList.h"
#include "client/shell/TfFirstStart.h"
#include "client/foundation/dialogs/TfInputBox.h"
#include "client/accounts/TfInputPassword.h"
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
#include "client/mainform/TfOptions.h"
#include "client/shell/TfProxySetup.h"
#include "client/transfer/TfChoseFiles.h"
#include "client/transfer/TfFilesTransfer.h"

#include <QAction>
#include <QHeaderView>
#include <QLineEdit>
#include <QTreeView>
#include "client/language/LangString.h"
#include "client/parts/MainForm.h"
#include "platform/PlainText.h"

namespace {

// The options menu's items by their tag; the separators (102, 105, 108, 109, 192) keep their "-".
const struct {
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

// The window's own code first, then the table's texts over it: the table is what every window
// shows, whatever numbers older code of a window still looks up.
template <class F>
void relabel(QWidget* widget, const char* formClass, const QString&)
{
    static_cast<F*>(widget)->ApplyLanguage();
    ApplyLanguageBindings(widget, formClass);
}

// Windows built around the table: its texts first, then the window's code sets what depends on
// its state (a countdown, the automatic scale, the plug-ins node) over them.
template <class F>
void relabelStateful(QWidget* widget, const char* formClass, const QString&)
{
    ApplyLanguageBindings(widget, formClass);
    static_cast<F*>(widget)->ApplyLanguage();
}

// Windows whose every text comes from the table.
void relabelFromTable(QWidget* widget, const char* formClass, const QString&)
{
    ApplyLanguageBindings(widget, formClass);
}

// Windows without rows of their own.
template <class F>
void applyOwn(QWidget* widget, const char*, const QString&)
{
    static_cast<F*>(widget)->ApplyLanguage();
}

// The about box carries its own few texts per language.
void relabelAbout(QWidget* widget, const char* formClass, const QString& languageName)
{
    ApplyLanguageBindings(widget, formClass);
    static_cast<TfAbout*>(widget)->SetLanguageTexts(languageName);
}

struct LanguageForm {
    const FormHolderBase& global;
    void (*apply)(QWidget* form, const char* formClass, const QString& languageName);
};

// Every window that takes its texts from the language file, in the order a load relabels them.
const LanguageForm kLanguageForms[] = {
    {fInputBox, relabel<TfInputBox>},
    {fSendImageProgress, relabel<TfSendImageProgress>},
    {fFirstStart, relabel<TfFirstStart>},
    {fOptions, relabelStateful<TfOptions>},
    {fProxySetup, relabelStateful<TfProxySetup>},
    {fAddState, relabel<TfAddState>},
    {fChoseFiles, relabel<TfChoseFiles>},
    {fAbout, relabelAbout},
    {fAuthorisation, relabel<TfAuthorisation>},
    {fForum, relabel<TfForum>},
    {fAddBulletin, relabel<TfAddBulletin>},
    {fIgnoreInformation, relabel<TfIgnoreInformation>},
    {fChangeTopic, relabel<TfChangeTopic>},
    {fFilesTransfer, relabel<TfFilesTransfer>},
    {fChangePassword, relabel<TfChangePassword>},
    {fMessages, relabel<TfMessages>},
    {fSendMessages, relabel<TfSendMessages>},
    {fSendMesChoseUsers, relabel<TfSendMesChoseUsers>},
    {fUserInfo, relabel<TfUserInfo>},
    {fUserGroupsConfigure, relabel<TfUserGroupsConfigure>},
    {fChannelSettings, relabel<TfChannelSettings>},
    {fAdminPanel, relabelFromTable},
    {fChannels, relabelStateful<TfChannels>},
    {fInviteToChannel, relabelStateful<TfInviteToChannel>},
    {fCustomDialog, relabel<TfCustomDialog>},
    {fChangeAddressWarningDialog, relabelStateful<TfChangeAddressWarningDialog>},
    {fUserListExternalCommandsConfigure, relabel<TfUserListExternalCommandsConfigure>},
    {fProcessAccountActivation, relabel<TfProcessAccountActivation>},
    {fEditList, relabel<TfEditList>},
    {fAddRestriction, relabelFromTable},
    {fRenameChannel, relabelFromTable},
    {fEditAccount, relabel<TfEditAccount>},
    {fInputPassword, relabel<TfInputPassword>},
    {fNewChannel, relabelStateful<TfNewChannel>},
    {fAddLink, relabel<TfAddLink>},
    {fCheckForUpdates, relabel<TfCheckForUpdates>},
    {fAddUserObject, relabel<TfAddUserObject>},
    {fIgnore, relabel<TfIgnore>},
    {fSetupProfiles, relabel<TfSetupProfiles>},
    {fUserPhotoAdvanced, relabel<TfUserPhotoAdvanced>},
    {fVideo, relabel<TfVideo>},
    {fVideoCallsFullScreen, relabel<TfVideoCallsFullScreen>},
    {fVideoFormat, relabel<TfVideoFormat>},
    {fUsersStat, applyOwn<TfUsersStat>},
    {fVideoConferenceFullScreen, applyOwn<TfVideoConferenceFullScreen>},
    {fChatInTip, applyOwn<TfChatInTip>},
};

}  // namespace

QWidget* LanguageFormOf(const char* formClass)
{
    if (qstrcmp(formClass, "TfChatClient") == 0)
        return MainFormWindow();
    for (const LanguageForm& f : kLanguageForms)
        if (qstrcmp(f.global.ClassName(), formClass) == 0)
            return f.global.MadeWidget();
    return nullptr;
}

void ApplyLanguageToForms(const QString& languageName)
{
    // The main window's own menus, tabs and panels.
    ApplyLanguageBindings(MainFormWindow(), "TfChatClient");
    // The text-input menus of the editors; the chat editors share one.
    InputTextMenu.ApplyLanguage();
    // A window not built yet takes the texts when it is built.
    for (const LanguageForm& f : kLanguageForms)
        if (QWidget* form = f.global.MadeWidget())
            f.apply(form, f.global.ClassName(), languageName);
}

void ApplyLanguageToForm(QWidget* form, const char* formClass, const QString& languageName)
{
    for (const LanguageForm& f : kLanguageForms)
        if (qstrcmp(f.global.ClassName(), formClass) == 0)
            f.apply(form, formClass, languageName);
}

void ApplyLanguageToUserList(hvUsersList& list)
{
    if (list.SearchEdit)
        list.SearchEdit->setPlaceholderText(LangString(QStringLiteral("Buttons"), 47));
    for (const auto& item : kUserListOptionTexts)
        if (QAction* action = list.OptionItem(item.tag))
            action->setText(LangString(QString::fromLatin1(item.section), item.text));
    // The column titles are read from the language file whenever the header paints.
    if (list.Tree) {
        list.Tree->header()->viewport()->update();
        list.Tree->viewport()->update();
    }
}

void ApplyLanguageToMainPanel()
{
    // Buttons 10 to 17 carry no hint of the language file.
    static const struct {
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
            image->setToolTip(PlainHint(LangString(QString::fromLatin1(h.section), h.text)));
    // The frame's picture buttons show no hint; assistive technology names them by what they do:
    // the menu, closing, and the window buttons (docking to the work area fills it, undocking
    // gives the window its own size back, then minimizing).
    static const struct {
        int button;
        const char* section;
        int text;
    } names[] = {{11, "Buttons", 63}, {12, "Buttons", 5},  {13, "Buttons", 72},
                 {14, "Buttons", 73}, {15, "Buttons", 74}, {17, "Buttons", 5}};
    for (const auto& n : names)
        if (SkinImage* image = MainGraphics.buttons[n.button].image)
            image->setAccessibleName(LangString(QString::fromLatin1(n.section), n.text));
    MainGraphics.namePanel.SetHint(LangString(QStringLiteral("MainWindow"), 50));
    MainGraphics.statePanel.SetHint(LangString(QStringLiteral("MainWindow"), 51));
}
