#include "client/chat/ChatPart.h"
#include "client/foundation/TfChatClient.h"

TfChatClient& ChatPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& ChatPart::client() const { return static_cast<const TfChatClient&>(*this); }
