/*
 * Checks the records that carry the settings of slice and volume draw calls: when they count as
 * valid, when they can render, their defaults and how they copy. Filled builds a record with the
 * pointers it needs, and ExpectRule spoils one field at a time to show that each rule holds by
 * itself. The default values are part of this, since a filled record must already be valid before
 * it is spoiled. The remaining tests take the slice normal from an avatar with turned axes and
 * check the order of uniform lists.
 */
#include "FixedSliceAvatar.h"

#include "Corlune/Volume/Insight3D.h"

#include <gtest/gtest.h>

#include <functional>

using Tessarin::Corlune::Insight3D;
using Tessarin::GL::LargeTexture3DSliceRenderParams;
using Tessarin::GL::LargeTexture3DVolumeRenderParams;
using Tessarin::GL::Texture3DSliceAvatarParams;
using Tessarin::GL::Texture3DSliceRenderParams;
using Tessarin::GL::Texture3DVolumeRenderParams;
using Tessarin::Tools::Frame3D;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::Vector3D;

namespace {

// An avatar whose axes are turned, so that each plane kind picks a different one.
class TurnedAvatar : public LumivaneTest::FixedSliceAvatar {
public:
    // The axes are the unit axes in turned order and the three spacings differ, so taking the
    // wrong axis or the wrong spacing cannot pass unnoticed.
    TurnedAvatar()
    {
        frame = Frame3D<float>(Point3D<float>(1, 2, 3), Point3D<float>(0, 0, 1), Point3D<float>(1, 0, 0),
                               Point3D<float>(0, 1, 0));
        spacing = Point3D<float>(0.5f, 0.25f, 2.0f);
    }
};

// Any non-null pointer serves as the frame's snapshot and window: the records never follow them.
template <typename Record>
Record Filled()
{
    // Static, so the address stays valid after the function has returned and the record is copied
    // around.
    static int anything;
    Record record;
    record.selectionSnapshot = reinterpret_cast<Tessarin::Workflow::SelectionContextSnapshot*>(&anything);
    record.window = reinterpret_cast<Tessarin::UI::IGL*>(&anything);
    return record;
}

template <typename Record>
struct Breach {
    const char* what;
    // Takes the record by reference and spoils it in place, which is why it is handed a copy.
    std::function<void(Record&)> change;
};

// A filled record is valid and can render; each breach alone makes it invalid.
template <typename Record>
void ExpectRule(Record filled, const std::vector<Breach<Record>>& breaches)
{
    // An untouched record has no snapshot, and that already makes it invalid. The missing window
    // is not the cause, as the record without a window below is still valid.
    EXPECT_FALSE(Record().IsValid());
    EXPECT_FALSE(Record().CanRender());
    EXPECT_TRUE(filled.IsValid());
    EXPECT_TRUE(filled.CanRender());
    // The window is needed for drawing but not for validity, so the two answers differ only here.
    Record noWindow = filled;
    noWindow.window = nullptr;
    EXPECT_TRUE(noWindow.IsValid());
    EXPECT_FALSE(noWindow.CanRender());
    for (const Breach<Record>& breach : breaches) {
        SCOPED_TRACE(breach.what);
        // A fresh copy for each breach keeps them from adding up, so every failure is owed to one
        // change.
        Record record = filled;
        breach.change(record);
        EXPECT_FALSE(record.IsValid());
        EXPECT_FALSE(record.CanRender());
    }
}

}  // namespace

TEST(RenderParams, SliceRecordsAddTheirRulesToTheirBases)
{
    TurnedAvatar avatar;
    // Sets the avatar that slice records need on top of what Filled gives. The record keeps only a
    // pointer, so the avatar must outlive the checks.
    auto slice = [&]<typename Record>(Record record) {
        record.avatar = &avatar;
        return record;
    };
    ExpectRule(slice(Filled<Texture3DSliceRenderParams>()),
               std::vector<Breach<Texture3DSliceRenderParams>>{{"no avatar", [](auto& r) { r.avatar = nullptr; }}});
    ExpectRule(slice(Filled<LargeTexture3DSliceRenderParams>()),
               std::vector<Breach<LargeTexture3DSliceRenderParams>>{
                   {"no avatar", [](auto& r) { r.avatar = nullptr; }},
                   {"negative volume unit", [](auto& r) { r.volumeTextureUnit = -1; }}});
    using Slice = Insight3D::SliceRenderParams;
    // The shared unit case moves the volume to unit 1, where the colour table stands by default;
    // two textures cannot use one unit.
    ExpectRule(slice(Filled<Slice>()), std::vector<Breach<Slice>>{
                                           {"no avatar", [](auto& r) { r.avatar = nullptr; }},
                                           {"negative volume unit", [](auto& r) { r.volumeTextureUnit = -1; }},
                                           {"negative colour unit", [](auto& r) { r.colorTableTextureUnit = -1; }},
                                           {"shared unit", [](auto& r) { r.volumeTextureUnit = 1; }},
                                       });
}

TEST(RenderParams, VolumeRecordsAddTheirRulesToTheirBases)
{
    // Nothing but the two pointers has to be filled in, because the default view direction is (1,
    // 0, 0) and not zero.
    ExpectRule(Filled<Texture3DVolumeRenderParams>(),
               std::vector<Breach<Texture3DVolumeRenderParams>>{
                   {"zero view direction", [](auto& r) { r.viewRay.direction = Vector3D<float>(0, 0, 0); }}});
    ExpectRule(Filled<LargeTexture3DVolumeRenderParams>(),
               std::vector<Breach<LargeTexture3DVolumeRenderParams>>{
                   {"zero view direction", [](auto& r) { r.viewRay.direction = Vector3D<float>(0, 0, 0); }},
                   {"negative volume unit", [](auto& r) { r.volumeTextureUnit = -1; }}});
    using Volume = Insight3D::VolumeRenderParams;
    // Here the clash of units is made from the other side: the colour table moves to 0, the
    // volume's default. Each axis of the view frame is zeroed alone, so checking only one of them
    // would not do.
    ExpectRule(Filled<Volume>(), std::vector<Breach<Volume>>{
                                     {"zero view direction", [](auto& r) { r.viewRay.direction = {}; }},
                                     {"negative volume unit", [](auto& r) { r.volumeTextureUnit = -1; }},
                                     {"colour unit as volume unit", [](auto& r) { r.colorTableTextureUnit = 0; }},
                                     {"negative colour unit", [](auto& r) { r.colorTableTextureUnit = -2; }},
                                     {"zero x axis", [](auto& r) { r.viewFrame.xAxis = {}; }},
                                     {"zero y axis", [](auto& r) { r.viewFrame.yAxis = {}; }},
                                     {"zero z axis", [](auto& r) { r.viewFrame.zAxis = {}; }},
                                 });
}

TEST(RenderParams, DefaultsAreThoseOfAFreshDrawCall)
{
    const Insight3D::VolumeRenderParams volume;
    EXPECT_FLOAT_EQ(volume.texturePriority, 0.5f);
    EXPECT_EQ(volume.viewRay.direction, Vector3D<float>(1, 0, 0));
    // The two default units must differ, or a record with untouched units would break the rule
    // against sharing one.
    EXPECT_EQ(volume.volumeTextureUnit, 0);
    EXPECT_EQ(volume.colorTableTextureUnit, 1);
    EXPECT_TRUE(volume.dynamicGradient);
    EXPECT_EQ(volume.viewFrame, Frame3D<float>());
    const Insight3D::SliceRenderParams slice;
    EXPECT_FLOAT_EQ(slice.opacityMultiplier, 1.0f);
    EXPECT_EQ(slice.colorTableTextureUnit, 1);
    EXPECT_TRUE(slice.floatUniforms.empty());
}

TEST(RenderParams, ThePlaneKindChoosesTheAvatarAxisAndItsSpacing)
{
    TurnedAvatar avatar;
    struct Case {
        int32_t kind;
        Point3D<float> normal;
        float coordinate;
    };
    // Kind 1 takes the y axis, 2 the x axis and 4 the z axis, and 0 is treated like 4. The
    // coordinate is the spacing along the chosen axis: kind 1 gives 0.25, the second of (0.5,
    // 0.25, 2.0).
    const Case cases[] = {{1, avatar.frame.yAxis, 0.25f},
                          {2, avatar.frame.xAxis, 0.5f},
                          {4, avatar.frame.zAxis, 2.0f},
                          {0, avatar.frame.zAxis, 2.0f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        Texture3DSliceAvatarParams params;
        params.planeKind = c.kind;
        params.avatar = &avatar;
        Frame3D<float> frame;
        Point3D<float> normal, origin;
        float coordinate = 0;
        ASSERT_TRUE(params.GetSliceNormal(frame, normal, coordinate));
        EXPECT_EQ(normal, c.normal);
        EXPECT_FLOAT_EQ(coordinate, c.coordinate);
        ASSERT_TRUE(params.GetSlicePlane(origin, normal, coordinate));
        EXPECT_EQ(origin, avatar.frame.origin);
        EXPECT_EQ(normal, c.normal);
    }
    Texture3DSliceAvatarParams params;
    params.planeKind = 1;
    Frame3D<float> frame;
    // The nines are marks to recognise: if they are still there after both failed calls, a failure
    // does not write to the normal.
    Point3D<float> normal(9, 9, 9);
    float coordinate = 9;
    EXPECT_FALSE(params.GetSliceNormal(frame, normal, coordinate));
    params.avatar = &avatar;
    // The record points at this avatar, so the change is seen without setting it again. This is
    // the second way to fail, an avatar that has no frame.
    avatar.hasFrame = false;
    EXPECT_FALSE(params.GetSliceNormal(frame, normal, coordinate));
    EXPECT_EQ(normal, Point3D<float>(9, 9, 9));
}

TEST(RenderParams, UniformListsKeepTheCallersOrderThroughACopy)
{
    Insight3D::SliceRenderParams record;
    // The name b comes twice and before a, so a container that sorts or joins equal names would
    // lose the caller's order or one of the values.
    record.floatUniforms = {{"b", 2.0f}, {"a", 1.0f}, {"b", 3.0f}};
    record.vectorUniforms = {{"z", Point3D<float>(1, 2, 3)}, {"y", Point3D<float>(4, 5, 6)}};
    const Insight3D::SliceRenderParams copy = record;
    // Emptying the original after the copy shows that the copy has lists of its own.
    record.floatUniforms.clear();
    ASSERT_EQ(copy.floatUniforms.size(), 3u);
    EXPECT_EQ(copy.floatUniforms[0], (std::pair<std::string, float>("b", 2.0f)));
    EXPECT_EQ(copy.floatUniforms[2], (std::pair<std::string, float>("b", 3.0f)));
    EXPECT_EQ(copy.vectorUniforms[1].first, "y");
}
