/*
 * Tests how a two-dimensional texture cuts an image into bricks, places them and fills them with
 * data. SmallBrickLimit first lowers the shared 2D size limit to 64, so a 100 by 150 picture
 * becomes 2 by 3 bricks. StepCounter records the progress calls, and an allocation hook makes one
 * brick fail part way through the filling. The limit and the hook are both global state and must
 * be put back for later tests.
 */
#include "StepCounter.h"

#include "GL/LargeTexture2D.h"
#include "GL/Tessarin_Internal_TextureSizeSingleton.h"
#include "Tools/ArrayBlock.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tessarin;

namespace {

// Bricks of at most 64 pixels for the life of the object, so that small images split.
class SmallBrickLimit {
public:
    // The initialiser reads all three limits before the body changes the 2D one, so the destructor
    // can restore them. The object must exist before the image is cut.
    SmallBrickLimit()
        : m_saved{GL::GetMaxTextureSize1D(), GL::GetMaxTextureSize2D(), GL::GetMaxTextureSize3D()}
    {
        GL::GetTextureSizeSingleton()->SetMaxSizes(m_saved[0], 64, m_saved[2]);
    }
    ~SmallBrickLimit() { GL::GetTextureSizeSingleton()->SetMaxSizes(m_saved[0], m_saved[1], m_saved[2]); }

private:
    int m_saved[3];
};

Tools::Array2DLarge<unsigned char> GreyPicture(int width, int height)
{
    Tools::Array2DLarge<unsigned char> image;
    image.Allocate(width, height);
    image.Fill(100);
    return image;
}

using GLTextureTest::StepCounter;

}  // namespace

TEST(LargeTexture2D, CutsAnImageIntoOverlappingBricksPlacedInTheWorldRectangle)
{
    SmallBrickLimit limit;
    GL::LargeTexture2D image;
    ASSERT_TRUE(image.PrepareSubTextures(Tools::Vector2D<int>(100, 150), 8));
    image.SetBounds(Tools::Box2D<float>(0, 0, 99, 149));  // one world unit per pixel
    GL::LargeTexture2D::SubTextureTable& bricks = image.GetSubTextures();
    ASSERT_EQ(bricks.GetWidth(), 2);
    ASSERT_EQ(bricks.GetHeight(), 3);
    // Index 0 is the x axis and 1 the y axis; x has just two bricks, so its third entry is never
    // read. Starts step by 63, and 100 - 63 leaves 37.
    const int starts[2][3] = {{0, 63, 0}, {0, 63, 126}};
    const int sizes[2][3] = {{64, 37, 0}, {64, 64, 24}};
    for (int y = 0; y < 3; ++y) {
        for (int x = 0; x < 2; ++x) {
            const GL::LargeTexture2D::SubTexture& brick = bricks[y][x];
            ASSERT_NE(brick.texture, nullptr);
            EXPECT_EQ(brick.regionStart, Tools::Vector2D<int>(starts[0][x], starts[1][y])) << x << ", " << y;
            EXPECT_EQ(brick.regionSize, Tools::Vector2D<int>(sizes[0][x], sizes[1][y])) << x << ", " << y;
            // Extents run between texel centres: brick (1, 2) covers 37 by 24 texels but 36 by 23
            // world units.
            EXPECT_EQ(brick.texture->GetBounds(),
                      Tools::Box2D<float>(float(starts[0][x]), float(starts[1][y]), float(sizes[0][x] - 1),
                                          float(sizes[1][y] - 1)));
        }
    }
    EXPECT_FALSE(image.PrepareSubTextures(Tools::Vector2D<int>(0, 150), 8));
    // The table is held by reference, so it shows that the refused call emptied it.
    EXPECT_EQ(bricks.GetWidth() * bricks.GetHeight(), 0);
}

TEST(LargeTexture2D, SetDataFillsEveryBrickWithOneProgressStepEachAndOneAtTheEnd)
{
    SmallBrickLimit limit;
    GL::LargeTexture2D image;
    StepCounter progress;
    ASSERT_TRUE(image.SetData(GreyPicture(100, 150), GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, -1, &progress));
    EXPECT_EQ(progress.resets, std::vector<int32_t>{6});
    EXPECT_EQ(progress.increments, 7);
    GL::LargeTexture2D::SubTextureTable& bricks = image.GetSubTextures();
    EXPECT_EQ(bricks[2][1].texture->GetSubRegion(), Tools::Box2D<int>(63, 126, 37, 24));
    EXPECT_TRUE(image.HasData());
    image.FreeMemory();
    EXPECT_FALSE(image.HasData());
    EXPECT_EQ(image.GetSize(), Tools::Vector2D<int>(0, 0));
}

TEST(LargeTexture2D, ABrickThatRefusesItsDataStopsTheFillingAndTheEarlierBricksKeepTheirs)
{
    SmallBrickLimit limit;
    GL::LargeTexture2D image;
    // The bricks of the last row are the first whose level 0 has 32 rows: the first of them cannot get its rows.
    Tools::ArrayBlock::failureHookForTesting = [](size_t elementSize, int64_t count) {
        // The element size limits the failure to tables of rows; the 24 rows of the last bricks
        // are stored as 32.
        return elementSize == sizeof(Tools::Array1D<unsigned char>) && count == 32;
    };
    const bool filled =
        image.SetData(GreyPicture(100, 150), GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 0, 1, nullptr);
    // Cleared before the first check, so that a failing assertion cannot leave the hook active for
    // other tests.
    Tools::ArrayBlock::failureHookForTesting = nullptr;
    EXPECT_FALSE(filled);
    GL::LargeTexture2D::SubTextureTable& bricks = image.GetSubTextures();
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 2; ++x)
            EXPECT_TRUE(bricks[y][x].texture->HasData()) << x << ", " << y;
    EXPECT_FALSE(bricks[2][0].texture->HasData());
    EXPECT_FALSE(bricks[2][1].texture->HasData()) << "not tried";
}
