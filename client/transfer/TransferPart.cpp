#include "client/transfer/TransferPart.h"
#include "client/foundation/startup/TfChatClient.h"

TfChatClient& TransferPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& TransferPart::client() const { return static_cast<const TfChatClient&>(*this); }

bool TransferPart::FileTransferRunning() const
{
    return false;  // waits for peer-to-peer file transfer
}
