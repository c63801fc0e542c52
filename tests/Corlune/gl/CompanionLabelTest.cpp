/*
 * Draws text labels through a window's rendering companion into an offscreen frame and judges them
 * by the pixels read back. The fixture begins a shared context and sets up a projection of one
 * unit a pixel; Draw then runs one whole companion frame, from BeginRendering over
 * AddTransparentItem to EndRendering. The tests position labels by the modelview matrix in force
 * and by the label's anchor, and compare the covered rows and columns with measured text, with a
 * direct font drawing or with the expected alignment.
 */
#include <GL/glew.h>

#include "Corlune/Text/FontFormat.h"
#include "Corlune/RenderingCompanion.h"
#include "Corlune/Text/TextureFont.h"
#include "GL/ViewingState.h"
#include "LabelPixels.h"
#include "GLUI/IGL/IGLWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace Tessarin;
using Corlune::FontFormat;
using Corlune::TextToken;

namespace {

using CorluneGLTest::Frame;
using CorluneGLTest::kTextHeight;
using CorluneGLTest::kTextWidth;

// A window without implementation: what the atlas of a label is marked used by.
class LabelWindow : public UI::IGLWindow {
public:
    void GetRegion(Tools::Box3D<float>& out) override { out = Tools::Box3D<float>(); }
};

// A library pbuffer context begun for each test, with one unit a pixel; y goes down unless a test says otherwise.
class CompanionLabels : public testing::Test {
protected:
    static UI::GLContext& Context() { return CorluneGLTest::TextContext(); }

    void SetUp() override
    {
        ASSERT_TRUE(Context().GetImp()->BeginContext());
        // The context is shared with the other drawing suites of this program: they find it as it was.
        glPushAttrib(GL_ALL_ATTRIB_BITS);
        glViewport(0, 0, kTextWidth, kTextHeight);
        Project(true);
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    }
    void TearDown() override
    {
        // The error flag is read while the context is still current, because glGetError has no
        // meaning without one.
        EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
        glPopAttrib();
        Context().GetImp()->EndContext();
    }

    static void Project(bool yDown)
    {
        // Both matrices are loaded afresh, so a test may call this again to turn the y axis over.
        // It ends in modelview mode with the identity, which the glTranslatef and glRotatef calls
        // of the tests build on.
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        if (yDown)
            glOrtho(0, kTextWidth, kTextHeight, 0, -10, 10);
        else
            glOrtho(0, kTextWidth, 0, kTextHeight, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
    }

    static TextToken Label(const std::string& text, int mode, int alignment, bool box)
    {
        TextToken label;
        label.text = text;
        label.style.SetFacename("Arial");
        label.mode = mode;
        label.format.pointSize = 12;
        label.format.alignment = alignment;
        label.format.textColor = Tools::ColorRgba<float>(1, 0, 0, 1);
        // Box and text share one red, and the box flag only switches the alpha of the background.
        // An opaque box therefore hides its glyphs and shows as one filled rectangle.
        label.format.backgroundColor = Tools::ColorRgba<float>(1, 0, 0, box ? 1.0f : 0.0f);
        label.format.backgroundMultiplier = 1;
        return label;
    }

    // One frame of the companion that hands the label over at the anchor and draws it at its end.
    Frame Draw(TextToken label, const Tools::Point3D<float>& anchor)
    {
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        label.anchor = anchor;
        Corlune::RenderingCompanion& companion = window.GetRenderingCompanion();
        // Freed first, so that a second Draw in the same test starts without what the companion
        // kept from the one before.
        companion.FreeMemory();
        companion.BeginRendering(&window, nullptr, 1, 1, {}, 1, 1, false);
        companion.AddTransparentItem(label);
        companion.EndRendering(&window);
        return Frame::Read();
    }

    LabelWindow window;
};

}  // namespace

TEST_F(CompanionLabels, ALabelWithAnOpaqueBoxShowsItAtTheAnchorsProjection)
{
    // The matrix moves by (30, 20) and the anchor adds (70, 40), so the top left corner is
    // expected at (100, 60). Columns and Rows give the last covered index, hence the + 1 before
    // comparing with an extent.
    glTranslatef(30, 20, 0);
    const TextToken label = Label("Label", 0, FontFormat::kLeft | FontFormat::kTop, true);
    const Frame frame = Draw(label, Tools::Point3D<float>(70, 40, 0));
    const Tools::Point3D<float> extent = Corlune::TextureFont::MeasureText(label.style, label.text, 12, 1);
    EXPECT_NEAR(frame.Columns().first, 100, 1);
    EXPECT_NEAR(frame.Columns().second + 1, 100 + extent.x, 1);
    EXPECT_NEAR(frame.Rows().first, 60, 1) << "hanging from the anchor";
    EXPECT_NEAR(frame.Rows().second + 1, 60 + extent.y, 1);
    // The tolerance is one pixel along the whole outline of the rectangle.
    EXPECT_NEAR(frame.Count(), extent.x * extent.y, 2 * (extent.x + extent.y));
}

TEST_F(CompanionLabels, ClearColoursDrawNothingAndAClearBoxLeavesTheGlyphs)
{
    const Tools::Point3D<float> anchor(40, 60, 0);
    const TextToken boxed = Label("Glyphs", 0, FontFormat::kLeft, true);
    TextToken glyphs = boxed;
    glyphs.format.backgroundColor.alpha = 0;
    TextToken clear = glyphs;
    clear.format.textColor.alpha = 0;
    const int box = Draw(boxed, anchor).Count();
    const int ink = Draw(glyphs, anchor).Count();
    EXPECT_GT(ink, 20);
    EXPECT_LT(ink, box / 2);
    EXPECT_EQ(Draw(clear, anchor).Count(), 0);
}

TEST_F(CompanionLabels, ModesWithoutATurnDrawAsTheFontDoesAtTheAnchor)
{
    Project(false);
    TextToken label = Label("Unturned", 8, FontFormat::kLeft, true);
    const Frame eight = Draw(label, Tools::Point3D<float>(60, 50, 0));
    label.mode = -1;
    const Frame minusOne = Draw(label, Tools::Point3D<float>(60, 50, 0));

    // Draw has left the clear colour at transparent black and the modelview matrix at the
    // identity. Moving by the anchor (60, 50) therefore puts the direct text where the companion
    // put its own, and the frames must agree in every byte.
    glClear(GL_COLOR_BUFFER_BIT);
    Corlune::TextureFont font;
    ASSERT_TRUE(font.Create(&window, label.style, 0));
    glTranslatef(60, 50, 0);
    ASSERT_TRUE(font.RenderText(label.text, 1, label.format, 0));
    const Frame direct = Frame::Read();
    ASSERT_GT(direct.Count(), 100);
    EXPECT_EQ(eight.rgba, direct.rgba);
    EXPECT_EQ(minusOne.rgba, direct.rgba);
}

// In a view with y up, mode 4 reads along the view's horizontal, which runs to the left, from the other side:
// the text is turned and its horizontal alignment mirrored, from the front and from behind alike.
TEST_F(CompanionLabels, TextTurnedToBeReadFromBehindDrawsRightAlignedAsLeftAlignedAndBack)
{
    Project(false);
    for (bool behind : {false, true}) {
        SCOPED_TRACE(behind ? "from behind" : "from the front");
        glLoadIdentity();
        // The labels below have a default anchor, so this translation alone decides that they are
        // placed around column 128 and row 64. First and last row then add up to about 128.
        glTranslatef(128, 64, 0);
        if (behind)
            glRotatef(180, 0, 1, 0);
        const Frame right = Draw(Label("Right", 4, FontFormat::kRight | FontFormat::kMiddle, true), {});
        EXPECT_NEAR(right.Columns().first, 128, 1) << "drawn left-aligned";
        EXPECT_GT(right.Columns().second, 150);
        const Frame left = Draw(Label("Left", 4, FontFormat::kLeft | FontFormat::kMiddle, true), {});
        EXPECT_NEAR(left.Columns().second + 1, 128, 1) << "drawn right-aligned";
        EXPECT_LT(left.Columns().first, 110);
        EXPECT_NEAR(left.Rows().first + left.Rows().second, 128, 2) << "centred on the anchor row";
    }
}

TEST_F(CompanionLabels, AnIndexOutOfRangeDrawsNothing)
{
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    Corlune::RenderingCompanion& companion = window.GetRenderingCompanion();
    companion.FreeMemory();
    companion.BeginRendering(&window, nullptr, 1, 1, {}, 1, 1, false);
    companion.AddTransparentItem(Label("Only", 0, FontFormat::kLeft, true));
    GL::ViewingState view;
    view.Update();
    // With one item added, -1 lies below the range, 1 is the first index past it and 7 is far
    // beyond.
    for (int index : {-1, 1, 7})
        companion.RenderTransparent(&window, index, &view);
    EXPECT_EQ(Frame::Read().Count(), 0);
    // Index 0 shows that the empty frame before was due to the indices and not to the setup. The
    // frame is read before EndRendering, which draws the label as well.
    companion.RenderTransparent(&window, 0, &view);
    EXPECT_GT(Frame::Read().Count(), 50) << "the label drawn";
    companion.EndRendering(&window);
}
