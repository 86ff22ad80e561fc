#pragma once

#include <QString>

class TfChatClient;

// The main form's members for peer-to-peer file transfer. TfChatClient derives from this class; its
// methods reach the rest of the main form through client().
class TransferPart {
public:
    // The peer of the running file transfer, empty when none.
    QString TransferPeerName() const;
    // True while a file transfer runs.
    bool FileTransferRunning() const;
    // Prepares sending files to a user and lets the user choose them.
    void StartFileTransferTo(const QString& name);

protected:
    TransferPart() = default;
    ~TransferPart() = default;
    TfChatClient& client();
    const TfChatClient& client() const;
};
