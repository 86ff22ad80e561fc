#include "client/language/LanguageApply.h"
#include "client/language/LanguageBindings.h"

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
#include "client/contacts/TfIgnore.h"
#include "client/contacts/TfIgnoreInformation.h"
#include "client/contacts/TfUserGroupsConfigure.h"
#include "client/contacts/TfUserInfo.h"
#include "client/contacts/TfUserListExternalCommandsConfigure.h"
#include "client/contacts/TfUsersStat.h"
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
#include "client/shell/TfChangeAddressWarningDialog.h"
#include "client/shell/TfOptions.h"
#include "client/shell/TfProxySetup.h"
#include "client/transfer/TfChoseFiles.h"
#include "client/transfer/TfFilesTransfer.h"

namespace {

template <class F>
void ApplyTo(F* form)
{
    if (form)
        form->ApplyLanguage();
}

}  // namespace

void ApplyLanguageToForms(const QString& languageName)
{
    ApplyTo(fAuthorisation);
    ApplyTo(fChangePassword);
    ApplyTo(fSetupProfiles);
    ApplyTo(fUserPhotoAdvanced);
    ApplyTo(fAddRestriction);
    ApplyTo(fAdminPanel);
    ApplyTo(fProcessAccountActivation);
    ApplyTo(fRenameChannel);
    ApplyTo(fAddLink);
    ApplyTo(fChannelSettings);
    ApplyLanguageBindings(fChannels, "TfChannels");
    ApplyTo(fChannels);
    ApplyLanguageBindings(fInviteToChannel, "TfInviteToChannel");
    ApplyTo(fInviteToChannel);
    ApplyLanguageBindings(fNewChannel, "TfNewChannel");
    ApplyTo(fNewChannel);
    ApplyTo(fIgnore);
    ApplyTo(fIgnoreInformation);
    ApplyTo(fUserGroupsConfigure);
    ApplyTo(fUserInfo);
    ApplyTo(fUserListExternalCommandsConfigure);
    ApplyTo(fUsersStat);
    ApplyTo(fCheckForUpdates);
    ApplyTo(fAddState);
    ApplyTo(fAddUserObject);
    ApplyTo(fChangeTopic);
    ApplyTo(fCustomDialog);
    ApplyTo(fEditAccount);
    ApplyTo(fEditList);
    ApplyTo(fFirstStart);
    ApplyTo(fInputBox);
    ApplyTo(fInputPassword);
    ApplyTo(fSendImageProgress);
    ApplyTo(fVideo);
    ApplyTo(fVideoCallsFullScreen);
    ApplyTo(fVideoConferenceFullScreen);
    ApplyTo(fVideoFormat);
    ApplyTo(fAddBulletin);
    ApplyTo(fChatInTip);
    ApplyTo(fForum);
    ApplyTo(fMessages);
    ApplyTo(fSendMesChoseUsers);
    ApplyTo(fSendMessages);
    ApplyLanguageBindings(fChangeAddressWarningDialog, "TfChangeAddressWarningDialog");
    ApplyTo(fChangeAddressWarningDialog);
    ApplyLanguageBindings(fOptions, "TfOptions");
    ApplyTo(fOptions);
    ApplyLanguageBindings(fProxySetup, "TfProxySetup");
    ApplyTo(fProxySetup);
    ApplyTo(fChoseFiles);
    ApplyTo(fFilesTransfer);
    // The about box carries its own few texts per language.
    if (fAbout)
        fAbout->SetLanguageTexts(languageName);
}
