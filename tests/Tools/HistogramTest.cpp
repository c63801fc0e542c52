/*
 * Checks how Histogram bins 16-bit samples, clamps or ignores outliers, and then averages,
 * smooths, draws and searches its bins, followed by ComputeStatistics on plain values. A histogram
 * needs Initialize with a range and a bin count before it can count. Tests then either fill it or
 * write its bins directly when only a later step matters. Filling updates bins, count and
 * extremes, while the mean is worked out by a separate ComputeMean call.
 */
#include "Tools/Histogram.h"
#include "Tools/Statistics.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

using namespace Tessarin::Math;

TEST(Histogram, FullShortRangeInOneThousandAndTwentyFourBins)
{
    Histogram h;
    h.Initialize(-32768, 32767, 1024);
    const int16_t zero = 0;
    h.Fill(&zero, 1, Histogram::ClampLow | Histogram::ClampHigh);
    // Zero lies 32768 steps above the low end, half of the range, so it falls in the first bin of
    // the upper half.
    EXPECT_EQ(h.GetBins()[512], 1);
    EXPECT_EQ(h.GetMinimum(), 0);
    EXPECT_EQ(h.GetMaximum(), 0);
    const int16_t extremes[] = {-32768, 32767};
    h.Fill(extremes, 2, 3);
    EXPECT_EQ(h.GetBins()[0], 1);
    EXPECT_EQ(h.GetBins()[1023], 1);
    EXPECT_EQ(h.GetNumberOfBins(), 1024);
}

TEST(Histogram, FlagsClampIgnoreOrPassOutOfRangeValues)
{
    struct Case {
        int16_t value;
        int flags;
        int bin;  // -1: not counted
        float minimum, maximum;  // they start at the range's other end
    };
    // Without flags an outlier goes to the nearest end bin but keeps its own value in the
    // extremes: 2000 lands in bin 9 and the maximum becomes 2000. Flags 3 pull it to 1000 first.
    // Flags 12 drop it, so the extremes keep their starting 1000 and 0.
    const Case cases[] = {
        {2000, 3, 9, 1000, 1000}, {2000, 12, -1, 1000, 0}, {2000, 0, 9, 1000, 2000}, {-5, 0, 0, -5, 0},
        {-5, 1, 0, 0, 0},         {1000, 0, 9, 1000, 1000}, {999, 0, 9, 999, 999},
    };
    for (const Case& c : cases) {
        Histogram h;
        // Bins are 100 wide; the top value 1000 would come out as bin 10 and is counted in bin 9.
        h.Initialize(0, 1000, 10);
        h.Fill(&c.value, 1, c.flags);
        // The sum over the bins shows that a value is counted once and nowhere else.
        float total = 0;
        for (float bin : h.GetBins())
            total += bin;
        EXPECT_EQ(total, c.bin < 0 ? 0 : 1) << c.value << " flags " << c.flags;
        if (c.bin >= 0) {
            EXPECT_EQ(h.GetBins()[size_t(c.bin)], 1) << c.value << " flags " << c.flags;
        }
        EXPECT_EQ(h.GetMinimum(), c.minimum) << c.value << " flags " << c.flags;
        EXPECT_EQ(h.GetMaximum(), c.maximum) << c.value << " flags " << c.flags;
    }
}

TEST(Histogram, DegenerateInputsCountNothingOrLandInBinZero)
{
    Histogram empty;
    const int16_t values[] = {1, 2, 3};
    empty.Fill(values, 3, 3);
    EXPECT_EQ(empty.GetCount(), 0);

    Histogram flatRange;
    // Equal ends give a range of zero width, which cannot be divided by; the values go to bin 0.
    flatRange.Initialize(5, 5, 4);
    flatRange.Fill(values, 3, 0);
    EXPECT_EQ(flatRange.GetBins()[0], 3);
}

TEST(Histogram, MeanIsTheSumDividedOnce)
{
    Histogram h;
    h.Initialize(0, 100, 10);
    // With no samples the mean is 0 rather than a division by zero.
    h.ComputeMean();
    EXPECT_EQ(h.GetMean(), 0);
    const int16_t values[] = {10, 20, 60};
    h.Fill(values, 3, 3);
    h.ComputeMean();
    EXPECT_FLOAT_EQ(h.GetMean(), 30);
    h.FreeMemory();
    EXPECT_EQ(h.GetNumberOfBins(), 0);
    EXPECT_EQ(h.GetCount(), 0);
}

TEST(Histogram, FillCountsCountsAsFillDoesUnderEveryFlag)
{
    const int16_t values[] = {-5, 0, 0, 500, 999, 1000, 2000, 2000, 2000};
    std::vector<uint64_t> counts(Histogram::kNumberOfValues, 0);
    // The table has one slot for each 16-bit value, shifted to start at zero: -5 is counted in
    // slot 32763.
    for (int16_t value : values)
        ++counts[size_t(value + 32768)];
    for (int flags : {0, 3, 12, 1 | 8, 2 | 4}) {
        // A fresh pair for each flag set keeps counts and extremes of one run out of the next.
        Histogram filled, counted;
        filled.Initialize(0, 1000, 10);
        counted.Initialize(0, 1000, 10);
        filled.Fill(values, 9, flags);
        counted.FillCounts(counts, flags);
        filled.ComputeMean();
        counted.ComputeMean();
        EXPECT_EQ(counted.GetBins(), filled.GetBins()) << "flags " << flags;
        EXPECT_EQ(counted.GetMinimum(), filled.GetMinimum()) << "flags " << flags;
        EXPECT_EQ(counted.GetMaximum(), filled.GetMaximum()) << "flags " << flags;
        EXPECT_EQ(counted.GetCount(), filled.GetCount()) << "flags " << flags;
        EXPECT_FLOAT_EQ(counted.GetMean(), filled.GetMean()) << "flags " << flags;
    }
}

TEST(Histogram, FillCountsKeepsCountingPastWhereFloatStepsOfOneStop)
{
    std::vector<uint64_t> counts(Histogram::kNumberOfValues, 0);
    // A float raised by one at a time sticks at 16777216, so this count is reached only if the
    // whole amount is added at once.
    counts[size_t(7 + 32768)] = (uint64_t(1) << 24) + 8;
    Histogram h;
    h.Initialize(0, 10, 10);
    h.FillCounts(counts, 3);
    EXPECT_EQ(h.GetBins()[7], 16777224.0f);
    EXPECT_EQ(h.GetCount(), 16777224);
    // Past 2^31 values the count goes on rather than wrapping negative.
    counts[size_t(3 + 32768)] = uint64_t(1) << 31;
    // Fills add up: value 7 is counted a second time, together with the 2^31 threes.
    h.FillCounts(counts, 3);
    EXPECT_EQ(h.GetCount(), 2 * 16777224 + (int64_t(1) << 31));

    Histogram wrongTable;
    wrongTable.Initialize(0, 10, 10);
    // A table without a slot for every 16-bit value is ignored.
    wrongTable.FillCounts(std::vector<uint64_t>(256, 1), 3);
    EXPECT_EQ(wrongTable.GetCount(), 0);
}

TEST(Histogram, SmoothAveragesThreeNeighbours)
{
    Histogram two;
    two.Initialize(0, 1, 2);
    EXPECT_EQ(two.Smooth(5), 2);
    Histogram h;
    h.Initialize(0, 4, 4);
    h.GetBins() = {3, 0, 0, 6};
    EXPECT_EQ(h.Smooth(1), 1);
    // Bin 1 becomes (3 + 0 + 0) / 3 = 1 and bin 2 becomes (0 + 0 + 6) / 3 = 2, both from the old
    // values. Averaging in place would use the new 1 for bin 2 and give 7 / 3.
    EXPECT_EQ(h.GetBins(), (std::vector<float>{1, 1, 2, 2}));
}

TEST(Histogram, DrawImageSizesAndBars)
{
    Tessarin::Tools::Array2D<Tessarin::Tools::ColorRgba<unsigned char>> image;
    Histogram h;
    h.Initialize(0, 9, 9);
    h.GetBins() = {0, 1, 2, 3, 4, 5, 6, 7, 8};
    h.DrawImage(image, true);
    ASSERT_EQ(image.GetWidth(), 9);
    ASSERT_EQ(image.GetHeight(), 3);
    // Row 0 is the top, bars are 255 and the background is 128. The fullest bin reaches row 0,
    // while bin 5, at five eighths of the height, stops below it.
    EXPECT_EQ(image.GetRow(2)[0].red, 255);  // every bin has its bottom pixel
    EXPECT_EQ(image.GetRow(1)[0].red, 128);
    EXPECT_EQ(image.GetRow(0)[8].red, 255);
    EXPECT_EQ(image.GetRow(0)[5].red, 128);

    Histogram three;
    three.Initialize(0, 1, 3);
    three.DrawImage(image, false);
    EXPECT_EQ(image.GetHeight(), 2);
    EXPECT_EQ(image.GetRow(0)[0].red, 128);  // a zero scale gives one-pixel bars
    Histogram none;
    none.DrawImage(image, false);
    EXPECT_EQ(image.GetWidth(), 0);
}

TEST(Histogram, FindPeaksHighestFirst)
{
    Histogram h;
    h.Initialize(0, 10, 11);
    // Both peaks have equal neighbours, so they sit exactly on bins 2 and 8; the taller one comes
    // first although it lies later.
    h.GetBins() = {0, 1, 5, 1, 0, 0, 0, 2, 9, 2, 0};
    std::vector<float> peaks;
    h.FindPeaks(peaks, 0.5f);
    ASSERT_EQ(peaks.size(), 2u);
    EXPECT_NEAR(peaks[0], 8, 1e-5f);
    EXPECT_NEAR(peaks[1], 2, 1e-5f);
    Histogram none;
    // The vector still holds two peaks, which a histogram without bins must clear.
    none.FindPeaks(peaks, 1);
    EXPECT_TRUE(peaks.empty());
}

TEST(Statistics, MinimumMaximumMeanVarianceAndDeviation)
{
    float mn, mx, mean, variance, deviation;
    ASSERT_TRUE(ComputeStatistics(std::vector<float>{2, 4, 4, 4, 5, 5, 7, 9}, mn, mx, mean, variance, deviation));
    EXPECT_EQ(mn, 2);
    EXPECT_EQ(mx, 9);
    EXPECT_EQ(mean, 5);
    // The squared distances from 5 add up to 32, and 32 / 8 is 4: the variance divides by the
    // count, not by one less.
    EXPECT_EQ(variance, 4);
    EXPECT_EQ(deviation, 2);
    const short single[] = {3};
    ASSERT_TRUE(ComputeStatistics(single, 1, mn, mx, mean, variance, deviation));
    EXPECT_EQ(mean, 3);
    EXPECT_EQ(variance, 0);
    // Empty input fails, yet the outputs are set to 0 rather than keeping the previous results.
    EXPECT_FALSE(ComputeStatistics(std::vector<short>{}, mn, mx, mean, variance, deviation));
    EXPECT_EQ(mn, 0);
    EXPECT_EQ(deviation, 0);
}
