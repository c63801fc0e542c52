/*
 * Checks the small system helpers of Tools: clock, timer, machine queries, GUID text and the
 * library stamp. Where a result depends on the machine or the moment, a test compares it with a
 * lower bound, with the system's own answer or with a round trip. Two tests touch state beyond
 * their own variables: the affinity test narrows the calling thread and widens it again, and the
 * stamp test changes a setting of the library.
 */
#include "Tools/Clock.h"
#include "Tools/Guid.h"
#include "Tools/MachineInfo.h"
#include "Tools/PerformanceTimer.h"
#include "Tools/Version.h"

#include <gtest/gtest.h>

#include <sched.h>

using namespace Tessarin::Tools;

TEST(Clock, MillisecondsAreWallClockTime)
{
    int32_t before = GetClockMilliseconds();
    SleepMilliseconds(30);
    uint32_t elapsed = static_cast<uint32_t>(GetClockMilliseconds() - before);
    // A sleep uses no processor time; a wall clock still moves.
    EXPECT_GE(elapsed, 30u);
}

TEST(Clock, DateAndTimeNumbers)
{
    uint16_t a, b, c;
    ParseDateNumbers("20120712", a, b, c);
    EXPECT_EQ(a, 2012);
    EXPECT_EQ(b, 7);
    EXPECT_EQ(c, 12);
    // Month 13 and day 45 are not refused but clamped to 12 and 31.
    ParseDateNumbers("20121345", a, b, c);
    EXPECT_EQ(b, 12);
    EXPECT_EQ(c, 31);
    // Seven characters instead of eight give zero for all three numbers, so nothing of the
    // previous parse (12 and 31) remains.
    ParseDateNumbers("2012071", a, b, c);
    EXPECT_EQ(a + b + c, 0);
    ParseTimeNumbers("090503", a, b, c);
    EXPECT_EQ(a, 9);
    EXPECT_EQ(b, 5);
    EXPECT_EQ(c, 3);
    // Each part is clamped to its own limit: 25 to 23, 77 to 59 and 99 to 59.
    ParseTimeNumbers("257799", a, b, c);
    EXPECT_EQ(a, 23);
    EXPECT_EQ(b, 59);
    EXPECT_EQ(c, 59);

    EXPECT_EQ(GetDateText().size(), 8u);
    EXPECT_EQ(GetTimeText().size(), 6u);
    GetDateNumbers(a, b, c);
    EXPECT_GE(a, 2024);
}

TEST(PerformanceTimer, MeasuresAndStaysUnsignedWhenReversed)
{
    PerformanceTimer timer;
    EXPECT_EQ(timer.GetFrequency(), 1000000000u);
    timer.Start();
    SleepMilliseconds(5);
    timer.Stop();
    EXPECT_GE(timer.GetElapsedMilliseconds(), 5.0);

    PerformanceTimer reversed;
    reversed.Stop();
    SleepMilliseconds(1);
    reversed.Start();
    // The negative tick difference wraps as an unsigned 64-bit count: nearly 1.8e19 ticks at 1e9
    // per second is about 1.8e10 seconds.
    EXPECT_GT(reversed.GetElapsedSeconds(), 1e9);
}

TEST(MachineInfo, Queries)
{
    EXPECT_GE(GetProcessorCount(), 1);
    EXPECT_FALSE(GetUserOrComputerName(0).empty());
    EXPECT_FALSE(GetUserOrComputerName(1).empty());
    EXPECT_EQ(GetUserOrComputerName(2), "");
    EXPECT_EQ(GetOperatingSystemBits(), 64);
}

// A process bound to fewer processors (taskset, a cpuset) counts only those: a worker per processor of the
// machine would crowd the few it may use.
TEST(MachineInfo, ProcessorCountFollowsTheAffinityMask)
{
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof(allowed), &allowed), 0);
    EXPECT_EQ(GetProcessorCount(), CPU_COUNT(&allowed));
    int first = 0;
    // Processor 0 need not be in the mask, so the first allowed one is searched for.
    while (!CPU_ISSET(first, &allowed))
        ++first;
    cpu_set_t one;
    CPU_ZERO(&one);
    CPU_SET(first, &one);
    ASSERT_EQ(sched_setaffinity(0, sizeof(one), &one), 0);
    const int narrowed = GetProcessorCount();
    // The full mask is put back before the count is checked, so later tests do not run on one
    // processor.
    ASSERT_EQ(sched_setaffinity(0, sizeof(allowed), &allowed), 0);
    EXPECT_EQ(narrowed, 1);
}

TEST(MachineInfo, NextPowerOfTwo)
{
    // The smallest answer is 2, an exact power stays as it is, and above 1u << 31 the answer stops
    // there, because the next power does not fit 32 bits.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 2}, {1, 2}, {2, 2}, {3, 4}, {1025, 2048}, {1u << 30, 1u << 30}, {(1u << 30) + 1, 1u << 31},
        {0xFFFFFFFFu, 1u << 31},
    };
    for (auto [n, expected] : cases)
        EXPECT_EQ(NextPowerOfTwo(n), expected) << n;
}

TEST(Guid, FormatParseAndGenerate)
{
    Guid cleared;
    EXPECT_EQ(cleared.FormatGUID(), "00000000-0000-0000-0000-000000000000");
    Guid parsed;
    ASSERT_TRUE(parsed.Generate());
    EXPECT_FALSE(parsed == cleared);
    EXPECT_TRUE(parsed.Parse(cleared.FormatGUID()));
    EXPECT_TRUE(parsed.Equals(cleared));

    Guid value;
    value.Generate();
    std::string text = value.FormatGUID();
    EXPECT_EQ(text.size(), 36u);
    // Index 14 opens the third group (8 + 1 + 4 + 1 characters come before it), where a random
    // GUID carries its version digit.
    EXPECT_EQ(text[14], '4');
    Guid back;
    ASSERT_TRUE(back.Parse(text));
    EXPECT_TRUE(back == value);
    // A text of 35 characters is refused, and the value parsed before it stays.
    EXPECT_FALSE(back.Parse(text.substr(1)));
    EXPECT_TRUE(back == value);
}

TEST(Version, StampTexts)
{
    EXPECT_EQ(GetLibraryBuildString(), "2012.07.12.1335");
    EXPECT_EQ(GetLibraryBits(), 64);
    EXPECT_EQ(GetLibraryVersionText(), "2012.07.12.1335 LINUX x64 (" + GetLibraryConfiguration() + ")");
    // The checks of the starting stamp must come before this call; the new stamp then shows in the
    // texts.
    SetLibraryStamp(kVadrunStamp);
    EXPECT_EQ(GetLibraryBuildString(), "2012.06.29.1824");
    SetLibraryStamp(kLumivaneStamp);
    EXPECT_NE(GetLibraryCreditText().find("2012"), std::string::npos);
    EXPECT_FALSE(BreakIfDebugging() && !IsDebuggerAttached());
}
