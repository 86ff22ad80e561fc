#include "client/accounts/AccountsPart.h"
#include "client/accounts/TfAuthorisation.h"
#include "client/accounts/TfSetupProfiles.h"
#include "client/accounts/hvAccounts.h"
#include "client/accounts/TfUserPhotoAdvanced.h"
#include "client/parts/Links.h"


void AccountsPart::CloseOwnProfileEditor()
{
    // The account is gone: nothing typed into its profile can be sent any more. The photo crop
    // editor, opened from the profile editor, goes first so no nested dialog outlives it.
    if (fUserPhotoAdvanced.IsVisible())
        fUserPhotoAdvanced->reject();
    if (fSetupProfiles.IsVisible())
        fSetupProfiles->reject();
}

void AccountsPart::LoadOwnProfileIntoEditor(bool notice)
{
    if (!fSetupProfiles.Get())
        return;
    fSetupProfiles->LoadProfile();
    fSetupProfiles->ShowNoticeOnActivate = notice;
}

QString AccountsPart::OwnLogin() const { return Accounts.CurrentLogin; }

bool AccountsPart::AccountSoundsOn() const { return Accounts.StateSounds; }

void AccountsPart::StopLoginWindowQuitting()
{
    if (fAuthorisation.Made()) {
        fAuthorisation->CloseQuitsProgram = false;
        if (fAuthorisation->isVisible())
            fAuthorisation->close();
    }
}

void AccountsPart::ShowLoginWindowAtStart()
{
    if (!Accounts.ShowLoginWindow) {
        Accounts.ShowLoginWindow = true;
        Accounts.SaveAccounts();
    }
}
