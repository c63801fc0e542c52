/*
 * Pins how a byte buffer reacts to requests that are smaller, larger or impossible. Both Allocate
 * and Grow keep a block that is already large enough, and Grow also carries the old bytes into a
 * bigger one. The failure test swaps the shared notice sink, so it resets the notice first and
 * restores the previous sink last.
 */
#include "Tools/LowMemoryNotice.h"
#include "Tools/MemoryBuffer.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace Tessarin::Tools;

TEST(MemoryBuffer, AllocateKeepsOrDiscards)
{
    MemoryBuffer buffer;
    EXPECT_TRUE(buffer.Allocate(0));
    EXPECT_EQ(buffer.GetData(), nullptr);
    EXPECT_EQ(buffer.GetSize(), 0u);

    ASSERT_TRUE(buffer.Allocate(8));
    std::memcpy(buffer.GetData(), "abcdefgh", 8);
    uint8_t* data = buffer.GetData();
    EXPECT_TRUE(buffer.Allocate(4));
    EXPECT_EQ(buffer.GetData(), data);
    EXPECT_EQ(buffer.GetSize(), 8u);
    ASSERT_TRUE(buffer.Allocate(16));
    EXPECT_EQ(buffer.GetSize(), 16u);
}

TEST(MemoryBuffer, GrowKeepsTheBytesAtTheStart)
{
    MemoryBuffer buffer;
    ASSERT_TRUE(buffer.Grow(4));
    std::memcpy(buffer.GetData(), "wxyz", 4);
    EXPECT_TRUE(buffer.Grow(2));
    EXPECT_EQ(buffer.GetSize(), 4u);
    ASSERT_TRUE(buffer.Grow(100));
    EXPECT_EQ(buffer.GetSize(), 100u);
    EXPECT_EQ(std::memcmp(buffer.GetData(), "wxyz", 4), 0);

    MemoryBuffer copy(buffer);
    EXPECT_EQ(copy.GetSize(), 100u);
    EXPECT_NE(copy.GetData(), buffer.GetData());
    EXPECT_EQ(std::memcmp(copy.GetData(), "wxyz", 4), 0);
    copy.FreeMemory();
    EXPECT_EQ(copy.GetData(), nullptr);
}

TEST(MemoryBuffer, AnImpossibleAllocationFailsWithTheNotice)
{
    int shown = 0;
    NoticeSink previous = SetLowMemoryNoticeSink([&](const std::string&) { ++shown; });
    ResetLowMemoryNoticeForTesting();

    MemoryBuffer buffer;
    ASSERT_TRUE(buffer.Grow(3));
    // The order matters: a failed Grow keeps the 3 bytes, while a failed Allocate leaves the
    // buffer empty.
    EXPECT_FALSE(buffer.Grow(~0ULL >> 1));
    EXPECT_EQ(buffer.GetSize(), 3u);
    EXPECT_FALSE(buffer.Allocate(~0ULL >> 1));
    EXPECT_EQ(buffer.GetSize(), 0u);
    EXPECT_EQ(shown, 1);

    // The sink captures the local counter by reference, so it must not outlive this test.
    SetLowMemoryNoticeSink(previous);
}
