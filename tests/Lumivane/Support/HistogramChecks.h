/*
 * Compares two histograms property by property with non-fatal gtest expectations, so one call
 * reports every difference and the calling test carries on.
 */
#pragma once

#include "Tools/Histogram.h"

#include <gtest/gtest.h>

namespace LumivaneTest {

// Bins, range, observed extremes and count alike.
inline void ExpectSameHistogram(const Tessarin::Math::Histogram& actual, const Tessarin::Math::Histogram& expected)
{
    EXPECT_EQ(actual.GetBins(), expected.GetBins());
    // Equality is exact, with no tolerance, so limits that differ only by rounding fail.
    EXPECT_EQ(actual.GetLow(), expected.GetLow());
    EXPECT_EQ(actual.GetHigh(), expected.GetHigh());
    EXPECT_EQ(actual.GetMinimum(), expected.GetMinimum());
    EXPECT_EQ(actual.GetMaximum(), expected.GetMaximum());
    EXPECT_EQ(actual.GetCount(), expected.GetCount());
}

}  // namespace LumivaneTest
