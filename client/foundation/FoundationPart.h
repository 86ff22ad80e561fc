#pragma once

class TfChatClient;

// The main form's members for start-up, data folders, diagnostics and support objects. TfChatClient derives from this class; its
// methods reach the rest of the main form through client().
class FoundationPart {
protected:
    FoundationPart() = default;
    ~FoundationPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};
