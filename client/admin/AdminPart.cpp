#include "client/admin/AdminPart.h"
#include "client/foundation/startup/TfChatClient.h"

TfChatClient& AdminPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& AdminPart::client() const { return static_cast<const TfChatClient&>(*this); }
