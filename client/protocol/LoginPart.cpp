#include "client/protocol/LoginPart.h"
#include "client/foundation/TfChatClient.h"

TfChatClient& LoginPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& LoginPart::client() const { return static_cast<const TfChatClient&>(*this); }
