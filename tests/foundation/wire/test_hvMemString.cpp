/*
 * Checks a byte queue that appends at the back and consumes from the front of one block of memory.
 * Reserve sets the block size and the multiplier, which decide how far the capacity grows, when
 * the remaining bytes move to the front and what size an emptied queue returns to. Fixed cases pin
 * down the exact capacities, and a long random run then compares the content with a plain
 * QByteArray.
 */
#include "client/foundation/wire/hvMemString.h"

#include <QList>
#include <QRandomGenerator>
#include <gtest/gtest.h>

namespace {
// Data() already points past the consumed bytes, so Offset() must not be added again.
QByteArray Queued(const hvMemString& m) { return QByteArray(m.Data(), m.Used()); }
QByteArray Bytes(int n, char first = 'a')
{
    // The letters repeat every 26 bytes, so content that is shifted by a few places or joined
    // wrongly does not compare equal.
    QByteArray b(n, '\0');
    for (int i = 0; i < n; ++i)
        b[i] = char(first + i % 26);
    return b;
}
} // namespace

TEST(hvMemString, GrowsInStepsOfBlockTimesMultiplier)
{
    struct Case {
        int block, multiplier;
        QList<int> appends;
        int capacity;
    };
    // The capacity starts at one block and grows by block * multiplier until the data fits with a
    // byte to spare: for 55 bytes it goes 10, 30, 50, 70.
    const Case cases[] = {
        {10, 2, {10}, 30},     // 10 is not more than 0 + 0 + 10: one step of 20
        {10, 2, {9}, 10},      // one spare byte stays
        {10, 2, {9, 1}, 30},
        {10, 2, {55}, 70},
        {10, 2, {0}, 10},
        {50000, 10, {1}, 50000},
        {50000, 10, {50000}, 550000},
    };
    for (const Case& c : cases) {
        hvMemString m;
        m.Reserve(c.block, c.multiplier);
        EXPECT_EQ(m.Capacity(), c.block);
        QByteArray all;
        for (int n : c.appends) {
            const QByteArray b = Bytes(n);
            m.Append(b);
            all += b;
        }
        EXPECT_EQ(m.Capacity(), c.capacity);
        EXPECT_EQ(Queued(m), all);
        EXPECT_LT(m.Offset() + m.Used(), m.Capacity());
    }
}

TEST(hvMemString, ConsumeCompactsAndShrinks)
{
    hvMemString m;
    m.Reserve(10, 2);
    m.Append(Bytes(25));
    ASSERT_EQ(m.Capacity(), 30);
    // The move happens only once the offset exceeds block * multiplier, here 20. The shrink then
    // takes off a single block of 10, from 30 to 20.
    m.Consume(21);
    EXPECT_EQ(m.Offset(), 0) << "21 exceeds 20: the 4 remaining bytes move to the front";
    EXPECT_EQ(m.Used(), 4);
    EXPECT_EQ(m.Capacity(), 20) << "spare 26, then 16";
    EXPECT_EQ(Queued(m), Bytes(25).mid(21));

    // Under the threshold only the offset moves.
    hvMemString n;
    n.Reserve(10, 2);
    n.Append(Bytes(25));
    n.Consume(5);
    EXPECT_EQ(n.Offset(), 5);
    EXPECT_EQ(n.Used(), 20);
    EXPECT_EQ(n.Capacity(), 30);
    n.Consume(0);
    EXPECT_EQ(Queued(n), Bytes(25).mid(5));
    n.Consume(-3);
    EXPECT_EQ(n.Used(), 20) << "a negative count drops nothing";

    // All or more empties the queue and goes back to one block.
    for (qint64 take : {qint64(20), qint64(1000)}) {
        // The loop takes exactly the 20 queued bytes and then far more than that; both must end in
        // the same state.
        hvMemString e;
        e.Reserve(10, 2);
        e.Append(Bytes(20));
        e.Consume(take);
        EXPECT_EQ(e.Used(), 0);
        EXPECT_EQ(e.Offset(), 0);
        EXPECT_EQ(e.Capacity(), 10);
    }
}

TEST(hvMemString, ClearAndUnreservedUse)
{
    hvMemString m;
    m.Reserve(16, 4);
    m.Append(Bytes(500));
    m.Clear();
    EXPECT_EQ(m.Used(), 0);
    EXPECT_EQ(m.Capacity(), 16);
    m.Append("xyz");
    EXPECT_EQ(Queued(m), "xyz");

    // Used before Reserve (or with nonsense sizes) it still queues correctly.
    hvMemString raw;
    raw.Append("hello");
    EXPECT_EQ(Queued(raw), "hello");
    raw.Consume(2);
    EXPECT_EQ(Queued(raw), "llo");
    hvMemString odd;
    odd.Reserve(0, -5);
    odd.Append(Bytes(100));
    odd.Consume(99);
    EXPECT_EQ(Queued(odd), Bytes(100).right(1));
}

// A model check: random appends and consumes against a plain byte string, with the invariants
// checked after every step.
TEST(hvMemString, BehavesLikeAQueue)
{
    QRandomGenerator random(77);
    hvMemString m;
    m.Reserve(64, 3);
    QByteArray model;
    for (int step = 0; step < 5000; ++step) {
        if (random.bounded(2) == 0) {
            const QByteArray b = Bytes(random.bounded(300), char('a' + step % 26));
            m.Append(b);
            model += b;
        } else {
            const int n = random.bounded(400);
            m.Consume(n);
            // Consume may be asked for more than is queued, so the model drops at most what it
            // holds.
            model.remove(0, qMin<qsizetype>(n, model.size()));
        }
        ASSERT_EQ(Queued(m), model);
        ASSERT_LE(m.Offset() + m.Used(), m.Capacity());
        // Growth adds 192 and shrinking takes whole blocks, so the capacity stays a multiple of
        // 64.
        ASSERT_EQ(m.Capacity() % 64, 0);
    }
}
