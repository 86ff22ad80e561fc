#include "client/messages/MessagesPart.h"
#include "client/foundation/startup/TfChatClient.h"
#include "client/accounts/hvAccounts.h"

#include <QtEndian>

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

void MessagesPart::StartMessage(const QStringList&, const QString&)
{
    // waits for the personal-message composer
}

bool MessagesPart::CanStartMessage() const
{
    return false;  // waits for the personal-message composer
}

void MessagesPart::RequestForumSections()
{
    // waits for the bulletin board window
}

double MessagesPart::BoardLastSeenTime() const
{
    // The record begins with the board-wide pair of date-times (post, comment) as little-endian
    // doubles; a record too short for the second one reads it as 0.
    const QByteArray& record = Accounts.BoardCache;
    if (record.size() < 16)
        return 0;
    return qFromLittleEndian<double>(record.constData() + 8);
}

bool MessagesPart::UnderBoardRestriction() const
{
    return false;  // waits for the restriction flags of the server's restriction notice
}
