// Requests to join or create a channel, and the server's channel list and invitations, which end
// in the channel list and invitation windows.
#include "client/chat/ChatPart.h"
#include "client/parts/ServerLink.h"

#include "client/chat/TfChannels.h"
#include "client/chat/TfInviteToChannel.h"
#include "client/model/hvChannels.h"
#include "client/model/hvChatUsers.h"
#include "client/contacts/ContactStores.h"
#include "client/foundation/text/NameRules.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

void ChatPart::HandleChannelList(hvDataGet& data)
{
    // The list is of use only to the channel window; when there is none, the packet is left
    // unread.
    if (fChannels.Get())
        fChannels->LoadChannelList(data);
}

// Either queues an invitation for the user to decide or answers it at once with packet 252. An
// inviter who is not in the user list, or whose invitations are ignored, is refused without a
// question.
void ChatPart::HandleChannelInvitation(hvDataGet& data)
{
    const QString inviter = data.ReadStringW8();
    const QString channel = data.ReadStringW8();
    const int ask = data.ReadByte();
    const int user = ChatUsers.FindByName(inviter);
    const hvChatUsers::sUsers* record = ChatUsers.At(user);
    // The null test comes first, because the ignore rules need the record's name and address.
    const bool accepted = record && !IgnoreList.HasRule(record->Name, record->Address, IgnoreRule::Invitations);
    if (accepted && ask != 0) {
        if (fInviteToChannel.Get())
            fInviteToChannel->QueueInvitation(inviter, channel);
        return;
    }
    QByteArray payload;
    if (accepted) {
        // Reached when ask is 0: the invitation is accepted without asking, and the answer names
        // the inviter. A refusal carries the channel alone.
        payload = ByteToBin(1) + PackStringW8(channel) + PackStringW8(inviter);
    } else {
        payload = ByteToBin(2) + PackStringW8(channel);
    }
    serverLink().SendPacket(252, payload);
}

bool ChatPart::ChannelInviter(QString& name, QString& address) const
{
    // On false both output strings keep the values the caller gave them.
    if (!fInviteToChannel.Get())
        return false;
    name = fInviteToChannel->InviterName;
    address = fInviteToChannel->InviterIP;
    return true;
}
