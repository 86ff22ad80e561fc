#pragma once

class TfChatClient;

// The main form's members for personal messages and the bulletin board. TfChatClient derives from this class; its
// methods reach the rest of the main form through client().
class MessagesPart {
protected:
    MessagesPart() = default;
    ~MessagesPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};
