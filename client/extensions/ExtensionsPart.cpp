#include "client/extensions/ExtensionsPart.h"
#include "client/foundation/startup/TfChatClient.h"

TfChatClient& ExtensionsPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& ExtensionsPart::client() const { return static_cast<const TfChatClient&>(*this); }

void ExtensionsPart::RunHistoryViewer(const QString&, const QString&, QScreen*)
{
    // waits for the history viewer program's start
}
