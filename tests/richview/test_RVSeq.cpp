// The document's sequence of items and paragraphs: every change a document makes, in random
// order, leaves it holding what a std::deque given the same changes holds; an empty document
// takes no memory.
#include "richview/RVDocument.h"
#include "richview/RVSeq.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <random>
#include <string>
#include <vector>

namespace {

template <class A, class B>
::testing::AssertionResult Same(const A& a, const B& b)
{
    if (a.size() != b.size())
        return ::testing::AssertionFailure() << "sizes " << a.size() << " and " << b.size();
    for (size_t i = 0; i < b.size(); ++i)
        if (a[i] != b[i])
            return ::testing::AssertionFailure() << "at " << i << ": " << a[i] << " and " << b[i];
    if (!std::equal(a.begin(), a.end(), b.begin()) || !std::equal(a.rbegin(), a.rend(), b.rbegin()))
        return ::testing::AssertionFailure() << "the walks differ";
    if (!b.empty() && (a.front() != b.front() || a.back() != b.back()))
        return ::testing::AssertionFailure() << "the ends differ";
    return ::testing::AssertionSuccess();
}

TEST(RVSeq, HoldsWhatADequeHoldsAfterTheSameChanges)
{
    std::mt19937 random(75);
    for (int round = 0; round < 300; ++round) {
        RVSeq<std::string> seq;
        std::deque<std::string> deque;
        for (int step = 0; step < 200; ++step) {
            // Strings longer than the library keeps inline: a lost or doubled one shows.
            const std::string value = std::to_string(step) + std::string(24, char('a' + step % 26));
            const size_t at = deque.empty() ? 0 : random() % (deque.size() + 1);
            switch (random() % 10) {
            case 0:
            case 1:
            case 2:
                seq.push_back(value);
                deque.push_back(value);
                break;
            case 3:
                seq.push_front(value);
                deque.push_front(value);
                break;
            case 4:
                if (!deque.empty()) {
                    seq.pop_front();
                    deque.pop_front();
                }
                break;
            case 5: {
                std::string moved = value;
                seq.insert(seq.begin() + at, std::move(moved));
                deque.insert(deque.begin() + at, value);
                break;
            }
            case 6: {
                std::vector<std::string> run(1 + random() % 6, value);
                deque.insert(deque.begin() + at, run.begin(), run.end());
                seq.insert(seq.begin() + at, std::make_move_iterator(run.begin()), std::make_move_iterator(run.end()));
                break;
            }
            case 7:
                if (!deque.empty()) {
                    const size_t from = random() % deque.size();
                    const size_t to = from + random() % (deque.size() - from + 1);
                    seq.erase(seq.begin() + from, seq.begin() + to);
                    deque.erase(deque.begin() + from, deque.begin() + to);
                }
                break;
            case 8: {
                RVSeq<std::string> copy = seq;
                ASSERT_TRUE(Same(copy, deque));
                RVSeq<std::string> moved = std::move(copy);
                seq = moved;
                seq = std::move(moved);
                break;
            }
            default:
                if (random() % 16 == 0) {
                    seq.clear();
                    deque.clear();
                }
            }
            ASSERT_TRUE(Same(seq, deque)) << "round " << round << ", step " << step;
        }
    }
}

// A trimmed document (added at the end, taken from the front) keeps to a block of about its own
// size instead of growing with everything it ever held, whatever size it had grown to before the
// trimming began.
TEST(RVSeq, ATrimmedSequenceStaysInTheRoomItNeeds)
{
    for (const size_t kept : {1u, 7u, 1000u, 1500u, 4999u}) {
        RVSeq<std::string> seq;
        for (size_t i = 0; i < 20 * kept + 100; ++i) {
            seq.push_back(std::to_string(i));
            if (seq.size() > kept)
                seq.pop_front();
            ASSERT_LE(seq.capacity(), std::max<size_t>(2 * kept + 2, seq.size() + seq.size() / 2 + 2)) << kept << " " << i;
        }
        EXPECT_EQ(seq.size(), kept);
        EXPECT_EQ(seq.back(), std::to_string(20 * kept + 99));
        // After the first slides, it holds at most a quarter more than its elements (and the one
        // added).
        EXPECT_LE(seq.capacity(), kept + kept / 4 + 2) << kept;
    }
}

// A table cell is a document: an empty one takes no memory for its items, paragraphs or heights,
// and one with a paragraph takes only what its element needs and no index of heights.
TEST(RVSeq, AnEmptyDocumentTakesNoMemory)
{
    RVDocData doc;
    EXPECT_EQ(doc.items.capacity(), 0u);
    EXPECT_EQ(doc.paras.capacity(), 0u);
    EXPECT_EQ(doc.heights.Slots(), 0u);
    doc.AddItem(RVMakeText(QStringLiteral("a"), 0), 0);
    EXPECT_EQ(doc.ItemCount(), 1);
    EXPECT_EQ(doc.items.capacity(), 1u);
    EXPECT_EQ(doc.paras.capacity(), 1u);
    // A view's document finds its paragraphs by their heights.
    EXPECT_GT(doc.heights.Slots(), 0u);
    doc.Clear();
    EXPECT_EQ(doc.items.capacity(), 0u);
    // A cell's document is walked whole: no index of its paragraphs' heights.
    RVTableCell cell;
    cell.doc.AddItem(RVMakeText(QStringLiteral("a"), 0), 0);
    cell.doc.AddItem(RVMakeText(QStringLiteral("b"), 0), 0);
    cell.doc.DeleteFrontParas(1);
    cell.doc.RebuildParas();
    EXPECT_EQ(cell.doc.ParaCount(), 1);
    EXPECT_EQ(cell.doc.heights.Slots(), 0u);
}

// A table cell keeps its document, colour, widths and spans in 128 bytes, and a cell's document
// carries no height index and no checkpoints beyond a pointer each: the longest board post list
// has a quarter of a million cells, which took 54 MB of its 130 at 208 bytes each.
TEST(RVSeq, ATableCellIsSmall)
{
    EXPECT_LE(sizeof(RVHeightIndex), sizeof(void*));
    EXPECT_LE(sizeof(RVCheckpoints), sizeof(void*));
    EXPECT_LE(sizeof(RVCellColor), 8u);
    EXPECT_LE(sizeof(RVTableCell), 128u);
}

// The height index makes its slots with its first paragraph: empty, or emptied again, it answers
// as one with no paragraph does; filled, trimmed and rebuilt it keeps its sums.
TEST(RVSeq, AHeightIndexWithoutSlotsAnswersAsAnEmptyOne)
{
    RVHeightIndex index;
    const auto expectEmpty = [&index](const char* when) {
        SCOPED_TRACE(when);
        EXPECT_EQ(index.Total(), 0);
        EXPECT_EQ(index.Top(0), 0);
        EXPECT_EQ(index.Find(0), 0);
        EXPECT_EQ(index.Find(500), 0);
        EXPECT_EQ(index.Dead(), 0);
    };
    expectEmpty("new");
    EXPECT_EQ(index.Slots(), 0u);
    for (int h : {10, 20, 30, 40})
        index.Append(h);
    EXPECT_EQ(index.Total(), 100);
    EXPECT_EQ(index.Top(2), 30);
    EXPECT_EQ(index.Find(29), 1);
    EXPECT_EQ(index.Find(30), 2);
    EXPECT_EQ(index.Find(1000), 3);
    index.Set(1, 25);
    EXPECT_EQ(index.Total(), 105);
    index.PopFront(10);
    EXPECT_EQ(index.Dead(), 1);
    EXPECT_EQ(index.Total(), 95);
    EXPECT_EQ(index.Top(0), 0);
    EXPECT_EQ(index.Top(1), 25);
    EXPECT_EQ(index.Find(24), 0);
    EXPECT_EQ(index.Find(25), 1);
    index.Clear();
    expectEmpty("cleared");
    EXPECT_EQ(index.Slots(), 0u);
    // Rebuilt from no paragraphs, then grown again.
    RVSeq<RVPara> paras;
    index.Rebuild(paras);
    expectEmpty("rebuilt from none");
    index.Append(7);
    EXPECT_EQ(index.Total(), 7);
    EXPECT_EQ(index.Find(6), 0);
    paras.emplace_back().height = 3;
    paras.emplace_back().height = 4;
    index.Rebuild(paras, 10);
    EXPECT_EQ(index.Total(), 7);
    EXPECT_EQ(index.Dead(), 0);
    EXPECT_EQ(index.Find(3), 1);
    EXPECT_GE(index.Slots(), 13u);
}

// Checkpoints hold what a vector given the same changes holds, and none takes no memory.
TEST(RVSeq, CheckpointsHoldWhatAVectorHolds)
{
    RVCheckpoints points;
    std::vector<qint64> vector;
    const auto same = [&](const char* after) {
        SCOPED_TRACE(after);
        ASSERT_EQ(points.size(), vector.size());
        EXPECT_EQ(points.empty(), vector.empty());
        EXPECT_TRUE(std::equal(points.begin(), points.end(), vector.begin(), vector.end()));
        if (!vector.empty())
            EXPECT_EQ(points.back(), vector.back());
    };
    same("nothing");
    EXPECT_EQ(points.begin(), points.end());
    points.erase(std::remove_if(points.begin(), points.end(), [](qint64) { return true; }), points.end());
    const std::vector<qint64> none;
    points.insert(points.begin(), none.begin(), none.end());
    same("nothing erased or inserted");
    EXPECT_EQ(points.begin(), nullptr);   // still no vector of its own
    for (qint64 c : {5, 9, 12}) {
        points.push_back(c);
        vector.push_back(c);
    }
    same("three added");
    const std::vector<qint64> older{1, 2};
    points.insert(points.begin(), older.begin(), older.end());
    vector.insert(vector.begin(), older.begin(), older.end());
    same("two put in front");
    points.insert(points.begin() + 3, older.begin(), older.end());
    vector.insert(vector.begin() + 3, older.begin(), older.end());
    same("two put inside");
    for (qint64& c : points)
        c += 100;
    for (qint64& c : vector)
        c += 100;
    same("moved up");
    const auto below = [](qint64 c) { return c < 103; };
    points.erase(std::remove_if(points.begin(), points.end(), below), points.end());
    vector.erase(std::remove_if(vector.begin(), vector.end(), below), vector.end());
    same("the low ones taken");
    points = std::vector<qint64>{40, 41};
    vector = {40, 41};
    same("replaced");
    points = std::vector<qint64>();
    vector.clear();
    same("replaced by none");
    EXPECT_EQ(points.begin(), nullptr);
    points.push_back(3);
    points.clear();
    EXPECT_TRUE(points.empty());
    EXPECT_EQ(points.begin(), nullptr);
}

// A cell's colour comes back as the colour it was given: unset stays unset (the table's colour
// shows), an opaque and a translucent colour keep their channels.
TEST(RVSeq, ACellColourIsTheColourItWasGiven)
{
    const QColor cases[] = {QColor(), QColor(206, 215, 234), QColor(0, 0, 0), QColor(255, 255, 255),
                            QColor(10, 20, 30, 40), QColor(Qt::transparent)};
    for (const QColor& c : cases) {
        SCOPED_TRACE(c.isValid() ? c.name(QColor::HexArgb).toStdString() : std::string("unset"));
        RVTableCell cell;
        cell.Color = c;
        EXPECT_EQ(cell.Color.isValid(), c.isValid());
        EXPECT_EQ(QColor(cell.Color), c);
        EXPECT_TRUE(cell.Color == c);
        if (c.isValid())
            EXPECT_EQ(cell.Color.name(), c.name());
    }
    RVTableCell white;
    white.Color = Qt::white;
    EXPECT_EQ(QColor(white.Color), QColor(255, 255, 255));
    EXPECT_FALSE(white.Color == RVCellColor());
    EXPECT_FALSE(RVCellColor(QColor(0, 0, 0)) == RVCellColor());
}

}  // namespace

namespace {

// A block as large as a chat window's items is mapped from the system and given back to it when
// the items outgrow it or go: none stays behind in the heap as a hole.
TEST(RVSeq, LargeBlocksGoBackToTheSystem)
{
    struct Wide {
        char bytes[64] = {};
    };
    const size_t before = RVLargeBlocksMapped();
    {
        RVSeq<Wide> seq;
        while (seq.capacity() * sizeof(Wide) < RVLargeBlockBytes) {
            EXPECT_EQ(RVLargeBlocksMapped(), before);   // a small block is the heap's
            seq.push_back(Wide());
        }
        EXPECT_EQ(RVLargeBlocksMapped(), before + seq.capacity() * sizeof(Wide));
        for (int i = 0; i < 20000; ++i)
            seq.push_back(Wide());
        // Only the block in use is mapped: the ones it outgrew were given back.
        EXPECT_EQ(RVLargeBlocksMapped(), before + seq.capacity() * sizeof(Wide));
        while (seq.size() > 10)
            seq.pop_front();
        // Taking from the front while adding at the end, it moves to a block of its size once
        // its block's end is reached.
        const size_t big = seq.capacity();
        for (size_t i = 0; i <= big; ++i) {
            seq.push_back(Wide());
            seq.pop_front();
        }
        // Trimmed to a few, it moved to a small block of the heap.
        EXPECT_LT(seq.capacity() * sizeof(Wide), RVLargeBlockBytes);
        EXPECT_EQ(RVLargeBlocksMapped(), before);
        for (int i = 0; i < 2000; ++i)
            seq.push_back(Wide());
    }
    EXPECT_EQ(RVLargeBlocksMapped(), before);
}

}  // namespace
