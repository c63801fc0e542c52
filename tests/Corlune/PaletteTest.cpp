/*
 * Checks a palette's text form, its presets and its reordering through real files in a temporary
 * folder. The file tests write text or a palette, read it back and compare bytes or stops, so
 * scaling, clamping and line ends are pinned from both sides. Failed reads and writes are tested
 * for what they leave behind: no stops after one, no stray file after the other.
 */
#include "Corlune/Volume/Palette.h"
#include "TempFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using Tessarin::Corlune::Palette;
using Tessarin::Tools::FilePath;

namespace {

struct PaletteFiles : ::testing::Test {
    FilePath Path(const std::string& name) const { return FilePath(folder.File(name)); }
    // The check inside does not stop the test, so the palette comes back even after a refused read
    // and the caller can look at what it holds.
    Palette ReadText(const std::string& text, bool expected = true)
    {
        folder.Write("in.pal", text);
        Palette palette;
        EXPECT_EQ(palette.Read(Path("in.pal")), expected) << text;
        return palette;
    }
    LumivaneTest::TempFolder folder;
};

}  // namespace

TEST_F(PaletteFiles, StopsAreWrittenAsBytesAndReadBack)
{
    Palette palette;
    palette.AddStop(0.5f, 1.0f, 0.0f);
    palette.AddStop(-2.0f, 7.0f, 0.999f);
    palette.SetName("not stored");
    ASSERT_TRUE(palette.Write(Path("out.pal")));
    // Values are clamped, scaled by 255 and cut, not rounded: 0.5 gives 127.5 and is stored as
    // 127, 0.999 gives 254.745 and is stored as 254.
    EXPECT_EQ(folder.Read("out.pal"), "2\r\n127 255 0\r\n0 255 254\r\n");

    Palette back;
    back.SetName("kept");
    ASSERT_TRUE(back.Read(Path("out.pal")));
    ASSERT_EQ(back.GetStops().size(), 2u);
    EXPECT_FLOAT_EQ(back.GetStops()[0].x, 127 / 255.0f);
    EXPECT_EQ(back.GetStops()[0].y, 1.0f);
    EXPECT_EQ(back.GetStops()[0].z, 0.0f);
    EXPECT_EQ(back.GetName(), "kept");

    ASSERT_TRUE(Palette::MakePreset(0, palette));
    ASSERT_TRUE(palette.Write(Path("out.pal")));
    EXPECT_EQ(folder.Read("out.pal"), "2\r\n0 0 0\r\n255 255 255\r\n");
}

TEST_F(PaletteFiles, AFailedWriteKeepsWhatWasThereAndLeavesNoPartialFile)
{
    // A folder in the target's place cannot be replaced by the finished file.
    std::filesystem::create_directory(folder.Path() / "taken.pal");
    folder.Write("taken.pal/inside", "kept");
    Palette palette;
    palette.AddStop(1.0f, 1.0f, 1.0f);
    EXPECT_FALSE(palette.Write(Path("taken.pal")));
    EXPECT_EQ(folder.Read("taken.pal/inside"), "kept");
    EXPECT_FALSE(palette.Write(FilePath(folder.File("missing/dir.pal"))));
    // The iterator does not descend, so only the folder taken.pal counts; a temporary file left by
    // either failed write would make it two.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(folder.Path()))
        ++entries;
    EXPECT_EQ(entries, 1u);
}

TEST_F(PaletteFiles, TheCountDecidesHowManyStopsAreRead)
{
    struct Case {
        const char* text;
        bool result;
        size_t stops;
    };
    std::string full = "1024\n";
    for (int i = 0; i < 1024; ++i)
        full += "1 2 3\n";
    // 1024 stops is the limit. A first line that starts with no number counts as zero and still
    // succeeds, while an empty file fails. Text after the count is ignored, and so are rows beyond
    // it.
    const std::vector<Case> cases = {
        {full.c_str(), true, 1024}, {"1025\n1 2 3\n", false, 0}, {"-1\n", false, 0},
        {"none\n1 2 3\n", true, 0}, {"  2 stops\n1 2 3\n4 5 6\n", true, 2}, {"", false, 0},
    };
    for (const Case& c : cases) {
        Palette palette = ReadText(c.text, c.result);
        EXPECT_EQ(palette.GetStops().size(), c.stops) << c.text;
    }
}

TEST_F(PaletteFiles, ValuesAreClampedAndShortFilesEndInBlack)
{
    // The blank line is skipped, 1e2 is read as 100, and the surplus 40 and 50 do not spill into
    // the next stop. nan becomes 0 and inf becomes 1. The fourth stop has no row.
    Palette palette = ReadText("4\r\n\r\n 300 -5 1e2\r\n10\t20 30 40 50\r\nnan inf 255\r\n");
    ASSERT_EQ(palette.GetStops().size(), 4u);
    const auto& s = palette.GetStops();
    EXPECT_EQ(s[0].x, 1.0f);
    EXPECT_EQ(s[0].y, 0.0f);
    EXPECT_FLOAT_EQ(s[0].z, 100 / 255.0f);
    EXPECT_FLOAT_EQ(s[1].x, 10 / 255.0f);
    EXPECT_FLOAT_EQ(s[1].y, 20 / 255.0f);
    EXPECT_FLOAT_EQ(s[1].z, 30 / 255.0f);
    EXPECT_EQ(s[2].x, 0.0f);
    EXPECT_EQ(s[2].y, 1.0f);
    EXPECT_EQ(s[2].z, 1.0f);

    palette = ReadText("3\n1 2 3\n4 5 6\n");
    ASSERT_EQ(palette.GetStops().size(), 3u);
    EXPECT_FLOAT_EQ(palette.GetStops()[1].z, 6 / 255.0f);
    EXPECT_EQ(palette.GetStops()[2].x + palette.GetStops()[2].y + palette.GetStops()[2].z, 0.0f);
}

TEST_F(PaletteFiles, AMissingFileLeavesNoStops)
{
    Palette palette;
    // Stops are put in first, so an empty list afterwards shows that the failed read cleared them.
    Palette::MakePreset(3, palette);
    EXPECT_FALSE(palette.Read(Path("missing.pal")));
    EXPECT_TRUE(palette.GetStops().empty());
}

TEST(CorlunePalette, PresetsAreNamedAndOutsideIndicesGiveBlackAndWhite)
{
    Palette palette;
    ASSERT_TRUE(Palette::MakePreset(14, palette));
    EXPECT_EQ(palette.GetName(), "Gold");
    ASSERT_EQ(palette.GetStops().size(), 16u);
    EXPECT_EQ(palette.GetStops().front().x, 0.0f);
    EXPECT_EQ(palette.GetStops().back().z, 1.0f);
    EXPECT_FLOAT_EQ(palette.GetStops()[1].x, 38 / 255.0f);

    ASSERT_TRUE(Palette::MakePreset(12, palette));
    EXPECT_EQ(palette.GetName(), "X ray");
    // 14 is the last index. Outside the range the call returns false but still replaces the
    // earlier name and stops.
    for (int index : {15, -1}) {
        EXPECT_FALSE(Palette::MakePreset(index, palette));
        EXPECT_EQ(palette.GetName(), "Black and White");
        EXPECT_EQ(palette.GetStops().size(), 2u);
    }
}

TEST(CorlunePalette, SortingAndReversingReorderTheStops)
{
    Palette palette;
    palette.AddStop(0.5f, 0.5f, 0.5f);
    palette.AddStop(1.0f, 1.0f, 1.0f);
    palette.AddStop(0.0f, 0.0f, 0.3f);
    // True puts the darkest stop first, so the faint blue leads and white comes last.
    palette.SortByBrightness(true);
    EXPECT_EQ(palette.GetStops()[0].z, 0.3f);
    EXPECT_EQ(palette.GetStops()[2].x, 1.0f);
    palette.SortByBrightness(false);
    EXPECT_EQ(palette.GetStops()[0].x, 1.0f);
    palette.Reverse();
    EXPECT_EQ(palette.GetStops()[0].z, 0.3f);
    EXPECT_EQ(palette.GetStops()[1].x, 0.5f);
}
