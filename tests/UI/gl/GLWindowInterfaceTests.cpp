/*
 * Checks what the GL window interfaces do by themselves, without a platform window behind them. A
 * small template supplies the client rectangle and the region, and the tests then ask for default
 * answers or let the window change the GL matrices. Tests of the second kind run in an offscreen
 * context whose projection and modelview start as identity, and read the result back. The matrices
 * are column-major: elements 0, 5 and 10 hold the scale, 12 to 14 the translation.
 */
#include <GL/glew.h>

#include "CurrentGLState.h"
#include "GLUI/IGL/GLTrackball3D.h"
#include "GLUI/IGL/IGL2D.h"
#include "GLUI/IGL/IGL3D.h"
#include "GLUI/IGL/IGLFullScreen.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

using Tessarin::Tools::Box2D;
using Tessarin::Tools::Box3D;

namespace {

// A window without implementation that answers a client rectangle and a region of its own.
template <typename Base>
class Unplaced : public Base {
public:
    Box2D<int> client{0, 0, 0, 0};
    Box3D<float> region;
    Box2D<int> GetClientRectangle() override { return client; }
    void GetRegion(Box3D<float>& out) override { out = region; }
};

using GLWindowInterface = UIGLTest::CurrentGLState;

const std::array<double, 16> kIdentity = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

}  // namespace

TEST(GLWindowDefaults, RenderScaleFollowsTheShorterClientSide)
{
    struct Case {
        int width, height;
        float scale;
    };
    // The scale is the shorter side divided by 400 and kept within 0.25 and 5: 300 gives 0.75,
    // 3000 would give 7.5 and is cut to 5, and an empty client area gets 0.25.
    const Case cases[] = {{100, 100, 0.25f}, {400, 300, 0.75f}, {300, 400, 0.75f}, {400, 400, 1.0f},
                          {4000, 3000, 5.0f}, {0, 0, 0.25f}};
    for (const Case& c : cases) {
        Unplaced<Tessarin::UI::IGLWindow> window;
        // The offset 7, 9 must have no influence; only width and height count.
        window.client = Box2D<int>(7, 9, c.width, c.height);
        EXPECT_FLOAT_EQ(window.GetRenderScale(), c.scale) << c.width << " x " << c.height;
    }
}

TEST(GLWindowDefaults, NavigationKeysNextAndPreviousAndTheRefusedOnesStayWithTheWindow)
{
    Unplaced<Tessarin::UI::IGLWindow> window;
    for (int code = 0; code <= 3; ++code)
        EXPECT_TRUE(window.AcceptsNavigationKey(code)) << code;
    // Codes 4 to 8 form one refused block; 3 and 9 are its accepted neighbours.
    for (int code = 4; code <= 8; ++code)
        EXPECT_FALSE(window.AcceptsNavigationKey(code)) << code;
    EXPECT_TRUE(window.AcceptsNavigationKey(9));
}

TEST(GLWindowDefaults, WithoutImplementationCallsAnswerTheEmptyValues)
{
    Unplaced<Tessarin::UI::IGLWindow> window;
    window.region.Set(0, 0, 0, 0, 0, 0);
    EXPECT_EQ(window.ComputeDetailLevel(), 1.0f) << "a region without extent";
    EXPECT_EQ(window.GetTrackball(), nullptr);
    EXPECT_EQ(window.CreateTrackball(), nullptr);
    EXPECT_FALSE(window.CreateWindowImp(nullptr, nullptr, 0));
    EXPECT_EQ(window.GetBehaviorManager(), &window.GetRenderingCompanion());
    // A request that nothing can run is answered, so that its record is freed and a waiter wakes.
    bool notRun = false;
    // The callback is called before RunInContext returns, so the local can be read right after it.
    window.RunInContext(&notRun, 3, [](void* record, int32_t, bool answer) { *static_cast<bool*>(record) = answer; },
                        false, false);
    EXPECT_TRUE(notRun);
    // Filled beforehand to show that the call clears the strings and does not merely leave them
    // alone.
    std::string vendor = "x", renderer = "y", version = "z";
    window.GetOpenGLInfo(vendor, renderer, version);
    EXPECT_EQ(vendor + renderer + version, "");
    Unplaced<Tessarin::UI::IGL3D> threeD;
    // The caller owns the result here. The plain GL window above answers null, the 3-D one makes a
    // trackball.
    std::unique_ptr<Tessarin::UI::IGLTrackball> trackball(threeD.CreateTrackball());
    EXPECT_NE(dynamic_cast<Tessarin::UI::GLTrackball3D*>(trackball.get()), nullptr);
}

TEST_F(GLWindowInterface, AThreeDRegionIsScaledIntoTheUnitCubeAndCentred)
{
    Unplaced<Tessarin::UI::IGL3D> window;
    // The largest side, 8, gives the scale 1/8 for all axes. The centre (1, 2, 4) times 1/8 is
    // moved to the origin, hence -0.125, -0.25 and -0.5.
    window.region.Set(0, 0, 0, 2, 4, 8);
    window.SetupModelView();
    const auto m = Read(GL_MODELVIEW_MATRIX);
    EXPECT_DOUBLE_EQ(m[0], 0.125);
    EXPECT_DOUBLE_EQ(m[5], 0.125);
    EXPECT_DOUBLE_EQ(m[10], 0.125);
    EXPECT_DOUBLE_EQ(m[12], -0.125);
    EXPECT_DOUBLE_EQ(m[13], -0.25);
    EXPECT_DOUBLE_EQ(m[14], -0.5);

    glMatrixMode(GL_PROJECTION);
    window.ApplyViewTransform();
    EXPECT_DOUBLE_EQ(Read(GL_PROJECTION_MATRIX)[14], -2.0);
    // Puts the projection back to identity, so that the full-screen window's own distance of -2.5
    // is not added to the -2 from above.
    glLoadIdentity();
    Unplaced<Tessarin::UI::IGLFullScreen> fullScreen;
    fullScreen.SetProjection(1.0);
    EXPECT_EQ(Read(GL_PROJECTION_MATRIX), kIdentity) << "no projection of its own";
    fullScreen.ApplyViewTransform();
    EXPECT_DOUBLE_EQ(Read(GL_PROJECTION_MATRIX)[14], -2.5);
}

TEST_F(GLWindowInterface, AFlatRegionHasThePixelSizeOfTheSameRegionWithDepth)
{
    // A plate (or a single slice) seen face on: its pixels have a world size as a solid's do, which picks and the
    // 3-D pass take as their scale; a pixel counted as one world unit made every landmark's pick reach tens of them.
    const auto levelOf = [](float depth) {
        Unplaced<Tessarin::UI::IGL3D> window;
        window.client = Box2D<int>(0, 0, 400, 400);
        // The largest side is 40 whatever the depth, so depth 0 and depth 1 lead to the same
        // scale.
        window.region.Set(-20, -10, 0, 40, 20, depth);
        glViewport(0, 0, 400, 400);
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        window.ApplyViewTransform();
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        window.SetupModelView();
        return window.ComputeDetailLevel();
    };
    const float solid = levelOf(1.0f);
    ASSERT_GT(solid, 0.0f);
    // Strictly below 1, because 1 is the answer for a region without extent and would hide a
    // failed measurement.
    ASSERT_LT(solid, 1.0f);
    EXPECT_FLOAT_EQ(levelOf(0.0f), solid);
}

TEST_F(GLWindowInterface, ATwoDProjectionIsInPixelsTopDownAndNothingWithoutArea)
{
    Unplaced<Tessarin::UI::IGL2D> window;
    glMatrixMode(GL_PROJECTION);
    // A width of 0 would mean a division by zero; the matrix must stay as it was.
    window.client = Box2D<int>(0, 0, 0, 50);
    window.SetProjection(1.0);
    EXPECT_EQ(Read(GL_PROJECTION_MATRIX), kIdentity);

    window.client = Box2D<int>(0, 0, 100, 50);
    window.SetProjection(2.0);
    const auto m = Read(GL_PROJECTION_MATRIX);
    // Pixel (0, 0) is at the top left, y grows downwards.
    EXPECT_NEAR(m[0] * 0 + m[12], -1.0, 1e-6);
    EXPECT_NEAR(m[0] * 100 + m[12], 1.0, 1e-6);
    // Row 0 lands at 0.96 and row 49 at -1, a step of -0.04 per pixel. The last row, not the one
    // after it, meets the lower edge.
    EXPECT_NEAR(m[5] * 0 + m[13], 1.0 - 2.0 / 50, 1e-6);
    EXPECT_NEAR(m[5] * 49 + m[13], -1.0, 1e-6);

    glLoadIdentity();
    window.SetUnitProjection(2.0);
    const auto unit = Read(GL_PROJECTION_MATRIX);
    EXPECT_NEAR(unit[12], 0.0, 1e-6) << "the origin at the centre";
    EXPECT_NEAR(unit[13], 0.0, 1e-6);
    // The client area is 100 x 50, so one unit is 50 pixels and 0.5 down from the centre reaches
    // the edge.
    EXPECT_NEAR(unit[5] * 0.5 + unit[13], -1.0, 1e-6) << "half the shorter side down is the bottom";
}

TEST_F(GLWindowInterface, FittingARegionScalesItsLargerSideToOne)
{
    Unplaced<Tessarin::UI::IGL2D> window;
    // The larger of width 10 and height 20 gives 1/20 = 0.05; the depth of 30 does not count. The
    // centre is x = 2 + 5 = 7 and y = 4 + 10 = 14.
    window.region.Set(2, 4, 7, 10, 20, 30);
    window.FitRegion();
    const auto m = Read(GL_MODELVIEW_MATRIX);
    EXPECT_NEAR(m[0], 0.05, 1e-7);
    EXPECT_NEAR(m[10], 0.05, 1e-7);
    EXPECT_NEAR(m[12], -7 * 0.05, 1e-7);
    EXPECT_NEAR(m[13], -14 * 0.05, 1e-7);
    EXPECT_DOUBLE_EQ(m[14], 0.0) << "z untouched";
}
