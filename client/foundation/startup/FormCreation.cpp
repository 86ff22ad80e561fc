/*
 * Builds the application's secondary windows in one fixed sequence, stores each in its global
 * pointer and records it in a shared list. That list drives the other two functions: teardown
 * empties it from the end, and the query copies it in creation order. Its entries are guarded
 * pointers, so a form deleted elsewhere turns into null instead of a stale address.
 * CreateOtherForms is meant to run once, since a second call would build a second set and
 * overwrite the globals.
 */
#include "client/foundation/startup/FormCreation.h"
#include "client/messages/TfMessages.h"
#include "client/messages/TfSendMessages.h"
#include "client/contacts/TfUsersStat.h"
#include "client/foundation/dialogs/TfFirstStart.h"
#include "client/foundation/dialogs/TfChangeTopic.h"
#include "client/accounts/TfSetupProfiles.h"
#include "client/shell/TfOptions.h"
#include "client/contacts/TfIgnore.h"
#include "client/transfer/TfFilesTransfer.h"
#include "client/transfer/TfChoseFiles.h"
#include "client/chat/TfChannels.h"
#include "client/messages/TfChatInTip.h"
#include "client/admin/TfAdminPanel.h"
#include "client/messages/TfAddBulletin.h"
#include "client/contacts/TfUserInfo.h"
#include "client/contacts/TfIgnoreInformation.h"
#include "client/accounts/TfAuthorisation.h"
#include "client/foundation/dialogs/TfAddState.h"
#include "client/foundation/dialogs/TfInputPassword.h"
#include "client/foundation/dialogs/TfInputBox.h"
#include "client/chat/TfAddLink.h"
#include "client/chat/TfNewChannel.h"
#include "client/foundation/dialogs/TfAddUserObject.h"
#include "client/extensions/TfCheckForUpdates.h"
#include "client/accounts/TfChangePassword.h"
#include "client/chat/TfInviteToChannel.h"
#include "client/shell/TfProxySetup.h"
#include "client/media/TfVideo.h"
#include "client/foundation/dialogs/TfAbout.h"
#include "client/media/TfVideoFormat.h"
#include "client/messages/TfForum.h"
#include "client/admin/TfAddRestriction.h"
#include "client/admin/TfRenameChannel.h"
#include "client/admin/TfProcessAccountActivation.h"
#include "client/foundation/dialogs/TfEditAccount.h"
#include "client/chat/TfChannelSettings.h"
#include "client/shell/TfChangeAddressWarningDialog.h"
#include "client/contacts/TfUserGroupsConfigure.h"
#include "client/foundation/dialogs/TfSendImageProgress.h"
#include "client/messages/TfSendMesChoseUsers.h"
#include "client/media/TfVideoConferenceFullScreen.h"
#include "client/media/TfVideoCallsFullScreen.h"
#include "client/foundation/dialogs/TfCustomDialog.h"
#include "client/accounts/TfUserPhotoAdvanced.h"
#include "client/contacts/TfUserListExternalCommandsConfigure.h"
#include "client/foundation/dialogs/TfEditList.h"

#include <QPointer>

namespace {

// A static inside the function is built on first use, so the list exists whenever it is asked for,
// independent of the initialisation order of other files.
QList<QPointer<QWidget>>& forms()
{
    static QList<QPointer<QWidget>> list;
    return list;
}

// The form's class is deduced from the type of the pointer passed in. The global is assigned only
// after the constructor returns, so a form under construction can't reach itself through it, and
// the list holds finished forms only.
template <class T>
void createForm(T*& global)
{
    global = new T();
    forms().append(global);
}

}  // namespace

void CreateOtherForms()
{
    // The order matters in both directions: a constructor can use the globals set above its own
    // line but not those below, and destruction runs through the same list backwards.
    createForm(fMessages);
    createForm(fSendMessages);
    createForm(fUsersStat);
    createForm(fFirstStart);
    createForm(fChangeTopic);
    createForm(fSetupProfiles);
    createForm(fOptions);
    createForm(fIgnore);
    createForm(fFilesTransfer);
    createForm(fChoseFiles);
    createForm(fChannels);
    createForm(fChatInTip);
    createForm(fAdminPanel);
    createForm(fAddBulletin);
    createForm(fUserInfo);
    createForm(fIgnoreInformation);
    createForm(fAuthorisation);
    createForm(fAddState);
    createForm(fInputPassword);
    createForm(fInputBox);
    createForm(fAddLink);
    createForm(fNewChannel);
    createForm(fAddUserObject);
    createForm(fCheckForUpdates);
    createForm(fChangePassword);
    createForm(fInviteToChannel);
    createForm(fProxySetup);
    createForm(fVideo);
    createForm(fAbout);
    createForm(fVideoFormat);
    createForm(fForum);
    createForm(fAddRestriction);
    createForm(fRenameChannel);
    createForm(fProcessAccountActivation);
    createForm(fEditAccount);
    createForm(fChannelSettings);
    createForm(fChangeAddressWarningDialog);
    createForm(fUserGroupsConfigure);
    createForm(fSendImageProgress);
    createForm(fSendMesChoseUsers);
    createForm(fVideoConferenceFullScreen);
    createForm(fVideoCallsFullScreen);
    createForm(fCustomDialog);
    createForm(fUserPhotoAdvanced);
    createForm(fUserListExternalCommandsConfigure);
    createForm(fEditList);
}

void DestroyOtherForms()
{
    while (!forms().isEmpty()) {
        // The entry leaves the list before its form is deleted, so a destructor that calls
        // CreatedForms does not find its own form there. If the form is already gone, the pointer
        // is null and delete does nothing. The global pointers are not reset here and must not be
        // used afterwards.
        QPointer<QWidget> form = forms().takeLast();
        delete form.data();
    }
}

QList<QWidget*> CreatedForms()
{
    QList<QWidget*> out;
    // A form deleted in the meantime keeps its place as a null pointer, so callers must test each
    // entry.
    for (const QPointer<QWidget>& f : forms())
        out.append(f.data());
    return out;
}
