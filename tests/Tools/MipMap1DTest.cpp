/*
 * Builds pyramids over one-dimensional colour tables and checks every level's padded and valid
 * size, its values and what a refused call leaves behind. A range is copied into level 0, padded
 * to a power of two, and each further level halves the one before. The shared fixture injects
 * allocation failures and counts the notices.
 */
#include "Tools/MipMap1D.h"

#include "MipMapTesting.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tessarin::Tools;
using namespace MipMapTesting;
using Colour = ColorRgba<float>;

namespace {

// Red carries the test values. Green is the same in every element, so any reduction must leave it
// at 0.25.
Array1D<Colour> Table(std::vector<float> reds)
{
    Array1D<Colour> table;
    table.Allocate(int(reds.size()));
    for (size_t i = 0; i < reds.size(); ++i)
        table[int(i)] = Colour(reds[i], 0.25f, 1.0f, 1.0f);
    return table;
}

Colour Element(const MipMap1D& map, int level, int i)
{
    // A one-dimensional level has a single row, whose bytes are read as colours; the index may
    // reach into the padding.
    return reinterpret_cast<const Colour*>(map.GetLevelBuffer(level)->GetRow(0).GetData())[i];
}

class MipMap1DTest : public MipMapFixture {};

}  // namespace

TEST_F(MipMap1DTest, LevelsHalveThePaddedRange)
{
    const Array1D<Colour> table = Table({0, 1, 2, 3, 4, 5, 6});
    MipMap1D map;
    // The range starts at 1 and has 5 elements, padded to 8. The valid count goes 5, 2, 1, 1,
    // rounding down but never below one.
    ASSERT_TRUE(map.SetData(table, Box1D<int>(1, 5), 1, -1, Quiet(), true).IsTrue());
    EXPECT_EQ(Shapes(map), (std::vector<LevelShape>{
                               {8, 0, 0, 5, 0, 0}, {4, 0, 0, 2, 0, 0}, {2, 0, 0, 1, 0, 0}, {1, 0, 0, 1, 0, 0}}));
    const std::vector<int64_t> bytes{128, 64, 32, 16};
    for (int level = 0; level < 4; ++level)
        EXPECT_EQ(map.GetLevelBuffer(level)->GetSizeInBytes(), bytes[size_t(level)]);
    EXPECT_TRUE(map.IsComplete());
    std::vector<float> reds;
    for (int i = 0; i < 8; ++i)
        reds.push_back(Element(map, 0, i).red);
    EXPECT_EQ(reds, (std::vector<float>{1, 2, 3, 4, 5, 5, 5, 5}));
    // Replicated padding takes part in the averages: level 1 is 1.5, 3.5, 5, 5, level 2 is 2.5, 5
    // and level 3 is 3.75.
    EXPECT_FLOAT_EQ(Element(map, 1, 3).red, 5.0f);
    EXPECT_FLOAT_EQ(Element(map, 3, 0).red, 3.75f);
}

TEST_F(MipMap1DTest, OneElementPadsToTwo)
{
    const Array1D<Colour> table = Table({0.5f, 0.75f});
    for (bool replicate : {true, false}) {
        MipMap1D map;
        ASSERT_TRUE(map.SetData(table, Box1D<int>(1, 1), 1, -1, Quiet(), replicate).IsTrue());
        ASSERT_EQ(map.GetNumberOfLevels(), 2);
        EXPECT_FLOAT_EQ(Element(map, 0, 0).red, 0.75f);
        EXPECT_TRUE(Element(map, 0, 1) == (replicate ? Element(map, 0, 0) : Colour()));
    }
}

TEST_F(MipMap1DTest, ReductionsDoNotRound)
{
    const Array1D<Colour> table = Table({0.0f, 1.0f});
    // Mode 1 gives the mean, mode 2 the midpoint of mean and minimum, mode 3 the midpoint of mean
    // and maximum.
    const std::vector<float> expected{0.5f, 0.25f, 0.75f};
    for (int mode = 1; mode <= 3; ++mode) {
        MipMap1D map;
        ASSERT_TRUE(map.SetData(table, Box1D<int>(0, 2), mode, -1, Quiet(), true).IsTrue());
        EXPECT_FLOAT_EQ(Element(map, 1, 0).red, expected[size_t(mode - 1)]) << "mode " << mode;
        EXPECT_FLOAT_EQ(Element(map, 1, 0).green, 0.25f);
    }
    MipMap1D single;
    // An unknown mode is accepted, but builds level 0 alone.
    ASSERT_TRUE(single.SetData(table, Box1D<int>(0, 2), 9, -1, Quiet(), true).IsTrue());
    EXPECT_EQ(single.GetNumberOfLevels(), 1);
}

TEST_F(MipMap1DTest, RefusalsKeepOrEmptyThePyramidAsTheirStageSays)
{
    const Array1D<Colour> table = Table({1, 2, 3, 4});
    MipMap1D map;
    ASSERT_TRUE(map.SetData(table, Box1D<int>(0, 4), 1, -1, Quiet(), true).IsTrue());
    const std::vector<LevelShape> before = Shapes(map);
    ExpectRefusal(map.SetData(table, Box1D<int>(1, 4), 1, -1, Quiet(), true), "MipMap1D", "SetData",
                  "Invalid sub region");
    EXPECT_EQ(Shapes(map), before);
    ExpectFalse(map.SetData(table, Box1D<int>(0, 4), 1, 0, Quiet(), true));
    EXPECT_EQ(Shapes(map), before);

    // An empty range at the very end passes the bounds check and is refused one stage later, after
    // the old levels are gone. It therefore has to follow the checks that expect them kept.
    ExpectRefusal(map.SetData(table, Box1D<int>(4, 0), 1, -1, Quiet(), true), "MipMap1D", "SetData",
                  "Invalid sub region");
    EXPECT_EQ(map.GetNumberOfLevels(), 0);

    Array1D<Colour> huge;
    // Claims one element more than 2^26 without any memory behind it, so the size must be refused
    // before an element is read.
    huge.Attach(nullptr, (1 << 26) + 1);
    ExpectRefusal(map.SetData(huge, Box1D<int>(0, (1 << 26) + 1), 1, -1, Quiet(), true), "MipMap1D", "SetData",
                  "Invalid sub region");
    ExpectFalse(map.SetData(Array1D<Colour>(), Box1D<int>(0, 0), 1, -1, Quiet(), true));
}

TEST_F(MipMap1DTest, AFailingAllocationKeepsTheLevelsBuiltSoFar)
{
    const Array1D<Colour> table = Table({1, 2, 3, 4, 5, 6, 7, 8});
    MipMap1D map;
    // Level 2 holds two colours of 16 bytes, while levels 0 and 1 need 128 and 64, so this size
    // hits level 2 alone.
    FailByteBlocksOf(2 * 16);
    ExpectRefusal(map.SetData(table, Box1D<int>(0, 8), 1, -1, Quiet(), true), "MipMap1D", "ComputeMipMap",
                  "Could not allocate mipmap buffer");
    EXPECT_EQ(map.GetNumberOfLevels(), 2);
    EXPECT_EQ(m_notices, 1);
}
