// The in-memory list of personal messages: capacity, current position, ids, attachment lists
// and the paging counts.
#include <gtest/gtest.h>

#include "client/chat/files/VclTime.h"
#include "client/foundation/wire/PacketWriters.h"
#include "client/foundation/wire/WideStrings.h"
#include "client/model/hvMesVis.h"
#include "tests/messages/MessagesFixture.h"

namespace {

using msgtest::Attachments;

// Stores one record whose sender and only text are both the name, so a test can tell records apart
// by SenderName. An id of -1 leaves the choice of id to the list, and the time is fixed at 45000,
// which the getters test compares against. Add's result is passed on, so a refusal can be seen.
bool AddNamed(hvMesVis& list, const QString& name, qint32 id = -1, const QByteArray& files = QByteArray()) {
    return list.Add(QByteArray(), name, id, 0, files, msgtest::Packed({name}), QByteArray(), QString(), 45000);
}

QStringList Names(const hvMesVis& list) {
    QStringList out;
    for (int i = 0; i < list.Count; ++i) out << list.At(i).SenderName;
    return out;
}

TEST(MessageList, AddRefusesTheRecordAfterThe4999th) {
    hvMesVis list;
    // Fills all places but one: MaxRecords is 4999, so 4998 records go in with ids 0 to 4997,
    // clear of the 100000 and 100001 used below.
    for (int i = 0; i < hvMesVis::MaxRecords - 1; ++i) ASSERT_TRUE(AddNamed(list, "x", i));
    list.Current = 7;
    // The 4999th still goes in; the one after it does not, and nothing changes.
    EXPECT_TRUE(AddNamed(list, "last", 100000));
    EXPECT_EQ(list.Count, 4999);
    EXPECT_FALSE(AddNamed(list, "refused", 100001));
    EXPECT_EQ(list.Count, 4999);
    EXPECT_EQ(list.Current, 7);
    EXPECT_EQ(list.At(4998).SenderName, "last");
    // -1 means not found: the refused record left no trace under its id either.
    EXPECT_EQ(list.FindById(100001), -1);
}

TEST(MessageList, AddingToAnEmptyListMakesTheRecordCurrentAndLaterAddsKeepIt) {
    hvMesVis list;
    EXPECT_EQ(list.Current, -1);
    AddNamed(list, "a");
    EXPECT_EQ(list.Current, 0);
    for (const char* n : {"b", "c", "d", "e"}) AddNamed(list, n);
    // A position in the middle tells keeping apart from both a reset to 0 and a jump to the new
    // last record, 5.
    list.Current = 3;
    AddNamed(list, "f");
    EXPECT_EQ(list.Current, 3);
}

TEST(MessageList, NewIdsAreBelowTwoMilliardAndUnused) {
    hvMesVis list;
    for (int i = 0; i < 200; ++i) ASSERT_TRUE(AddNamed(list, "x"));
    QSet<qint32> seen;
    for (int i = 0; i < list.Count; ++i) {
        const qint32 id = list.At(i).Id;
        // The lower bound also rules out -1, the value that asked for a new id, being stored as it
        // came.
        EXPECT_GE(id, 0);
        EXPECT_LT(id, 2000000000);
        EXPECT_FALSE(seen.contains(id));
        seen.insert(id);
    }
}

// The flag bytes follow the entries, one for each file in order, and are read as 0 or 1: bytes 7
// and 5 both come out as 1. An empty list and a lone zero count both give no files.
TEST(MessageList, AttachmentListsWithAndWithoutDownloadedBytes) {
    const std::vector<msgtest::FileEntry> two = {{QByteArray(16, 'a'), "a.txt", 10}, {QByteArray(16, 'b'), "b.pdf", 20}};
    const struct {
        QByteArray list;
        int count;
        int downloaded0, downloaded1;
    } cases[] = {
        {Attachments(two), 2, 0, 0},
        {Attachments(two, QByteArray("\x01\x00", 2)), 2, 1, 0},
        {Attachments(two, QByteArray("\x07\x05", 2)), 2, 1, 1},
        // A flag byte missing reads as 0.
        {Attachments(two, QByteArray("\x01", 1)), 2, 1, 0},
        {QByteArray(), 0, 0, 0},
        {QByteArray(1, '\0'), 0, 0, 0},
    };
    for (const auto& c : cases) {
        hvMesVis list;
        AddNamed(list, "x", 1, c.list);
        const auto& r = list.At(0);
        EXPECT_EQ(r.FileCount, c.count);
        if (c.count == 2) {
            EXPECT_EQ(r.Files[0].Name, "a.txt");
            EXPECT_EQ(r.Files[1].Size, 20);
            EXPECT_EQ(r.Files[0].Id, QByteArray(16, 'a'));
            EXPECT_EQ(r.Files[0].Downloaded, c.downloaded0);
            EXPECT_EQ(r.Files[1].Downloaded, c.downloaded1);
        }
    }
}

TEST(MessageList, AListOfMoreThanTenIsReadWholeAndKeepsTen) {
    std::vector<msgtest::FileEntry> files;
    for (int i = 0; i < 12; ++i) files.push_back({QByteArray(16, char('a' + i)), QStringLiteral("f%1").arg(i), i});
    QByteArray flags(12, '\0');
    flags[9] = 1;   // the tenth file, kept
    flags[11] = 1;  // the twelfth, read but not kept
    hvMesVis list;
    AddNamed(list, "x", 1, Attachments(files, flags));
    const auto& r = list.At(0);
    EXPECT_EQ(r.FileCount, 10);
    EXPECT_EQ(r.Files[9].Name, "f9");
    // The flags are found after all twelve entries, not after the tenth.
    EXPECT_EQ(r.Files[9].Downloaded, 1);
    // The zeros at 8 and 0 show that the flag landed on its own file and was not shifted or
    // spread.
    EXPECT_EQ(r.Files[8].Downloaded, 0);
    EXPECT_EQ(r.Files[0].Downloaded, 0);
}

// Deleting at or before Current moves it down by one, but not below 0 while records remain;
// deleting after it changes nothing. With Current 2, deleting index 0 gives 1, which is still C;
// with Current 0, deleting index 0 stays at 0, which is now B.
TEST(MessageList, DeleteKeepsOrderAndMovesCurrent) {
    const struct {
        int current;
        int index;
        QStringList left;
        int currentAfter;
    } cases[] = {
        {1, 1, {"A", "C"}, 0},
        {0, 0, {"B", "C"}, 0},
        {2, 0, {"B", "C"}, 1},
        {0, 2, {"A", "B"}, 0},
        {1, 2, {"A", "B"}, 1},
    };
    for (const auto& c : cases) {
        hvMesVis list;
        for (const char* n : {"A", "B", "C"}) AddNamed(list, n);
        list.Current = c.current;
        list.Delete(c.index);
        EXPECT_EQ(Names(list), c.left) << c.current << " " << c.index;
        EXPECT_EQ(list.Current, c.currentAfter) << c.current << " " << c.index;
    }
    hvMesVis one;
    AddNamed(one, "A");
    one.Delete(0);
    EXPECT_EQ(one.Count, 0);
    // With the last record gone Current returns to -1, as in a new list.
    EXPECT_EQ(one.Current, -1);
}

TEST(MessageList, PagingCounts) {
    hvMesVis list;
    EXPECT_FALSE(list.HasNext());
    EXPECT_FALSE(list.HasPrevious());
    EXPECT_EQ(list.CountAfter(), 0);
    // Current is -1 here, so the count before cannot simply be Current: it has to stop at 0.
    EXPECT_EQ(list.CountBefore(), 0);
    for (const char* n : {"a", "b", "c", "d", "e"}) AddNamed(list, n);
    list.Current = 0;
    EXPECT_FALSE(list.HasPrevious());
    EXPECT_TRUE(list.HasNext());
    list.Current = 1;
    // Five records with Current 1: indexes 2, 3 and 4 come after, index 0 before.
    EXPECT_EQ(list.CountAfter(), 3);
    EXPECT_EQ(list.CountBefore(), 1);
    EXPECT_TRUE(list.HasPrevious());
    list.Current = 4;
    EXPECT_FALSE(list.HasNext());
    EXPECT_EQ(list.CountAfter(), 0);
    list.Current = 3;
    EXPECT_TRUE(list.HasNext());
}

TEST(MessageList, GettersWithoutACurrentRecord) {
    // The fixed clock differs from the 45000 of AddNamed, so the value returned shows whether the
    // time came from the clock or from a record.
    SetVclClock([] { return 45123.5; });
    hvMesVis list;
    EXPECT_EQ(list.GetTime(), 45123.5);
    EXPECT_TRUE(list.GetSenderName().isEmpty());
    EXPECT_TRUE(list.GetBody().isEmpty());
    AddNamed(list, "a");
    EXPECT_EQ(list.GetSenderName(), "a");
    EXPECT_EQ(list.GetTime(), 45000);
    list.Clear();
    EXPECT_EQ(list.Current, 0);  // Clear leaves Current to the caller
    // Current is 0 but Count is 0, so the getters must check Current against Count; testing for -1
    // alone would read a record that is gone.
    EXPECT_TRUE(list.GetSenderName().isEmpty());
    EXPECT_EQ(list.GetTime(), 45123.5);
    // The clock is shared by the whole process, so it is reset here to keep the fixed time out of
    // later tests.
    SetVclClock(nullptr);
}

TEST(MessageList, ClearFilesEmptiesNamesButKeepsSizes) {
    hvMesVis list;
    AddNamed(list, "x", 1, Attachments({{QByteArray(16, 'a'), "a", 5}}, QByteArray(1, '\1')));
    // The argument is the record's index, not its id, which is 1 here.
    list.ClearFiles(0);
    EXPECT_EQ(list.At(0).FileCount, 0);
    EXPECT_TRUE(list.At(0).Files[0].Name.isEmpty());
    EXPECT_TRUE(list.At(0).Files[0].Id.isEmpty());
    // Size and Downloaded outlive the clearing, so only FileCount tells whether an entry of Files
    // still counts.
    EXPECT_EQ(list.At(0).Files[0].Size, 5);
    EXPECT_EQ(list.At(0).Files[0].Downloaded, 1);
}

}  // namespace
