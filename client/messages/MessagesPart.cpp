#include "client/messages/MessagesPart.h"
#include "client/foundation/startup/TfChatClient.h"

TfChatClient& MessagesPart::client() { return static_cast<TfChatClient&>(*this); }
const TfChatClient& MessagesPart::client() const { return static_cast<const TfChatClient&>(*this); }

void MessagesPart::LoadUnreadPrivateChats(const QString&)
{
    // Waits for the personal-message store.
}

void MessagesPart::CloseBulletinBoardWindow()
{
    // Waits for the bulletin-board window.
}

void MessagesPart::UpdateMessageNotifiers()
{
    // Waits for the message notification programs.
}

void MessagesPart::NotifierStarted(const QByteArray&, const QByteArray&)
{
    // Waits for the message notification programs.
}

void MessagesPart::NotifierClosed(const QByteArray&)
{
    // Waits for the message notification programs.
}
