#pragma once

class TfChatClient;

// The main form's members for administration. TfChatClient derives from this class; its
// methods reach the rest of the main form through client().
class AdminPart {
protected:
    AdminPart() = default;
    ~AdminPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};
