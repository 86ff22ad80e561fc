#include "client/transfer/TransferPart.h"
#include "client/foundation/startup/TfChatClient.h"

TfChatClient& TransferPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& TransferPart::client() const { return static_cast<const TfChatClient&>(*this); }

QString TransferPart::TransferPeerName() const
{
    // Waits for the peer-to-peer file transfer; until then there is no peer.
    return QString();
}

bool TransferPart::FileTransferRunning() const
{
    return false;  // waits for peer-to-peer file transfer
}

void TransferPart::StartFileTransferTo(const QString&)
{
    // waits for the file-transfer window
}
