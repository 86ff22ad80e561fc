#pragma once

class TfChatClient;

// The main form's members for plug-ins, updates and linked programs. TfChatClient derives from this class; its
// methods reach the rest of the main form through client().
class ExtensionsPart {
protected:
    ExtensionsPart() = default;
    ~ExtensionsPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};
