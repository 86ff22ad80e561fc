#pragma once
#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

class hvDataGet;
class hvUserGroups;

// The channels the server forces on users: per user (an account name, or IP "address" / IP
// "range") a list of channels, and two switches. A received table and a working table, each of
// at most 1000 entries; reply 42 sub 6 in, packet 194 sub 0 out.

struct sForceChannelsUserItem {
    quint8 kind = 0;   // carried unchanged; entries made in the panel have kind 0
    QString name;
    QStringList channels;
};

class hvServForceChannels {
public:
    static constexpr int MaxEntries = 1000;
    // Channels the Add-channel button lets an entry take.
    static constexpr int MaxAddedChannels = 16;
    // A packet carries an entry's channel count in one byte.
    static constexpr int MaxSentChannels = 255;

    void ClearReceived() { received.clear(); }
    void ClearWorking() { working.clear(); }
    int FindItem(const QString& name) const;
    bool AddItem(int kind, const QString& name);
    bool DeleteItem(const QString& name);
    bool AddChannel(int entry, const QString& channel);
    bool DeleteChannel(int entry, const QString& channel);
    void CopyReceivedToWorking();
    void CopyWorkingToReceived();
    // The received table in the table layout (entry count, then kind, name, channels).
    QByteArray SaveToPacket() const;
    // Replaces the received table; entries past 1000 are read and dropped.
    void LoadFromPacket(hvDataGet& reader);

    quint8 enabled = 0;
    quint8 forbidOther = 0;
    quint8 changed = 0;
    std::vector<sForceChannelsUserItem> received;
    std::vector<sForceChannelsUserItem> working;
};

// Reply 42 sub 6 after the sub-code: the settings block, then the table.
void ReadForcedChannels(hvDataGet& reader, hvServForceChannels& force);
// Packet 194 sub 0: the settings and the received table.
QByteArray ForcedChannelsPacket(const hvServForceChannels& force, bool enabled, bool forbidOther);
// An address or range from the add-user dialog as the entry's name: IP "text".
QString ForcedAddressEntryName(const QString& text);

// Reply 42 sub 7 after the sub-code: the mode (0 when the settings block is empty) and the
// groups (the container drops groups and members past its capacities).
int ReadForcedGroups(hvDataGet& reader, hvUserGroups& groups);
// Packet 194 sub 1 with the mode and the groups.
QByteArray ForcedGroupsPacket(int mode, hvUserGroups& groups);
// A row of the groups list: name [count].
QString ForcedGroupRowText(const QString& name, int members);
