#include "Tools/BlockPool.h"
#include "Tools/HugePages.h"

#include <gtest/gtest.h>

#include <cstdint>

using namespace Tessarin::Tools;

TEST(BlockPool, BlocksShortOfAHugePageKeepTheSizeAskedFor)
{
    for (const size_t asked : {size_t(1), size_t(36), size_t(4096), kHugePageBytes - 1}) {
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

    size_t small = 2 * kHugePageBytes;
    void* fresh = BlockPool::Instance().Take(small);
    EXPECT_NE(fresh, kept);
    EXPECT_LE(small, 4 * kHugePageBytes);

    size_t half = 16 * kHugePageBytes;
    void* reused = BlockPool::Instance().Take(half);
    EXPECT_EQ(reused, kept);
    EXPECT_EQ(half, large);
    BlockPool::Instance().Give(fresh, small);
    BlockPool::Instance().Give(reused, half);
}

TEST(BlockPool, AReleaseFreesEveryKeptBlockAndLaterBlocksAreKeptAgain)
{
    size_t bytes = 4 * kHugePageBytes;
    void* data = BlockPool::Instance().Take(bytes);
    ASSERT_NE(data, nullptr);
    BlockPool::Instance().Give(data, bytes);
    EXPECT_GE(BlockPool::Instance().GetKeptBytes(), bytes);

    BlockPool::Instance().Release();
    EXPECT_EQ(BlockPool::Instance().GetKeptBytes(), 0u);

    data = BlockPool::Instance().Take(bytes);
    ASSERT_NE(data, nullptr);
    BlockPool::Instance().Give(data, bytes);
    EXPECT_EQ(BlockPool::Instance().GetKeptBytes(), bytes);
    BlockPool::Instance().Release();
}
