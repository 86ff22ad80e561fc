// Board sections: reply 42 sub 4 with its position repair and bound, the edits of the working
// table and packet 209.
#include <gtest/gtest.h>

#include "client/admin/ForumSections.h"
#include "client/foundation/wire/hvDataGet.h"
#include "tests/admin/AdminListBytes.h"

namespace {

using adminbytes::Hex;
using adminbytes::Section;

// Runs the encoded reply through the real reader, so the tests exercise parsing and position
// repair together. `remaining`, when given, receives the count of bytes the parser left unread.
ForumSectionTable ReadSections(const QList<Section>& sections, int* remaining = nullptr)
{
    const QByteArray bytes = adminbytes::SectionsReply(sections);
    hvDataGet reader;
    reader.SetData(bytes);
    ForumSectionTable table;
    ReadForumSections(reader, table);
    if (remaining)
        *remaining = reader.Remaining();
    return table;
}

// Lists positions in table order, the order of the reply; ForumSectionRows by contrast orders
// names by position.
QList<int> PositionsOf(const ForumSectionTable& table)
{
    QList<int> out;
    for (const auto& s : table)
        out << s.position;
    return out;
}

}  // namespace

TEST(ForumSectionsData, ReplyFieldsAreRead)
{
    // The initializer runs id, position, access flags, name, description, then the read, post and
    // comment lists.
    const ForumSectionTable table = ReadSections({{77, 0, 0x05, "News", "About it", {"r1", "r2"}, {"p"}, {}}});
    ASSERT_EQ(table.size(), 1u);
    EXPECT_EQ(table[0].id, 77);
    EXPECT_EQ(table[0].accessFlags, 0x05);
    EXPECT_EQ(table[0].name, QStringLiteral("News"));
    EXPECT_EQ(table[0].description, QStringLiteral("About it"));
    EXPECT_EQ(table[0].readList, (QStringList{"r1", "r2"}));
    EXPECT_EQ(table[0].postList, QStringList{"p"});
    EXPECT_TRUE(table[0].commentList.isEmpty());
}

TEST(ForumSectionsData, PositionsAreRepairedOnlyWhenOneIsOutOfRange)
{
    // Three rows allow positions 0..2. The 5 makes the whole table be renumbered in reply order,
    // so "c" goes from 1 to 2 although its own position was valid.
    EXPECT_EQ(PositionsOf(ReadSections({{1, 0, 0, "a"}, {2, 5, 0, "b"}, {3, 1, 0, "c"}})), (QList<int>{0, 1, 2}));
    // 3 is one past the last row: repaired too.
    EXPECT_EQ(PositionsOf(ReadSections({{1, 2, 0, "a"}, {2, 0, 0, "b"}, {3, 3, 0, "c"}})), (QList<int>{0, 1, 2}));
    // 2, 0, 1 is unordered but in range, so it stays; sorted by position the names read b (0), c
    // (1), a (2).
    const ForumSectionTable kept = ReadSections({{1, 2, 0, "a"}, {2, 0, 0, "b"}, {3, 1, 0, "c"}});
    EXPECT_EQ(PositionsOf(kept), (QList<int>{2, 0, 1}));
    EXPECT_EQ(ForumSectionRows(kept), (QStringList{"b", "c", "a"}));
}

TEST(ForumSectionsData, ReplySurplusPastTwentyIsReadAndDropped)
{
    QList<Section> sections;
    // Every section carries a read list, so the five surplus ones must be parsed through their
    // variable-length parts too; otherwise bytes would be left over.
    for (int i = 0; i < 25; ++i)
        sections.append({i + 1, i, 0, QStringLiteral("s%1").arg(i), {}, {QStringLiteral("n")}});
    int remaining = -1;
    const ForumSectionTable table = ReadSections(sections, &remaining);
    EXPECT_EQ(table.size(), size_t(ForumSectionSlots));
    EXPECT_EQ(remaining, 0);
    // Positions 20..24 are gone, so the kept ones 0..19 need no repair.
    EXPECT_EQ(table.back().position, 19);
    EXPECT_EQ(FindForumSectionAt(table, 19), 19);
    EXPECT_EQ(FindForumSectionAt(table, 20), -1);
}

TEST(ForumSectionsData, AddStopsAtTheVersionsLimit)
{
    struct Case { int version; size_t limit; };
    for (const Case& c : {Case{577, 12}, Case{576, 7}}) {
        ForumSectionTable table;
        // Adds until the call refuses, so the final size is the limit itself: 12 for version 577,
        // 7 for 576.
        while (AddForumSection(table, c.version)) {
        }
        EXPECT_EQ(table.size(), c.limit) << c.version;
        EXPECT_EQ(table.back().id, 0);
        EXPECT_EQ(table.back().name, QStringLiteral("-"));
        EXPECT_EQ(table.back().position, c.limit - 1);
    }
}

TEST(ForumSectionsData, DeleteClosesTheGapAndKeepsTheLastSection)
{
    ForumSectionTable table = ReadSections({{1, 0, 0, "a"}, {2, 1, 0, "b"}, {3, 2, 0, "c"}, {4, 3, 0, "d"}});
    // Removing "b" at row 1 moves "c" and "d" from positions 2 and 3 to 1 and 2.
    EXPECT_TRUE(DeleteForumSectionAtRow(table, 1));
    EXPECT_EQ(PositionsOf(table), (QList<int>{0, 1, 2}));
    EXPECT_EQ(ForumSectionRows(table), (QStringList{"a", "c", "d"}));
    EXPECT_FALSE(DeleteForumSectionAtRow(table, 7));
    EXPECT_TRUE(DeleteForumSectionAtRow(table, 0));
    EXPECT_TRUE(DeleteForumSectionAtRow(table, 0));
    // One section is left by now, and the last one may not be deleted.
    EXPECT_FALSE(DeleteForumSectionAtRow(table, 0));
    EXPECT_EQ(table.size(), 1u);
}

TEST(ForumSectionsData, MovingUpAndBackIsNoChange)
{
    const ForumSectionTable received = ReadSections({{1, 0, 0, "a"}, {2, 1, 0, "b"}, {3, 2, 0, "c"}});
    ForumSectionTable working = received;
    EXPECT_TRUE(SwapForumRows(working, 1, 2));
    EXPECT_EQ(ForumSectionRows(working), (QStringList{"a", "c", "b"}));
    EXPECT_TRUE(ForumSectionsDiffer(working, received));
    // The second swap restores the positions; the comparison looks at contents, not at whether an
    // edit took place.
    EXPECT_TRUE(SwapForumRows(working, 1, 2));
    EXPECT_FALSE(ForumSectionsDiffer(working, received));
    working[0].readList << "x";
    EXPECT_TRUE(ForumSectionsDiffer(working, received));
}

TEST(ForumSectionsData, DuplicatePositionsLeaveARowWithoutSectionAndMovesRefuseIt)
{
    // Both positions are 0, which is within 0..1, so the repair does not step in and row 1 has no
    // owner.
    ForumSectionTable table = ReadSections({{1, 0, 0, "a"}, {2, 0, 0, "b"}});
    EXPECT_EQ(FindForumSectionAt(table, 1), -1);
    EXPECT_FALSE(SwapForumRows(table, 0, 1));
    EXPECT_EQ(PositionsOf(table), (QList<int>{0, 0}));
}

TEST(ForumSectionsData, PacketByteForByteWithIdsFirstAndDescriptionsCut)
{
    ForumSectionTable table = ReadSections({{0x01020304, 1, 0x09, "A", "d", {"r"}, {}, {"c1", "c2"}}, {5, 0, 0, "B", "", {}, {}, {}}});
    // After a zero byte and the count come all ids, little-endian, then the sections in table
    // order, not by position. Each has position, flags, name, description and three counted lists;
    // string lengths count characters, so "c1" is 02 followed by four bytes.
    EXPECT_EQ(ForumSectionsPacket(table),
              Hex("00 02 04030201 05000000"
                  "01 09 01 4100 0100 6400 0100 01 7200 0000 0200 02 63003100 02 63003200"
                  "00 00 01 4200 0000 0000 0000 0000"));
    table[1].description = QString(2500, QLatin1Char('x'));
    const QByteArray packet = ForumSectionsPacket(table);
    // The cut is made in the caller's table as well, not just in the packet.
    EXPECT_EQ(table[1].description.size(), ForumDescriptionMax);
    hvDataGet reader;
    reader.SetData(packet);
    // Passes the zero byte, the count and two four-byte ids; the next skip passes the first
    // section's position and flags.
    reader.Skip(2 + 8);
    reader.Skip(2);
    reader.ReadStringW8();
    reader.ReadStringW16();
    for (int i = 0; i < 3; ++i) {
        const int n = reader.ReadWord();
        for (int k = 0; k < n; ++k)
            reader.ReadStringW8();
    }
    reader.Skip(2);
    reader.ReadStringW8();
    EXPECT_EQ(reader.ReadStringW16().size(), ForumDescriptionMax);
}
