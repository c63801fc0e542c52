/*
 * Checks how a large image is split into bricks and how Render3D spreads them over a
 * quadrilateral. CornerImage creates CornerBrick textures, which store the corners they are given
 * instead of drawing, so the test can read the geometry back.
 */
#include "GLDrawingFixture.h"

#include "GL/LargeTexture2D.h"
#include "GL/Tessarin_Internal_TextureSizeSingleton.h"

#include <gtest/gtest.h>

#include <array>

using namespace Tessarin;
using GL::LargeTexture2D;
using GL::Texture2D;
using Tools::Box2D;
using Tools::Point3D;
using Tools::Vector2D;

namespace {

// A brick that keeps the corners it was drawn on.
class CornerBrick : public Texture2D {
public:
    explicit CornerBrick(int readers) : Texture2D(readers) {}
    void RenderQuad(const Point3D<float>& a, const Point3D<float>& b, const Point3D<float>& c,
                    const Point3D<float>& d) override
    {
        corners = {a, b, c, d};
        ++drawn;
    }

    std::array<Point3D<float>, 4> corners;
    int drawn = 0;
};

class CornerImage : public LargeTexture2D {
public:
    Texture2D* CreateSubTexture(int readers) override { return new CornerBrick(readers); }
    // Indexed by row first. The cast holds because CreateSubTexture makes nothing but CornerBrick.
    CornerBrick& Brick(int x, int y) { return *static_cast<CornerBrick*>(GetSubTextures()[y][x].texture.get()); }
};

void ExpectPoint(const Point3D<float>& p, float x, float y)
{
    EXPECT_NEAR(p.x, x, 1e-5f);
    EXPECT_NEAR(p.y, y, 1e-5f);
    EXPECT_NEAR(p.z, 0.0f, 1e-5f);
}

class LargeTexture2DDrawing : public GLTest::GLDrawing {};

}  // namespace

TEST_F(LargeTexture2DDrawing, Render3DPutsEachBrickOnItsShareOfTheQuadrilateral)
{
    // Bricks of the 2-D limit of 1024 that the adapter might give, whatever this one takes.
    GL::Tessarin_Internal_TextureSizeSingleton& sizes = *GL::GetTextureSizeSingleton();
    const int limits[3] = {sizes.GetMax1D(), sizes.GetMax2D(), sizes.GetMax3D()};
    sizes.SetMaxSizes(limits[0], 1024, limits[2]);
    CornerImage image;
    // The result is asserted only after the limits are restored: an ASSERT here would leave the
    // test early and keep the shared singleton at 1024 for later tests.
    const bool prepared = image.PrepareSubTextures(Vector2D<int>(3000, 10), 8);
    sizes.SetMaxSizes(limits[0], limits[1], limits[2]);
    ASSERT_TRUE(prepared);
    image.SetBounds(Box2D<float>(0, 0, 2999, 9));
    // Turned on first, so that the check after the call shows Render3D turning it off.
    glEnable(GL_LIGHTING);
    image.Render3D(nullptr, Point3D<float>(0, 0, 0), Point3D<float>(1, 0, 0), Point3D<float>(1, 1, 0),
                   Point3D<float>(0, 1, 0), 0, 0.5f, false);
    EXPECT_FALSE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_BLEND));
    // Neighbouring bricks share one texel, so a brick of 1024 advances by 1023: they start at
    // texels 0, 1023 and 2046, and the last ends at 2999, the width of the bounds.
    const float edges[] = {0.0f, 1023.0f / 2999.0f, 2046.0f / 2999.0f, 1.0f};
    for (int x = 0; x < 3; ++x) {
        SCOPED_TRACE(x);
        const CornerBrick& brick = image.Brick(x, 0);
        ASSERT_EQ(brick.drawn, 1);
        // In the order a brick's textured quad takes them: (s0, t0), (s0, t1), (s1, t1), (s1, t0).
        ExpectPoint(brick.corners[0], edges[x], 0.0f);
        ExpectPoint(brick.corners[1], edges[x], 1.0f);
        ExpectPoint(brick.corners[2], edges[x + 1], 1.0f);
        ExpectPoint(brick.corners[3], edges[x + 1], 0.0f);
    }
    glDisable(GL_BLEND);
}
