#pragma once

class TfChatClient;

// The main form's members for online users, channels and chat windows. TfChatClient derives from this class; its
// methods reach the rest of the main form through client().
class ChatPart {
protected:
    ChatPart() = default;
    ~ChatPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};
