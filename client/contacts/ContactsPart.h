#pragma once

class TfChatClient;

// The main form's members for user lists, contact groups and ignore rules. TfChatClient derives from this class; its
// methods reach the rest of the main form through client().
class ContactsPart {
public:
    // Selects a saved presence state (Alt+digit).
    void SelectState(int index);

protected:
    ContactsPart() = default;
    ~ContactsPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};
