/*
 * Checks the minimum, maximum, mean, variance and deviation computed over a byte array, and the
 * false result with zeroed outputs when the count is 0.
 */
#include "GL/ByteStatistics.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

using Tessarin::GL::ComputeByteStatistics;

TEST(ByteStatistics, GivesThePopulationFiguresOfTheBytes)
{
    // The variance divides by the count, not by one less: 1, 2, 3, 4 have squared deviations
    // summing to 5, and 5 / 4 is 1.25.
    struct Case {
        std::vector<unsigned char> bytes;
        float minimum, maximum, mean, variance, deviation;
    } cases[] = {
        {{1, 2, 3, 4}, 1, 4, 2.5f, 1.25f, std::sqrt(1.25f)},
        {{7}, 7, 7, 7, 0, 0},
        {{0, 255}, 0, 255, 127.5f, 127.5f * 127.5f, 127.5f},
    };
    for (const Case& c : cases) {
        float minimum = -1, maximum = -1, mean = -1, variance = -1, deviation = -1;
        ASSERT_TRUE(ComputeByteStatistics(c.bytes.data(), int32_t(c.bytes.size()), minimum, maximum, mean, variance,
                                          deviation));
        EXPECT_FLOAT_EQ(minimum, c.minimum);
        EXPECT_FLOAT_EQ(maximum, c.maximum);
        EXPECT_FLOAT_EQ(mean, c.mean);
        EXPECT_FLOAT_EQ(variance, c.variance);
        EXPECT_FLOAT_EQ(deviation, c.deviation);
    }
    EXPECT_NEAR(std::sqrt(1.25f), 1.118f, 1e-3f);
}

TEST(ByteStatistics, NoBytesGiveFalseAndZeros)
{
    const unsigned char byte = 9;
    // Starting at -1 shows that the call itself writes the zeros rather than leaving the outputs
    // alone.
    float minimum = -1, maximum = -1, mean = -1, variance = -1, deviation = -1;
    EXPECT_FALSE(ComputeByteStatistics(&byte, 0, minimum, maximum, mean, variance, deviation));
    for (float output : {minimum, maximum, mean, variance, deviation})
        EXPECT_EQ(output, 0.0f);
}
