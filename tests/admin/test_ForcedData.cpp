// Forced channels and forced groups: replies 42 sub 6 and 7, the table edits and packets 194.
#include <gtest/gtest.h>

#include "client/admin/hvServForceChannels.h"
#include "client/chat/files/hvUserGroups.h"
#include "client/foundation/wire/hvDataGet.h"
#include "tests/admin/AdminListBytes.h"

namespace {

using adminbytes::ForceEntry;
using adminbytes::Hex;

void LoadForced(hvServForceChannels& force, const QByteArray& settings, const QList<ForceEntry>& entries, int* remaining = nullptr)
{
    const QByteArray bytes = adminbytes::ForcedChannelsReply(settings, entries);
    hvDataGet reader;
    reader.SetData(bytes);
    ReadForcedChannels(reader, force);
    if (remaining)
        *remaining = reader.Remaining();
}

}  // namespace

TEST(ForcedData, SettingsBlockOfAnyLength)
{
    struct Case { QByteArray settings; int enabled, forbid; };
    const Case cases[] = {{QByteArray(), 0, 0}, {Hex("05"), 1, 0}, {Hex("0001"), 0, 1}, {Hex("010101ff"), 1, 1}};
    for (const Case& c : cases) {
        hvServForceChannels force;
        int remaining = -1;
        LoadForced(force, c.settings, {{0, "u", {"ch"}}}, &remaining);
        EXPECT_EQ(force.enabled, c.enabled) << c.settings.toHex().constData();
        EXPECT_EQ(force.forbidOther, c.forbid) << c.settings.toHex().constData();
        EXPECT_EQ(remaining, 0);
        ASSERT_EQ(force.working.size(), 1u);
        EXPECT_EQ(force.working[0].channels, QStringList{"ch"});
        EXPECT_EQ(force.changed, 0);
    }
}

TEST(ForcedData, KindIsCarriedBackAndThePacketIsExact)
{
    hvServForceChannels force;
    LoadForced(force, Hex("01"), {{3, "IP \"10.0.0.1\"", {"a", "b"}}, {0, "u", {}}});
    EXPECT_EQ(ForcedChannelsPacket(force, true, false),
              Hex("00 02 01 00 0200"
                  "03 0d 490050002000220031003000 2e0030002e0030002e003100 2200 02 01 6100 01 6200"
                  "00 01 7500 00"));
}

TEST(ForcedData, ReplySurplusPastAThousandEntriesIsDropped)
{
    QList<ForceEntry> entries;
    for (int i = 0; i < 1005; ++i)
        entries.append({0, QStringLiteral("u%1").arg(i), {QStringLiteral("c")}});
    hvServForceChannels force;
    int remaining = -1;
    LoadForced(force, Hex("0101"), entries, &remaining);
    EXPECT_EQ(force.received.size(), size_t(hvServForceChannels::MaxEntries));
    EXPECT_EQ(force.working.size(), size_t(hvServForceChannels::MaxEntries));
    EXPECT_EQ(force.working.back().name, QStringLiteral("u999"));
    EXPECT_EQ(remaining, 0);
    EXPECT_FALSE(force.AddItem(0, QStringLiteral("one more")));
    EXPECT_EQ(force.changed, 0);
}

TEST(ForcedData, AddItemIsExactAndDeleteMovesTheLastEntryIntoTheGap)
{
    hvServForceChannels force;
    EXPECT_TRUE(force.AddItem(0, QStringLiteral("ann")));
    EXPECT_FALSE(force.AddItem(0, QStringLiteral("ann")));
    EXPECT_TRUE(force.AddItem(0, QStringLiteral("Ann")));
    EXPECT_TRUE(force.AddItem(0, ForcedAddressEntryName(QStringLiteral("10.0.0.1-10.0.0.9"))));
    EXPECT_EQ(force.working[2].name, QStringLiteral("IP \"10.0.0.1-10.0.0.9\""));
    EXPECT_EQ(force.changed, 1);
    EXPECT_TRUE(force.DeleteItem(QStringLiteral("ann")));
    ASSERT_EQ(force.working.size(), 2u);
    EXPECT_EQ(force.working[0].name, QStringLiteral("IP \"10.0.0.1-10.0.0.9\""));
    EXPECT_EQ(force.working[1].name, QStringLiteral("Ann"));
    EXPECT_FALSE(force.DeleteItem(QStringLiteral("nobody")));
    EXPECT_TRUE(force.DeleteItem(QStringLiteral("Ann")));
    EXPECT_EQ(force.working.size(), 1u);
}

TEST(ForcedData, AddChannelStopsAtSixteenAndIgnoresCaseDuplicates)
{
    hvServForceChannels force;
    force.AddItem(0, QStringLiteral("u"));
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(force.AddChannel(0, QStringLiteral("c%1").arg(i)));
    EXPECT_FALSE(force.AddChannel(0, QStringLiteral("c16")));
    EXPECT_EQ(force.working[0].channels.size(), 16);
    EXPECT_TRUE(force.DeleteChannel(0, QStringLiteral("C3")));
    EXPECT_FALSE(force.AddChannel(0, QStringLiteral("C4")));
    EXPECT_TRUE(force.AddChannel(0, QStringLiteral("c3")));
    EXPECT_FALSE(force.AddChannel(5, QStringLiteral("x")));
    EXPECT_FALSE(force.DeleteChannel(-1, QStringLiteral("x")));
}

TEST(ForcedData, ApplyCopiesWorkingAndCutsLongChannelListsTo255)
{
    hvServForceChannels force;
    force.AddItem(0, QStringLiteral("u"));
    for (int i = 0; i < 300; ++i)
        force.working[0].channels << QStringLiteral("c");
    force.CopyWorkingToReceived();
    EXPECT_EQ(force.changed, 0);
    const QByteArray table = force.SaveToPacket();
    hvDataGet reader;
    reader.SetData(table);
    EXPECT_EQ(reader.ReadWord(), 1);
    reader.ReadByte();
    reader.ReadStringW8();
    const int channels = reader.ReadByte();
    EXPECT_EQ(channels, 255);
    for (int i = 0; i < channels; ++i)
        reader.ReadStringW8();
    EXPECT_EQ(reader.Remaining(), 0);
}

TEST(ForcedData, GroupsReplyModeAndPacket)
{
    const QByteArray bytes = adminbytes::ForcedGroupsReply(Hex("02ff"), {{"g1", {"a", "b"}}, {"g2", {}}, {"g3", {"c"}}});
    hvDataGet reader;
    reader.SetData(bytes);
    hvUserGroups groups;
    EXPECT_EQ(ReadForcedGroups(reader, groups), 2);
    ASSERT_EQ(groups.Count(), 3);
    EXPECT_EQ(ForcedGroupRowText(groups.Group(0).Name, groups.Group(0).Members.size()), QStringLiteral("g1 [2]"));
    EXPECT_EQ(ForcedGroupsPacket(3, groups), Hex("01 01 03 0300 02 67003100 0200 01 6100 01 6200 02 67003200 0000 02 67003300 0100 01 6300"));

    const QByteArray empty = adminbytes::ForcedGroupsReply(QByteArray(), {});
    reader.SetData(empty);
    EXPECT_EQ(ReadForcedGroups(reader, groups), 0);
    EXPECT_EQ(groups.Count(), 0);
}

TEST(ForcedData, GroupsReplySurplusIsDropped)
{
    QList<QPair<QString, QStringList>> list;
    for (int i = 0; i < 501; ++i)
        list.append({QStringLiteral("g%1").arg(i), {QStringLiteral("m%1").arg(i)}});
    const QByteArray bytes = adminbytes::ForcedGroupsReply(Hex("01"), list);
    hvDataGet reader;
    reader.SetData(bytes);
    hvUserGroups groups;
    EXPECT_EQ(ReadForcedGroups(reader, groups), 1);
    EXPECT_EQ(groups.Count(), hvUserGroups::kMaxGroups);
    EXPECT_EQ(reader.Remaining(), 0);
}
