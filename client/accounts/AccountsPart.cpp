#include "client/accounts/AccountsPart.h"
#include "client/accounts/TfSetupProfiles.h"
#include "client/foundation/startup/TfChatClient.h"

TfChatClient& AccountsPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& AccountsPart::client() const { return static_cast<const TfChatClient&>(*this); }

void AccountsPart::CloseOwnProfileEditor()
{
    // Waits for the own-profile editor window.
}

void AccountsPart::LoadOwnProfileIntoEditor(bool notice)
{
    if (!fSetupProfiles)
        return;
    fSetupProfiles->LoadProfile();
    fSetupProfiles->ShowNoticeOnActivate = notice;
}
