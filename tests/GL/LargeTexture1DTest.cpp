/*
 * Exercises a one-dimensional texture that is split into bricks, without giving it any texels.
 * TableTexture replaces the brick factory, so each brick carries its creation index and one chosen
 * creation can fail. A lookup on the large texture passes to a brick, which writes that index into
 * the attribute, and this shows which brick answered. Bounds set on the whole are divided among
 * the bricks, whether set before or after the table is prepared.
 */
#include "GL/LargeTexture1D.h"
#include "Tools/NullProgressManager.h"

#include <gtest/gtest.h>

using namespace Tessarin;
using GL::LargeTexture1D;
using GL::Texture1D;
using Tools::Box1D;

namespace {

// Bricks that tell who answered, and can fail to be made.
class TableBrick : public Texture1D {
public:
    TableBrick(int readers, int index) : Texture1D(readers), id(index) {}
    bool GetAttributeAt(float x, Attribute& attribute, unsigned flags) override
    {
        // Both ends count as inside, and the id is written before the base class is asked, so it
        // shows even when the base lookup returns false.
        const bool inside = GetBounds().position <= x && x <= GetBounds().GetMax();
        if (inside)
            attribute.value = id;
        return inside && Texture1D::GetAttributeAt(x, attribute, flags);
    }
    int id;
};

class TableTexture : public LargeTexture1D {
public:
    Texture1D* CreateSubTexture(int readers) override
    {
        ++created;
        // failAt counts creations from 1; created is already raised here, so the default 0 never
        // fails and the ids start at 0.
        return created == failAt ? nullptr : new TableBrick(readers, created - 1);
    }
    Texture1D* Brick(int i) { return GetTable()[i].texture.get(); }

    int created = 0;
    int failAt = 0;
};

}  // namespace

TEST(LargeTexture1D, LongTablesAreCutIntoBricksPlacedAlongTheWorldRange)
{
    struct Case {
        int32_t length;
        std::vector<Box1D<int>> regions;
    };
    const Case cases[] = {{1, {{0, 1}}}, {1024, {{0, 1024}}}, {1025, {{0, 1024}, {1023, 2}}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.length);
        TableTexture texture;
        texture.SetBounds(Box1D<float>(5.0f, 2048.0f));
        ASSERT_TRUE(texture.PrepareSubTextures(&c.length, 8));
        int32_t length = 0;
        texture.GetSize(length);
        EXPECT_EQ(length, c.length);
        ASSERT_EQ(texture.GetTable().GetSize(), int32_t(c.regions.size()));
        for (size_t i = 0; i < c.regions.size(); ++i)
            EXPECT_EQ(texture.GetTable()[int32_t(i)].region, c.regions[i]);
    }
    TableTexture single;
    const int32_t one = 1;
    single.SetBounds(Box1D<float>(5.0f, 3.0f));
    ASSERT_TRUE(single.PrepareSubTextures(&one, 8));
    EXPECT_EQ(single.Brick(0)->GetBounds(), Box1D<float>(5.0f, 0.0f));

    TableTexture two;
    const int32_t longer = 1025;
    ASSERT_TRUE(two.PrepareSubTextures(&longer, 8));
    // Set after the cutting, the bounds must reach bricks that already exist: 1024 units over 1024
    // gaps put texel 1023 at 1023.
    two.SetBounds(Box1D<float>(0.0f, 1024.0f));
    EXPECT_EQ(two.Brick(1)->GetBounds(), Box1D<float>(1023.0f, 1.0f));
}

TEST(LargeTexture1D, NoTexelsMakeNoBricks)
{
    TableTexture texture;
    const int32_t none = 0;
    EXPECT_FALSE(texture.PrepareSubTextures(&none, 8));
    EXPECT_EQ(texture.GetTable().GetSize(), 0);
    EXPECT_FALSE(texture.HasData());
    // With no bricks nothing is waiting for upload, so this is true although there is no data.
    EXPECT_TRUE(texture.IsUploaded());
    EXPECT_EQ(texture.GetInternalFormat(), GLenum(GL_LUMINANCE));
    EXPECT_EQ(texture.GetDataType(), GLenum(GL_UNSIGNED_BYTE));
}

TEST(LargeTexture1D, APositionIsAnsweredByTheFirstBrickThatHoldsItBothEndsIncluded)
{
    TableTexture texture;
    const int32_t length = 1025;
    ASSERT_TRUE(texture.PrepareSubTextures(&length, 8));
    texture.SetBounds(Box1D<float>(0.0f, 1024.0f));
    Texture1D::Attribute attribute;
    // Only brick 1 covers 1023.5. These bricks were given no texels, so the lookup may return
    // false and the id alone decides.
    ASSERT_TRUE(texture.GetAttribute(1023.5f, attribute, 0) || attribute.value == 1);
    EXPECT_EQ(attribute.value, 1);
    attribute.value = -1;
    texture.GetAttribute(1024.0f, attribute, 0);
    EXPECT_EQ(attribute.value, 1);
    attribute.value = -1;
    EXPECT_FALSE(texture.GetAttribute(1024.5f, attribute, 0));
    EXPECT_FALSE(texture.GetAttribute(-0.5f, attribute, 0));
    EXPECT_EQ(attribute.value, -1);
}

TEST(LargeTexture1D, AFailedBrickIsPassedByAndCopiesAreEmpty)
{
    TableTexture texture;
    texture.failAt = 2;
    const int32_t length = 3000;
    EXPECT_FALSE(texture.PrepareSubTextures(&length, 8));
    ASSERT_EQ(texture.GetTable().GetSize(), 3);
    EXPECT_EQ(texture.Brick(1), nullptr);
    texture.SetBounds(Box1D<float>(0.0f, 2999.0f));
    EXPECT_FALSE(texture.HasData());
    EXPECT_FALSE(texture.IsUploaded());
    EXPECT_TRUE(texture.Unload());
    texture.ChangeInternalFormat(GL_RGBA);
    EXPECT_EQ(texture.GetInternalFormat(), GLenum(GL_RGBA));
    Texture1D::Attribute attribute;
    // 1500 falls in the range of the missing brick 1 (texels 1023 to 2046); the call only has to
    // survive the null entry.
    texture.GetAttribute(1500.0f, attribute, 0);

    const LargeTexture1D copy(texture);
    EXPECT_EQ(copy.GetLength(), 0);
    texture.FreeMemory();
    EXPECT_EQ(texture.GetLength(), 0);
    EXPECT_EQ(texture.GetBounds(), Box1D<float>(0.0f, 0.0f));
}
