/*
 * Casts the part down to the TfChatClient it must belong to; the cast is unchecked.
 */
#include "client/shell/ShellWindowPart.h"
#include "client/foundation/TfChatClient.h"

TfChatClient& ShellWindowPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& ShellWindowPart::client() const { return static_cast<const TfChatClient&>(*this); }
