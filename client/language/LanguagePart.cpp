#include "client/language/LanguagePart.h"
#include "client/foundation/TfChatClient.h"

TfChatClient& LanguagePart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& LanguagePart::client() const { return static_cast<const TfChatClient&>(*this); }

// Placeholder until the language file is loaded by its own code.
QString LanguagePart::GetLangString(const QString&, int) const { return {}; }
