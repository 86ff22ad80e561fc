#include "client/contacts/ContactsPart.h"
#include "client/foundation/startup/TfChatClient.h"

TfChatClient& ContactsPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& ContactsPart::client() const { return static_cast<const TfChatClient&>(*this); }

void ContactsPart::SelectState(int)
{
    // waits for the saved presence states menu
}
