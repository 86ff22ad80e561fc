/*
 * Cuts a new topic to at most 255 characters and sends it as packet 227, unless the joined channel
 * already has that text.
 */
#include "client/contacts/ContactsPart.h"
#include "client/parts/Checkpoints.h"
#include "client/parts/FormFacts.h"
#include "client/parts/ServerLink.h"

#include "client/model/hvChannels.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"

void ContactsPart::SendChannelTopic(const QString& topic, const QString& channel)
{
    formFacts().TraceCheckpoint(checkpoint::SendChannelTopic);
    const QString text = topic.size() >= 256 ? topic.left(255) : topic;
    const int joined = Channels.FindByName(channel);
    // A channel that isn't joined gives a negative index, so the packet goes out without
    // comparison.
    if (joined >= 0 && Channels.Items[size_t(joined)]->Topic == text)
        return;
    serverLink().SendPacket(227, ByteToBin(0) + PackStringW8(channel) + PackStringW8(text));
}
