/*
 * Tests lookups, failed preparation and image registration on a two-dimensional texture made of
 * bricks. QuadImage replaces the factory so that bricks carry their creation index, which a lookup
 * hands back, and so that one creation can fail. The registration tests use plain LargeTexture2D
 * objects with real pixels: ComputeOffsetToB needs overlapping bounds and equal brick grids, and
 * it gives the shift in world units. Output variables start from recognisable values, so a test
 * can tell a written result from an untouched one.
 */
#include "GL/LargeTexture2D.h"
#include "Tools/NullProgressManager.h"

#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

using namespace Tessarin;
using GL::LargeTexture2D;
using GL::Texture2D;
using Tools::Box2D;
using Tools::Point3D;
using Tools::Vector2D;

namespace {

// A brick that keeps the corners it was drawn on and tells who answered a lookup.
class QuadBrick : public Texture2D {
public:
    QuadBrick(int readers, int index) : Texture2D(readers), id(index) {}
    void RenderQuad(const Point3D<float>& a, const Point3D<float>& b, const Point3D<float>& c,
                    const Point3D<float>& d) override
    {
        corners = {a, b, c, d};
    }
    bool GetAttributeAt(const Vector2D<float>& point, Attribute& attribute, unsigned flags) override
    {
        if (!GetBounds().Contains(point, 63))
            return false;
        attribute.value = id;
        // With flags 0 the id alone is a full answer, so lookups succeed on bricks that hold no
        // pixels.
        return flags == 0 || Texture2D::GetAttributeAt(point, attribute, flags);
    }

    int id;
    std::array<Point3D<float>, 4> corners;
};

class QuadImage : public LargeTexture2D {
public:
    Texture2D* CreateSubTexture(int readers) override
    {
        ++created;
        // Creations count from 1, so failAt 3 loses the brick with id 2, and 0 loses none.
        return created == failAt ? nullptr : new QuadBrick(readers, created - 1);
    }
    QuadBrick* Brick(int x, int y) { return static_cast<QuadBrick*>(GetSubTextures()[y][x].texture.get()); }

    int created = 0;
    int failAt = 0;
};

Tools::Array2D<Tools::ColorRgba<unsigned char>> Pattern(int w, int h)
{
    Tools::Array2D<Tools::ColorRgba<unsigned char>> image;
    // EXPECT rather than ASSERT, because ASSERT can only be used in functions that return void.
    EXPECT_TRUE(image.Allocate(w, h));
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The remainder stays below 251 and so fits a byte; pixel (10, 20) gives 70 + 260 =
            // 330 and becomes 79.
            const auto v = (unsigned char)((x * 7 + y * 13) % 251);
            image[y][x] = Tools::ColorRgba<unsigned char>(v, v, v, 255);
        }
    return image;
}

}  // namespace

TEST(LargeTexture2DQueries, APointOnTheRightEdgeIsInsideAndAnsweredByItsBrick)
{
    QuadImage image;
    ASSERT_TRUE(image.PrepareSubTextures(Vector2D<int>(3000, 10), 8));
    image.SetBounds(Box2D<float>(0, 0, 2999, 9));
    Texture2D::Attribute attribute;
    EXPECT_TRUE(image.ContainsPoint(2999, 4, 63));
    // The bricks start at 0, 1023 and 2046, so the last column, 2999, belongs to the third, whose
    // id is 2.
    ASSERT_TRUE(image.GetAttribute(2999, 4, attribute, 0));
    EXPECT_EQ(attribute.value, 2);
    attribute.value = -1;
    EXPECT_FALSE(image.GetAttribute(3000, 4, attribute, 0));
    EXPECT_EQ(attribute.value, -1);
}

TEST(LargeTexture2DQueries, AFailedPreparationLeavesMissingBricksThatNoOperationTouches)
{
    QuadImage image;
    image.failAt = 3;
    EXPECT_FALSE(image.PrepareSubTextures(Vector2D<int>(3000, 10), 8));
    image.SetBounds(Box2D<float>(0, 0, 2999, 9));
    EXPECT_FALSE(image.HasData());
    EXPECT_FALSE(image.IsUploaded());
    EXPECT_TRUE(image.Unload());
    image.ChangeInternalFormat(GL_RGBA);
    EXPECT_EQ(image.GetInternalFormat(), GLenum(GL_RGBA));
    Texture2D::Attribute attribute;
    // This point lies in the brick that was not made, so no brick can answer.
    EXPECT_FALSE(image.GetAttribute(2999, 4, attribute, 0));
    QuadImage other;
    ASSERT_TRUE(other.PrepareSubTextures(Vector2D<int>(3000, 10), 8));
    other.SetBounds(Box2D<float>(0, 0, 2999, 9));
    float x = 5, y = 6;
    // Grid and bounds agree here, so the refusal does not come from a mismatch between the images.
    EXPECT_FALSE(image.ComputeOffsetToB(other, x, y, &Tools::NullProgressManager::GetInstance(), {}));
    image.FreeMemory();
    EXPECT_EQ(image.GetSize(), Vector2D<int>());
}

TEST(LargeTexture2DQueries, AnEmptyImageAnswersTheDefaults)
{
    QuadImage image;
    EXPECT_FALSE(image.PrepareSubTextures(Vector2D<int>(0, 10), 8));
    EXPECT_TRUE(image.IsUploaded());
    EXPECT_FALSE(image.HasData());
    EXPECT_EQ(image.GetInternalFormat(), GLenum(GL_LUMINANCE));
    EXPECT_EQ(image.GetDataFormat(), GLenum(GL_LUMINANCE));
    EXPECT_EQ(image.GetDataType(), GLenum(GL_UNSIGNED_BYTE));
}

TEST(LargeTexture2DOffset, DisjointImagesOrDifferentGridsLeaveTheOffsetsUntouched)
{
    const auto pixels = Pattern(100, 50);
    LargeTexture2D a, b, wide;
    ASSERT_TRUE(a.SetData(pixels, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 1, -1, nullptr));
    ASSERT_TRUE(b.SetData(pixels, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 1, -1, nullptr));
    ASSERT_TRUE(wide.SetData(Pattern(3000, 50), GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 1, -1, nullptr));
    a.SetBounds(Box2D<float>(0, 0, 99, 49));
    // b begins at 200, beyond a's right edge at 99, so they share no area.
    b.SetBounds(Box2D<float>(200, 0, 99, 49));
    // Same world rectangle as a, but 3000 pixels need three bricks across where a has one, so the
    // grids differ.
    wide.SetBounds(Box2D<float>(0, 0, 99, 49));
    float x = 5, y = 6;
    EXPECT_FALSE(a.ComputeOffsetToB(b, x, y, &Tools::NullProgressManager::GetInstance(), {}));
    EXPECT_FALSE(a.ComputeOffsetToB(wide, x, y, &Tools::NullProgressManager::GetInstance(), {}));
    EXPECT_FLOAT_EQ(x, 5.0f);
    EXPECT_FLOAT_EQ(y, 6.0f);
}

TEST(LargeTexture2DOffset, TheMeanOfTheBricksIsGivenInWorldUnits)
{
    const auto pixels = Pattern(100, 50);
    LargeTexture2D a, b;
    ASSERT_TRUE(a.SetData(pixels, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 1, -1, nullptr));
    ASSERT_TRUE(b.SetData(pixels, GL_RGBA, GL_RGBA, GL_UNSIGNED_BYTE, 1, -1, nullptr));
    Tools::ProgressManager* progress = &Tools::NullProgressManager::GetInstance();
    // The same pixels in the same place: a shift well below a pixel, in pixels at one world unit per pixel ...
    a.SetBounds(Box2D<float>(0, 0, 100, 50));
    b.SetBounds(Box2D<float>(0, 0, 100, 50));
    float x1 = 5, y1 = 6;
    ASSERT_TRUE(a.ComputeOffsetToB(b, x1, y1, progress, {}));
    // The starting values 5 and 6 would fail these limits, so the call must have written both.
    EXPECT_LT(std::abs(x1), 0.5f);
    EXPECT_LT(std::abs(y1), 0.5f);
    // ... and twice that at two world units per pixel.
    a.SetBounds(Box2D<float>(0, 0, 200, 100));
    b.SetBounds(Box2D<float>(0, 0, 200, 100));
    float x2 = 5, y2 = 6;
    ASSERT_TRUE(a.ComputeOffsetToB(b, x2, y2, progress, {}));
    // Identical pixels give the same shift in pixels both times, so only the world scale can
    // change the result.
    EXPECT_FLOAT_EQ(x2, 2 * x1);
    EXPECT_FLOAT_EQ(y2, 2 * y1);
    // The image against itself takes its one lock once.
    EXPECT_TRUE(a.ComputeOffsetToB(a, x2, y2, progress, {}));
}
