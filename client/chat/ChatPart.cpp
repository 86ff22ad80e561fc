#include "client/chat/ChatPart.h"
#include "client/foundation/TfChatClient.h"

TfChatClient& ChatPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& ChatPart::client() const { return static_cast<const TfChatClient&>(*this); }

// Placeholder until the chat windows exist.
void ChatPart::AddSystemLine(const QString&, const QString&, bool, bool, const QString&) {}
