/*
 * Checks the square atlas into which a font's 256 codes are drawn, 16 cells by 16, against the
 * metrics that GDI gives for the same font. Tests vary the requested size, the face and the
 * largest texture size, then look at the raster size chosen, the glyph quads, the texture
 * coordinates and the pixels themselves. The best raster size is found by asking GDI which boxes
 * fit, so it follows the fonts installed. The texture limit is shared by the whole process, so
 * tests that lower it use a guard that raises it again.
 */
#include "Corlune/Text/GlyphAtlas.h"
#include "GL/Tessarin_Internal_TextureSizeSingleton.h"
#include "Platform/Gdi.h"

#include <gtest/gtest.h>

#include <cmath>

using Tessarin::Corlune::FontStyle;
using Tessarin::Corlune::GlyphAtlas;

namespace {

// The identity matrix in GDI's fixed-point numbers, which hold the fraction first and the whole
// part second, so {0, 1} is 1.0. GetGlyphOutline needs a matrix even when nothing is to be
// transformed.
constexpr MAT2 kAtlasTestIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// GDI's metrics of one code at a whole point size, as the atlas asks for them.
GLYPHMETRICS GdiMetrics(const char* face, int points, UINT code, bool bold = false)
{
    HDC dc = GetDC(nullptr);
    // A negative height asks for the character height and not the cell height. Points become
    // pixels at 96 to the inch: 12 points give -16.
    HFONT font = CreateFontA(-MulDiv(points, 96, 72), 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, ANSI_CHARSET,
                             OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, 0, face);
    HGDIOBJ previous = SelectObject(dc, font);
    GLYPHMETRICS metrics{};
    // GGO_METRICS fills in the metrics alone, so no buffer is passed.
    GetGlyphOutlineA(dc, code, GGO_METRICS, &metrics, 0, nullptr, &kAtlasTestIdentity);
    // The previous font goes back in first, because a font must not be deleted while it is
    // selected into a device context.
    SelectObject(dc, previous);
    DeleteObject(font);
    ReleaseDC(nullptr, dc);
    return metrics;
}

bool EveryBoxFits(const char* face, int points, int limit)
{
    for (UINT code = 0; code < 256; ++code) {
        GLYPHMETRICS m = GdiMetrics(face, points, code);
        if (int(m.gmBlackBoxX) > limit || int(m.gmBlackBoxY) > limit)
            return false;
    }
    return true;
}

// Every covered pixel lies in its code's cell with the clear border all round.
void ExpectCoverageInsideCells(const GlyphAtlas& atlas)
{
    const auto& pixels = atlas.GetPixels();
    // In a 1024 atlas a cell is 64 pixels wide, and covered pixels may lie at offsets 3 to 60,
    // which leaves 58 for a glyph.
    const int size = atlas.GetAtlasSize(), cell = size / 16;
    // The sizes are asserted before the loops, which would otherwise read rows and columns that
    // the image may not have.
    ASSERT_EQ(pixels.GetWidth(), size);
    ASSERT_EQ(pixels.GetHeight(), size);
    int covered = 0;
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            if (pixels.GetRow(y)[x] == 0)
                continue;
            ++covered;
            ASSERT_GE(x % cell, 3) << x << "," << y;
            ASSERT_LT(x % cell, cell - 3) << x << "," << y;
            ASSERT_GE(y % cell, 3) << x << "," << y;
            ASSERT_LT(y % cell, cell - 3) << x << "," << y;
        }
    // An empty atlas would pass every check in the loops, since none of them would run.
    EXPECT_GT(covered, 1000);
}

// Lowers the second of the three limits for as long as the object lives. The destructor sets 1024,
// which the default atlas test expects, and not the value found at construction.
class TextureLimit {
public:
    explicit TextureLimit(int size) { Tessarin::GL::GetTextureSizeSingleton()->SetMaxSizes(1024, size, 256); }
    ~TextureLimit() { Tessarin::GL::GetTextureSizeSingleton()->SetMaxSizes(1024, 1024, 256); }
};

}  // namespace

TEST(CorluneGlyphAtlas, TheDefaultAtlasIsDrawnAtTheLargestSizeWhoseBoxesFitTheCells)
{
    GlyphAtlas atlas;
    atlas.Rasterize("MS Shell Dlg 2", false, FontStyle(), 0);
    ASSERT_EQ(atlas.GetAtlasSize(), 1024) << "the limit before any GL context";
    const int raster = int(atlas.GetRasterPointSize());
    ASSERT_EQ(atlas.GetRasterPointSize(), raster);
    // 58 is the 64-pixel cell less a border of 3 on both sides. Fitting at this size but not at
    // the next one up is what makes it the largest.
    EXPECT_TRUE(EveryBoxFits("MS Shell Dlg 2", raster, 58));
    EXPECT_FALSE(EveryBoxFits("MS Shell Dlg 2", raster + 1, 58));
    ExpectCoverageInsideCells(atlas);

    // 'H' in row 4, column 8, with its metrics in units of 9 points.
    const GLYPHMETRICS gdi = GdiMetrics("MS Shell Dlg 2", raster, 'H');
    const GlyphAtlas::GlyphInfo& h = atlas.GetGlyph('H');
    // Glyph metrics are kept for 9 points, so pixel values measured at the raster size are scaled
    // by 9 / raster: at a raster size of 36, 20 pixels become 5.
    const double unit = 9.0 / raster;
    EXPECT_DOUBLE_EQ(h.advance.x, gdi.gmCellIncX * unit);
    // The quad includes the border, so it starts 3 pixels before the ink and is 6 larger. GDI
    // counts the glyph origin upwards from the baseline, hence the changed sign for y.
    EXPECT_DOUBLE_EQ(h.quad.x, (gdi.gmptGlyphOrigin.x - 3) * unit);
    EXPECT_DOUBLE_EQ(h.quad.y, (-gdi.gmptGlyphOrigin.y - 3) * unit);
    EXPECT_DOUBLE_EQ(h.quad.h, (gdi.gmBlackBoxY + 6) * unit);
    // 'H' is 72 = 4 * 16 + 8. Its cell starts at pixel (512, 256); the ink begins 3 further in and
    // the border takes the 3 off again, so x is 0.5 and y is 0.25.
    EXPECT_DOUBLE_EQ(h.texture.x, (8 * 64 + 3 - 3) / 1024.0);
    EXPECT_DOUBLE_EQ(h.texture.y, (4 * 64 + 3 - 3) / 1024.0);
    EXPECT_DOUBLE_EQ(h.texture.w, (gdi.gmBlackBoxX + 6) / 1024.0);
    EXPECT_DOUBLE_EQ(h.textureCorners[2].x, h.texture.x + h.texture.w);
    EXPECT_DOUBLE_EQ(h.textureCorners[2].y, h.texture.y + h.texture.h);
    // The corners go round the quad: 1 adds the height, 2 adds both and 3 adds the width.
    EXPECT_DOUBLE_EQ(h.quadCorners[1].y, h.quad.y + h.quad.h);
    EXPECT_DOUBLE_EQ(h.quadCorners[3].x, h.quad.x + h.quad.w);
    EXPECT_GT(atlas.GetAscent(), 0);
    EXPECT_GT(atlas.GetDescent(), 0);
    EXPECT_LT(atlas.GetAscent() + atlas.GetDescent(), 9 * 96 / 72.0 * 1.5) << "about a line at 9 points";
}

TEST(CorluneGlyphAtlas, ASmallAtlasIsDrawnAtMostAtItsSizeAndTheDriverLimitCapsTheEdge)
{
    GlyphAtlas twelve;
    twelve.Rasterize("Arial", false, FontStyle(), 12);
    EXPECT_EQ(twelve.GetAtlasSize(), 512);
    // Cells of 32 pixels leave 26 for a glyph, and every box fits at 12 points. The requested
    // size, and not the cell, is therefore what holds the raster size at 12.
    ASSERT_TRUE(EveryBoxFits("Arial", 12, 26));
    EXPECT_EQ(twelve.GetRasterPointSize(), 12);
    ExpectCoverageInsideCells(twelve);

    // Has to be in place before Rasterize is called. A 256 atlas has 16-pixel cells with 10 left
    // for a glyph, which pushes the raster size below 12.
    TextureLimit limit(256);
    GlyphAtlas capped;
    capped.Rasterize("Arial", false, FontStyle(), 0);
    EXPECT_EQ(capped.GetAtlasSize(), 256);
    EXPECT_LT(capped.GetRasterPointSize(), 12);
    ExpectCoverageInsideCells(capped);
}

TEST(CorluneGlyphAtlas, TinySizesDrawAtThreePointsClippedToTheirRoomOrNotAtAll)
{
    GlyphAtlas two;
    two.Rasterize("Arial", false, FontStyle(), 2);
    EXPECT_EQ(two.GetRasterPointSize(), 3);
    EXPECT_GT(two.GetTextWidth("W"), 0);

    GlyphAtlas one;
    one.Rasterize("Arial", false, FontStyle(), 1);
    // With no glyphs, measuring has to give zero widths and extents, and the image has no rows.
    EXPECT_FALSE(one.HasGlyphs());
    EXPECT_EQ(one.GetTextWidth("Width"), 0);
    EXPECT_EQ(one.GetExtent("Width", 12, 1), Tessarin::Tools::Point3D<float>(0, 0, 0));
    EXPECT_EQ(one.GetPixels().GetHeight(), 0);

    // Cells of 8 pixels leave 2 for a glyph: the 4-pixel glyphs of 3 points are cut to that room.
    TextureLimit limit(128);
    GlyphAtlas clipped;
    clipped.Rasterize("Arial", false, FontStyle(), 2);
    ASSERT_EQ(clipped.GetRasterPointSize(), 3);
    const auto& pixels = clipped.GetPixels();
    int covered = 0;
    for (int y = 0; y < 128; ++y)
        for (int x = 0; x < 128; ++x)
            if (pixels.GetRow(y)[x] != 0) {
                ++covered;
                // The border leaves only offsets 3 and 4 of each 8-pixel cell, across and down.
                ASSERT_TRUE(x % 8 >= 3 && x % 8 < 5 && y % 8 >= 3 && y % 8 < 5) << x << "," << y;
            }
    EXPECT_GT(covered, 0);
    // Ink and border together may fill the cell but not pass it, or the quad would show part of
    // the neighbouring glyph.
    EXPECT_LE(clipped.GetGlyph('W').texture.w * 128, 8.0);
}

TEST(CorluneGlyphAtlas, SymbolFacesBoldAndHighCodesHaveTheirOwnGlyphs)
{
    GlyphAtlas symbol, capital, regular, bold;
    symbol.Rasterize("Wingdings", false, FontStyle(), 12);
    // The name differs from the one above in letter case alone, yet the two atlases hold different
    // glyphs for 0x93.
    capital.Rasterize("WinDings", false, FontStyle(), 12);
    EXPECT_GT(symbol.GetGlyph(0x93).quad.h, capital.GetGlyph(0x93).quad.h)
        << "a symbol font takes 0x93 as no character, code page 1252 as a quotation mark";

    regular.Rasterize("Arial", false, FontStyle(), 12);
    bold.Rasterize("Arial", true, FontStyle(), 12);
    EXPECT_GT(bold.GetTextWidth("nnnn"), regular.GetTextWidth("nnnn"));

    const double high = regular.GetGlyph(0xE9).advance.x + regular.GetGlyph(0xF8).advance.x;
    EXPECT_GT(high, 0);
    // Where char is signed these two characters are negative. The equal widths show that they are
    // looked up as 233 and 248.
    EXPECT_DOUBLE_EQ(regular.GetTextWidth("\xE9\xF8"), high);

    // Size 18 with factor 2 makes 36, and the metrics are for 9 points, so everything is scaled by
    // 4. The result holds the width, the line height and the descent, in that order.
    const Tessarin::Tools::Point3D<float> extent = regular.GetExtent("\xE9\xF8", 18, 2);
    EXPECT_FLOAT_EQ(extent.x, float(36 * high / 9));
    EXPECT_FLOAT_EQ(extent.y, float(36 * (regular.GetAscent() + regular.GetDescent()) / 9));
    EXPECT_FLOAT_EQ(extent.z, float(36 * regular.GetDescent() / 9));
}
