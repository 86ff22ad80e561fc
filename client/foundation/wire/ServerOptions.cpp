/*
 * Cuts a server options block into a record in the block's own field order, then, in a separate
 * pass, swaps out-of-range numbers for defaults. Parsing overwrites every field and does no range
 * checks, so validation has to run after it on the same record. Both functions work only on the
 * record passed in and leave the global one alone unless it is that record.
 */
#include "client/foundation/wire/ServerOptions.h"

#include "client/foundation/wire/PacketWriters.h"

ServerOptionsRecord sServerOptions;

void ParseServerOptions(const QByteArray& block, ServerOptionsRecord& options)
{
    // Each cut drops bytes from the front, so the work is done on a copy, and the order of the
    // statements is the layout of the block.
    QByteArray rest = block;
    options.Flags = quint8(CutByte(rest));
    options.ActivityLevel = quint8(CutByte(rest));
    options.ChannelPictureLevel = CutByte(rest);
    options.PrivatePictureLevel = CutByte(rest);
    options.ChannelTextMax = CutWord(rest);
    options.PrivateTextMax = CutWord(rest);
    options.RepeatRunMax = quint8(CutByte(rest));
    options.StateRepeatRunMax = quint8(CutByte(rest));
    for (int i = 0; i < 6; ++i) {
        options.FloodPeriod[i] = quint8(CutByte(rest));
        options.FloodCount[i] = quint8(CutByte(rest));
    }

    options.VideoRelayMode = 0;
    options.FileRelayMode = 0;
    if (!rest.isEmpty()) {
        options.VideoRelayMode = quint8(CutByte(rest));
        options.FileRelayMode = quint8(CutByte(rest));
    }
    options.PrivateFileMaxKB = 0;
    options.AttachRecipientsMax = 0;
    if (!rest.isEmpty()) {
        options.PrivateFileMaxKB = CutU24(rest);
        options.AttachRecipientsMax = CutWord(rest);
    }
    options.FullPictureLevel = 0;
    if (!rest.isEmpty())
        options.FullPictureLevel = quint8(CutByte(rest));
    // An absent byte means every switch on, unlike the other groups, whose default is 0.
    options.Flags2 = 255;
    if (!rest.isEmpty())
        options.Flags2 = quint8(CutByte(rest));
    options.ChannelFileMaxKB = 0;
    options.BoardFilesMaxKB = 0;
    if (!rest.isEmpty()) {
        options.ChannelFileMaxKB = CutU24(rest);
        options.BoardFilesMaxKB = CutU24(rest);
    } else {
        // A server that does not send the size limits predates the private-file switch; private
        // files stay allowed with it.
        options.Flags2 |= 0x02;
    }
}

namespace {

// Both bounds are allowed values. A misfit gets the default, not the nearest bound: a
// ChannelTextMax of 499 becomes 20000, not 500.
template <typename T>
void KeepWithin(T& value, qint64 low, qint64 high, T replacement)
{
    if (qint64(value) < low || qint64(value) > high)
        value = replacement;
}

} // namespace

void ValidateServerOptions(ServerOptionsRecord& options)
{
    KeepWithin<quint8>(options.ActivityLevel, 0, 4, 2);
    KeepWithin<qint32>(options.ChannelPictureLevel, 0, 5, 3);
    KeepWithin<qint32>(options.PrivatePictureLevel, 0, 4, 3);
    KeepWithin<qint32>(options.ChannelTextMax, 500, 40000, 20000);
    KeepWithin<qint32>(options.PrivateTextMax, 5000, 40000, 40000);
    KeepWithin<qint32>(options.PrivateFileMaxKB, 0, 1000000000, 5000);
    KeepWithin<qint32>(options.ChannelFileMaxKB, 0, 1000000000, 5000);
    KeepWithin<qint32>(options.BoardFilesMaxKB, 0, 1000000000, 5000);
    KeepWithin<qint32>(options.AttachRecipientsMax, 0, 1000, 10);
    // Zero is what a short block leaves in these pairs; it becomes period 1 with count 255.
    for (int i = 0; i < 6; ++i) {
        if (options.FloodPeriod[i] == 0)
            options.FloodPeriod[i] = 1;
        if (options.FloodCount[i] == 0)
            options.FloodCount[i] = 255;
    }
    KeepWithin<quint8>(options.VideoRelayMode, 0, 2, 0);
    KeepWithin<quint8>(options.FileRelayMode, 0, 2, 0);
    KeepWithin<quint8>(options.FullPictureLevel, 0, 8, 3);
}
