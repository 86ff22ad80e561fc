// The font configuration's early reading takes a thread of its own only where the program may run
// on a second processor. Each case runs in a fresh process: the reading starts once per program.
#include "platform/FontConfigWarmUp.h"
#include "platform/ProcessorInfo.h"

#include <gtest/gtest.h>

#include <cstdlib>

#include <sched.h>

namespace {

// Pins the process to the first count processors it may use, starts the reading and ends with 1
// when a reading thread was left to join, 0 when none was, 2 when there are fewer processors.
[[noreturn]] void startPinnedTo(int count)
{
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    if (::sched_getaffinity(0, sizeof allowed, &allowed) != 0 || CPU_COUNT(&allowed) < count)
        std::_Exit(2);
    cpu_set_t some;
    CPU_ZERO(&some);
    for (int cpu = 0, taken = 0; cpu < CPU_SETSIZE && taken < count; ++cpu)
        if (CPU_ISSET(cpu, &allowed)) {
            CPU_SET(cpu, &some);
            ++taken;
        }
    if (::sched_setaffinity(0, sizeof some, &some) != 0 || ProcessorCount() != count)
        std::_Exit(2);
    StartFontConfigWarmUp();
    const bool pending = FontConfigWarmUpPending();
    FinishFontConfigWarmUp();
    std::_Exit(pending ? 1 : 0);
}

TEST(FontConfigWarmUpDeathTest, OneProcessorStartsNoThreadAndTwoDo)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(startPinnedTo(1), ::testing::ExitedWithCode(0), "");
    cpu_set_t allowed;
    CPU_ZERO(&allowed);
    ASSERT_EQ(::sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 2)
        GTEST_SKIP() << "one processor only: the two-processor case cannot run here";
    EXPECT_EXIT(startPinnedTo(2), ::testing::ExitedWithCode(1), "");
}

}  // namespace
