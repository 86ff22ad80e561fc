#pragma once

#include <QByteArray>

class TfChatClient;

// The main form's members for the server connection: frames, cipher, send queue, resolution and reconnect. TfChatClient derives from this class; its
// methods reach the rest of the main form through client().
class ConnectionPart {
public:
    // Queues one data frame with this command code and payload; flushes while connected.
    void SendPacket(int command, QByteArray payload);

protected:
    ConnectionPart() = default;
    ~ConnectionPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};
