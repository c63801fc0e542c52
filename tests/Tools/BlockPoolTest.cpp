/*
 * Takes blocks from the process-wide pool and gives them back, watching when a kept block is
 * reused and how much memory it really occupies. Take receives the wanted size by reference and
 * replaces it with the size actually handed out, and that second size is what goes back to Give.
 * The pool lives on between tests, so those that need a known state release it first.
 */
#include "Tools/BlockPool.h"
#include "Tools/HugePages.h"

#include <gtest/gtest.h>

#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <vector>

using namespace Tessarin::Tools;

TEST(BlockPool, BlocksShortOfAHugePageKeepTheSizeAskedFor)
{
    for (const size_t asked : {size_t(1), size_t(36), size_t(4096), kHugePageBytes - 1}) {
        // A copy, because Take may change it and the original is needed for the comparison.
        size_t bytes = asked;
        void* data = BlockPool::Instance().Take(bytes);
        ASSERT_NE(data, nullptr);
        EXPECT_EQ(bytes, asked);
        BlockPool::Instance().Give(data, bytes);
    }
}

TEST(BlockPool, LargeBlocksAreWholeHugePagesOnAHugePage)
{
    size_t bytes = 3 * kHugePageBytes + 1;
    void* data = BlockPool::Instance().Take(bytes);
    ASSERT_NE(data, nullptr);
    // One byte past three huge pages rounds up to a fourth.
    EXPECT_EQ(bytes, 4 * kHugePageBytes);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(data) % kHugePageBytes, 0u);
    BlockPool::Instance().Give(data, bytes);
}

TEST(BlockPool, AKeptBlockServesRequestsOfUpToTwiceItsSizeOnly)
{
    size_t large = 32 * kHugePageBytes;
    void* kept = BlockPool::Instance().Take(large);
    ASSERT_NE(kept, nullptr);
    BlockPool::Instance().Give(kept, large);

    // The kept block is sixteen times this size, far over the limit of twice, so another block
    // must come.
    size_t small = 2 * kHugePageBytes;
    void* fresh = BlockPool::Instance().Take(small);
    EXPECT_NE(fresh, kept);
    // Bounded rather than exact, since a block left by an earlier test may serve the request.
    EXPECT_LE(small, 4 * kHugePageBytes);

    // Exactly half of the kept block, the smallest request it still serves; the size then reports
    // the whole block.
    size_t half = 16 * kHugePageBytes;
    void* reused = BlockPool::Instance().Take(half);
    EXPECT_EQ(reused, kept);
    EXPECT_EQ(half, large);
    BlockPool::Instance().Give(fresh, small);
    BlockPool::Instance().Give(reused, half);
}

namespace {

// How many of the pages of [data, data + bytes) are resident.
size_t ResidentPages(const void* data, size_t bytes)
{
    // The start address must be page-aligned for mincore; the byte count is rounded up to whole
    // pages.
    const size_t page = size_t(sysconf(_SC_PAGESIZE));
    std::vector<unsigned char> resident((bytes + page - 1) / page);
    if (mincore(const_cast<void*>(data), bytes, resident.data()) != 0)
        return size_t(-1);
    size_t count = 0;
    for (const unsigned char flags : resident)
        count += flags & 1;
    return count;
}

}  // namespace

// A result that keeps a reused block for long (an octree's items) holds only the pages it asked for.
TEST(BlockPool, AKeptBlockServingASmallerRequestGivesBackThePagesPastIt)
{
    BlockPool::Instance().Release();
    size_t large = 8 * kHugePageBytes;
    char* kept = static_cast<char*>(BlockPool::Instance().Take(large));
    ASSERT_NE(kept, nullptr);
    // Writing to each page makes the whole block resident, so pages missing later were given back
    // by the pool.
    std::memset(kept, 0x5a, large);
    BlockPool::Instance().Give(kept, large);

    // Rounds up to five huge pages, and eight is within twice that, so the kept block is reused
    // whole.
    size_t asked = 5 * kHugePageBytes - 100;
    char* reused = static_cast<char*>(BlockPool::Instance().Take(asked));
    ASSERT_EQ(reused, kept);
    EXPECT_EQ(asked, large);
    const size_t used = 5 * kHugePageBytes;
    EXPECT_EQ(ResidentPages(reused + used, large - used), 0u);
    EXPECT_EQ(ResidentPages(reused, used), used / size_t(sysconf(_SC_PAGESIZE)));
    // The pages in use are not cleared on reuse, so the old bytes are still there.
    EXPECT_EQ(reused[used - 1], 0x5a);
    // The whole block is still the taker's to write.
    std::memset(reused, 0x33, large);
    EXPECT_EQ(reused[large - 1], 0x33);
    BlockPool::Instance().Give(reused, large);
    BlockPool::Instance().Release();
}

TEST(BlockPool, AReleaseFreesEveryKeptBlockAndLaterBlocksAreKeptAgain)
{
    size_t bytes = 4 * kHugePageBytes;
    void* data = BlockPool::Instance().Take(bytes);
    ASSERT_NE(data, nullptr);
    BlockPool::Instance().Give(data, bytes);
    // At least, not exactly: earlier tests may have left blocks of their own. After the release
    // below the amount is exact.
    EXPECT_GE(BlockPool::Instance().GetKeptBytes(), bytes);

    BlockPool::Instance().Release();
    EXPECT_EQ(BlockPool::Instance().GetKeptBytes(), 0u);

    data = BlockPool::Instance().Take(bytes);
    ASSERT_NE(data, nullptr);
    BlockPool::Instance().Give(data, bytes);
    EXPECT_EQ(BlockPool::Instance().GetKeptBytes(), bytes);
    BlockPool::Instance().Release();
}
