/*
 * Pins how samples change their value between 8-bit, 16-bit and colour kinds, and when a
 * conversion writes nothing. The raw-pointer form trusts the caller's count, while the array form
 * compares sizes first and reports a mismatch.
 */
#include "Tools/ConvertSamples.h"
#include "Tools/TiffStackFile.h"

#include <gtest/gtest.h>

using namespace Tessarin::Tools;

TEST(ConvertSamples, OffsetsAndClampsBetweenKinds)
{
    // The starting 7 is none of the expected results, so a sample left unwritten would show.
    unsigned short u16[2] = {7, 7};
    short s16[2] = {7, 7};
    const unsigned char u8[] = {0, 255};
    const signed char s8[] = {-128, -1};
    // An 8-bit unsigned image keeps its values in a signed volume, which holds them all.
    ConvertSamples(u8, s16, 2);
    EXPECT_EQ(s16[0], 0);
    EXPECT_EQ(s16[1], 255);
    ConvertSamples(u8, u16, 2);
    EXPECT_EQ(u16[1], 255);
    // Signed to unsigned adds half the source's range, which keeps the order of values: -128 + 128
    // = 0 and -1 + 128 = 127. From short the offset is 32768, so -1 becomes 32767.
    ConvertSamples(s8, u16, 2);
    EXPECT_EQ(u16[0], 0);
    EXPECT_EQ(u16[1], 127);
    ConvertSamples(s8, s16, 2);
    EXPECT_EQ(s16[1], -1);
    const short wide[] = {-32768, -1};
    ConvertSamples(wide, u16, 2);
    EXPECT_EQ(u16[0], 0);
    EXPECT_EQ(u16[1], 32767);
    const unsigned short high[] = {65535, 0};
    ConvertSamples(high, s16, 2);
    EXPECT_EQ(s16[0], 32767);
    EXPECT_EQ(s16[1], -32768);
}

TEST(ConvertSamples, ColourMeansTruncateTowardZero)
{
    // The first mean is 2 / 3 and becomes 0, not 1; the second is 180 / 3 = 60.
    const RGB_Base<unsigned char> rgb[] = {{1, 1, 0}, {30, 60, 90}};
    unsigned short u16[2] = {};
    short s16[2] = {};
    ConvertSamples(rgb, u16, 2);
    ConvertSamples(rgb, s16, 2);
    EXPECT_EQ(u16[0], 0);
    EXPECT_EQ(s16[0], 0);
    EXPECT_EQ(u16[1], 60);
    EXPECT_EQ(s16[1], 60);
    // Alpha 0 gives 0 whatever the colour, and alpha 255 keeps the mean.
    const RGBA_Base<unsigned char> rgba[] = {{255, 255, 255, 0}, {255, 255, 255, 255}, {30, 60, 90, 0}};
    unsigned short a16[3] = {};
    short b16[3] = {};
    ConvertSamples(rgba, a16, 3);
    ConvertSamples(rgba, b16, 3);
    EXPECT_EQ(a16[0], 0);
    EXPECT_EQ(a16[1], 255);
    EXPECT_EQ(b16[1], 255);
    EXPECT_EQ(b16[2], 0);
}

TEST(ConvertSamples, CountZeroWritesNothing)
{
    const unsigned char u8[] = {9};
    short s16[1] = {1234};
    ConvertSamples(u8, s16, 0);
    // A negative count is treated like zero.
    ConvertSamples(u8, s16, -3);
    EXPECT_EQ(s16[0], 1234);
}

TEST(ConvertSamples, ArraysOfDifferentSizesAreLeftAlone)
{
    Array2D<unsigned char> source;
    source.Allocate(3, 2);
    source.Fill(200);
    Array2D<short> destination;
    destination.Allocate(3, 1);
    destination.Fill(5);
    EXPECT_FALSE(ConvertArray2D(source, destination));
    EXPECT_EQ(destination[0][2], 5);
    destination.Allocate(3, 2);
    ASSERT_TRUE(ConvertArray2D(source, destination));
    EXPECT_EQ(destination[1][2], 200);
}
