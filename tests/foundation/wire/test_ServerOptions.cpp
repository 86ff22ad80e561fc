#include "client/foundation/wire/ServerOptions.h"
#include "client/foundation/wire/PacketWriters.h"

#include <gtest/gtest.h>

namespace {

// The block up to and including group `lastGroup` (9 to 14), with recognisable values.
QByteArray Block(int lastGroup, quint8 flags2 = 0x3C)
{
    QByteArray b;
    AppendByte(b, 0x17);  // Flags
    AppendByte(b, 3);     // ActivityLevel
    AppendByte(b, 4);     // ChannelPictureLevel
    AppendByte(b, 2);     // PrivatePictureLevel
    AppendWord(b, 3000);  // ChannelTextMax
    AppendWord(b, 6000);  // PrivateTextMax
    AppendByte(b, 9);     // RepeatRunMax
    AppendByte(b, 7);     // StateRepeatRunMax
    for (int i = 0; i < 6; ++i) {
        AppendByte(b, 10 + i);
        AppendByte(b, 20 + i);
    }
    if (lastGroup >= 10) {
        AppendByte(b, 1);
        AppendByte(b, 2);
    }
    if (lastGroup >= 11) {
        AppendU24(b, 70000);
        AppendWord(b, 25);
    }
    if (lastGroup >= 12)
        AppendByte(b, 5);
    if (lastGroup >= 13)
        AppendByte(b, flags2);
    if (lastGroup >= 14) {
        AppendU24(b, 80000);
        AppendU24(b, 90000);
    }
    return b;
}

} // namespace

TEST(ServerOptions, EmptyBlockGivesTheDefaults)
{
    ServerOptionsRecord o;
    o.ChannelFileMaxKB = 77; // stale values must not survive
    ParseServerOptions(QByteArray(), o);
    ValidateServerOptions(o);
    EXPECT_EQ(o.Flags, 0);
    EXPECT_EQ(o.Flags2, 255);
    EXPECT_EQ(o.ActivityLevel, 0);
    EXPECT_EQ(o.ChannelPictureLevel, 0);
    EXPECT_EQ(o.PrivatePictureLevel, 0);
    EXPECT_EQ(o.ChannelTextMax, 20000);
    EXPECT_EQ(o.PrivateTextMax, 40000);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(o.FloodPeriod[i], 1);
        EXPECT_EQ(o.FloodCount[i], 255);
    }
    EXPECT_EQ(o.PrivateFileMaxKB, 0);
    EXPECT_EQ(o.ChannelFileMaxKB, 0);
    EXPECT_EQ(o.BoardFilesMaxKB, 0);
    EXPECT_EQ(o.AttachRecipientsMax, 0);
    EXPECT_EQ(o.RepeatRunMax, 0);
    EXPECT_EQ(o.StateRepeatRunMax, 0);
    EXPECT_EQ(o.VideoRelayMode, 0);
    EXPECT_EQ(o.FileRelayMode, 0);
    EXPECT_EQ(o.FullPictureLevel, 0);
}

TEST(ServerOptions, OptionalGroupsTakeTheirDefaultsWhenMissing)
{
    struct Case {
        int lastGroup;
        int videoRelay, fileRelay, privateFileKB, attachMax, fullPicture, flags2, channelFileKB, boardKB;
    };
    const Case cases[] = {
        {9, 0, 0, 0, 0, 0, 255, 0, 0},
        {10, 1, 2, 0, 0, 0, 255, 0, 0},
        {11, 1, 2, 70000, 25, 0, 255, 0, 0},
        {12, 1, 2, 70000, 25, 5, 255, 0, 0},
        {13, 1, 2, 70000, 25, 5, 0x3E, 0, 0}, // bit 1 set because group 14 is missing
        {14, 1, 2, 70000, 25, 5, 0x3C, 80000, 90000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lastGroup);
        ServerOptionsRecord o;
        ParseServerOptions(Block(c.lastGroup) + (c.lastGroup == 14 ? QByteArray("extra") : QByteArray()), o);
        EXPECT_EQ(o.Flags, 0x17);
        EXPECT_EQ(o.ActivityLevel, 3);
        EXPECT_EQ(o.ChannelPictureLevel, 4);
        EXPECT_EQ(o.PrivatePictureLevel, 2);
        EXPECT_EQ(o.ChannelTextMax, 3000);
        EXPECT_EQ(o.PrivateTextMax, 6000);
        EXPECT_EQ(o.RepeatRunMax, 9);
        EXPECT_EQ(o.StateRepeatRunMax, 7);
        EXPECT_EQ(o.FloodPeriod[5], 15);
        EXPECT_EQ(o.FloodCount[5], 25);
        EXPECT_EQ(o.VideoRelayMode, c.videoRelay);
        EXPECT_EQ(o.FileRelayMode, c.fileRelay);
        EXPECT_EQ(o.PrivateFileMaxKB, c.privateFileKB);
        EXPECT_EQ(o.AttachRecipientsMax, c.attachMax);
        EXPECT_EQ(o.FullPictureLevel, c.fullPicture);
        EXPECT_EQ(o.Flags2, c.flags2);
        EXPECT_EQ(o.ChannelFileMaxKB, c.channelFileKB);
        EXPECT_EQ(o.BoardFilesMaxKB, c.boardKB);
    }
    ServerOptionsRecord o;
    ParseServerOptions(Block(13, 0x00), o);
    EXPECT_EQ(o.Flags2, 0x02);
}

TEST(ServerOptions, TruncatedFixedPartReadsAsZero)
{
    // Ends in the middle of ChannelTextMax: one byte left that a u16 cannot take.
    ServerOptionsRecord o;
    ParseServerOptions(Block(9).left(5), o);
    EXPECT_EQ(o.Flags, 0x17);
    EXPECT_EQ(o.PrivatePictureLevel, 2);
    EXPECT_EQ(o.ChannelTextMax, 0);
    EXPECT_EQ(o.PrivateTextMax, 0) << "the stray byte is not taken by a later u16";
    EXPECT_EQ(o.RepeatRunMax, 0xB8) << "but a later u8 takes it, as the cut readers do";
}

TEST(ServerOptions, ValidationReplacesOutOfRangeValues)
{
    struct Case {
        const char* name;
        void (*set)(ServerOptionsRecord&);
        qint64 (*get)(const ServerOptionsRecord&);
        qint64 expected;
    };
#define HV_CASE(field, value, expected) \
    {#field " " #value, [](ServerOptionsRecord& o) { o.field = value; }, \
     [](const ServerOptionsRecord& o) { return qint64(o.field); }, expected}
    const Case cases[] = {
        HV_CASE(ActivityLevel, 7, 2),          HV_CASE(ActivityLevel, 4, 4),
        HV_CASE(ChannelPictureLevel, 6, 3),    HV_CASE(ChannelPictureLevel, 5, 5),
        HV_CASE(PrivatePictureLevel, 5, 3),    HV_CASE(PrivatePictureLevel, 4, 4),
        HV_CASE(FullPictureLevel, 9, 3),       HV_CASE(FullPictureLevel, 8, 8),
        HV_CASE(ChannelTextMax, 499, 20000),   HV_CASE(ChannelTextMax, 40001, 20000),
        HV_CASE(ChannelTextMax, 500, 500),     HV_CASE(ChannelTextMax, 40000, 40000),
        HV_CASE(PrivateTextMax, 4999, 40000),  HV_CASE(PrivateTextMax, 5000, 5000),
        HV_CASE(AttachRecipientsMax, 1001, 10), HV_CASE(AttachRecipientsMax, 1000, 1000),
        HV_CASE(PrivateFileMaxKB, -1, 5000),   HV_CASE(ChannelFileMaxKB, 1000000001, 5000),
        HV_CASE(BoardFilesMaxKB, 1000000000, 1000000000),
        HV_CASE(VideoRelayMode, 3, 0),         HV_CASE(FileRelayMode, 3, 0),
        HV_CASE(VideoRelayMode, 2, 2),
    };
#undef HV_CASE
    for (const Case& c : cases) {
        ServerOptionsRecord o;
        ParseServerOptions(Block(14), o);
        c.set(o);
        ValidateServerOptions(o);
        EXPECT_EQ(c.get(o), c.expected) << c.name;
    }
    ServerOptionsRecord o;
    o.FloodPeriod[2] = 0;
    o.FloodCount[2] = 0;
    o.FloodPeriod[3] = 4;
    o.FloodCount[3] = 9;
    ValidateServerOptions(o);
    EXPECT_EQ(o.FloodPeriod[2], 1);
    EXPECT_EQ(o.FloodCount[2], 255);
    EXPECT_EQ(o.FloodPeriod[3], 4);
    EXPECT_EQ(o.FloodCount[3], 9);
}

TEST(ServerOptions, GlobalRecordStartsAtZero)
{
    EXPECT_EQ(sServerOptions.Flags, 0);
    EXPECT_EQ(sServerOptions.Flags2, 0);
    EXPECT_EQ(sServerOptions.ChannelTextMax, 0);
}
