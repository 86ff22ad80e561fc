// The board's visit record (board.hvd) byte for byte: reading the board-wide and per-section
// times, raising them, appending sections up to the record's room, and short or oversized
// records.
#include <gtest/gtest.h>

#include "client/foundation/wire/PacketWriters.h"
#include "client/messages/BoardVisitRecord.h"
#include "tests/messages/BoardFixture.h"

namespace {

using boardtest::Visit;
using boardtest::VisitRecord;

std::vector<Visit> visitSections(int count, qint32 firstId = 1)
{
    std::vector<Visit> v;
    for (int i = 0; i < count; ++i)
        v.push_back({firstId + i, 10.0 + i, 20.0 + i});
    return v;
}

}  // namespace

TEST(BoardVisitRecord, StoringASectionIntoAnEmptyRecordWritesTheWholeLayout)
{
    QByteArray r;
    EXPECT_TRUE(BoardVisitRecord::Raise(r, false, 5, 3.5, 4.5));
    EXPECT_EQ(r.toHex(),
              QByteArray("0000000000000c40"    // board-wide post time 3.5
                         "0000000000001240"    // board-wide comment time 4.5
                         "01000000"            // one section
                         "05000000"            // section 5
                         "0000000000000c40"
                         "0000000000001240"));
    EXPECT_EQ(BoardVisitRecord::Get(r, false, 5).Post, 3.5);
    EXPECT_EQ(BoardVisitRecord::Get(r, false, 5).Comment, 4.5);
    EXPECT_EQ(BoardVisitRecord::Get(r, false, 6).Post, 0.0);
    EXPECT_EQ(BoardVisitRecord::Get(r, true, 0).Comment, 4.5);
}

TEST(BoardVisitRecord, TimesOnlyGrowAndAnUnchangedRecordIsNotRewritten)
{
    QByteArray r = VisitRecord(10, 20, {{1, 10, 20}, {2, 5, 6}});
    const QByteArray before = r;
    EXPECT_FALSE(BoardVisitRecord::Raise(r, false, 2, 5, 6));
    EXPECT_FALSE(BoardVisitRecord::Raise(r, false, 2, 4, 1));
    EXPECT_FALSE(BoardVisitRecord::Raise(r, true, 0, 10, 20));
    EXPECT_EQ(r, before);
    // A later comment alone raises the section's comment time and the board-wide one.
    EXPECT_TRUE(BoardVisitRecord::Raise(r, false, 2, 0, 21));
    EXPECT_EQ(r, VisitRecord(10, 21, {{1, 10, 20}, {2, 5, 21}}));
    // A board-wide store appends no section.
    EXPECT_TRUE(BoardVisitRecord::Raise(r, true, 9, 11, 0));
    EXPECT_EQ(r, VisitRecord(11, 21, {{1, 10, 20}, {2, 5, 21}}));
}

TEST(BoardVisitRecord, TheRecordKeepsTwoHundredSectionsAndIgnoresTheNext)
{
    // 199 sections take one more.
    QByteArray r = VisitRecord(100, 100, visitSections(199));
    EXPECT_TRUE(BoardVisitRecord::Raise(r, false, 1000, 50, 50));
    EXPECT_EQ(r, VisitRecord(100, 100, [] {
                  auto v = visitSections(199);
                  v.push_back({1000, 50, 50});
                  return v;
              }()));
    // At 200 the next section is not remembered and nothing seen before is lost.
    const QByteArray full = r;
    EXPECT_FALSE(BoardVisitRecord::Raise(r, false, 1001, 50, 50));
    EXPECT_EQ(r, full);
    EXPECT_EQ(BoardVisitRecord::Get(r, false, 1001).Post, 0.0);
    EXPECT_EQ(BoardVisitRecord::Get(r, false, 1).Post, 10.0);
    EXPECT_EQ(BoardVisitRecord::Get(r, false, 1000).Comment, 50.0);
    // The board-wide pair still grows with such a store.
    EXPECT_TRUE(BoardVisitRecord::Raise(r, false, 1001, 150, 0));
    EXPECT_EQ(BoardVisitRecord::Get(r, true, 0).Post, 150.0);
    EXPECT_EQ(BoardVisitRecord::Get(r, false, 1).Post, 10.0);
    EXPECT_EQ(r.size(), 20 + 200 * 20);
}

TEST(BoardVisitRecord, ARecordWithMoreThanTwoHundredSectionsKeepsItsFirstTwoHundred)
{
    // Such a record can only come from elsewhere; what it says of its first sections still holds.
    QByteArray r = VisitRecord(1, 2, visitSections(201));
    EXPECT_EQ(BoardVisitRecord::Get(r, false, 200).Post, 209.0);
    EXPECT_EQ(BoardVisitRecord::Get(r, false, 201).Post, 0.0);
    EXPECT_TRUE(BoardVisitRecord::Raise(r, false, 3, 500, 0));
    auto kept = visitSections(200);
    kept[2].post = 500;
    EXPECT_EQ(r, VisitRecord(500, 2, kept));
}

TEST(BoardVisitRecord, AShortRecordReadsItsMissingFieldsAsZero)
{
    const QByteArray full = VisitRecord(7, 8, {{4, 9, 10}, {5, 11, 12}});
    struct Case {
        int length;
        double boardPost, boardComment, section5Post;
    };
    const Case cases[] = {
        {0, 0, 0, 0},   {7, 0, 0, 0},   {8, 7, 0, 0},   {15, 7, 0, 0},  {16, 7, 8, 0},
        {20, 7, 8, 0},  {44, 7, 8, 0},  {51, 7, 8, 0},  {52, 7, 8, 11}, {60, 7, 8, 11},
    };
    for (const Case& c : cases) {
        const QByteArray r = full.left(c.length);
        EXPECT_EQ(BoardVisitRecord::Get(r, true, 0).Post, c.boardPost) << c.length;
        EXPECT_EQ(BoardVisitRecord::Get(r, true, 0).Comment, c.boardComment) << c.length;
        EXPECT_EQ(BoardVisitRecord::Get(r, false, 5).Post, c.section5Post) << c.length;
    }
    // A count larger than the entries present: the entries present are kept, none is made up.
    QByteArray r = VisitRecord(7, 8, {{4, 9, 10}});
    r.replace(16, 4, IntToBin(3));
    EXPECT_TRUE(BoardVisitRecord::Raise(r, false, 6, 1, 1));
    EXPECT_EQ(r, VisitRecord(7, 8, {{4, 9, 10}, {6, 1, 1}}));
    // A negative count holds no sections.
    r = VisitRecord(7, 8, {{4, 9, 10}});
    r.replace(16, 4, IntToBin(-1));
    EXPECT_EQ(BoardVisitRecord::Get(r, false, 4).Post, 0.0);
}

TEST_F(BoardTest, SetVisitTimesStoresTheRecordOnlyWhenItChanges)
{
    forum->SetVisitTimes(false, 3, 2.5, 0);
    EXPECT_EQ(FileBytes(RecordPath()), VisitRecord(2.5, 0, {{3, 2.5, 0}}));
    QFile::remove(RecordPath());
    forum->SetVisitTimes(false, 3, 2.5, 0);
    EXPECT_FALSE(QFile::exists(RecordPath()));
    EXPECT_EQ(forum->GetVisitTimes(false, 3).Post, 2.5);
    EXPECT_EQ(forum->GetVisitTimes(true, 0).Post, 2.5);
    // Without a login the record changes in memory only.
    Accounts.CurrentLogin.clear();
    forum->SetVisitTimes(true, 0, 9, 9);
    EXPECT_FALSE(QFile::exists(RecordPath()));
    EXPECT_EQ(forum->GetVisitTimes(true, 0).Comment, 9.0);
}

TEST_F(BoardTest, PostsSeenInTheSessionMatchByExactTimeAndName)
{
    TfForum::sViewedPost p;
    p.PostId = 40;
    p.SectionId = 2;
    p.PostTime = 46000.5;
    p.CommentTime = 46001.25;
    p.Author = QStringLiteral("ann");
    p.Commenter = QStringLiteral("ben");
    forum->ViewedPostList.append(TfForum::PackViewedPost(TfForum::sViewedPost{}));
    forum->ViewedPostList.append(TfForum::PackViewedPost(p));
    EXPECT_EQ(forum->FindViewedPost(40), 1);
    EXPECT_EQ(forum->FindViewedPost(41), -1);
    EXPECT_TRUE(forum->WasSeenInSession(2, QStringLiteral("ann"), 0, 46000.5));
    EXPECT_FALSE(forum->WasSeenInSession(2, QStringLiteral("Ann"), 0, 46000.5));
    EXPECT_FALSE(forum->WasSeenInSession(3, QStringLiteral("ann"), 0, 46000.5));
    EXPECT_FALSE(forum->WasSeenInSession(2, QStringLiteral("ann"), 0, 46000.5000001));
    EXPECT_TRUE(forum->WasSeenInSession(2, QStringLiteral("ben"), 1, 46001.25));
    EXPECT_FALSE(forum->WasSeenInSession(2, QStringLiteral("ann"), 1, 46001.25));
    EXPECT_FALSE(forum->WasSeenInSession(2, QStringLiteral("ben"), 2, 46001.25));
    EXPECT_EQ(TfForum::UnpackViewedPost(TfForum::PackViewedPost(p)).Commenter, QStringLiteral("ben"));
}
