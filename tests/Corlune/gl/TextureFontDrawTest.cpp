/*
 * Draws text with TextureFont into an offscreen context and judges the result by the pixels read
 * back. Formats showing only the box give sharp edges for measuring size, spacing and alignment,
 * while formats showing only glyphs serve where the ink itself matters. A test first binds the
 * font to a stub surface, so that its atlas is uploaded, and then draws at an anchor through a
 * helper that clears the frame. Expected positions come from the font's own extent, ascent and
 * descent, not from fixed pixel numbers.
 */
#include <GL/glew.h>

#include "Corlune/Text/FontBuffer.h"
#include "Corlune/Text/FontFormat.h"
#include "Corlune/Text/Tessarin_Internal_LoadedFontsSingleton.h"
#include "Corlune/Text/TextureFont.h"
#include "LabelPixels.h"
#include "GLUI/IGL/IGL.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using namespace Tessarin;
using Corlune::FontFormat;
using Corlune::FontStyle;
using Corlune::TextureFont;

namespace {

using CorluneGLTest::Frame;
using CorluneGLTest::kTextHeight;
using CorluneGLTest::kTextWidth;

// Stands in for a window when a font is created. It only reports itself as valid; the other calls
// do nothing, and GetRegion leaves the caller's box as it was.
class LabelSurface : public UI::IGL {
public:
    void SetRegion(const Tools::Box3D<float>&) override {}
    void GetRegion(Tools::Box3D<float>&) override {}
    void ResetContext(bool) override {}
    bool IsValid() override { return true; }
    void RequestRedraw() override {}
};

// A pbuffer context of the library begun for the suite, with x right and y down, one unit a pixel.
class TextureFontDrawing : public testing::Test {
protected:
    static UI::GLContext& Context() { return CorluneGLTest::TextContext(); }

    void SetUp() override
    {
        ASSERT_TRUE(Context().GetImp()->BeginContext());
        glViewport(0, 0, kTextWidth, kTextHeight);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // Passing kTextHeight as bottom and 0 as top turns y downwards, so a box's top edge is the
        // anchor minus the ascent.
        glOrtho(0, kTextWidth, kTextHeight, 0, -10, 10);
        // The modelview matrix stays current after SetUp; the glTranslatef calls that place the
        // text rely on it.
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glDisable(GL_DEPTH_TEST);
        Clear();
    }
    void TearDown() override
    {
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        Context().GetImp()->EndContext();
    }

    static void Clear()
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    static FontStyle LabelStyle(const char* face = "Arial")
    {
        FontStyle style;
        style.SetFacename(face);
        return style;
    }

    // Red glyphs without a box, or a red box without glyphs.
    static FontFormat Glyphs(int mask, float size = 12)
    {
        FontFormat format;
        format.pointSize = size;
        format.alignment = mask;
        format.textColor = Tools::ColorRgba<float>(1, 0, 0, 1);
        format.backgroundColor.alpha = 0;
        return format;
    }
    static FontFormat Box(int mask, float size = 12)
    {
        FontFormat format = Glyphs(mask, size);
        format.textColor.alpha = 0;
        format.backgroundColor = Tools::ColorRgba<float>(1, 0, 0, 1);
        format.backgroundMultiplier = 1;
        return format;
    }

    // Draws at the anchor and reads the frame back.
    Frame Draw(const std::string& text, const FontFormat (&formats)[2], float t, float x, float y, float scale = 1)
    {
        // Clearing first and restoring the matrix afterwards make each frame independent of the
        // one before, so two calls can be compared byte by byte.
        Clear();
        glPushMatrix();
        glTranslatef(x, y, 0);
        EXPECT_TRUE(font.RenderText(text, scale, formats, t, 0));
        glPopMatrix();
        return Frame::Read();
    }
    Frame Draw(const std::string& text, const FontFormat& format, float x, float y)
    {
        // Both ends of the blend are the same format, so t has no influence.
        const FontFormat formats[2] = {format, format};
        return Draw(text, formats, 0, x, y);
    }

    void Bind(const char* face = "Arial")
    {
        ASSERT_TRUE(font.Create(&surface, LabelStyle(face), 0));
        ASSERT_TRUE(font.GetFontBuffer()->IsUploaded());
    }

    // At size 12 the factor is 12 / 9, so 9 atlas units would become 12 pixels.
    double Pixels(double atlasUnits, float size = 12) { return atlasUnits * size / 9; }

    // Create is given the address of the surface. Being declared before the font, the surface is
    // destroyed after it.
    LabelSurface surface;
    TextureFont font;
};

}  // namespace

TEST_F(TextureFontDrawing, ABoxOfMultiplierOneCoversTheLineWidthByAscentPlusDescent)
{
    Bind();
    const std::string text = "Width Hg";
    const Frame frame = Draw(text, Box(FontFormat::kLeft), 20, 60);
    const Corlune::FontBuffer& atlas = *font.GetFontBuffer();
    const double width = font.GetExtent(text, 12, 1).x;
    const auto [left, right] = frame.Columns();
    const auto [top, bottom] = frame.Rows();
    EXPECT_NEAR(left, 20, 1);
    // right is the last covered column, so the box's edge lies one further.
    EXPECT_NEAR(right + 1, 20 + width, 1);
    EXPECT_NEAR(top, 60 - Pixels(atlas.GetAscent()), 1);
    EXPECT_NEAR(bottom + 1, 60 + Pixels(atlas.GetDescent()), 1);
    // One row of pixels more or less changes the count by the width, so the tolerance grows with
    // it.
    EXPECT_NEAR(frame.Count(), width * Pixels(atlas.GetAscent() + atlas.GetDescent()), 2 * (width + 20));
}

TEST_F(TextureFontDrawing, HorizontalAlignmentMovesEachLineByItsOwnWidth)
{
    Bind();
    const double width = font.GetExtent("HHHH", 12, 1).x;
    const auto left = Draw("HHHH", Glyphs(FontFormat::kLeft), 128, 60).Columns();
    ASSERT_GE(left.first, 128);
    const auto right = Draw("HHHH", Glyphs(FontFormat::kRight), 128, 60).Columns();
    // The comparison is with the left-aligned ink and not with the anchor, so any blank in front
    // of the first H cancels out.
    EXPECT_NEAR(right.first, left.first - width, 1) << "mask 3 ends the text at the anchor";
    EXPECT_LE(right.second, 128);
    const auto centred = Draw("HHHH", Glyphs(FontFormat::kCentre), 128, 60).Columns();
    EXPECT_NEAR(centred.first, left.first - width / 2, 1);

    // Each line of a centred text is centred on the anchor on its own.
    const Frame two = Draw("H\nHHHHHH", Glyphs(FontFormat::kCentre), 128, 30);
    // Capitals sit on the baseline: the first line's ink ends there, the second's begins well below it.
    const auto first = two.Columns(0, 32);
    const auto second = two.Columns(32, kTextHeight);
    ASSERT_GE(first.first, 0);
    ASSERT_GE(second.first, 0);
    EXPECT_NEAR((first.first + first.second) / 2.0, (second.first + second.second) / 2.0, 1.5);
    // The short line starts further right than the long one. Lines moved together as one block
    // would start at the same column.
    EXPECT_GT(first.first, second.first);
}

TEST_F(TextureFontDrawing, MiddleAlignmentCentresEachLineOnItsOwnOriginGoingDown)
{
    Bind();
    const Corlune::FontBuffer& atlas = *font.GetFontBuffer();
    const double height = Pixels(atlas.GetAscent() + atlas.GetDescent());
    const double narrow = font.GetExtent("H", 12, 1).x;
    const Frame frame = Draw("H\nHHHHHHHH", Box(FontFormat::kLeft | FontFormat::kMiddle), 20, 40);
    // A column that only the wider second line covers.
    const auto second = frame.Rows(int(20 + narrow + 4), int(20 + narrow + 5));
    // The second line's origin is one height below the first, at 40 + height, and its box reaches
    // half a height up and down from there. The first box ends at 40 + height / 2, just where the
    // second begins.
    EXPECT_NEAR(second.first, 40 + height - height / 2, 1);
    EXPECT_NEAR(second.second + 1, 40 + height + height / 2, 1);
    const auto both = frame.Rows(22, 23);
    EXPECT_NEAR(both.first, 40 - height / 2, 1);
}

TEST_F(TextureFontDrawing, BlendingDrawsAndSpacesAtTheBlendedSizeAndClampsTheFactor)
{
    Bind();
    const FontFormat blend[2] = {Box(FontFormat::kLeft, 12), Box(FontFormat::kLeft, 24)};
    const FontFormat eighteen[2] = {Box(FontFormat::kLeft, 18), Box(FontFormat::kLeft, 18)};
    const std::string text = "Two\nlines";
    const Frame half = Draw(text, blend, 0.5f, 10, 30);
    // Halfway between 12 and 24 is 18. The next check makes sure that blending changes the picture
    // at all; the two after it expect -1 to act as 0 and 2 as 1.
    EXPECT_EQ(half.rgba, Draw(text, eighteen, 0, 10, 30).rgba);
    EXPECT_NE(half.rgba, Draw(text, blend, 0, 10, 30).rgba);
    EXPECT_EQ(Draw(text, blend, -1, 10, 30).rgba, Draw(text, blend, 0, 10, 30).rgba);
    EXPECT_EQ(Draw(text, blend, 2, 10, 30).rgba, Draw(text, blend, 1, 10, 30).rgba);

    // Scale 2 doubles the size and the spacing of the lines.
    const FontFormat six[2] = {Box(FontFormat::kLeft, 6), Box(FontFormat::kLeft, 6)};
    const FontFormat twelve[2] = {Box(FontFormat::kLeft, 12), Box(FontFormat::kLeft, 12)};
    EXPECT_EQ(Draw(text, six, 0, 10, 30, 2).rgba, Draw(text, twelve, 0, 10, 30).rgba);
}

TEST_F(TextureFontDrawing, NothingIsDrawnWithoutAlphaOrForAnAtlasNoWindowWasMarkedOn)
{
    Bind();
    FontFormat invisible = Box(FontFormat::kLeft);
    invisible.backgroundColor.alpha = 0;
    EXPECT_EQ(Draw("Hidden", invisible, 20, 60).Count(), 0);
    // Visible glyphs at the same anchor leave pixels, so the zero count above is due to the alpha
    // and not to the position.
    EXPECT_GT(Draw("Shown", Glyphs(FontFormat::kLeft), 20, 60).Count(), 20);

    TextureFont unmarked;
    // The surface is null and no other test here uses this face name, so nothing here has had this
    // atlas uploaded.
    ASSERT_TRUE(unmarked.Create(nullptr, LabelStyle("Never Marked"), 0));
    Clear();
    glTranslatef(20, 60, 0);
    // An atlas that is not uploaded is no error: RenderText still returns true, and drawing does
    // not upload it either.
    EXPECT_TRUE(unmarked.RenderText("Unmarked", 1, Glyphs(FontFormat::kLeft), 0));
    EXPECT_TRUE(unmarked.RenderText("Unmarked", 1, Box(FontFormat::kLeft), 0)) << "nor its box";
    EXPECT_FALSE(unmarked.GetFontBuffer()->IsUploaded());
    EXPECT_EQ(Frame::Read().Count(), 0);
}
