#include "client/shell/ShellSettingsPart.h"
#include "client/foundation/TfChatClient.h"

TfChatClient& ShellSettingsPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& ShellSettingsPart::client() const { return static_cast<const TfChatClient&>(*this); }
