/*
 * Checks the glyph bitmaps and metrics that GetGlyphOutlineA gives for a font, and the rounding of
 * MulDiv. A ScreenFont holds a font in the screen DC for as long as it is in scope, and its
 * Metrics and Grey ask for one glyph by two routes through that DC. SameBox then compares such
 * answers, either between the two routes or between two codes that should or should not reach one
 * glyph. The last test calls the function directly, because it needs arguments the helpers never
 * pass.
 */
#include "Platform/Gdi.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// Each FIXED is written fraction first, so {0, 1} is 1.0, and the two on the diagonal leave the
// glyph unscaled and unrotated.
constexpr MAT2 kIdentity{{0, 1}, {0, 0}, {0, 0}, {0, 1}};

// The screen DC with a font of the character height selected; restores and deletes it on leaving.
class ScreenFont {
public:
    // The negative height asks for a character height, where a positive one would mean the cell
    // height. Members are initialised in the order they are declared, and m_previous needs both
    // m_dc and m_font, so keep that order.
    ScreenFont(int pixels, const char* face, DWORD charSet = ANSI_CHARSET, int weight = FW_NORMAL)
        : m_dc(GetDC(nullptr)),
          m_font(CreateFontA(-pixels, 0, 0, 0, weight, 0, 0, 0, charSet, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             DEFAULT_QUALITY, 0, face)),
          m_previous(SelectObject(m_dc, m_font))
    {
    }
    ~ScreenFont()
    {
        // The old font goes back first, since a font must not be deleted while a DC still has it
        // selected.
        SelectObject(m_dc, m_previous);
        DeleteObject(m_font);
        ReleaseDC(nullptr, m_dc);
    }
    HDC Dc() const { return m_dc; }

    GLYPHMETRICS Metrics(UINT code) const
    {
        GLYPHMETRICS metrics{};
        EXPECT_NE(GetGlyphOutlineA(m_dc, code, GGO_METRICS, &metrics, 0, nullptr, &kIdentity), GDI_ERROR) << code;
        return metrics;
    }

    // Asks twice: with no buffer the call answers the byte count, then the second call fills a
    // buffer of that size. The spare bytes set to 0xEE reveal a write past the end and are cut off
    // before returning.
    std::vector<BYTE> Grey(UINT code, GLYPHMETRICS& metrics) const
    {
        const DWORD size = GetGlyphOutlineA(m_dc, code, GGO_GRAY8_BITMAP, &metrics, 0, nullptr, &kIdentity);
        EXPECT_NE(size, GDI_ERROR) << code;
        std::vector<BYTE> bytes(size + 8, 0xEE);
        EXPECT_EQ(GetGlyphOutlineA(m_dc, code, GGO_GRAY8_BITMAP, &metrics, size, bytes.data(), &kIdentity), size);
        EXPECT_EQ(bytes[size], 0xEE) << "nothing is written past the bytes answered";
        bytes.resize(size);
        return bytes;
    }

private:
    HDC m_dc;
    HFONT m_font;
    HGDIOBJ m_previous;
};

bool SameBox(const GLYPHMETRICS& a, const GLYPHMETRICS& b)
{
    return a.gmBlackBoxX == b.gmBlackBoxX && a.gmBlackBoxY == b.gmBlackBoxY &&
           a.gmptGlyphOrigin.x == b.gmptGlyphOrigin.x && a.gmptGlyphOrigin.y == b.gmptGlyphOrigin.y &&
           a.gmCellIncX == b.gmCellIncX;
}

}  // namespace

TEST(PlatformGlyphOutline, MulDivRoundsHalfAwayFromZeroAndRefusesWhatCannotBe)
{
    struct Case {
        int number, numerator, denominator, expected;
    };
    // 1 * 3 / 2 is 1.5 and gives 2, while 7 * -96 / 72 is -9.33 and gives -9. A zero denominator
    // or a result too large for an int gives -1. INT_MAX * INT_MAX / INT_MAX must still work, so
    // the product needs more than 32 bits.
    const Case cases[] = {{12, 96, 72, 16}, {9, 96, 72, 12}, {1, 3, 2, 2},   {-1, 3, 2, -2},   {7, -96, 72, -9},
                          {5, 1, 0, -1},    {INT_MAX, 2, 1, -1}, {INT_MAX, INT_MAX, INT_MAX, INT_MAX}, {0, 5, -3, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(MulDiv(c.number, c.numerator, c.denominator), c.expected)
            << c.number << " " << c.numerator << " " << c.denominator;
}

TEST(PlatformGlyphOutline, GreyBitmapsHold65LevelsInRowsOfFourBytesWithTheMetricsBox)
{
    ScreenFont font(16, "Arial");
    for (UINT code = 33; code < 127; ++code) {
        GLYPHMETRICS grey{};
        std::vector<BYTE> bytes = font.Grey(code, grey);
        EXPECT_TRUE(SameBox(grey, font.Metrics(code))) << "code " << code;
        // Rounds the width up to a multiple of four: 5 gives 8 / 4 * 4 = 8, and 8 stays 8.
        const UINT pitch = (grey.gmBlackBoxX + 3) / 4 * 4;
        // This must stop the test on failure, because the loops below index the buffer by pitch
        // and height.
        ASSERT_EQ(bytes.size(), size_t(pitch) * grey.gmBlackBoxY) << code;
        for (UINT row = 0; row < grey.gmBlackBoxY; ++row)
            for (UINT column = 0; column < pitch; ++column) {
                const BYTE level = bytes[row * pitch + column];
                EXPECT_LE(level, 64) << code;
                if (column >= grey.gmBlackBoxX) {
                    EXPECT_EQ(level, 0) << "padding of code " << code;
                }
            }
    }
    GLYPHMETRICS h{};
    std::vector<BYTE> stem = font.Grey('H', h);
    EXPECT_EQ(*std::max_element(stem.begin(), stem.end()), 64) << "a stem covers whole pixels";
    EXPECT_GT(h.gmptGlyphOrigin.y, 8);
    EXPECT_GT(h.gmCellIncX, 6);
    EXPECT_EQ(h.gmCellIncY, 0);
}

TEST(PlatformGlyphOutline, ABlankGlyphIsOneClearPixel)
{
    ScreenFont font(16, "MS Shell Dlg 2");
    GLYPHMETRICS space{};
    // A box one pixel wide still takes a full row of four bytes, all zero here.
    EXPECT_EQ(font.Grey(' ', space), std::vector<BYTE>(4, 0));
    EXPECT_EQ(space.gmBlackBoxX, 1u);
    EXPECT_EQ(space.gmBlackBoxY, 1u);
    EXPECT_GT(space.gmCellIncX, 0);
    EXPECT_TRUE(SameBox(space, font.Metrics(' ')));
}

TEST(PlatformGlyphOutline, CodesAreBytesOfCodePage1252UnlessTheFontIsASymbolFont)
{
    ScreenFont ansi(20, "Arial");
    EXPECT_TRUE(SameBox(ansi.Metrics(0x80), ansi.Metrics(0x20AC))) << "the euro sign";
    EXPECT_TRUE(SameBox(ansi.Metrics(0x92), ansi.Metrics(0x2019))) << "the right quotation mark";
    const GLYPHMETRICS two = ansi.Metrics('2'), superscript = ansi.Metrics(0xB2);
    EXPECT_LT(superscript.gmBlackBoxY, two.gmBlackBoxY) << "0xB2 is the superscript two";
    // The origin is the top edge above the baseline, so top minus height is the bottom edge: 14 -
    // 8 = 6 lies above it. Without the cast the subtraction would be unsigned and could not go
    // negative.
    EXPECT_GT(superscript.gmptGlyphOrigin.y - int(superscript.gmBlackBoxY), 0) << "above the baseline";
    EXPECT_FALSE(SameBox(ansi.Metrics(0xF8), ansi.Metrics('o'))) << "0xF8 is o with a stroke";

    ScreenFont symbol(20, "Wingdings", SYMBOL_CHARSET);
    EXPECT_FALSE(SameBox(symbol.Metrics(0x80), ansi.Metrics(0x80))) << "a symbol font maps no byte";
}

TEST(PlatformGlyphOutline, RefusesOtherFormatsMatricesShortBuffersAndUnknownDCs)
{
    ScreenFont font(16, "Arial");
    GLYPHMETRICS metrics{};
    const MAT2 doubled{{0, 2}, {0, 0}, {0, 0}, {0, 2}};
    BYTE small[4];
    const DWORD needed = GetGlyphOutlineA(font.Dc(), 'W', GGO_GRAY8_BITMAP, &metrics, 0, nullptr, &kIdentity);
    // Makes sure that the four bytes offered next really are too few for this glyph.
    ASSERT_GT(needed, 4u);
    EXPECT_EQ(GetGlyphOutlineA(font.Dc(), 'W', GGO_GRAY8_BITMAP, &metrics, 4, small, &kIdentity), GDI_ERROR);
    EXPECT_EQ(GetGlyphOutlineA(font.Dc(), 'W', 1, &metrics, 0, nullptr, &kIdentity), GDI_ERROR);
    EXPECT_EQ(GetGlyphOutlineA(font.Dc(), 'W', GGO_METRICS, &metrics, 0, nullptr, &doubled), GDI_ERROR);
    EXPECT_EQ(GetGlyphOutlineA(font.Dc(), 'W', GGO_METRICS, &metrics, 0, nullptr, nullptr), GDI_ERROR);
    EXPECT_EQ(GetGlyphOutlineA(font.Dc(), 'W', GGO_METRICS, nullptr, 0, nullptr, &kIdentity), GDI_ERROR);
    EXPECT_EQ(GetGlyphOutlineA(reinterpret_cast<HDC>(0x7777), 'W', GGO_METRICS, &metrics, 0, nullptr, &kIdentity),
              GDI_ERROR);
}
