/*
 * Checks how TextureFont classifies white space, splits text into runs and breaks it into lines no
 * wider than a maximum. Widths are measured through one shared glyph atlas, so the limits in the
 * cases are computed from the font and not written as numbers.
 */
#include "Corlune/Text/GlyphAtlas.h"
#include "Corlune/Text/TextureFont.h"

#include <gtest/gtest.h>

using Tessarin::Corlune::FontStyle;
using Tessarin::Corlune::GlyphAtlas;
using Tessarin::Corlune::TextureFont;

namespace {

const GlyphAtlas& LayoutAtlas()
{
    // Built on first use and kept for the whole run. It is never deleted, so no destructor runs at
    // exit.
    static GlyphAtlas* atlas = [] {
        auto* built = new GlyphAtlas;
        built->Rasterize("Arial", false, FontStyle(), 0);
        return built;
    }();
    return *atlas;
}

double LayoutWidth(const std::string& text)
{
    // Size 12 and scale 1 must match what LaidOut passes, otherwise a width measured here would be
    // no use as a maximum there.
    return LayoutAtlas().GetExtent(text, 12, 1).x;
}

std::vector<std::string> LaidOut(const std::string& text, double maximumWidth, float pointSize = 12)
{
    std::vector<TextureFont::TextLine> lines;
    TextureFont::BreakIntoLines(text, lines, 1, LayoutAtlas(), pointSize, maximumWidth);
    std::vector<std::string> texts;
    for (const TextureFont::TextLine& line : lines)
        texts.push_back(line.GetText());
    return texts;
}

using Lines = std::vector<std::string>;

}  // namespace

TEST(CorluneTextLayout, WhiteSpaceIsSixControlBytesAndTheBlank)
{
    // Going through std::string leaves out the literal's closing zero byte, which is not white
    // space, as the next loop checks.
    for (char c : std::string(" \t\n\v\f\r"))
        EXPECT_TRUE(TextureFont::IsSpace(c)) << int(c);
    // The bytes from 0x80 up are negative where char is signed, and some character sets count 0x85
    // and 0xA0 as spaces; neither may change the answer.
    for (char c : {'a', '\0', '\x1F', '\x85', '\xA0', '\xFF'})
        EXPECT_FALSE(TextureFont::IsSpace(c)) << int(c);
}

TEST(CorluneTextLayout, RunsAreTheStretchesOfSpaceAndOfOtherCharactersWithTheirExtents)
{
    // A tab between words forms a run of its own, and a byte above 0x7F counts as an ordinary
    // character.
    const std::vector<TextureFont::TextRun> runs = TextureFont::SplitIntoRuns("  ab\t\xE9.", 2, LayoutAtlas(), 12);
    ASSERT_EQ(runs.size(), 4u);
    const std::pair<bool, std::string> expected[] = {{true, "  "}, {false, "ab"}, {true, "\t"}, {false, "\xE9."}};
    for (size_t i = 0; i < runs.size(); ++i) {
        EXPECT_EQ(runs[i].isSpace, expected[i].first) << i;
        EXPECT_EQ(runs[i].text, expected[i].second) << i;
        EXPECT_EQ(runs[i].extent, Tessarin::Tools::Point3D<double>(LayoutAtlas().GetExtent(runs[i].text, 12, 2)));
    }
    EXPECT_TRUE(TextureFont::SplitIntoRuns("", 1, LayoutAtlas(), 12).empty());
}

TEST(CorluneTextLayout, LinesBreakAtNewlinesDropCarriageReturnsAndSkipEmptyLines)
{
    struct Case {
        const char* text;
        Lines lines;
    };
    // A line that is empty once its carriage returns are dropped yields nothing, so text made only
    // of line ends gives no lines at all.
    const Case cases[] = {
        {"first\n\nsecond", {"first", "second"}},
        {"first\r\nsecond\r\n", {"first", "second"}},
        {"\r\n\n\r", {}},
        {"", {}},
        {"one line", {"one line"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LaidOut(c.text, TextureFont::kNoWrap), c.lines) << c.text;

    std::vector<TextureFont::TextLine> lines;
    TextureFont::BreakIntoLines("Ag\nAg", lines, 1, LayoutAtlas(), 18, 0);
    ASSERT_EQ(lines.size(), 2u);
    const double height = LayoutAtlas().GetExtent("A", 18, 1).y;
    // The height is that of the font: a line with the descender of g is as high as a single A.
    EXPECT_FLOAT_EQ(float(lines[0].height), float(height));
    EXPECT_FLOAT_EQ(float(lines[1].height), float(height));
}

TEST(CorluneTextLayout, ARunFitsOnlyWhileTheMaximumIsGreaterAndIsNeverSplit)
{
    struct Case {
        const char* text;
        double maximum;
        Lines lines;
    };
    const double wordAndBlank = LayoutWidth("ab ");
    // In the third case "a " fits and the long word does not, so the word moves to its own line.
    // It already exceeds the maximum there, so the next blank can't join it and leads the last
    // line.
    const Case cases[] = {
        // The first word fits, with its blank it reaches the maximum: the blank begins the second line.
        {"ab a", wordAndBlank, {"ab", " a"}},
        // The first word and its blank fit, the whole does not: the blank stays at the end of the first line.
        {"ab cd", wordAndBlank + 0.01, {"ab ", "cd"}},
        // A word wider than the maximum stands alone.
        {"a overlongword b", LayoutWidth("a ") + 1, {"a ", "overlongword", " b"}},
        {"overlongword", 1, {"overlongword"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(LaidOut(c.text, c.maximum), c.lines) << c.text;
}

TEST(CorluneTextLayout, AMaximumOfZeroMeans8192)
{
    const std::string half(500, 'W');
    // Two halves together exceed 8192, while one half with its blank stays below it. That makes
    // the limit visible as a break after the blank, and these checks fail first if the font's
    // widths change.
    ASSERT_GT(LayoutWidth(half), 4096);
    ASSERT_LT(LayoutWidth(half + " "), 8192);
    EXPECT_EQ(LaidOut(half + " " + half, 0), (Lines{half + " ", half}));
    // An explicit larger maximum is honoured, so 8192 replaces zero and doesn't cap other values.
    EXPECT_EQ(LaidOut(half + " " + half, 1e9), (Lines{half + " " + half}));
}
