#pragma once

class TfChatClient;

// The main form's members for the loaded language file and text lookup. TfChatClient derives from this class; its
// methods reach the rest of the main form through client().
class LanguagePart {
protected:
    LanguagePart() = default;
    ~LanguagePart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};
