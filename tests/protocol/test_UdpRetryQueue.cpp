#include "client/protocol/UdpRetryQueue.h"
#include "platform/TickCount.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

// Drives the tick counter by hand for one test.
class UdpRetryQueueTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        SetTickCountSource([this] { return now; });
    }
    void TearDown() override { SetTickCountSource({}); }

    // Sends everything the queue offers, the socket taking the first `accept` datagrams.
    std::vector<QByteArray> Drain(int accept = 1000)
    {
        std::vector<QByteArray> sent;
        queue.SendQueued([&](const QByteArray& data, const QByteArray&) {
            if (static_cast<int>(sent.size()) >= accept)
                return false;
            sent.push_back(data);
            return true;
        });
        return sent;
    }

    uint32_t now = 50000;
    hvcQueneData queue;
    const QByteArray addr = QByteArray::fromHex("7f0000013930");
};

}  // namespace

TEST_F(UdpRetryQueueTest, TwoFailedSendsAreRetriedInOrder)
{
    queue.Add("first", addr);
    now += 50;
    queue.Add("second", addr);
    ASSERT_EQ(queue.Count(), 2);
    EXPECT_EQ(queue.Item(0).tick, 50000u);
    EXPECT_EQ(queue.Item(0).address, addr);
    now += 70;  // 120 ms after the first
    EXPECT_EQ(Drain(), (std::vector<QByteArray>{"first", "second"}));
    EXPECT_EQ(queue.Count(), 0);
}

TEST_F(UdpRetryQueueTest, AddingTooLongAfterTheOldestDropsEverything)
{
    struct Case {
        uint32_t after;
        int count;
    } cases[] = {{100, 2}, {101, 0}};
    for (const Case& c : cases) {
        queue.Clear();
        now = 50000;
        queue.Add("old", addr);
        now += c.after;
        queue.Add("new", addr);
        EXPECT_EQ(queue.Count(), c.count) << c.after;
    }
}

TEST_F(UdpRetryQueueTest, RetryingTheOldestAt200msOrLaterClearsWithoutSending)
{
    struct Case {
        uint32_t after;
        size_t sent;
    } cases[] = {{199, 1}, {200, 0}};
    for (const Case& c : cases) {
        queue.Clear();
        now = 50000;
        queue.Add("old", addr);
        now += c.after;
        EXPECT_EQ(Drain().size(), c.sent) << c.after;
        EXPECT_EQ(queue.Count(), 0) << c.after;
    }
}

TEST_F(UdpRetryQueueTest, AFailedRetryKeepsTheQueueAndStaleNewHeadsClearIt)
{
    queue.Add("a", addr);
    queue.Add("b", addr);
    queue.Add("c", addr);
    EXPECT_TRUE(Drain(0).empty());
    EXPECT_EQ(queue.Count(), 3);
    EXPECT_EQ(Drain(1), std::vector<QByteArray>{"a"});
    EXPECT_EQ(queue.Count(), 2);
    EXPECT_EQ(queue.Item(0).data, "b");
    EXPECT_EQ(queue.Item(1).data, "c");
    EXPECT_TRUE(queue.Item(2).data.isEmpty()) << "the vacated place is emptied";
}

TEST_F(UdpRetryQueueTest, The129thIsDroppedAndThe128Stay)
{
    for (int i = 0; i < hvcQueneData::kCapacity + 1; ++i)
        queue.Add(QByteArray::number(i), addr);
    ASSERT_EQ(queue.Count(), 128);
    EXPECT_EQ(queue.Item(127).data, "127");
    EXPECT_EQ(Drain().size(), 128u);
}

TEST_F(UdpRetryQueueTest, TheCounterWrappingClearsTheQueue)
{
    now = 0xFFFFFFF0u;
    queue.Add("before", addr);
    now = 0xFFFFFFF0u + 20;  // wrapped to 4
    queue.Add("after", addr);
    EXPECT_EQ(queue.Count(), 0);
    now = 0xFFFFFFF0u;
    queue.Add("before", addr);
    now = 5;
    EXPECT_TRUE(Drain().empty());
    EXPECT_EQ(queue.Count(), 0);
}

TEST_F(UdpRetryQueueTest, ATickNearTheTopOfTheCounterIsNotTakenForOld)
{
    // Ticks just below the wrap: the age is a difference, not tick + limit (which would wrap).
    now = 0xFFFFFFA0u;
    queue.Add("a", addr);
    now += 50;
    queue.Add("b", addr);
    EXPECT_EQ(queue.Count(), 2);
    EXPECT_EQ(Drain().size(), 2u);
}

TEST_F(UdpRetryQueueTest, PopAndClearOnAnEmptyQueueDoNothing)
{
    queue.PopFront();
    queue.Clear();
    EXPECT_EQ(queue.Count(), 0);
    queue.Add("x", addr);
    queue.PopFront();
    EXPECT_EQ(queue.Count(), 0);
    EXPECT_TRUE(queue.Item(0).data.isEmpty());
}
