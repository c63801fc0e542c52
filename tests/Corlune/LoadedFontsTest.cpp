/*
 * Checks the process-wide cache of font atlases and the text measuring built on it. A request for
 * a style and size is first reduced to a key of weight, face and whole size, and equal keys return
 * the same FontBuffer, so most tests compare pointers and the cache's count. Sizes outside the
 * small range fall back to one default atlas, which is also the one used for measuring text. The
 * cache outlives a single test, so the fixture empties it before and after each one. The last test
 * works on a font without an atlas and needs no fixture.
 */
#include "Corlune/Text/FontFormat.h"
#include "Corlune/Text/Tessarin_Internal_LoadedFontsSingleton.h"
#include "Corlune/Text/TextureFont.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <thread>

using Tessarin::Corlune::FontBuffer;
using Tessarin::Corlune::FontFormat;
using Tessarin::Corlune::FontStyle;
using Tessarin::Corlune::TextureFont;
using Cache = Tessarin::Corlune::Tessarin_Internal_LoadedFontsSingleton;

namespace {

// The flags are passed on as raw style bits; the tests below show that 16 is the one that selects
// the bold atlas.
FontStyle CacheStyle(const char* face, int flags = 0)
{
    FontStyle style;
    style.SetFacename(face);
    style.SetStyle(flags);
    return style;
}

// Without the Cleanup in SetUp the counts below would depend on which tests ran earlier. TearDown
// releases the atlases for tests outside this fixture.
class LoadedFonts : public testing::Test {
protected:
    void SetUp() override { Cache::Get()->Cleanup(); }
    void TearDown() override { Cache::Get()->Cleanup(); }
    // The cache owns the buffer returned; the tests do not use one after Cleanup.
    static FontBuffer* Font(const FontStyle& style, float size) { return Cache::Get()->GetFont(style, size); }
};

}  // namespace

TEST_F(LoadedFonts, WholeSizesShareOneAtlasAndTheKeyNamesWeightFaceAndSize)
{
    const FontStyle arial = CacheStyle("Arial");
    // The key starts with 1 for bold and 0 otherwise, followed by face and size.
    EXPECT_EQ(Cache::Face("Arial", false, 12).key, "0.Arial.12.0");
    EXPECT_EQ(Cache::Face("Arial", true, 0).key, "1.Arial.0.0");
    FontBuffer* twelve = Font(arial, 12);
    // Sizes are rounded to the nearest whole number: 12.4 shares the atlas of 12, while 12.5 goes
    // up to 13 and builds a second one.
    EXPECT_EQ(Font(arial, 12.4f), twelve);
    EXPECT_EQ(twelve->GetRasterPointSize(), 12);
    FontBuffer* thirteen = Font(arial, 12.5f);
    EXPECT_NE(thirteen, twelve);
    EXPECT_EQ(thirteen->GetRasterPointSize(), 13);
    EXPECT_EQ(Cache::Get()->GetFontCount(), 2u);
    EXPECT_EQ(Cache::Get()->GetClassID().GetName(), "ClassID_Tessarin_Internal_LoadedFontsSingleton");
}

TEST_F(LoadedFonts, SizesOutsideTheSmallRangeShareTheDefaultAtlasAndThirtyIsBuiltLikeIt)
{
    const FontStyle arial = CacheStyle("Arial");
    FontBuffer* standard = Font(arial, 0);
    // Negative, too large, NaN and infinite sizes all end at size 0, the default atlas. NaN needs
    // care, since every ordered comparison with it is false and a plain range check could let it
    // through.
    for (float size : {-5.0f, 30.5f, 100.0f, std::numeric_limits<float>::quiet_NaN(),
                       std::numeric_limits<float>::infinity()})
        EXPECT_EQ(Font(arial, size), standard) << size;
    EXPECT_EQ(Cache::NormalizePointSize(std::numeric_limits<float>::quiet_NaN()), 0.0f);
    EXPECT_EQ(Cache::Get()->GetFontCount(), 1u);

    // 30 is the last size with a key of its own. It gets a separate buffer, but one built with the
    // same raster size as the default atlas, which is larger than 30.
    FontBuffer* thirty = Font(arial, 30);
    EXPECT_NE(thirty, standard);
    EXPECT_EQ(Cache::Face("Arial", false, Cache::NormalizePointSize(30)).key, "0.Arial.30.0");
    EXPECT_EQ(thirty->GetAtlasSize(), 1024);
    EXPECT_EQ(thirty->GetRasterPointSize(), standard->GetRasterPointSize());
    EXPECT_GT(standard->GetRasterPointSize(), 30) << "the search goes past the small sizes";
}

TEST_F(LoadedFonts, BoldIsASecondAtlasAndOtherStyleBitsAreNot)
{
    FontBuffer* regular = Font(CacheStyle("Arial"), 12);
    FontBuffer* bold = Font(CacheStyle("Arial", 16), 12);
    EXPECT_NE(bold, regular);
    EXPECT_TRUE(bold->GetStyle().HasStyle(16));
    // Bits other than 16 do not enter the key. That is why 16 | 1 finds the atlas first built for
    // 16 alone.
    EXPECT_EQ(Font(CacheStyle("Arial", 1 | 2 | 4 | 32), 12), regular);
    EXPECT_EQ(Font(CacheStyle("Arial", 16 | 1), 12), bold);
    EXPECT_NE(Font(CacheStyle("Times New Roman"), 12), regular);
}

TEST_F(LoadedFonts, AtlasesAreAlphaTexturesWithStrokeKeepingLevelsAndTinyOnesHaveNone)
{
    FontBuffer* font = Font(CacheStyle("Arial"), 0);
    EXPECT_EQ(font->GetInternalFormat(), GLenum(GL_ALPHA));
    EXPECT_EQ(font->GetDataFormat(), GLenum(GL_ALPHA));
    EXPECT_EQ(font->GetDataType(), GLenum(GL_UNSIGNED_BYTE));
    EXPECT_EQ(font->GetDimensions(), Tessarin::Tools::Vector2D<int>(1024, 1024));
    auto& levels = font->GetMipMap();
    // Halving 1024 down to 1 takes ten steps, which gives eleven levels with the full size.
    ASSERT_EQ(levels.GetNumberOfLevels(), 11);
    // Each coarser texel lies between the mean of its block and the block's largest value, at their mean.
    const auto& fine = *levels.GetLevelBuffer(0);
    const auto& coarse = *levels.GetLevelBuffer(1);
    int checked = 0;
    // Each texel of level 1 covers a block of two by two in level 0. For a block of 0, 0, 0 and
    // 200 the largest is 200 and the mean 50, so 125 is expected where plain averaging would give
    // 50 and thin strokes would fade.
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x) {
            const int a = fine.GetRow(2 * y)[2 * x], b = fine.GetRow(2 * y)[2 * x + 1];
            const int c = fine.GetRow(2 * y + 1)[2 * x], d = fine.GetRow(2 * y + 1)[2 * x + 1];
            const double largest = std::max({a, b, c, d}), mean = (a + b + c + d) / 4.0;
            // A block of one value gives that value under any averaging and proves nothing, so it
            // is skipped. The count after the loop makes sure that enough telling blocks were left
            // and the test did not pass on an empty atlas.
            if (largest == mean)
                continue;
            ++checked;
            ASSERT_NEAR(coarse.GetRow(y)[x], (largest + mean) / 2, 1.0) << x << "," << y;
        }
    EXPECT_GT(checked, 1000);
    EXPECT_TRUE(font->GetPixels().GetHeight() == 0) << "the texture keeps the only copy";

    // 1.2 rounds to 1, a size that gets a buffer without glyphs or data; measuring with it gives
    // 0. 2.2 rounds to 2 but is rasterised at 3.
    FontBuffer* tiny = Font(CacheStyle("Arial"), 1.2f);
    EXPECT_FALSE(tiny->HasGlyphs());
    EXPECT_FALSE(tiny->HasData());
    EXPECT_EQ(tiny->GetTextWidth("text"), 0);
    EXPECT_EQ(Font(CacheStyle("Arial"), 2.2f)->GetRasterPointSize(), 3);
}

TEST_F(LoadedFonts, AnAtlasPreparedOnAnotherThreadIsTheOneALaterCreateBindsTo)
{
    const FontStyle style;
    std::thread preparation([&] { TextureFont::PrepareAtlas(style, 0.0f); });
    // The join comes before the cache is looked at, so the atlas is complete and the count cannot
    // change meanwhile.
    preparation.join();
    ASSERT_EQ(Cache::Get()->GetFontCount(), 1u);
    TextureFont font;
    // Create must find the prepared atlas under the same style and size; a second entry would mean
    // that the preparation was wasted.
    ASSERT_TRUE(font.Create(nullptr, style, 0.0f));
    EXPECT_EQ(Cache::Get()->GetFontCount(), 1u) << "not built again";
    ASSERT_NE(font.GetFontBuffer(), nullptr);
    EXPECT_TRUE(font.GetFontBuffer()->HasGlyphs());
    EXPECT_GT(font.GetExtent("Specimen", 12.0f, 1.0f).x, 0.0f);
}

TEST_F(LoadedFonts, AfterCleanupAtlasesAreBuiltAnew)
{
    Font(CacheStyle("Arial"), 12);
    Font(CacheStyle("Arial"), 14);
    ASSERT_EQ(Cache::Get()->GetFontCount(), 2u);
    Cache::Get()->Cleanup();
    EXPECT_EQ(Cache::Get()->GetFontCount(), 0u);
    // Checked by raster size and count, not by pointer, because a new atlas may well get an
    // address that was in use before.
    EXPECT_EQ(Font(CacheStyle("Arial"), 12)->GetRasterPointSize(), 12);
    EXPECT_EQ(Cache::Get()->GetFontCount(), 1u);
}

TEST_F(LoadedFonts, TextIsMeasuredFromTheDefaultAtlasAndBoxedLineByLine)
{
    const FontStyle arial = CacheStyle("Arial");
    const FontBuffer* standard = Font(arial, 0);
    // The size 18 does not lead to an atlas of that size: the result equals the extent that the
    // default atlas gives when scaled.
    EXPECT_EQ(TextureFont::MeasureText(arial, "Label \xB2", 18, 2), standard->GetExtent("Label \xB2", 18, 2));

    // The box is as wide as its widest line and as high as all lines together. The x of an extent
    // is the width, y the height and z the descent, and the first line's height and descent are
    // kept separately.
    const TextureFont::TextBox box = TextureFont::MeasureTextBox(arial, "short\nmuch longer line", 12, 1, 0);
    const auto first = standard->GetExtent("short", 12, 1), second = standard->GetExtent("much longer line", 12, 1);
    EXPECT_FLOAT_EQ(box.width, second.x);
    EXPECT_FLOAT_EQ(box.height, first.y + second.y);
    EXPECT_FLOAT_EQ(box.firstLineHeight, first.y);
    EXPECT_FLOAT_EQ(box.firstLineDescent, first.z);

    // Line ends alone hold no text, so even the heights stay 0.
    const TextureFont::TextBox none = TextureFont::MeasureTextBox(arial, "\r\n\n", 12, 1, 0);
    EXPECT_EQ(none.width + none.height + none.firstLineHeight + none.firstLineDescent, 0);
}

TEST(CorluneTextureFont, AnUnboundFontMeasuresNothingAndDrawsNothing)
{
    TextureFont font;
    EXPECT_EQ(font.GetExtent("text", 12, 1), Tessarin::Tools::Point3D<float>(0, 0, 0));
    EXPECT_EQ(font.GetTextBox("text", 12, 1, 0).width, 0);
    EXPECT_FALSE(font.RenderText("text", 1, FontFormat(), 0));
    FontFormat formats[2];
    // With visible colours, drawing without an atlas fails. Once text and background are fully
    // transparent in both formats there is nothing to draw, and the same call succeeds.
    EXPECT_FALSE(font.RenderLine("text", 1, formats, 0));
    formats[0].textColor.alpha = formats[1].textColor.alpha = 0;
    formats[0].backgroundColor.alpha = formats[1].backgroundColor.alpha = 0;
    EXPECT_TRUE(font.RenderLine("text", 1, formats, 0)) << "nothing to draw needs no atlas";
}
