#pragma once

class TfChatClient;

// The main form's members for the server connection: frames, cipher, send queue, resolution and reconnect. TfChatClient derives from this class; its
// methods reach the rest of the main form through client().
class ConnectionPart {
protected:
    ConnectionPart() = default;
    ~ConnectionPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};
