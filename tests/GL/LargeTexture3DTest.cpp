/*
 * Checks how a large volume is cut into bricks, placed in world space, queried and filled with
 * voxel data. The tests drive a ProbeTexture, which hands the base class ProbeBricks through the
 * virtual factory method, counts them, and can refuse one or damage the table once it is prepared.
 * A test prepares or uploads a volume and reads the outcome back from that table. Neighbouring
 * bricks share one plane of voxels, so a brick of 256 voxels moves the next start by 255, and many
 * expected numbers follow from that step.
 */
#include "FixedSliceAvatar.h"
#include "StepCounter.h"

#include "GL/LargeTexture3D.h"
#include "Tools/NullProgressManager.h"
#include "Workflow/SelectionContext.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

using namespace Tessarin;
using GL::LargeTexture3D;
using GL::Texture3D;
using Tools::Box3D;
using Tools::Point3D;

namespace {

// A brick that tells which voxel it was asked about.
class ProbeBrick : public Texture3D {
public:
    explicit ProbeBrick(int readers, int index) : Texture3D(readers), id(index) {}

    bool GetAttribute(int32_t i, int32_t j, int32_t k, GL::TextureAttribute& attribute, unsigned flags) override
    {
        // Noted before the base call, so the index is known even when the base answers false. The
        // test that reads the id back from the value needs the base class to leave that value
        // alone.
        asked = Point3D<int>(i, j, k);
        attribute.value = id;
        return Texture3D::GetAttribute(i, j, k, attribute, flags);
    }

    // Order of creation counted from 0. In a row of bricks along x it equals the table index.
    int id;
    Point3D<int> asked{-1, -1, -1};
};

// Bricks that can fail to be made, and a region that can be spoilt after preparation.
class ProbeTexture : public LargeTexture3D {
public:
    Texture3D* CreateSubTexture(int readers) override
    {
        // Counting comes before the comparison, so failAt counts from 1: with 3, two bricks are
        // made and the third request returns null. The default 0 matches no request.
        ++created;
        if (created == failAt)
            return nullptr;
        return new ProbeBrick(readers, created - 1);
    }

    bool PrepareSubTextures(const Point3D<int>& dimensions, int readers) override
    {
        // The base builds the table and asks CreateSubTexture for the bricks. Spoiling follows a
        // success and precedes the return, so an upload that prepares through this override goes
        // on with the damaged regions.
        const bool prepared = LargeTexture3D::PrepareSubTextures(dimensions, readers);
        if (prepared && spoil)
            spoil(GetTable());
        return prepared;
    }

    // The cast relies on CreateSubTexture being the one source of bricks. The result is null for a
    // brick that could not be made.
    ProbeBrick* Brick(int x, int y, int z) { return static_cast<ProbeBrick*>(GetTable()[z][y][x].texture.get()); }
    const Box3D<int>& Region(int x, int y, int z) { return GetTable()[z][y][x].region; }

    // Not reset by a new preparation, so it shows whether an upload reused its bricks or made
    // more.
    int created = 0;
    int failAt = 0;
    std::function<void(Table&)> spoil;
};


// T has to be written out by the caller, since it cannot be deduced from a lambda passed as
// std::function.
template <typename T>
Tools::Array3DLarge<T> MakeVolume(int w, int h, int d, const std::function<T(int, int, int)>& value)
{
    Tools::Array3DLarge<T> volume;
    // EXPECT rather than ASSERT, because a fatal gtest assertion returns without a value and this
    // function has to return a volume.
    EXPECT_TRUE(volume.Allocate(w, h, d));
    for (int z = 0; z < d; ++z)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                volume.GetSlice(z)[y][x] = value(x, y, z);
    return volume;
}

// Voxel (0, 0, 0) of the brick's mip level.
template <typename T>
T LevelVoxel(Texture3D& brick, int level)
{
    // The level has to exist and T has to be the type the voxels were uploaded as, since the
    // buffer holds plain bytes.
    const Tools::Array2DLarge<unsigned char>* buffer = brick.GetMipMap().GetLevelBuffer(level);
    return *reinterpret_cast<const T*>(&buffer->GetRow(0)[0]);
}

}  // namespace

// On the y axis 300 voxels make two bricks: the first holds voxels 0 to 255, the second starts at
// the shared voxel 255 and holds 45, up to 299.
TEST(LargeTexture3DLayout, BricksCoverTheVolumeAndArePlacedFromVoxelCentreToVoxelCentre)
{
    ProbeTexture texture;
    // 300 voxels have 299 steps between their centres, so a height of 299 makes a step one unit
    // long. The first brick is 255 high, and the second starts at 2 + 255 = 257 with a height of
    // 44.
    texture.SetBounds(Box3D<float>(1, 2, 3, 9, 299, 0));
    ASSERT_TRUE(texture.PrepareSubTextures(Point3D<int>(10, 300, 1), 8));
    EXPECT_EQ(texture.GetBrickEdges(), Point3D<int>(64, 256, 64));
    ASSERT_EQ(texture.GetTable().GetWidth(), 1);
    ASSERT_EQ(texture.GetTable().GetHeight(), 2);
    ASSERT_EQ(texture.GetTable().GetDepth(), 1);
    EXPECT_EQ(texture.Region(0, 0, 0), Box3D<int>(0, 0, 0, 10, 256, 1));
    EXPECT_EQ(texture.Region(0, 1, 0), Box3D<int>(0, 255, 0, 10, 45, 1));
    const Box3D<float> first = texture.Brick(0, 0, 0)->GetBounds();
    const Box3D<float> second = texture.Brick(0, 1, 0)->GetBounds();
    EXPECT_EQ(first, Box3D<float>(1, 2, 3, 9, 255, 0));
    EXPECT_FLOAT_EQ(second.position.y, 257.0f);
    EXPECT_FLOAT_EQ(second.size.y, 44.0f);
    // A depth of one voxel has no extent and sits at the world origin.
    EXPECT_FLOAT_EQ(second.position.z, 3.0f);
    EXPECT_FLOAT_EQ(second.size.z, 0.0f);
    // Every brick is sorted by its origin plus the half extent of the first brick, the short last one included.
    EXPECT_EQ(texture.GetTable()[0][1][0].sortPoint, second.position + Point3D<float>(4.5f, 127.5f, 0.0f));

    // Bounds set after the preparation place the bricks again.
    texture.SetBounds(Box3D<float>(0, 0, 0, 18, 598, 0));
    EXPECT_FLOAT_EQ(texture.Brick(0, 1, 0)->GetBounds().position.y, 510.0f);
}

TEST(LargeTexture3DLayout, AZeroDimensionMakesNoBricks)
{
    ProbeTexture texture;
    EXPECT_FALSE(texture.PrepareSubTextures(Point3D<int>(10, 0, 10), 8));
    EXPECT_EQ(texture.GetTable().GetWidth(), 0);
    EXPECT_TRUE(texture.IsUploaded());
    EXPECT_FALSE(texture.HasData());
    EXPECT_EQ(texture.GetInternalFormat(), GLenum(GL_LUMINANCE));
    EXPECT_EQ(texture.GetDataFormat(), GLenum(GL_LUMINANCE));
    EXPECT_EQ(texture.GetDataType(), GLenum(GL_UNSIGNED_BYTE));

    GLTextureTest::StepCounter progress;
    Tools::Array3DLarge<unsigned char> empty;
    ASSERT_TRUE(empty.Allocate(4, 4, 0));
    EXPECT_FALSE(texture.SetData(empty, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, -1, &progress));
    EXPECT_TRUE(progress.resets.empty());
    EXPECT_EQ(progress.increments, 0);
}

// 600 voxels need three bricks, starting at 0, 255 and 510. The third request fails, yet the table
// keeps its width of 3 with a null entry, which the later operations have to step over. Calls
// without an expectation pass by returning.
TEST(LargeTexture3DLayout, AFailedPreparationLeavesMissingBricksThatNoOperationTouches)
{
    ProbeTexture texture;
    texture.failAt = 3;
    EXPECT_FALSE(texture.PrepareSubTextures(Point3D<int>(600, 2, 2), 8));
    ASSERT_EQ(texture.GetTable().GetWidth(), 3);
    EXPECT_NE(texture.Brick(1, 0, 0), nullptr);
    EXPECT_EQ(texture.Brick(2, 0, 0), nullptr);

    texture.SetBounds(Box3D<float>(0, 0, 0, 599, 1, 1));
    EXPECT_FALSE(texture.HasData());
    EXPECT_FALSE(texture.IsUploaded());
    EXPECT_TRUE(texture.Unload());
    texture.ChangeInternalFormat(GL_LUMINANCE16);
    EXPECT_EQ(texture.GetInternalFormat(), GLenum(GL_LUMINANCE16));
    GL::TextureAttribute attribute;
    EXPECT_FALSE(texture.GetAttribute(599, 0, 0, attribute, 0));
    EXPECT_FALSE(texture.GetAttribute(Point3D<float>(599, 1, 1), attribute, 0));
    LumivaneTest::FixedSliceAvatar avatar;
    // A plane across x at 300 passes through the second brick, which exists but holds no data.
    avatar.frame.origin = Point3D<float>(300, 0.5f, 0.5f);
    avatar.frame.zAxis = Point3D<float>(1, 0, 0);
    LargeTexture3D::SliceRenderParams slice;
    slice.avatar = &avatar;
    texture.RenderSlice(slice, false);
    texture.Render(LargeTexture3D::VolumeRenderParams(), false);
    texture.FreeMemory();
    EXPECT_EQ(texture.GetDimensions(), Point3D<int>());
    EXPECT_EQ(texture.GetTable().GetWidth(), 0);
}

TEST(LargeTexture3DLayout, ACopyIsEmpty)
{
    ProbeTexture texture;
    ASSERT_TRUE(texture.PrepareSubTextures(Point3D<int>(4, 4, 4), 8));
    texture.SetBounds(Box3D<float>(0, 0, 0, 1, 1, 1));
    const LargeTexture3D copy(texture);
    EXPECT_EQ(copy.GetDimensions(), Point3D<int>());
    EXPECT_EQ(copy.GetBounds(), Box3D<float>());
    LargeTexture3D assigned;
    assigned = texture;
    EXPECT_EQ(assigned.GetWidth(), 0);
}

// Voxels 255 and 510 lie in two bricks each. The query by index goes to the later brick, at index
// 0 there, and not to index 255 of the earlier one. The last voxel has index 599 - 510 = 89 in
// brick 2.
TEST(LargeTexture3DQueries, AVoxelIsAnsweredByItsBrickAtItsIndexThere)
{
    ProbeTexture texture;
    const auto volume = MakeVolume<unsigned char>(600, 2, 2, [](int x, int, int) { return (unsigned char)(x % 200); });
    ASSERT_TRUE(texture.SetData(volume, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 0, 1,
                                &Tools::NullProgressManager::GetInstance()));
    struct Case {
        int voxel;
        int brick;
        int index;
    };
    for (const Case& c : {Case{0, 0, 0}, Case{254, 0, 254}, Case{255, 1, 0}, Case{510, 2, 0}, Case{599, 2, 89}}) {
        SCOPED_TRACE(c.voxel);
        GL::TextureAttribute attribute;
        ASSERT_TRUE(texture.GetAttribute(c.voxel, 1, 1, attribute, 0));
        EXPECT_EQ(attribute.value, c.brick);
        EXPECT_EQ(texture.Brick(c.brick, 0, 0)->asked, Point3D<int>(c.index, 1, 1));
    }
    GL::TextureAttribute attribute;
    attribute.value = -5;
    for (const Point3D<int>& outside : {Point3D<int>(600, 0, 0), Point3D<int>(-1, 0, 0), Point3D<int>(0, 2, 0),
                                        Point3D<int>(0, 0, -1)})
        EXPECT_FALSE(texture.GetAttribute(outside.x, outside.y, outside.z, attribute, 0));
    EXPECT_EQ(attribute.value, -5);
}

// One voxel step is one unit here, so the bricks span x from 0 to 255 and from 255 to 299. At 255
// both boxes hold the point and the first answers, while a query by voxel index gives voxel 255 to
// the second brick.
TEST(LargeTexture3DQueries, AWorldPointIsAnsweredByTheFirstBrickWhoseBoxHoldsIt)
{
    ProbeTexture texture;
    const auto volume = MakeVolume<unsigned char>(300, 2, 2, [](int, int, int) { return (unsigned char)1; });
    ASSERT_TRUE(texture.SetData(volume, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 0, 1,
                                &Tools::NullProgressManager::GetInstance()));
    texture.SetBounds(Box3D<float>(0, 0, 0, 299, 1, 1));
    GL::TextureAttribute attribute;
    ASSERT_TRUE(texture.GetAttribute(Point3D<float>(290, 1, 1), attribute, 0));
    EXPECT_EQ(attribute.value, 1);
    // The shared plane of voxels belongs to the first brick in table order; the far face is inside.
    ASSERT_TRUE(texture.GetAttribute(Point3D<float>(255, 0, 0), attribute, 0));
    EXPECT_EQ(attribute.value, 0);
    EXPECT_TRUE(texture.GetAttribute(Point3D<float>(299, 1, 1), attribute, 0));
    EXPECT_FALSE(texture.GetAttribute(Point3D<float>(299.5f, 1, 1), attribute, 0));
}

TEST(LargeTexture3DQueries, TheVolumeIsOneSectionInItsBox)
{
    ProbeTexture texture;
    Workflow::SelectionContext state;
    Point3D<float> centre(7, 7, 7);
    EXPECT_FALSE(texture.GetDefaultSliceAvatar(state, centre));
    EXPECT_EQ(centre, Point3D<float>(7, 7, 7));
    ASSERT_TRUE(texture.PrepareSubTextures(Point3D<int>(10, 20, 30), 8));
    texture.SetBounds(Box3D<float>(0, 0, 0, 30, 60, 90));
    ASSERT_TRUE(texture.GetDefaultSliceAvatar(state, centre));
    EXPECT_EQ(centre, Point3D<float>(15, 30, 45));
    EXPECT_EQ(texture.GetNumberOfSlicingSections(state), 1);
    Box3D<float> box(9, 9, 9, 9, 9, 9);
    EXPECT_FALSE(texture.GetSectionBoundingBox(state, 1, box));
    EXPECT_EQ(box, Box3D<float>(9, 9, 9, 9, 9, 9));
    ASSERT_TRUE(texture.GetSectionBoundingBox(state, 0, box));
    EXPECT_EQ(box, texture.GetBounds());
    // The smallest extent, 30, over the average dimension, 20.
    EXPECT_FLOAT_EQ(texture.GetSampleDistance(nullptr), 1.5f);
    EXPECT_TRUE(texture.ContainsPoint(Point3D<float>(30, 60, 90), 63));
    EXPECT_FALSE(texture.ContainsPoint(Point3D<float>(30, 60, 90), 21));
}

// The plane z = 2 cuts the box in a 2 by 4 rectangle whose corners average to (1, 2, 2), so the
// avatar's own x and y do not appear in the result.
TEST(LargeTexture3DQueries, TheSlicePlaneIsTheMeanOfThePolygonAndTheAvatarNormal)
{
    ProbeTexture texture;
    ASSERT_TRUE(texture.PrepareSubTextures(Point3D<int>(10, 10, 10), 8));
    texture.SetBounds(Box3D<float>(0, 0, 0, 2, 4, 6));
    LumivaneTest::FixedSliceAvatar avatar;
    avatar.frame.origin = Point3D<float>(0.5f, 1, 2);
    Texture3D::SliceAvatarParams params;
    params.planeKind = 0;
    params.avatar = &avatar;
    Tools::Ray3D<float> plane;
    ASSERT_TRUE(texture.GetSlicePlane(params, plane).IsTrue());
    EXPECT_NEAR(plane.origin.x, 1.0f, 1e-5f);
    EXPECT_NEAR(plane.origin.y, 2.0f, 1e-5f);
    EXPECT_NEAR(plane.origin.z, 2.0f, 1e-5f);
    EXPECT_EQ(plane.direction, Tools::Vector3D<float>(0, 0, 1));

    // z = 7 lies above the box, which ends at 6. The marker 9 shows that a failed call leaves the
    // plane unchanged.
    avatar.frame.origin = Point3D<float>(0, 0, 7);
    plane.origin = Point3D<float>(9, 9, 9);
    Type::Result missing = texture.GetSlicePlane(params, plane);
    EXPECT_FALSE(missing.IsTrue());
    ASSERT_FALSE(missing.GetMessageEntries().empty());
    EXPECT_EQ(missing.GetMessageEntries().back(), (Type::Result::Entry(-2, "Slice not found")));
    EXPECT_EQ(missing.GetSourceLine(), 295);
    EXPECT_EQ(plane.origin, Point3D<float>(9, 9, 9));
    LargeTexture3D::SliceRenderParams slice;
    slice.avatar = &avatar;
    EXPECT_FALSE(texture.HasSlicePlane(slice));
}

// The values reach 599 + 2000 = 2599 and fit a short. Brick x starts at voxel 255 * x, so its
// first value is 0, 255 or 510. The progress is reset with 3 for the bricks and ends at 4 steps
// with the closing one.
TEST(LargeTexture3DUpload, EveryBrickGetsItsRegionWithProgressPerBrickAndOneLastStep)
{
    ProbeTexture texture;
    GLTextureTest::StepCounter progress;
    const auto volume = MakeVolume<short>(600, 3, 2, [](int x, int y, int) { return short(x + 1000 * y); });
    ASSERT_TRUE(texture.SetData(volume, GL_LUMINANCE16, GL_LUMINANCE, GL_SHORT, 1, -1, &progress));
    EXPECT_EQ(progress.resets.front(), 3);
    EXPECT_EQ(progress.increments, 4);
    EXPECT_TRUE(texture.HasData());
    EXPECT_EQ(texture.GetInternalFormat(), GLenum(GL_LUMINANCE16));
    EXPECT_EQ(texture.GetDataType(), GLenum(GL_SHORT));
    for (int x = 0; x < 3; ++x) {
        SCOPED_TRACE(x);
        ProbeBrick* brick = texture.Brick(x, 0, 0);
        EXPECT_EQ(brick->GetSubRegion(), texture.Region(x, 0, 0));
        EXPECT_EQ(LevelVoxel<short>(*brick, 0), short(255 * x));
    }
}

// A refill keeps the bricks: created stays 3 and the level buffer keeps its address while the
// voxels change. A width of 300 needs two new bricks, so created rises to 5.
TEST(LargeTexture3DUpload, AVolumeOfTheSameDimensionsRefillsTheBricksWithTheirBuffers)
{
    ProbeTexture texture;
    auto fill = [&](int width, short base) {
        // This volume is gone when the lambda returns, so the values read later come from the
        // bricks' own buffers.
        const auto volume = MakeVolume<short>(width, 3, 2, [&](int x, int, int) { return short(base + x); });
        return texture.SetData(volume, GL_LUMINANCE16, GL_LUMINANCE, GL_SHORT, 0, -1,
                               &Tools::NullProgressManager::GetInstance());
    };
    ASSERT_TRUE(fill(600, 0));
    const void* level = texture.Brick(1, 0, 0)->GetMipMap().GetLevelBuffer(0);
    ASSERT_TRUE(fill(600, 3000));
    EXPECT_EQ(texture.created, 3);
    EXPECT_EQ(texture.Brick(1, 0, 0)->GetMipMap().GetLevelBuffer(0), level);
    for (int x = 0; x < 3; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(texture.Brick(x, 0, 0)->GetSubRegion(), texture.Region(x, 0, 0));
        EXPECT_EQ(LevelVoxel<short>(*texture.Brick(x, 0, 0), 0), short(3000 + 255 * x));
    }

    // Other dimensions cut the volume again.
    ASSERT_TRUE(fill(300, 7));
    EXPECT_EQ(texture.created, 5);
    EXPECT_EQ(texture.GetTable().GetWidth(), 2);
    EXPECT_EQ(LevelVoxel<short>(*texture.Brick(1, 0, 0), 0), short(7 + 255));
}

// Each volume of 2 x 2 x 2 voxels reduces to one voxel at level 1. Mode 1 averages: eight times
// 255 sums to 2040, more than a byte holds, and must still give 255. The mean 0.5 of zeros and
// ones becomes 0 for luminance but 1 for RGBA. In the dark volume seven voxels are 10 and one is
// 250; mode 2 gives 25, below the plain mean of 40.
TEST(LargeTexture3DUpload, TheReductionsOfTheMipMapBuildTheCoarserLevels)
{
    using Rgba = Tools::ColorRgba<unsigned char>;
    const auto all255 = MakeVolume<unsigned char>(2, 2, 2, [](int, int, int) { return (unsigned char)255; });
    const auto alternate = MakeVolume<unsigned char>(2, 2, 2, [](int x, int, int) { return (unsigned char)x; });
    const auto alternateRgba = MakeVolume<Rgba>(2, 2, 2, [](int x, int, int) {
        const auto c = (unsigned char)x;
        return Rgba(c, c, c, c);
    });
    const auto dark = MakeVolume<unsigned char>(2, 2, 2, [](int x, int y, int z) {
        return (unsigned char)(x + y + z == 3 ? 250 : 10);
    });
    auto reduced = [](const auto& volume, int mode, GLenum format) {
        LargeTexture3D texture;
        EXPECT_TRUE(texture.SetData(volume, format, format, GL_UNSIGNED_BYTE, mode, -1,
                                    &Tools::NullProgressManager::GetInstance()));
        // The returned copy of the brick pointer keeps the brick alive after the large texture is
        // destroyed with the lambda's scope.
        return texture.GetTable()[0][0][0].texture;
    };
    EXPECT_EQ(LevelVoxel<unsigned char>(*reduced(all255, 1, GL_LUMINANCE), 1), 255);
    EXPECT_EQ(LevelVoxel<unsigned char>(*reduced(alternate, 1, GL_LUMINANCE), 1), 0);
    EXPECT_EQ(LevelVoxel<Rgba>(*reduced(alternateRgba, 1, GL_RGBA), 1).red, 1);
    EXPECT_EQ(LevelVoxel<unsigned char>(*reduced(dark, 2, GL_LUMINANCE), 1), 25);
}

// The second brick's region is widened to 1000 voxels from x = 255, past the volume's 600, so it
// cannot be filled. The progress gets two steps instead of the four of a full run, and the first
// brick keeps its data.
TEST(LargeTexture3DUpload, ARefusedBrickFailsTheUploadAndTheLaterBricksStayEmpty)
{
    ProbeTexture texture;
    texture.spoil = [](LargeTexture3D::Table& table) { table[0][0][1].region.size.x = 1000; };
    GLTextureTest::StepCounter progress;
    const auto volume = MakeVolume<unsigned char>(600, 2, 2, [](int, int, int) { return (unsigned char)7; });
    EXPECT_FALSE(texture.SetData(volume, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 1, -1, &progress));
    EXPECT_EQ(progress.increments, 2);
    EXPECT_TRUE(texture.Brick(0, 0, 0)->HasData());
    EXPECT_FALSE(texture.Brick(1, 0, 0)->HasData());
    EXPECT_EQ(texture.Brick(1, 0, 0)->GetSubRegion(), Box3D<int>());
    EXPECT_FALSE(texture.Brick(2, 0, 0)->HasData());
}

// At 255 voxels a brick, 2147483647 voxels need about 8.4 million bricks on an axis and about 6 *
// 10^20 in all, more than a signed 64-bit count holds. Such a request has to fail before the first
// brick is made.
TEST(LargeTexture3DUpload, AnAllocationFailureOfTheTableAnswersFalse)
{
    ProbeTexture texture;
    Tools::ArrayBlock::failureHookForTesting = [](size_t size, int64_t) {
        // Picks out the table's allocation by its element size.
        return size == sizeof(LargeTexture3D::SubTexture);
    };
    const bool prepared = texture.PrepareSubTextures(Point3D<int>(600, 2, 2), 8);
    // The hook is static and would stay set for later tests, so it is cleared before the results
    // are checked.
    Tools::ArrayBlock::failureHookForTesting = nullptr;
    EXPECT_FALSE(prepared);
    EXPECT_EQ(texture.GetTable().GetWidth(), 0);
    EXPECT_EQ(texture.created, 0);

    // Dimensions of a damaged file whose brick count passes what an array can count.
    EXPECT_FALSE(texture.PrepareSubTextures(Point3D<int>(2147483647, 2147483647, 2147483647), 8));
    EXPECT_EQ(texture.GetTable().GetWidth(), 0);
    EXPECT_EQ(texture.created, 0);
}
