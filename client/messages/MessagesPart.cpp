#include "client/messages/MessagesPart.h"
#include "client/foundation/startup/TfChatClient.h"

TfChatClient& MessagesPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& MessagesPart::client() const { return static_cast<const TfChatClient&>(*this); }
