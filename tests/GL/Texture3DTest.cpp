/*
 * Fills 3D textures from small computed volumes and checks what Texture3D answers about them:
 * voxel gradients, lookups by world position, the description of the data, and the slice plane.
 * Most tests build a volume, hand it over with SetData and then set the bounds, which give the
 * voxels their size in world units. Texture sizes are padded beyond the data, so several expected
 * numbers depend on whether the data's or the texture's voxel count is used. Members that must
 * stay untouched are preset to marker values.
 */
#include "FixedSliceAvatar.h"
#include "GL/Texture3D.h"
#include "TraceRecorder.h"
#include "Workflow/SelectionContext.h"

#include <gtest/gtest.h>

#include <functional>

using namespace Tessarin;
using GL::Texture3D;
using Tools::Box3D;
using Tools::Frame3D;
using Tools::Point3D;

namespace {

// A volume whose voxel (x, y, z) holds value(x, y, z).
Tools::Array3DLarge<unsigned char> MakeByteVolume(int w, int h, int d,
                                                  const std::function<int(int, int, int)>& value)
{
    Tools::Array3DLarge<unsigned char> volume;
    // EXPECT and not ASSERT: a fatal gtest check returns without a value, which does not compile
    // in a function that returns a volume.
    EXPECT_TRUE(volume.Allocate(w, h, d));
    // Each value is cast to one byte, so a callback has to stay within 0 to 255 to be stored as
    // given. The largest one used here is 3 * 4 + 5 * 9 + 7 * 2 = 71.
    for (int z = 0; z < d; ++z)
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                volume.GetSlice(z)[y][x] = (unsigned char)value(x, y, z);
    return volume;
}

// A texture of the whole volume, level 0 alone.
void FillTexture(Texture3D& texture, const Tools::Array3DLarge<unsigned char>& volume)
{
    const Box3D<int> whole(0, 0, 0, volume.GetWidth(), volume.GetHeight(), volume.GetDepth());
    // A failure here leaves this helper only; the calling test carries on with a texture that was
    // not filled.
    ASSERT_TRUE(texture.SetData(volume, whole, GL_LUMINANCE, GL_LUMINANCE, GL_UNSIGNED_BYTE, 0, 1, nullptr));
}

TEST(Texture3DVoxels, GradientIsACentralDifferenceWithClampedNeighboursPerWorldUnit)
{
    // v = 3x + 5y*y + 7z over 5 x 4 x 3 voxels in a box of 8 x 6 x 2: steps of 2, 2 and 1 world units.
    const auto volume = MakeByteVolume(5, 4, 3, [](int x, int y, int z) { return 3 * x + 5 * y * y + 7 * z; });
    Tools::Array3D<unsigned char> view;
    ASSERT_TRUE(view.SetData(volume, 5, 4, 3));
    // The outer voxels sit on the faces of the box, so a step is the size over the count less one:
    // 8 / 4, 6 / 3 and 2 / 2.
    const Box3D<float> bounds(0, 0, 0, 8, 6, 2);
    struct Case {
        Point3D<int> voxel;
        Point3D<float> gradient;
    };
    // For y at (2, 1, 1) the neighbours hold 5 * 4 and 5 * 0, a difference of 20. At a face the
    // voxel itself takes the place of the missing neighbour, but the factor 0.5 stays: at y = 3
    // that is 5 * (9 - 4) = 25, halved.
    const Case cases[] = {
        {{2, 1, 1}, {0.5f * 6 / 2, 0.5f * 20 / 2, 0.5f * 14 / 1}},
        {{0, 0, 0}, {0.5f * 3 / 2, 0.5f * 5 / 2, 0.5f * 7 / 1}},         // one-sided at the low faces
        {{4, 3, 2}, {0.5f * 3 / 2, 0.5f * 25 / 2, 0.5f * 7 / 1}},        // and at the high ones
    };
    for (const Case& c : cases) {
        const Tools::Vector3D<float> g = Texture3D::ComputeGradient(view, bounds, c.voxel.x, c.voxel.y, c.voxel.z);
        EXPECT_FLOAT_EQ(g.x, c.gradient.x) << c.voxel.x << c.voxel.y << c.voxel.z;
        EXPECT_FLOAT_EQ(g.y, c.gradient.y) << c.voxel.x << c.voxel.y << c.voxel.z;
        EXPECT_FLOAT_EQ(g.z, c.gradient.z) << c.voxel.x << c.voxel.y << c.voxel.z;
    }

    // One voxel deep, or a box without depth, has no z gradient and divides by nothing.
    const auto flat = MakeByteVolume(3, 3, 1, [](int x, int, int) { return 10 * x; });
    ASSERT_TRUE(view.SetData(flat, 3, 3, 1));
    // Three voxels across a width of 2 have a step of 1, so x gives 0.5 * (20 - 0) / 1 = 10.
    const Tools::Vector3D<float> g = Texture3D::ComputeGradient(view, Box3D<float>(0, 0, 0, 2, 2, 1), 1, 1, 0);
    EXPECT_FLOAT_EQ(g.x, 10.0f);
    EXPECT_EQ(g.z, 0.0f);
    // Here the width is zero, and x answers 0 although the voxel values differ.
    const Tools::Vector3D<float> none = Texture3D::ComputeGradient(view, Box3D<float>(0, 0, 0, 0, 2, 1), 1, 1, 0);
    EXPECT_EQ(none.x, 0.0f);
}

TEST(Texture3DVoxels, AttributesAreAnsweredInsideTheDataOnly)
{
    // 3 x 3 x 3 voxels of x * 10 in a texture of 4 x 4 x 4, in a box of 2 x 2 x 2.
    Texture3D texture(8);
    FillTexture(texture, MakeByteVolume(3, 3, 3, [](int x, int, int) { return 10 * x; }));
    texture.SetBounds(Box3D<float>(0, 0, 0, 2, 2, 2));
    // Three voxels an axis are padded to 4. The gradient steps below follow from this 4, while the
    // valid indices still end at 2.
    ASSERT_EQ(texture.GetDimensions(), Point3D<int>(4, 4, 4));

    GL::TextureAttribute attribute;
    // A marker: asking for the gradient must leave the value member alone.
    attribute.value = 42;
    EXPECT_FALSE(texture.GetAttribute(3, 0, 0, attribute, Texture3D::kGradient)) << "x = 3 is padding";
    EXPECT_FALSE(texture.GetAttribute(0, -1, 0, attribute, Texture3D::kGradient));
    EXPECT_TRUE(texture.GetAttribute(1, 1, 1, attribute, 0));
    EXPECT_EQ(attribute.gradient, Point3D<float>()) << "without the gradient flag nothing is written";
    // The neighbours x = 0 and x = 2 differ by 20 and the step is 2 / (4 - 1) = 2/3, so the
    // expected gradient is 0.5 * 20 / (2/3) = 15.
    ASSERT_TRUE(texture.GetAttribute(1, 1, 1, attribute, Texture3D::kGradient));
    // The texture's level 0 repeats the border, and the gradient is taken on the texture's 4 voxels per axis.
    EXPECT_FLOAT_EQ(attribute.gradient.x, 0.5f / (2.0f / 3.0f) * 20.0f);
    EXPECT_EQ(attribute.value, 42);

    // The far corner of the box is the last data voxel, not the last texel of the padded texture.
    GL::TextureAttribute far;
    // The point falls on voxel 2. Its upper neighbour is padding that repeats 20, so the
    // difference is 20 - 10 = 10. On the last padded texel both neighbours would hold 20 and the
    // gradient would be 0.
    EXPECT_TRUE(texture.WorldToVoxel(Point3D<float>(2, 2, 2), far, Texture3D::kGradient));
    EXPECT_FLOAT_EQ(far.gradient.x, 0.5f / (2.0f / 3.0f) * 10.0f);
    GL::TextureAttribute origin;
    // At voxel 0 the lower neighbour is the voxel itself, which again leaves a difference of 10.
    EXPECT_TRUE(texture.WorldToVoxel(Point3D<float>(0, 0, 0), origin, Texture3D::kGradient));
    EXPECT_FLOAT_EQ(origin.gradient.x, 0.5f / (2.0f / 3.0f) * 10.0f);
    // A point just outside the box is refused, not moved to the nearest voxel.
    EXPECT_FALSE(texture.WorldToVoxel(Point3D<float>(2.01f, 1, 1), far, Texture3D::kGradient));

    // A box without width maps every point of it to the first voxel.
    texture.SetBounds(Box3D<float>(0, 0, 0, 0, 2, 2));
    EXPECT_TRUE(texture.WorldToVoxel(Point3D<float>(0, 1, 1), far, Texture3D::kGradient));
}

TEST(Texture3DVoxels, GradientsOfDataOtherThanBytesAreTracedAndNotWritten)
{
    Texture3D texture(8);
    Tools::Array3DLarge<short> shorts;
    ASSERT_TRUE(shorts.Allocate(2, 2, 2));
    shorts.Fill(1000);
    ASSERT_TRUE(texture.SetData(shorts, Box3D<int>(0, 0, 0, 2, 2, 2), GL_LUMINANCE16, GL_LUMINANCE, GL_SHORT, 0, 1,
                                nullptr));
    texture.SetBounds(Box3D<float>(0, 0, 0, 1, 1, 1));
    // Created after the texture is filled, so that the single trace expected below belongs to
    // GetAttribute.
    LumivaneTest::TraceRecorder traces;
    GL::TextureAttribute attribute;
    attribute.gradient = Tools::Vector3D<float>(9, 9, 9);
    // The answer is still true, as the voxel exists. A caller cannot tell from it that the
    // gradient was left alone.
    EXPECT_TRUE(texture.GetAttribute(1, 1, 1, attribute, Texture3D::kGradient));
    EXPECT_EQ(attribute.gradient, Point3D<float>(9, 9, 9));
    ASSERT_EQ(traces.Count(), 1u);
    EXPECT_EQ(traces.Lines()[0], "Texture3D::GetAttribute() - Unknown data type\n\r");
}

TEST(Texture3DData, SetDataFreeMemoryAndCopiesKeepWhatEachIsMeantTo)
{
    Texture3D texture(8);
    const auto volume = MakeByteVolume(6, 5, 3, [](int x, int y, int z) { return x + y + z; });
    // The region covers x from 1 up to 6, exactly the width of the volume. Its size 5 x 3 x 3 is
    // padded to 8 x 4 x 4.
    ASSERT_TRUE(texture.SetData(volume, Box3D<int>(1, 1, 0, 5, 3, 3), GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                                1, -1, nullptr));
    texture.SetBounds(Box3D<float>(0, 0, 0, 5, 3, 3));
    EXPECT_TRUE(texture.HasData());
    EXPECT_EQ(texture.GetSubRegion(), Box3D<int>(1, 1, 0, 5, 3, 3));
    EXPECT_EQ(texture.GetDimensions(), Point3D<int>(8, 4, 4));
    EXPECT_EQ(texture.GetInternalFormat(), GLenum(GL_LUMINANCE8));

    // A refused region changes nothing that describes the data, and neither does a pixel format that does not
    // describe the elements (GL would read four bytes of each one-byte voxel, past the slices).
    const struct {
        // The first region reaches x = 4 + 5 = 9 in a volume 6 wide. The second fits, so there the
        // pixel format alone is the reason for the refusal.
        const char* what;
        Box3D<int> region;
        GLenum format;
    } refusals[] = {{"region outside", {4, 0, 0, 5, 5, 3}, GL_LUMINANCE},
                    {"RGBA from bytes", {1, 1, 0, 5, 3, 3}, GL_RGBA}};
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.what);
        // The internal format passed here is GL_RGBA, unlike the stored one, so a refusal that had
        // already written it would show in the checks below.
        EXPECT_FALSE(
            texture.SetData(volume, refusal.region, GL_RGBA, refusal.format, GL_UNSIGNED_BYTE, 0, 1, nullptr));
        EXPECT_EQ(texture.GetSubRegion(), Box3D<int>(1, 1, 0, 5, 3, 3));
        EXPECT_EQ(texture.GetInternalFormat(), GLenum(GL_LUMINANCE8));
        EXPECT_EQ(texture.GetDimensions(), Point3D<int>(8, 4, 4));
    }
    // The loop does not look at HasData after a refusal, so the data is set again before the
    // copies rely on it.
    ASSERT_TRUE(texture.SetData(volume, Box3D<int>(1, 1, 0, 5, 3, 3), GL_LUMINANCE8, GL_LUMINANCE, GL_UNSIGNED_BYTE,
                                1, -1, nullptr));

    Texture3D copy(texture);
    EXPECT_TRUE(copy.HasData());
    EXPECT_EQ(copy.GetMipMap().GetNumberOfLevels(), texture.GetMipMap().GetNumberOfLevels());
    EXPECT_EQ(copy.GetInternalFormat(), GLenum(GL_LUMINANCE8));
    EXPECT_EQ(copy.GetDimensions(), Point3D<int>(8, 4, 4));
    EXPECT_EQ(copy.GetBounds(), texture.GetBounds());
    EXPECT_EQ(copy.GetSubRegion(), Box3D<int>()) << "the sub-region is not copied";
    // Assignment follows the same rule as the copy constructor: levels are taken over, the
    // sub-region is not.
    Texture3D assigned(8);
    assigned = texture;
    EXPECT_EQ(assigned.GetSubRegion(), Box3D<int>());
    EXPECT_EQ(assigned.GetMipMap().GetSize(1), texture.GetMipMap().GetSize(1));

    // Dimensions and bounds go back to their empty defaults and the format to GL_LUMINANCE.
    texture.FreeMemory();
    EXPECT_FALSE(texture.HasData());
    EXPECT_EQ(texture.GetSubRegion(), Box3D<int>(1, 1, 0, 5, 3, 3)) << "the sub-region is kept";
    EXPECT_EQ(texture.GetDimensions(), Point3D<int>());
    EXPECT_EQ(texture.GetBounds(), Box3D<float>());
    EXPECT_EQ(texture.GetInternalFormat(), GLenum(GL_LUMINANCE));
    EXPECT_TRUE(copy.HasData()) << "the copy's levels are its own";
}

TEST(Texture3DSlicing, OneSectionThatIsTheBounds)
{
    Workflow::SelectionContext state;
    Texture3D texture(8);
    Point3D<float> point(7, 7, 7);
    EXPECT_FALSE(texture.GetDefaultSliceAvatar(state, point)) << "empty bounds";
    // The depth is above zero but counts as none, so an exact comparison with 0 would not be
    // enough.
    texture.SetBounds(Box3D<float>(1, 2, 3, 4, 6, 0.000001f));
    EXPECT_FALSE(texture.GetDefaultSliceAvatar(state, point)) << "no depth within the tolerance";
    const Box3D<float> bounds(1, 2, 3, 4, 6, 8);
    texture.SetBounds(bounds);
    ASSERT_TRUE(texture.GetDefaultSliceAvatar(state, point));
    // The default point is the centre of the bounds: 1 + 4 / 2, 2 + 6 / 2 and 3 + 8 / 2.
    EXPECT_EQ(point, Point3D<float>(3, 5, 7));
    EXPECT_EQ(texture.GetNumberOfSlicingSections(state), 1);
    Box3D<float> box;
    EXPECT_TRUE(texture.GetSectionBoundingBox(state, 0, box));
    EXPECT_EQ(box, bounds);
    EXPECT_FALSE(texture.GetSectionBoundingBox(state, 1, box));
    EXPECT_FALSE(texture.GetSectionBoundingBox(state, -1, box));
    std::vector<Box3D<float>> valid;
    texture.GetValidAvatarBounds(state, Frame3D<float>(), valid);
    ASSERT_EQ(valid.size(), 1u);
    EXPECT_EQ(valid[0], bounds);
}

TEST(Texture3DSlicing, SlicePlaneNeedsDataAndAnAvatar)
{
    Texture3D texture(8);
    texture.SetBounds(Box3D<float>(0, 0, 0, 1, 1, 1));
    LumivaneTest::FixedSliceAvatar avatar;
    avatar.frame.origin = Point3D<float>(0.5f, 0.5f, 0.5f);
    Texture3D::SliceAvatarParams params;
    params.avatar = &avatar;
    // One element as a marker: the refused calls must leave the size at 1, while success replaces
    // the contents with the corners of the cut.
    GL::SlicePolygon polygon(1);

    Type::Result empty = texture.GetSlicePlane(params, polygon);
    EXPECT_FALSE(empty.IsTrue());
    EXPECT_EQ(empty.GetLastCode(), -3);
    EXPECT_NE(empty.GetDetails().find("[Texture3D::GetSlicePlane](-3) No mipmap levels available. Check that the "
                                      "data has been set using SetData()."),
              std::string::npos)
        << empty.GetDetails();
    EXPECT_EQ(polygon.size(), 1u);

    FillTexture(texture, MakeByteVolume(2, 2, 2, [](int, int, int) { return 0; }));
    texture.SetBounds(Box3D<float>(0, 0, 0, 1, 1, 1));
    // The texture has data by now, so the missing avatar is the one thing left to refuse, with a
    // code of its own.
    Texture3D::SliceAvatarParams noAvatar;
    Type::Result fatal = texture.GetSlicePlane(noAvatar, polygon);
    EXPECT_FALSE(fatal.IsTrue());
    EXPECT_EQ(fatal.GetLastCode(), -4);
    EXPECT_EQ(polygon.size(), 1u);

    // The plane goes through the middle of the unit cube along its faces, so the cut is a square
    // with four corners.
    ASSERT_TRUE(texture.GetSlicePlane(params, polygon).IsTrue());
    EXPECT_EQ(polygon.size(), 4u);
    Texture3D::SliceRenderParams render;
    render.avatar = &avatar;
    int snapshot = 0;
    // An int lies behind this pointer, so it can be compared or handed on but must not be read
    // through.
    render.selectionSnapshot = reinterpret_cast<Workflow::SelectionContextSnapshot*>(&snapshot);
    EXPECT_TRUE(texture.HasSlicePlane(render));
    // With z = 3 the plane lies beyond the box, which ends at 1, so there is nothing to cut.
    avatar.frame.origin.z = 3;
    EXPECT_FALSE(texture.HasSlicePlane(render));
}

}  // namespace
