#pragma once
// Waits on another thread of a test, each with a deadline.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace testthreads {

// Waits until the flag is set, at most ms; true when it was set in time.
inline bool WaitForFlag(const std::atomic<bool>& flag, int ms)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    while (!flag.load()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return flag.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Joins a thread whose last step sets done, waiting at most ms for it. A thread still running
// then is stuck in the code under test; it still uses the test's memory, so the program stops
// here with the message rather than hang or go on over memory in use.
inline void JoinWithin(std::thread& thread, const std::atomic<bool>& done, int ms, const char* what)
{
    if (!WaitForFlag(done, ms)) {
        std::fprintf(stderr, "%s did not end within %d ms: stopping the test program\n", what, ms);
        std::fflush(stderr);
        std::abort();
    }
    thread.join();
}

}  // namespace testthreads
