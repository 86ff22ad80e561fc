#include "client/media/MediaPart.h"
#include "client/foundation/startup/TfChatClient.h"

TfChatClient& MediaPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& MediaPart::client() const { return static_cast<const TfChatClient&>(*this); }
