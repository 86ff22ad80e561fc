#pragma once
#include <QByteArray>
#include <QtGlobal>

// The limits and feature switches that the server sends after login (an A8 field of server
// commands 26 and 27), taken apart into one global record.
struct ServerOptionsRecord {
    quint8 Flags = 0;
    quint8 Flags2 = 0;
    quint8 ActivityLevel = 0;
    qint32 ChannelPictureLevel = 0;
    qint32 PrivatePictureLevel = 0;
    qint32 ChannelTextMax = 0;
    qint32 PrivateTextMax = 0;
    qint32 PrivateFileMaxKB = 0;
    qint32 ChannelFileMaxKB = 0;
    qint32 BoardFilesMaxKB = 0;
    qint32 AttachRecipientsMax = 0;
    quint8 RepeatRunMax = 0;
    quint8 StateRepeatRunMax = 0;
    quint8 FloodPeriod[6] = {};
    quint8 FloodCount[6] = {};
    quint8 VideoRelayMode = 0;
    quint8 FileRelayMode = 0;
    quint8 FullPictureLevel = 0;
};

// The options of the connected server; all zero until the first options block arrives.
extern ServerOptionsRecord sServerOptions;

// Fills every field of the record from the block. Fields 1 to 9 read as 0 when the block ends
// early; each later group takes its default when nothing is left for it. Extra bytes are ignored.
void ParseServerOptions(const QByteArray& block, ServerOptionsRecord& options);
// Replaces every out-of-range value by its default.
void ValidateServerOptions(ServerOptionsRecord& options);
