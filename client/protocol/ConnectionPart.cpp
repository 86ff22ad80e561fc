#include "client/protocol/ConnectionPart.h"
#include "client/foundation/TfChatClient.h"

TfChatClient& ConnectionPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& ConnectionPart::client() const { return static_cast<const TfChatClient&>(*this); }

// Placeholder until the send path is built.
void ConnectionPart::SendPacket(int, QByteArray) {}
