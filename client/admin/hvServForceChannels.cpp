/*
 * Keeps the table of forced channels per user in two copies and turns it, together with the forced
 * groups, into packets and back. Edits change the working table and set changed when they succeed,
 * while packets are read into and written from the received table. An edit therefore reaches a
 * packet only after CopyWorkingToReceived, and CopyReceivedToWorking drops the edits made since.
 * Entries are addressed by their index in the working table, which a deletion can shift. The group
 * functions keep no state here and work on the container they are given.
 */
#include "client/admin/hvServForceChannels.h"

#include "client/chat/files/hvUserGroups.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/foundation/wire/hvDataGet.h"

int hvServForceChannels::FindItem(const QString& name) const
{
    for (size_t i = 0; i < working.size(); ++i)
        if (working[i].name == name)
            return int(i);
    return -1;
}

bool hvServForceChannels::AddItem(int kind, const QString& name)
{
    // Names are compared exactly, so two names that differ in case make two entries. A duplicate
    // or a full table returns false and leaves changed as it was.
    if (FindItem(name) >= 0 || int(working.size()) >= MaxEntries)
        return false;
    working.push_back({quint8(kind), name, {}});
    changed = 1;
    return true;
}

bool hvServForceChannels::DeleteItem(const QString& name)
{
    // Filling the gap from the end changes the order: deleting index 1 of four entries moves the
    // one at index 3 to index 1. An index obtained before the call must be looked up again.
    const int i = FindItem(name);
    if (i < 0)
        return false;
    // The last entry takes the freed slot.
    if (size_t(i) + 1 != working.size())
        working[size_t(i)] = std::move(working.back());
    working.pop_back();
    changed = 1;
    return true;
}

bool hvServForceChannels::AddChannel(int entry, const QString& channel)
{
    if (entry < 0 || size_t(entry) >= working.size())
        return false;
    QStringList& channels = working[size_t(entry)].channels;
    // Unlike entry names, channel names are compared without regard to case. A list that came from
    // the server may already hold more than 16 channels; it stays as it is but takes no more.
    if (channels.size() >= MaxAddedChannels || channels.contains(channel, Qt::CaseInsensitive))
        return false;
    channels.append(channel);
    changed = 1;
    return true;
}

bool hvServForceChannels::DeleteChannel(int entry, const QString& channel)
{
    if (entry < 0 || size_t(entry) >= working.size())
        return false;
    QStringList& channels = working[size_t(entry)].channels;
    for (int i = 0; i < channels.size(); ++i) {
        if (channels[i].compare(channel, Qt::CaseInsensitive) == 0) {
            channels.removeAt(i);
            changed = 1;
            return true;
        }
    }
    return false;
}

void hvServForceChannels::CopyReceivedToWorking()
{
    working = received;
    changed = 0;
}

void hvServForceChannels::CopyWorkingToReceived()
{
    received = working;
    changed = 0;
}

QByteArray hvServForceChannels::SaveToPacket() const
{
    QByteArray packet;
    // The received table is the source, so working edits are missing from the packet until they
    // have been copied over.
    AppendWord(packet, qint64(received.size()));
    for (const sForceChannelsUserItem& item : received) {
        AppendByte(packet, item.kind);
        AppendStringW8(packet, item.name);
        // The count travels in one byte: a longer list is sent with its first 255 channels.
        const int count = qMin<int>(item.channels.size(), MaxSentChannels);
        AppendByte(packet, count);
        for (int i = 0; i < count; ++i)
            AppendStringW8(packet, item.channels[i]);
    }
    return packet;
}

void hvServForceChannels::LoadFromPacket(hvDataGet& reader)
{
    ClearReceived();
    const int count = reader.ReadWord();
    for (int i = 0; i < count; ++i) {
        sForceChannelsUserItem item;
        item.kind = quint8(reader.ReadByte());
        item.name = reader.ReadStringW8();
        const int channels = reader.ReadByte();
        for (int c = 0; c < channels; ++c)
            item.channels.append(reader.ReadStringW8());
        // The whole entry has been read by now even when the table is full, which keeps the reader
        // at the right place for what follows.
        if (int(received.size()) < MaxEntries)
            received.push_back(std::move(item));
    }
}

void ReadForcedChannels(hvDataGet& reader, hvServForceChannels& force)
{
    const QByteArray settings = reader.ReadStringA8();
    // A short settings block counts as switches that are off: with the single byte 1, enabled
    // becomes 1 and forbidOther 0.
    force.enabled = settings.size() > 0 && settings.at(0) != 0 ? 1 : 0;
    force.forbidOther = settings.size() > 1 && settings.at(1) != 0 ? 1 : 0;
    force.LoadFromPacket(reader);
    force.CopyReceivedToWorking();
}

QByteArray ForcedChannelsPacket(const hvServForceChannels& force, bool enabled, bool forbidOther)
{
    // The switches come from the arguments, not from the object's own fields. The 2 is the length
    // of the settings block that holds them.
    return ByteToBin(0) + ByteToBin(2) + ByteToBin(enabled ? 1 : 0) + ByteToBin(forbidOther ? 1 : 0) + force.SaveToPacket();
}

QString ForcedAddressEntryName(const QString& text)
{
    return QStringLiteral("IP \"") + text + QLatin1Char('"');
}

int ReadForcedGroups(hvDataGet& reader, hvUserGroups& groups)
{
    const QByteArray settings = reader.ReadStringA8();
    const int mode = settings.isEmpty() ? 0 : quint8(settings.at(0));
    groups.LoadFromPacket(reader);
    return mode;
}

QByteArray ForcedGroupsPacket(int mode, hvUserGroups& groups)
{
    // Has to run before the return expression, which takes the groups' bytes from Packed.
    groups.SaveToPacket();
    return ByteToBin(1) + ByteToBin(1) + ByteToBin(mode) + groups.Packed;
}

QString ForcedGroupRowText(const QString& name, int members)
{
    return name + QStringLiteral(" [") + QString::number(members) + QLatin1Char(']');
}
