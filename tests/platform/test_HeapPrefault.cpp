// The heap's pages faulted in ahead stay with the C library for the allocations that follow. Each
// case runs in a fresh process: what the heap holds depends on everything allocated before.
#include "platform/HeapPrefault.h"

#include <QByteArray>
#include <QtGlobal>

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

#include <malloc.h>
#include <sys/resource.h>

namespace {

long minorFaults()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

constexpr std::size_t Piece = 64 * 1024;

// Allocates `bytes` in small blocks, as a program's start does, and ends with the number of pages
// the system had to fault in meanwhile (at most 250).
[[noreturn]] void allocateAfterPrefault(std::size_t prefault, std::size_t bytes)
{
    PrefaultHeap(prefault);
    std::vector<void*> blocks;
    blocks.reserve(bytes / 200 + 1);
    const long before = minorFaults();
    for (std::size_t done = 0; done < bytes; done += 200) {
        char* block = static_cast<char*>(std::malloc(200));
        block[0] = 1;
        blocks.push_back(block);
    }
    const long faults = minorFaults() - before;
    std::_Exit(faults < 250 ? int(faults) : 250);
}

// Ends with the heap's growth in units (rounded down, at most 250), or with 251 when the heap
// holds less free space than it grew by, less one piece: the pieces were handed back.
[[noreturn]] void heapGrowth(std::size_t prefault, std::size_t unit)
{
    const struct mallinfo2 before = ::mallinfo2();
    PrefaultHeap(prefault);
    const struct mallinfo2 after = ::mallinfo2();
    const std::size_t grown = after.arena - before.arena;
    if (after.fordblks + Piece < grown)
        std::_Exit(251);
    std::_Exit(grown / unit < 250 ? int(grown / unit) : 250);
}

int exitCodeOf(void (*run)(std::size_t, std::size_t), std::size_t a, std::size_t b)
{
    int code = -1;
    EXPECT_EXIT({ run(a, b); }, [&code](int status) {
        code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return true;
    }, "");
    return code;
}

class HeapPrefault : public ::testing::Test {
protected:
    void SetUp() override
    {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the sanitizer's allocator keeps freed blocks in quarantine, so nothing is "
                        "faulted in ahead under it";
#endif
        GTEST_FLAG_SET(death_test_style, "threadsafe");
    }
};

TEST_F(HeapPrefault, WhatFollowsFindsItsPagesInPlace)
{
    // 800 KB of small blocks is 200 pages. Without the prefault nearly every one of them is a
    // fault; after it, only the bookkeeping of the test's own list faults.
    const int without = exitCodeOf(allocateAfterPrefault, 0, 800 * 1024);
    const int with = exitCodeOf(allocateAfterPrefault, 1024 * 1024, 800 * 1024);
    EXPECT_GE(without, 150);
    EXPECT_LE(with, 20);
}

TEST_F(HeapPrefault, TheFreedPiecesStayWithTheHeap)
{
    // {asked for, unit, growth in units}: less than one piece asks for nothing; a piece more
    // than asked for is allocated, and of it only a small block stays.
    constexpr std::size_t MB = 1024 * 1024;
    const struct {
        std::size_t bytes;
        std::size_t unit;
        int lowest;
        int highest;
    } cases[] = {
        {0, Piece, 0, 0},
        {Piece - 1, Piece, 0, 0},
        {Piece, Piece, 1, 2},
        {16 * Piece, Piece, 16, 17},
        // Far more than a start needs is held to 256 pieces (16 MB).
        {std::size_t(1) << 40, MB, 16, 16},
    };
    // The same where the allocator keeps no caches of small freed blocks: a freed block then joins
    // its neighbours at once, and only a block still allocated keeps the pieces from the free end.
    const char* const tunings[] = {nullptr, "glibc.malloc.tcache_count=0:glibc.malloc.mxfast=0"};
    const QByteArray before = qgetenv("GLIBC_TUNABLES");
    for (const char* tuning : tunings) {
        // A death test's child is this program started again: it reads the tuning as it starts.
        if (tuning)
            qputenv("GLIBC_TUNABLES", tuning);
        for (const auto& c : cases) {
            SCOPED_TRACE(testing::Message() << c.bytes << " " << (tuning ? tuning : "default"));
            const int units = exitCodeOf(heapGrowth, c.bytes, c.unit);
            EXPECT_GE(units, c.lowest);
            EXPECT_LE(units, c.highest);
        }
    }
    if (before.isNull())
        qunsetenv("GLIBC_TUNABLES");
    else
        qputenv("GLIBC_TUNABLES", before);
}

}  // namespace
