// How many processors the program may run on: the ones its thread is allowed, not the machine's.
#include "platform/ProcessorInfo.h"

#include <gtest/gtest.h>

#include <thread>

#include <sched.h>

namespace {

TEST(ProcessorInfo, TheCountFollowsTheProcessorsTheThreadMayRunOn)
{
    cpu_set_t saved;
    CPU_ZERO(&saved);
    ASSERT_EQ(::sched_getaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(ProcessorCount(), CPU_COUNT(&saved));

    // Pinned to one of them, and then to two where there are two: as many as the mask holds.
    cpu_set_t narrowed;
    CPU_ZERO(&narrowed);
    int taken = 0;
    int counts[2] = {0, 0};
    for (int cpu = 0; cpu < CPU_SETSIZE && taken < 2; ++cpu) {
        if (!CPU_ISSET(cpu, &saved))
            continue;
        CPU_SET(cpu, &narrowed);
        ASSERT_EQ(::sched_setaffinity(0, sizeof narrowed, &narrowed), 0);
        counts[taken++] = ProcessorCount();
    }
    ASSERT_EQ(::sched_setaffinity(0, sizeof saved, &saved), 0);
    EXPECT_EQ(counts[0], 1);
    if (taken == 2) {
        EXPECT_EQ(counts[1], 2);
    }
    // A thread started while pinned inherits the pin and counts the same.
    if (CPU_COUNT(&saved) > 1) {
        cpu_set_t one;
        CPU_ZERO(&one);
        for (int cpu = 0; cpu < CPU_SETSIZE; ++cpu)
            if (CPU_ISSET(cpu, &saved)) {
                CPU_SET(cpu, &one);
                break;
            }
        ASSERT_EQ(::sched_setaffinity(0, sizeof one, &one), 0);
        int seen = 0;
        std::thread([&seen] { seen = ProcessorCount(); }).join();
        ASSERT_EQ(::sched_setaffinity(0, sizeof saved, &saved), 0);
        EXPECT_EQ(seen, 1);
    }
}

}  // namespace
