/*
 * Draws small pictures with Insight2D into an offscreen frame and checks single pixels, the reuse
 * of shader objects, copying, bounds and update events. The fixture holds one renderer for each
 * test; DrawnCentre uploads a picture, fits the projection to it and returns the pixel in the
 * middle. The event test binds the renderer to a separate data context and counts what listeners
 * on both sides receive.
 */
#include "InsightDrawing.h"
#include "TraceRecorder.h"

#include "Corlune/Volume/Insight2D.h"
#include "Workflow/ContextListener.h"

#include <gtest/gtest.h>

using namespace Tessarin;
using Corlune::Insight2D;
using InsightTest::InsightDrawing;

TESSARIN_DATUM(Insight2DTest, Picture)

namespace {

Tools::Image2DRgba UniformImage(int size, unsigned char r, unsigned char g, unsigned char b, unsigned char a)
{
    Tools::Image2DRgba image;
    // An EXPECT, since gtest's ASSERT macros return without a value and so don't compile in a
    // function that returns one.
    EXPECT_TRUE(image.Allocate(size, size));
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x)
            image[y][x] = Tools::ColorRgba<unsigned char>(r, g, b, a);
    return image;
}

struct PictureUpdates : Workflow::ContextListener {
    void OnUpdate(int, int, const Type::BaseID& id) override
    {
        if (id == Datum_Insight2DTest::Picture())
            ++count;
    }
    int count = 0;
};

class Insight2DDrawing : public InsightDrawing {
protected:
    void TearDown() override
    {
        // GL objects can be deleted only while their context is current, so the program goes
        // before the base fixture tears down.
        renderer.DestroyProgram(&window);
        InsightDrawing::TearDown();
    }

    // The picture of 8 x 8 pixels fills the frame.
    std::array<GLubyte, 4> DrawnCentre(const Tools::Image2DRgba& image, float alphaFactor)
    {
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_TRUE(renderer.SetData(image, nullptr, 0));
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        // An RGBA picture sets its rectangle from 0 to its size less one, so 8 pixels span 0 to 7.
        glOrtho(0, 7, 0, 7, -1, 1);
        glMatrixMode(GL_MODELVIEW);
        renderer.Render(&window, alphaFactor, 0, 1.0f, false);
        return PixelAt(32, 32);
    }

    Insight2D renderer;
};

}  // namespace

TEST_F(Insight2DDrawing, TheAlphaFactorDecidesWhatIsDiscarded)
{
    struct Case {
        unsigned char alpha;
        float factor;
        bool drawn;
        int writtenAlpha;
    };
    // Picture alpha times factor decides, in steps of 1/255: 1 x 1.0 and 2 x 0.5 both come to 1
    // and are discarded, while 2 x 1.0 comes to 2 and is drawn. Red stays 255 in a drawn pixel,
    // because the factor scales only the alpha: 255 x 0.5 is written as 128.
    const Case cases[] = {{1, 1.0f, false, 0}, {2, 1.0f, true, 2}, {1, 0.5f, false, 0},
                          {2, 0.5f, false, 0}, {255, 0.5f, true, 128}};
    for (const Case& c : cases) {
        const auto pixel = DrawnCentre(UniformImage(8, 255, 0, 0, c.alpha), c.factor);
        EXPECT_EQ(pixel[0], c.drawn ? 255 : 0) << int(c.alpha) << " x " << c.factor;
        EXPECT_NEAR(pixel[3], c.writtenAlpha, 1) << int(c.alpha) << " x " << c.factor;
    }
}

TEST_F(Insight2DDrawing, AFragmentChangeRecompilesOnlyTheFragmentShaderAndRelinks)
{
    Corlune::RendererProgram& program = renderer.GetRendererProgram();
    DrawnCentre(UniformImage(8, 0, 255, 0, 255), 1.0f);
    const uint32_t vertex = program.GetVertexShader().GetID(&window);
    const uint32_t linked = program.GetProgram().GetID(&window);
    ASSERT_NE(vertex, 0u);
    ASSERT_NE(linked, 0u);

    renderer.SetShaderSources(Insight2D::kVertexSource, Insight2D::kFragmentSource);
    EXPECT_TRUE(program.GetFragmentShader().IsCompiled(&window)) << "equal texts mark nothing";
    renderer.Render(&window, 1.0f, 0, 1.0f, false);
    EXPECT_EQ(program.GetProgram().GetID(&window), linked);

    std::string blue = Insight2D::kFragmentSource;
    // The 19 characters are the length of the statement looked for. If the shader text no longer
    // contains it, find returns npos and replace throws, so the test can't pass on an unchanged
    // text.
    blue.replace(blue.find("gl_FragColor = col;"), 19, "gl_FragColor = vec4(0.0, 0.0, 1.0, col.a);");
    renderer.SetShaderSources(Insight2D::kVertexSource, blue);
    // Setting the text only marks the fragment shader; it is compiled, and the program linked
    // anew, by the next drawing.
    EXPECT_TRUE(program.GetVertexShader().IsCompiled(&window));
    EXPECT_FALSE(program.GetFragmentShader().IsCompiled(&window));
    const auto pixel = DrawnCentre(UniformImage(8, 0, 255, 0, 255), 1.0f);
    EXPECT_EQ(pixel[2], 255);
    EXPECT_EQ(pixel[1], 0);
    EXPECT_EQ(program.GetVertexShader().GetID(&window), vertex);
    EXPECT_NE(program.GetProgram().GetID(&window), linked);
}

TEST_F(Insight2DDrawing, ACopyHasNoPictureButTheSameTexts)
{
    // The added line makes the text differ from the default, so a copy that merely started from
    // the defaults would fail.
    renderer.SetShaderSources(Insight2D::kVertexSource, Insight2D::kFragmentSource + "// mine\n");
    ASSERT_TRUE(renderer.SetData(UniformImage(8, 1, 2, 3, 4), nullptr, 0));
    Insight2D copy(renderer);
    EXPECT_TRUE(renderer.HasData());
    EXPECT_FALSE(copy.HasData());
    EXPECT_EQ(copy.GetRendererProgram().GetFragmentSource(), Insight2D::kFragmentSource + "// mine\n");
    EXPECT_EQ(copy.GetColorTable().GetTextureSize(), 256);
}

TEST_F(Insight2DDrawing, GreyDataKeepsTheRectangleAndRgbaDataSetsItsOwn)
{
    renderer.SetBounds(Tools::Box2D<float>(5.0f, 6.0f, 7.0f, 8.0f));
    Tools::Array2DLarge<unsigned char> grey;
    ASSERT_TRUE(grey.Allocate(10, 4));
    ASSERT_TRUE(renderer.SetData(grey, nullptr, 0));
    EXPECT_EQ(renderer.GetBounds(), Tools::Box2D<float>(5.0f, 6.0f, 7.0f, 8.0f));
    EXPECT_EQ(renderer.GetInternalFormat(), GLenum(GL_LUMINANCE));

    Tools::Image2DRgba image;
    ASSERT_TRUE(image.Allocate(10, 4));
    ASSERT_TRUE(renderer.SetData(image, nullptr, 0));
    // 10 x 4 pixels give a rectangle from 0 to 9 and 0 to 3, the positions of the first and last
    // pixels.
    EXPECT_EQ(renderer.GetBounds(), Tools::Box2D<float>(0.0f, 0.0f, 9.0f, 3.0f));
    EXPECT_EQ(renderer.GetInternalFormat(), GLenum(GL_RGBA));
}

TEST_F(Insight2DDrawing, UpdatesAreAnnouncedOnTheBoundContextOnly)
{
    Workflow::DataContext owner;
    owner.CreateConnectionPoint(Datum_Insight2DTest::Picture());
    // The renderer is a data context itself and has the same connection point, so a listener there
    // shows that events go to the bound owner and not to the renderer.
    renderer.CreateConnectionPoint(Datum_Insight2DTest::Picture());
    PictureUpdates onOwner, onRenderer;
    owner.AttachListener(Datum_Insight2DTest::Picture(), &onOwner, false);
    renderer.AttachListener(Datum_Insight2DTest::Picture(), &onRenderer, false);

    ASSERT_TRUE(renderer.SetData(UniformImage(8, 1, 2, 3, 4), nullptr, 0));
    EXPECT_EQ(onOwner.count, 0) << "no binding yet";
    renderer.SetDatum(&owner, Datum_Insight2DTest::Picture());
    ASSERT_TRUE(renderer.SetData(UniformImage(8, 1, 2, 3, 4), nullptr, 0));
    EXPECT_EQ(onOwner.count, 2) << "the bounds and the picture";
    renderer.SetTransferFunction(Corlune::TransferFunction1D());
    EXPECT_EQ(onOwner.count, 3);
    EXPECT_EQ(onRenderer.count, 0);
    // The listeners are locals, while the renderer belongs to the fixture and outlives them, so
    // they must be detached before the test returns.
    owner.DetachListener(Datum_Insight2DTest::Picture(), &onOwner);
    renderer.DetachListener(Datum_Insight2DTest::Picture(), &onRenderer);
}

TEST_F(Insight2DDrawing, OnAQuadrilateralThePicturesRowsRunFromTheFirstCornerTowardsTheLast)
{
    // Red in the left half of the picture, green in the right.
    Tools::Image2DRgba image = UniformImage(8, 255, 0, 0, 255);
    for (int y = 0; y < 8; ++y)
        for (int x = 4; x < 8; ++x)
            image[y][x] = Tools::ColorRgba<unsigned char>(0, 255, 0, 255);
    ASSERT_TRUE(renderer.SetData(image, nullptr, 0));
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glOrtho(0, 8, 0, 8, -1, 1);
    glMatrixMode(GL_MODELVIEW);
    using P = Tools::Point3D<float>;
    // The picture's x runs from the first corner to the second: to the right, then upwards.
    glClear(GL_COLOR_BUFFER_BIT);
    // The two probes lie in opposite corners, the upper left and the lower right. If the picture's
    // x ran upwards here, the upper left would be green. The second call swaps the second and
    // fourth corners, which swaps the expected colours.
    renderer.Render3D(&window, P(0, 0, 0), P(8, 0, 0), P(8, 8, 0), P(0, 8, 0), 1.0f, 0, 1.0f, false);
    EXPECT_EQ(PixelAt(8, 56)[0], 255) << "left";
    EXPECT_EQ(PixelAt(56, 8)[1], 255) << "right";
    glClear(GL_COLOR_BUFFER_BIT);
    renderer.Render3D(&window, P(0, 0, 0), P(0, 8, 0), P(8, 8, 0), P(8, 0, 0), 1.0f, 0, 1.0f, false);
    EXPECT_EQ(PixelAt(56, 8)[0], 255) << "bottom";
    EXPECT_EQ(PixelAt(8, 56)[1], 255) << "top";
}
