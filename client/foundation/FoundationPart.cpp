#include "client/foundation/FoundationPart.h"
#include "client/foundation/TfChatClient.h"

TfChatClient& FoundationPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& FoundationPart::client() const { return static_cast<const TfChatClient&>(*this); }

// Placeholders until diagnostics are built.
void FoundationPart::TraceCheckpoint(int) {}
void FoundationPart::ReportModuleError(int, int, bool) {}
