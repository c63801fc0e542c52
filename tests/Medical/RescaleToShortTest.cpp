// The modality rescale to signed 16 bits: rounding to nearest with halves upward, limits, every sample type.
#include "Medical/Dicom/RescaleToShort.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <limits>
#include <vector>

using Tessarin::Medical::RescaleToShort;
using Tessarin::Medical::RescaleToShortInPlace;
using Tessarin::Tools::Array1D;

namespace {

template <typename T>
int16_t RescaleOne(T sample, float slope, float intercept)
{
    Array1D<T> source;
    source.Attach(&sample, 1);
    int16_t target = 12345;
    RescaleToShort(&target, 1, source, slope, intercept);
    return target;
}

}  // namespace

TEST(RescaleToShort, RoundsAndLimits)
{
    struct Case {
        double sample;
        float slope, intercept;
        int expected;
    } cases[] = {
        {1000, 2, -1024, 976},    {40000, 2, -1024, 32767}, {0, 1, -1.7f, -2},    {0, 1, -1024, -1024},
        {3, 0.5f, 0, 2},          {-3, 0.5f, 0, -1},        {0, 1, -40000, -32768}, {65535, 1, 0, 32767},
        {0, 1, -0.2f, 0},         {0, 1, -0.5f, 0},         {7, 1, 0, 7},          {1, 1, 2.4999f, 3},
        {1, 1, 1.5f, 3},          {-32768, 1, -1, -32768},
    };
    for (const Case& c : cases) {
        if (c.sample >= 0 && c.sample <= 65535) {
            EXPECT_EQ(RescaleOne<uint16_t>(uint16_t(c.sample), c.slope, c.intercept), c.expected)
                << c.sample << " x " << c.slope << " + " << c.intercept;
        }
        if (c.sample >= -32768 && c.sample <= 32767) {
            EXPECT_EQ(RescaleOne<int16_t>(int16_t(c.sample), c.slope, c.intercept), c.expected)
                << c.sample << " x " << c.slope << " + " << c.intercept;
        }
    }
    EXPECT_EQ(RescaleOne<uint8_t>(255, 2, 0), 510);
    EXPECT_EQ(RescaleOne<int8_t>(int8_t(-1), 1, 0), -1);
    EXPECT_EQ(RescaleOne<int8_t>(int8_t(-128), 0.5f, 0.25f), -64);
    EXPECT_EQ(RescaleOne<uint16_t>(5, std::numeric_limits<float>::quiet_NaN(), 0), -32768);
}

TEST(RescaleToShort, CountZeroWritesNothingAndCountBoundsTheWrite)
{
    uint16_t samples[4] = {1, 2, 3, 4};
    Array1D<uint16_t> source;
    source.Attach(samples, 4);
    int16_t target[4] = {-9, -9, -9, -9};
    RescaleToShort(target, 0, source, 1, 0);
    EXPECT_EQ(target[0], -9);
    RescaleToShort(target, 3, source, 1, 10);
    EXPECT_EQ(target[0], 11);
    EXPECT_EQ(target[2], 13);
    EXPECT_EQ(target[3], -9);
}

// Whole rows take the blocked or vector form, out of place and in place, and a run as long as a volume's pieces
// the form that stores past the cache, from a target not on a vector's boundary; every sample must come out as it
// does alone, limits included, on both sides of the offsets that one 16-bit saturating addition can take.
TEST(RescaleToShort, RowsAnswerAsSingleSamples)
{
    for (const int count : {75, 16384 + 37}) {
        SCOPED_TRACE(count);
        std::vector<uint16_t> unsignedRow(static_cast<size_t>(count));
        std::vector<int16_t> signedRow(static_cast<size_t>(count));
        for (int i = 0; i < count; ++i) {
            unsignedRow[size_t(i)] = uint16_t(i * 883 + (i % 3 == 0 ? 65535 - 3 * i : 0));
            signedRow[size_t(i)] = int16_t(unsignedRow[size_t(i)]);
        }
        Array1D<uint16_t> unsignedSource;
        unsignedSource.Attach(unsignedRow.data(), count);
        Array1D<int16_t> signedSource;
        signedSource.Attach(signedRow.data(), count);
        for (const float intercept : {-1024.0f, 0.0f, 30000.0f, -40000.0f, -65536.0f, -65537.0f, -1.0f, 1.0f,
                                      32767.0f, 32768.0f, -32768.0f, -32769.0f, 2.5f}) {
            // One sample before the target and one after it stay as they were.
            std::vector<int16_t> unsignedOut(size_t(count) + 2, -9), signedOut(size_t(count) + 2, -9);
            int16_t* fromUnsigned = unsignedOut.data() + 1;
            int16_t* fromSigned = signedOut.data() + 1;
            RescaleToShort(fromUnsigned, count, unsignedSource, 1, intercept);
            RescaleToShort(fromSigned, count, signedSource, 1, intercept);
            for (int i = 0; i < count; ++i) {
                ASSERT_EQ(fromUnsigned[i], RescaleOne<uint16_t>(unsignedRow[size_t(i)], 1, intercept))
                    << i << " " << intercept;
                ASSERT_EQ(fromSigned[i], RescaleOne<int16_t>(signedRow[size_t(i)], 1, intercept))
                    << i << " " << intercept;
            }
            EXPECT_EQ(unsignedOut.front(), -9);
            EXPECT_EQ(unsignedOut.back(), -9);
            EXPECT_EQ(signedOut.front(), -9);
            EXPECT_EQ(signedOut.back(), -9);
            std::vector<int16_t> inPlaceUnsigned(unsignedRow.begin(), unsignedRow.end());
            std::vector<int16_t> inPlaceSigned(signedRow.begin(), signedRow.end());
            RescaleToShortInPlace(inPlaceUnsigned.data(), count, false, 1, intercept);
            RescaleToShortInPlace(inPlaceSigned.data(), count, true, 1, intercept);
            EXPECT_TRUE(std::equal(fromUnsigned, fromUnsigned + count, inPlaceUnsigned.begin())) << intercept;
            EXPECT_TRUE(std::equal(fromSigned, fromSigned + count, inPlaceSigned.begin())) << intercept;
        }
    }
}
