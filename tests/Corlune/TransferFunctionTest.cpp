/*
 * Checks TransferFunction1D, a table of colours whose red, green and blue come from a palette or a
 * colour list and whose alpha comes from opacity points. The two parts are set separately, and
 * changing one leaves the other as it was. The table needs its length before it accepts a palette.
 * GetColor takes a position from 0 to 1 and interpolates between entries.
 */
#include "Corlune/Volume/Palette.h"
#include "Corlune/Volume/TransferFunction1D.h"

#include <gtest/gtest.h>

using Tessarin::Corlune::Palette;
using Tessarin::Corlune::TransferFunction1D;

namespace {

Palette BlackToWhite()
{
    Palette palette;
    // The arguments are red, green and blue without a position; two stops land on the first and
    // last entries.
    palette.AddStop(0.0f, 0.0f, 0.0f);
    palette.AddStop(1.0f, 1.0f, 1.0f);
    return palette;
}

// 256 entries of the renderers' usual set-up, before its opacity ramp.
TransferFunction1D GreyRamp()
{
    TransferFunction1D function;
    // Has to come before the palette, since a table without entries refuses one.
    function.SetNumberOfColors(256);
    EXPECT_TRUE(function.SetPalette(BlackToWhite()));
    return function;
}

}  // namespace

TEST(CorluneTransferFunction, AnEmptyTableIsOpaqueBlackAndTakesNoPalette)
{
    TransferFunction1D function;
    const auto colour = function.GetColor(0.5f);
    EXPECT_EQ(colour, Tessarin::Tools::ColorRgba<float>(0.0f, 0.0f, 0.0f, 1.0f));
    EXPECT_FALSE(function.SetPalette(BlackToWhite()));
    // The other way round fails too: a table with entries refuses a palette without stops.
    EXPECT_FALSE(GreyRamp().SetPalette(Palette()));
    // Must cope with having no entries to write.
    function.UpdateOpacity();
    EXPECT_EQ(function.GetNumberOfColors(), 0);
}

TEST(CorluneTransferFunction, ABlackToWhitePaletteGivesGreyEntriesUnderTheRamps)
{
    TransferFunction1D function = GreyRamp();
    for (int i : {0, 1, 128, 254, 255}) {
        const auto& entry = function.GetTable()[size_t(i)];
        EXPECT_NEAR(entry.red, i / 255.0f, 1e-6f) << i;
        EXPECT_EQ(entry.red, entry.green);
        EXPECT_EQ(entry.red, entry.blue);
        // No opacity was set, so alpha follows the default ramp from 0 to 1 along the table.
        EXPECT_NEAR(entry.alpha, i / 255.0f, 1e-5f) << i;
    }
    function.SetOpacityRamp(0.0f, 0.85f);
    EXPECT_EQ(function.GetTable()[0].alpha, 0.0f);
    EXPECT_NEAR(function.GetTable()[255].alpha, 0.85f, 1e-5f);
    // 0.5 * 255 = 127.5 lies midway between entries 127 and 128, whose mean is 0.5.
    EXPECT_NEAR(function.GetColor(0.5f).red, 0.5f, 1e-6f);
}

TEST(CorluneTransferFunction, OpacityPointsWriteTheEntriesTheyReach)
{
    struct Case {
        const char* what;
        TransferFunction1D::OpacityPoints points;
        std::vector<std::pair<int, float>> expected;  // entry, alpha
    };
    // A position p reaches entry p * 255, rounded: 0.5 gives 127.5 and so entry 128. Entries that
    // no pair reaches keep the alpha of the default ramp, which is why 102 still shows 102 / 255 =
    // 0.4. In the last case entry 64 is halfway to 128, and entry 128 is written by three pairs in
    // turn, the last leaving 0.25.
    const std::vector<Case> cases = {
        {"backwards pair writes nothing", {{0.5f, 1.0f}, {0.2f, 0.0f}}, {{0, 0.0f}, {102, 0.4f}, {200, 200 / 255.0f}}},
        {"one point writes nothing", {{0.5f, 0.0f}}, {{128, 128 / 255.0f}, {255, 1.0f}}},
        {"outside positions act as 0 and 1", {{-1.0f, 1.0f}, {2.0f, 0.0f}}, {{0, 1.0f}, {255, 0.0f}}},
        {"opacities are clamped", {{0.0f, -3.0f}, {1.0f, 5.0f}}, {{0, 0.0f}, {255, 1.0f}}},
        {"one entry takes the first value", {{0.5f, 0.3f}, {0.5f, 0.9f}}, {{128, 0.3f}, {129, 129 / 255.0f}}},
        {"later pair overwrites the shared entry",
         {{0.0f, 0.0f}, {0.5f, 1.0f}, {0.5f, 0.25f}, {1.0f, 0.25f}},
         {{64, 0.5f}, {128, 0.25f}, {255, 0.25f}}},
    };
    for (const Case& c : cases) {
        // A new table for each case, because alphas left by earlier points would show in the
        // entries the next points don't reach.
        TransferFunction1D function = GreyRamp();
        function.SetOpacityPoints(c.points);
        for (const auto& [entry, alpha] : c.expected)
            EXPECT_NEAR(function.GetTable()[size_t(entry)].alpha, alpha, 2e-3f) << c.what << " entry " << entry;
    }
}

TEST(CorluneTransferFunction, ColoursMustMatchTheTableLength)
{
    TransferFunction1D function = GreyRamp();
    function.SetOpacityRamp(0.0f, 0.85f);
    const auto before = function.GetTable();
    // One colour short of the table; the whole list is refused and not even the first 255 are
    // copied.
    TransferFunction1D::Colors colours(255, {1.0f, 0.0f, 0.0f});
    EXPECT_FALSE(function.SetColors(colours));
    EXPECT_EQ(function.GetTable(), before);

    colours.resize(256, {1.0f, 0.0f, 0.0f});
    EXPECT_TRUE(function.SetColors(colours));
    EXPECT_EQ(function.GetTable()[10].red, 1.0f);
    EXPECT_EQ(function.GetTable()[10].green, 0.0f);
    // The opacity ramp set before the colours is still in force.
    EXPECT_NEAR(function.GetTable()[255].alpha, 0.85f, 1e-5f);
    TransferFunction1D::Colors back;
    function.GetColors(back);
    EXPECT_EQ(back.size(), 256u);
    EXPECT_EQ(back[3].x, 1.0f);
}

TEST(CorluneTransferFunction, TwoEntriesInterpolateAllFourChannels)
{
    TransferFunction1D function;
    function.SetNumberOfColors(2);
    function.SetColors({{0.0f, 0.2f, 1.0f}, {1.0f, 0.4f, 0.0f}});
    // Each channel is the mean of the two entries, green being (0.2 + 0.4) / 2 = 0.3. Alpha is 0.5
    // because the default ramp gives the two entries 0 and 1.
    const auto middle = function.GetColor(0.5f);
    EXPECT_FLOAT_EQ(middle.red, 0.5f);
    EXPECT_FLOAT_EQ(middle.green, 0.3f);
    EXPECT_FLOAT_EQ(middle.blue, 0.5f);
    EXPECT_FLOAT_EQ(middle.alpha, 0.5f);
    // Positions outside 0 to 1 are clamped to the end entries and not extrapolated.
    EXPECT_EQ(function.GetColor(-4.0f).red, 0.0f);
    EXPECT_EQ(function.GetColor(9.0f).red, 1.0f);
}

TEST(CorluneTransferFunction, AOneEntryTableTakesTheFirstStop)
{
    TransferFunction1D function;
    // With a single entry there is no interval to spread stops over or to interpolate in, so the
    // first stop fills it and every position reads it.
    function.SetNumberOfColors(1);
    Palette palette;
    palette.AddStop(0.25f, 0.5f, 0.75f);
    palette.AddStop(1.0f, 1.0f, 1.0f);
    ASSERT_TRUE(function.SetPalette(palette));
    EXPECT_EQ(function.GetTable()[0].red, 0.25f);
    EXPECT_EQ(function.GetColor(0.7f).blue, 0.75f);
}

TEST(CorluneTransferFunction, ColoursCompareWithinToleranceAndPointsExactly)
{
    const TransferFunction1D a = GreyRamp();
    TransferFunction1D b = a;
    EXPECT_TRUE(a.IsEqual(b));
    TransferFunction1D::Colors colours;
    b.GetColors(colours);
    // Small enough to count as rounding; the change of 1e-3 further down is not.
    colours[7].y += 1e-6f;
    b.SetColors(colours);
    EXPECT_TRUE(a.IsEqual(b));
    EXPECT_FALSE(a.IsDifferent(b));

    TransferFunction1D c = a;
    // Moves a point by far less than the colour tolerance, yet the functions must differ, because
    // points are compared exactly.
    c.SetOpacityPoints({{1e-7f, 0.0f}, {1.0f, 1.0f}});
    EXPECT_TRUE(c.OpacityDiffers(a));
    EXPECT_FALSE(a.IsEqual(c));
    colours[7].y += 1e-3f;
    b.SetColors(colours);
    EXPECT_TRUE(a.IsDifferent(b));
}

TEST(CorluneTransferFunction, FreeMemoryEmptiesBothParts)
{
    TransferFunction1D function = GreyRamp();
    function.FreeMemory();
    TransferFunction1D::OpacityPoints points;
    // The points have to go along with the table; it's not enough that no entries are left to show
    // them.
    function.GetOpacityPoints(points);
    EXPECT_EQ(function.GetNumberOfColors(), 0);
    EXPECT_TRUE(points.empty());
}
