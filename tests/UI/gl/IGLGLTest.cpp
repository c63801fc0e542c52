/*
 * Calls the projection, rotation and set-up methods of a surface directly and compares the
 * fixed-function GL state they leave behind with values worked out by hand. The fixture reads back
 * whole matrices and the parameters of light 0. The surfaces act on whatever context, matrix mode
 * and matrix are current, so the order of the GL calls around them matters. The tests of the
 * default state and of the lighting first set other values, so that a call which changes nothing
 * is noticed.
 */
#include <GL/glew.h>

#include "CurrentGLState.h"
#include "../TestSurface.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <memory>

using Tessarin::Tools::Box3D;
using UITest::TestSurface;

namespace {

using Matrix = std::array<double, 16>;

class IGLState : public UIGLTest::CurrentGLState {
protected:
    static std::array<float, 4> Light(GLenum parameter)
    {
        std::array<float, 4> value{};
        glGetLightfv(GL_LIGHT0, parameter, value.data());
        return value;
    }
};

Box3D<float> Region(float width, float height, float depth)
{
    // The first three values are not zero, yet the projection is expected to have no translation,
    // so a fit that used them would show up in m[12] and m[13].
    return Box3D<float>().Set(-1.0f, 2.0f, 3.0f, width, height, depth);
}

// Counts its lighting set-up and lights nothing.
class DarkSurface : public TestSurface {
public:
    void SetupLighting() override { ++lightingCalls; }
    int lightingCalls = 0;
};

}  // namespace

TEST_F(IGLState, OrthographicBoxFitsTheRegionAsSeenAlongTheAxis)
{
    // halfX and halfY are half the width and height of the view volume. The larger of the two
    // sides seen counts as 1 and gets a tenth on top, so its half is 0.55; then one half grows
    // until halfX / halfY equals the aspect. A 4 by 2 region gives 0.55 by 0.275, which already
    // suits aspect 2; for aspect 0.5, halfY becomes 0.55 / 0.5 = 1.1.
    struct Case {
        const char* what;
        int axis;
        Box3D<float> region;
        double aspect;
        double halfX;
        double halfY;
    };
    // The depth of 9 in the square rows and the width of 100 in the last row lie along the line of
    // sight, so they must not be taken for the larger side.
    const Case cases[] = {
        {"wide region, wide client", 0, Region(4, 2, 1), 2.0, 0.55, 0.275},
        {"wide region, tall client", 0, Region(4, 2, 1), 0.5, 0.55, 1.1},
        {"square region, wide client", 0, Region(3, 3, 9), 2.0, 1.1, 0.55},
        {"square region, tall client", 0, Region(3, 3, 9), 0.5, 0.55, 1.1},
        {"square region, square client", 0, Region(3, 3, 9), 1.0, 0.55, 0.55},
        {"tall region, tall client", 0, Region(2, 4, 1), 0.5, 0.275, 0.55},
        {"any other axis is axis 0", 7, Region(2, 4, 1), 0.5, 0.275, 0.55},
        {"axis 1 takes width over depth", 1, Region(2, 1, 4), 0.5, 0.275, 0.55},
        {"axis 2 takes depth over height", 2, Region(100, 4, 2), 0.5, 0.275, 0.55},
    };
    for (const Case& c : cases) {
        TestSurface surface(c.region);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        surface.SetOrthographic(c.axis, c.aspect, -100.0, 100.0);
        const Matrix m = Read(GL_PROJECTION_MATRIX);
        // A centred orthographic matrix holds 1 / halfX in m[0] and 1 / halfY in m[5], hence the
        // reciprocals.
        EXPECT_NEAR(1.0 / m[0], c.halfX, 1e-6) << c.what;
        EXPECT_NEAR(1.0 / m[5], c.halfY, 1e-6) << c.what;
        EXPECT_EQ(m[12], 0.0) << c.what;
        EXPECT_EQ(m[13], 0.0) << c.what;
        // This is -2 / (far - near) = -2 / 200; m[14] is 0 because near and far lie evenly about
        // 0.
        EXPECT_NEAR(m[10], -0.01, 1e-8) << c.what;
        EXPECT_NEAR(m[14], 0.0, 1e-8) << c.what;
    }
}

TEST_F(IGLState, PerspectiveHasAFieldOfViewOf45Degrees)
{
    TestSurface surface;
    glMatrixMode(GL_PROJECTION);
    surface.SetPerspective(1.0, 0.1, 100.0);
    const Matrix m = Read(GL_PROJECTION_MATRIX);
    // The cotangent of half the angle, about 2.414. It scales y directly and x after division by
    // the aspect, so aspect 2 below gives about 1.207.
    const double focal = 1.0 / std::tan(22.5 * M_PI / 180.0);
    EXPECT_NEAR(m[0], focal, 1e-6);
    EXPECT_NEAR(m[5], focal, 1e-6);
    EXPECT_NEAR(m[10], (100.0 + 0.1) / (0.1 - 100.0), 1e-6);
    // Together with m[15] = 0 this makes w equal to -z, the division by distance that an
    // orthographic matrix lacks.
    EXPECT_NEAR(m[11], -1.0, 1e-12);
    EXPECT_NEAR(m[14], 2.0 * 100.0 * 0.1 / (0.1 - 100.0), 1e-6);
    EXPECT_EQ(m[15], 0.0);

    // Cleared so that the second projection cannot build on the first.
    glLoadIdentity();
    surface.SetPerspective(2.0, 1.0, 10.0);
    EXPECT_NEAR(Read(GL_PROJECTION_MATRIX)[0], focal / 2.0, 1e-6);
}

TEST_F(IGLState, RotateToAxis)
{
    TestSurface surface;
    // Starting from something other than the identity also exposes a call that resets the matrix.
    // No matrix mode is selected in this test, so modelview has to be current already.
    glTranslatef(1.0f, 2.0f, 3.0f);
    const Matrix start = Read(GL_MODELVIEW_MATRIX);
    for (int axis : {0, 3, -1}) {
        surface.RotateToAxis(axis);
        EXPECT_EQ(Read(GL_MODELVIEW_MATRIX), start) << axis;
    }

    // Columns are the images of the axes: about x, y turns into z; about y, x turns into -z.
    glLoadIdentity();
    surface.RotateToAxis(1);
    // Elements are stored as m[4 * column + row]: m[6] is the z of the image of y and m[9] the y
    // of the image of z, which together mean +90 degrees about x.
    Matrix m = Read(GL_MODELVIEW_MATRIX);
    EXPECT_NEAR(m[0], 1.0, 1e-6);
    EXPECT_NEAR(m[6], 1.0, 1e-6);
    EXPECT_NEAR(m[9], -1.0, 1e-6);
    EXPECT_NEAR(m[5], 0.0, 1e-6);
    glLoadIdentity();
    surface.RotateToAxis(2);
    m = Read(GL_MODELVIEW_MATRIX);
    EXPECT_NEAR(m[5], 1.0, 1e-6);
    EXPECT_NEAR(m[2], -1.0, 1e-6);
    EXPECT_NEAR(m[8], 1.0, 1e-6);
    EXPECT_NEAR(m[0], 0.0, 1e-6);
}

TEST_F(IGLState, InitializeSetsTheDefaultStateAndCallsTheLightingOfTheSurface)
{
    // Apart from lighting, everything set here differs from what is expected below, so a setting
    // that InitializeGL left alone would fail.
    glClearColor(0.0f, 0.5f, 0.0f, 0.0f);
    glClearDepth(0.25);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 8);
    glBlendFunc(GL_ONE, GL_ZERO);
    glPolygonMode(GL_FRONT_AND_BACK, GL_LINE);
    for (GLenum capability : {GL_NORMALIZE, GL_DEPTH_TEST, GL_BLEND, GL_LIGHTING})
        glDisable(capability);

    DarkSurface surface;
    surface.InitializeGL();
    EXPECT_EQ(surface.lightingCalls, 1);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING)) << "the override stands in for the default lighting";

    std::array<float, 4> clear{};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clear.data());
    EXPECT_EQ(clear, (std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f}));
    GLdouble depth = 0.0;
    glGetDoublev(GL_DEPTH_CLEAR_VALUE, &depth);
    EXPECT_EQ(depth, 1.0);
    GLint value = 0;
    glGetIntegerv(GL_PACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 1);
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &value);
    EXPECT_EQ(value, 1);
    glGetIntegerv(GL_BLEND_SRC, &value);
    EXPECT_EQ(value, GL_SRC_ALPHA);
    glGetIntegerv(GL_BLEND_DST, &value);
    EXPECT_EQ(value, GL_ONE_MINUS_SRC_ALPHA);
    // The query writes two values, front and then back, so it needs room for both.
    std::array<GLint, 2> modes{};
    glGetIntegerv(GL_POLYGON_MODE, modes.data());
    EXPECT_EQ(modes, (std::array<GLint, 2>{GL_FILL, GL_FILL}));
    for (GLenum capability : {GL_NORMALIZE, GL_DEPTH_TEST, GL_BLEND})
        EXPECT_TRUE(glIsEnabled(capability)) << capability;
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));

    // Lighting is still off here, as checked above, so only this second call can have turned it
    // on.
    TestSurface lit;
    lit.InitializeGL();
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
}

TEST_F(IGLState, DefaultLightingIsOnePositionalLight)
{
    // White is already the GL default for the specular colour of light 0, so without dimming it
    // first the check below would prove nothing.
    const GLfloat dim[4] = {0.2f, 0.2f, 0.2f, 1.0f};
    glLightfv(GL_LIGHT0, GL_SPECULAR, dim);
    glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
    glDisable(GL_LIGHT0);
    glDisable(GL_LIGHTING);

    TestSurface surface;
    surface.SetupLighting();
    // GL stores a light position multiplied by the modelview matrix of that moment; these numbers
    // come back unchanged because that matrix is the identity. The final 1 makes the light
    // positional rather than directional.
    EXPECT_EQ(Light(GL_POSITION), (std::array<float, 4>{-8.0f, 8.0f, 20.0f, 1.0f}));
    EXPECT_EQ(Light(GL_SPECULAR), (std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f}));
    EXPECT_EQ(Light(GL_DIFFUSE), (std::array<float, 4>{1.0f, 1.0f, 1.0f, 1.0f})) << "the GL default stays";
    // Starts at the wrong answer, so a query that wrote nothing could not pass.
    GLint twoSided = 1;
    glGetIntegerv(GL_LIGHT_MODEL_TWO_SIDE, &twoSided);
    EXPECT_EQ(twoSided, 0);
    EXPECT_TRUE(glIsEnabled(GL_LIGHT0));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}
