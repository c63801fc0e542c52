/*
 * Puts a slicing avatar on volumes made of boxes and checks both directions of its link with the
 * selection context: a new origin becomes three slice indices and a section, and a selected slice
 * or section becomes a new origin. Attach joins volume, avatar and context and counts the slices
 * before a test converts or selects anything. The tests then compare the frame kept in TestAvatar
 * with the plane sets of the context. Where a box starts at 0 and the spacing is 1, a slice index
 * equals its coordinate, so the expected indices can be read off the points.
 */
#include "BoxVolume.h"
#include "Medical/Viewing/ISlicingAvatarBehavior.h"
#include "Workflow/DataContext.h"
#include "Workflow/SelectionContext.h"
#include "Zephrin/Script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

using namespace Tessarin;
using Medical::ISlicingAvatarBehavior;
using Tools::Box3D;
using Tools::Point3D;

namespace {

namespace Planes = ::SelectionSet_ISlicingAvatarBehavior;

using MedicalTest::BoxVolume;

// An avatar with a settable frame and spacing that stores a new origin before the base selects its slices.
class TestAvatar : public ISlicingAvatarBehavior {
public:
    GL::ISlicing3D* GetActiveVolume() override { return volume; }
    bool OnGetInternal(Tools::Frame3D<float>& f, Point3D<float>& s) override
    {
        // Both outputs are written even when hasFrame is false; the return value alone tells the
        // caller whether they count.
        f = frame;
        s = spacing;
        return hasFrame;
    }
    int32_t OnSetInternal(const Point3D<float>* origin, const Point3D<float>* x, const Point3D<float>* y,
                          const Point3D<float>* z, const Point3D<float>* s) override
    {
        // Axes and spacing are passed on but not stored, so a test changes the spacing through the
        // field. The count rises with each origin given, even one equal to the last, which tells
        // an ignored change from one that wrote the same value again.
        if (origin != nullptr) {
            frame.origin = *origin;
            ++originsSet;
        }
        return ISlicingAvatarBehavior::OnSetInternal(origin, x, y, z, s);
    }

    Tools::Frame3D<float> frame;
    Point3D<float> spacing{1.0f, 1.0f, 1.0f};
    bool hasFrame = true;
    GL::ISlicing3D* volume = nullptr;
    int originsSet = 0;
};

// A selection context with an undo history, as a workflow has.
class ScriptedContext : public Workflow::SelectionContext {
public:
    // The test that suspends the undo history reaches it through this script.
    Zephrin::Script* GetScript() override { return data.GetScript(); }
    Workflow::DataContext data;
};

// Writes down each change it hears with the caller, and what the plane sets held at the first of them.
class WatchingBehavior : public Workflow::Behavior {
public:
    Type::BaseID& GetClassID(Type::BaseID& out) override
    {
        out = Type::BaseID("ClassID_Watching", "", 0);
        return out;
    }
    void OnChange(const Type::SelectionSet& set, int flags) override
    {
        if ((flags & 4) == 0)
            return;
        // Has to run before the push below, while seen is still empty. The values come from the
        // owner and not from the set passed in, so they show what a listener finds at that moment,
        // in the order XY, XZ, ZY, section.
        if (seen.empty())
            planesAtFirstChange = {GetOwner()->GetSelection(Planes::XYSlicePlane()),
                                   GetOwner()->GetSelection(Planes::XZSlicePlane()),
                                   GetOwner()->GetSelection(Planes::ZYSlicePlane()),
                                   GetOwner()->GetSelection(SelectionSet_ISlicing3D::SelectedSection())};
        seen.push_back(set.GetName() + " " + set.GetCaller().GetName());
    }
    std::vector<std::string> seen;
    std::vector<int> planesAtFirstChange;
};

// Each plane counts along the axis it does not contain: the XY index follows z, XZ follows y and
// ZY follows x. The sections of the volume are selected by handle, 10 for the first box and 11 for
// the second.
class SlicingAvatar : public testing::Test {
protected:
    // One section of the given size at the origin, unit spacing, attached to the context.
    void Attach(std::vector<Box3D<float>> boxes)
    {
        // Sections and volume are in place before the avatar is attached and counted. A box is
        // given by corner and size, so (0, 0, 50, 100, 100, 50) reaches from 50 to 100 in z.
        volume.boxes = std::move(boxes);
        avatar.volume = &volume;
        ASSERT_TRUE(context.AttachBehavior(&avatar).IsTrue());
        avatar.UpdateSliceCount();
    }
    int Selected(const Type::SelectionSet& set) { return context.GetSelection(set); }

    ScriptedContext context;
    BoxVolume volume;
    TestAvatar avatar;
};

}  // namespace

TEST_F(SlicingAvatar, TheVolumeCentreIsTheMiddleSliceAndSliceCentresLieOnTheVoxelGrid)
{
    // An axis has one slice more than it has steps: 99 / 1 + 1 = 100 and 100 / 1 + 1 = 101. The
    // centre of the first box, 49.5, falls between slices 49 and 50 and goes to 50, half a unit
    // higher; the centre of the second, 50, lies on slice 50.
    struct Case {
        float size;
        int32_t count;
        float centreToSlice;  // FromAvatar of the centre's slice, less the centre
    };
    for (const Case c : {Case{99.0f, 100, 0.5f}, Case{100.0f, 101, 0.0f}}) {
        SCOPED_TRACE(c.count);
        TestAvatar fresh;
        ScriptedContext owner;
        BoxVolume box;
        box.boxes = {Box3D<float>(0, 0, 0, c.size, c.size, c.size)};
        fresh.volume = &box;
        ASSERT_TRUE(owner.AttachBehavior(&fresh).IsTrue());
        fresh.UpdateSliceCount();
        ASSERT_EQ(fresh.GetSliceCount(0), c.count);
        int minimum = 0, maximum = 0;
        ASSERT_TRUE(owner.GetSelectionSetRange(Planes::XZSlicePlane(), minimum, maximum).IsTrue());
        EXPECT_EQ(minimum, 0);
        // The range includes both ends, so its maximum is the index of the last slice and not the
        // count.
        EXPECT_EQ(maximum, c.count - 1);

        const float centre = c.size / 2;
        int32_t xy = -1, xz = -1, zy = -1;
        ASSERT_TRUE(fresh.ToAvatar(Point3D<float>(centre, centre, centre), xy, xz, zy));
        EXPECT_EQ(xy, 50);
        EXPECT_EQ(xz, 50);
        EXPECT_EQ(zy, 50);
        Point3D<float> back;
        ASSERT_TRUE(fresh.FromAvatar(50, 50, 50, back));
        EXPECT_FLOAT_EQ(back.x, centre + c.centreToSlice);
        EXPECT_FLOAT_EQ(back.z, centre + c.centreToSlice);
        // A point that lies on a slice must come back to that same slice, or repeated conversions
        // would let the planes creep.
        ASSERT_TRUE(fresh.ToAvatar(back, xy, xz, zy));
        EXPECT_EQ(xy, 50);

        // Beyond the volume: the first slice below it, the last above it; indices out of range are clamped.
        ASSERT_TRUE(fresh.ToAvatar(Point3D<float>(-40, 3 * c.size, centre), xy, xz, zy));
        // Each axis is clamped by itself: x = -40 takes ZY to its first slice and y = 3 * size
        // takes XZ to its last, while z at the centre leaves XY at 50.
        EXPECT_EQ(zy, 0);
        EXPECT_EQ(xz, c.count - 1);
        EXPECT_EQ(xy, 50);
        ASSERT_TRUE(fresh.FromAvatar(-1, 500, 50, back));
        // Index -1 is read as slice 0, at z = 0, and 500 as the last slice, at y = (count - 1) * 1
        // = size.
        EXPECT_FLOAT_EQ(back.z, 0.0f);
        EXPECT_FLOAT_EQ(back.y, c.size);
    }
}

TEST_F(SlicingAvatar, ANegativeSpacingCountsNoSlices)
{
    // Set before Attach, because the slices are counted there.
    avatar.spacing = Point3D<float>(-1, -1, -1);
    Attach({Box3D<float>(0, 0, 0, 10, 10, 10)});
    EXPECT_EQ(avatar.GetSliceCount(0), 0);
    int minimum = 7, maximum = 7;
    avatar.UpdateSliceCount();
    ASSERT_TRUE(context.GetSelectionSetRange(Planes::XYSlicePlane(), minimum, maximum).IsTrue());
    // No slices give the range 0 to count - 1 = -1, which holds no index.
    EXPECT_EQ(minimum, 0);
    EXPECT_EQ(maximum, -1);
    // The axes point backwards: above the centre the local coordinate is below 0.
    int32_t xy = 9, xz = 9, zy = 9;
    ASSERT_TRUE(avatar.ToAvatar(Point3D<float>(5, 5, 8), xy, xz, zy));
    // The box has its centre at 5. z = 8 lies above it and ends at the lower limit, 0; x = 5 is
    // not below 0 in local terms and ends at the upper limit, count - 1 = -1.
    EXPECT_EQ(xy, 0);
    EXPECT_EQ(zy, -1);
}

TEST_F(SlicingAvatar, WithoutOwnerOrFrameTheConversionsFail)
{
    int32_t xy = 3, xz = 3, zy = 3;
    Point3D<float> point(1, 2, 3);
    TestAvatar loose;
    EXPECT_FALSE(loose.ToAvatar(point, xy, xz, zy));
    EXPECT_FALSE(loose.FromAvatar(0, 0, 0, point));
    EXPECT_FALSE(loose.Initialize());
    EXPECT_TRUE(loose.IsTrackingLastPlane());
    // Without an owner there is no set to select in, and the call still returns 0.
    EXPECT_EQ(loose.OnSetInternal(&point, nullptr, nullptr, nullptr, nullptr), 0);

    // Counted once, then the frame goes: nothing converts, and the counts stay as they were.
    Attach({Box3D<float>(0, 0, 0, 10, 10, 10)});
    avatar.hasFrame = false;
    avatar.UpdateSliceCount();
    EXPECT_EQ(avatar.GetSliceCount(2), 11);
    EXPECT_FALSE(avatar.ToAvatar(point, xy, xz, zy));
    // A failed conversion leaves its outputs alone: 3 is the value given at the top.
    EXPECT_EQ(xy, 3);
    EXPECT_FALSE(avatar.SetAvatarPoint(point));
}

TEST_F(SlicingAvatar, SnappingPutsTheOriginOnTheVoxelGridOfTheVolume)
{
    avatar.spacing = Point3D<float>(2, 2, 0);
    Attach({Box3D<float>(10, 10, 10, 40, 40, 40)});
    avatar.SetSnapToVoxels(true);
    // 2.5 steps above the corner, 0.7 steps below it, and an axis without a step, which stays.
    Point3D<float> origin(10 + 2.5f * 2, 10 - 0.7f * 2, 13.3f);
    // The origin is both input and output: the snapped point is written back through the pointer.
    ASSERT_TRUE(avatar.UpdateAvatar(&origin, nullptr, nullptr, nullptr, nullptr));
    // (15 - 10) / 2 = 2.5 steps go up to 3, which gives 10 + 3 * 2 = 16. Below the volume, -0.7
    // steps end at the corner, 10, although the grid point 8 would be nearer to 8.6.
    EXPECT_FLOAT_EQ(origin.x, 16.0f);
    EXPECT_FLOAT_EQ(origin.y, 10.0f);
    EXPECT_FLOAT_EQ(origin.z, 13.3f);

    avatar.SetSnapToVoxels(false);
    origin = Point3D<float>(15, 8.6f, 13.3f);
    ASSERT_TRUE(avatar.UpdateAvatar(&origin, nullptr, nullptr, nullptr, nullptr));
    EXPECT_FLOAT_EQ(origin.x, 15.0f);
}

TEST_F(SlicingAvatar, ANewOriginSelectsItsSectionAndSlicesInOneBatch)
{
    Attach({Box3D<float>(0, 0, 0, 100, 100, 50), Box3D<float>(0, 0, 50, 100, 100, 50)});
    WatchingBehavior watcher;
    ASSERT_TRUE(context.AttachBehavior(&watcher).IsTrue());
    const Point3D<float> origin(20, 30, 75);
    EXPECT_EQ(avatar.OnSetInternal(&origin, nullptr, nullptr, nullptr, nullptr), 0);
    // Everything was selected before the first change was told.
    EXPECT_EQ(watcher.planesAtFirstChange, (std::vector<int>{75, 30, 20, 11}));
    // The avatar signs its own selections with this caller, and by it tells them from those of
    // others when the change comes back.
    const std::string caller = "CallerID_ISlicingAvatarBehavior::OnSelectInternal";
    for (const char* set : {"SelectionSet_ISlicingAvatarBehavior::XYSlicePlane",
                            "SelectionSet_ISlicingAvatarBehavior::ZYSlicePlane",
                            "SelectionSet_ISlicing3D::SelectedSection"}) {
        EXPECT_NE(std::find(watcher.seen.begin(), watcher.seen.end(), set + (" " + caller)), watcher.seen.end())
            << set;
    }
    // A counter left above 0 would keep later slice selections from naming their plane.
    EXPECT_EQ(Selected(Planes::TrackLastPlaneCounter()), 0);

    // An origin that cannot be converted clears the section.
    avatar.hasFrame = false;
    // The result is 0 here too, so the return value does not show that the origin found no
    // section. The planes keep their last converted slices.
    EXPECT_EQ(avatar.OnSetInternal(&origin, nullptr, nullptr, nullptr, nullptr), 0);
    EXPECT_EQ(Selected(SelectionSet_ISlicing3D::SelectedSection()), -1);
    EXPECT_EQ(Selected(Planes::XYSlicePlane()), 75);
}

TEST_F(SlicingAvatar, ADisabledAvatarSelectsNothing)
{
    Attach({Box3D<float>(0, 0, 0, 100, 100, 100)});
    avatar.Disable();
    // The answer is true although nothing gets selected; -1 is what a set without a selection
    // gives.
    EXPECT_TRUE(avatar.SetAvatarPoint(Point3D<float>(20, 30, 40)));
    EXPECT_EQ(Selected(Planes::XYSlicePlane()), -1);
    EXPECT_EQ(Selected(SelectionSet_ISlicing3D::SelectedSection()), -1);
}

TEST_F(SlicingAvatar, ChangesOfItsOwnOrOfOtherSetsAreIgnored)
{
    Attach({Box3D<float>(0, 0, 0, 100, 100, 100)});
    ASSERT_TRUE(avatar.SetAvatarPoint(Point3D<float>(20, 30, 40)));
    const int before = avatar.originsSet;

    // Answering its own selection would run in a circle: an origin selects slices, and their
    // change would set an origin again.
    context.Select(Planes::XYSlicePlane(CallerID_ISlicingAvatarBehavior::OnSelectInternal()), 70, false);
    context.SelectHover(Planes::XYSlicePlane(), 80);
    context.SelectFocus(Planes::XZSlicePlane(), 80);
    context.Select(Planes::SelectedPlane(), 2, false);
    // The count also catches an origin rewritten with equal values, which the check of z could not
    // show.
    EXPECT_EQ(avatar.originsSet, before);
    EXPECT_FLOAT_EQ(avatar.frame.origin.z, 40.0f);
}

TEST_F(SlicingAvatar, SelectingASliceMovesTheOriginAndNamesThePlaneUnlessSuppressed)
{
    Attach({Box3D<float>(0, 0, 0, 100, 100, 100)});
    ASSERT_TRUE(avatar.SetAvatarPoint(Point3D<float>(20, 30, 40)));
    context.Select(Planes::XYSlicePlane(), 80, false);
    // Only the coordinate the plane counts along moves; the other two keep 20 and 30.
    EXPECT_EQ(avatar.frame.origin, Point3D<float>(20, 30, 80));
    EXPECT_EQ(Selected(Planes::SelectedPlane()), 1);
    EXPECT_EQ(Selected(Planes::XYSlicePlane()), 80);

    context.Select(Planes::ZYSlicePlane(), 5, false);
    EXPECT_EQ(avatar.frame.origin, Point3D<float>(5, 30, 80));
    EXPECT_EQ(Selected(Planes::SelectedPlane()), 4);

    // The undo history suspended: the plane moves, the last plane stays.
    Zephrin::Script& script = *context.GetScript();
    // The push needs its pop before the counter is tried, or the next step would pass because the
    // history is still suspended.
    script.PushActive();
    context.Select(Planes::XZSlicePlane(), 60, false);
    script.PopActive();
    EXPECT_EQ(avatar.frame.origin, Point3D<float>(5, 60, 80));
    EXPECT_EQ(Selected(Planes::SelectedPlane()), 4);

    // The counter above 0 does the same.
    context.Select(Planes::TrackLastPlaneCounter(), 1, false);
    EXPECT_FALSE(avatar.IsTrackingLastPlane());
    context.Select(Planes::XZSlicePlane(), 61, false);
    EXPECT_EQ(avatar.frame.origin, Point3D<float>(5, 61, 80));
    EXPECT_EQ(Selected(Planes::SelectedPlane()), 4);
}

TEST_F(SlicingAvatar, SelectingAnotherSectionMovesTheOriginToItsCentre)
{
    Attach({Box3D<float>(0, 0, 0, 100, 100, 50), Box3D<float>(0, 0, 50, 100, 100, 50)});
    ASSERT_TRUE(avatar.SetAvatarPoint(Point3D<float>(20, 30, 10)));
    ASSERT_EQ(Selected(SelectionSet_ISlicing3D::SelectedSection()), 10);
    const int before = avatar.originsSet;

    // Re-announcing the section that holds the origin leaves it.
    context.UnSelectAll(SelectionSet_ISlicing3D::SelectedSection());
    context.Select(SelectionSet_ISlicing3D::SelectedSection(), 10, false);
    EXPECT_EQ(avatar.originsSet, before);

    context.Select(SelectionSet_ISlicing3D::SelectedSection(), 11, false);
    // The centre is corner plus half the size, 0 + 100 / 2 = 50 and 50 + 50 / 2 = 75, so x and y
    // leave 20 and 30 as well.
    EXPECT_EQ(avatar.frame.origin, Point3D<float>(50, 50, 75));
    EXPECT_EQ(Selected(Planes::XYSlicePlane()), 75);
    EXPECT_EQ(Selected(SelectionSet_ISlicing3D::SelectedSection()), 11);
}

TEST_F(SlicingAvatar, InitializingAgainKeepsTheSets)
{
    Attach({Box3D<float>(0, 0, 0, 100, 100, 100)});
    ASSERT_TRUE(avatar.SetAvatarPoint(Point3D<float>(20, 30, 40)));
    context.Select(Planes::SelectedPlane(), 2, false);
    // The order here is the order of the numbers expected at the end. Those six differ from one
    // another, so two sets exchanged would show.
    const std::vector<Type::SelectionSet> sets = {Planes::XYSlicePlane(),  Planes::XZSlicePlane(),
                                                  Planes::ZYSlicePlane(),  Planes::SelectedPlane(),
                                                  Planes::TrackLastPlaneCounter(),
                                                  SelectionSet_ISlicing3D::SelectedSection()};
    std::vector<int> before;
    for (const Type::SelectionSet& set : sets)
        before.push_back(Selected(set));
    EXPECT_TRUE(avatar.Initialize());
    std::vector<int> after;
    for (const Type::SelectionSet& set : sets)
        after.push_back(Selected(set));
    EXPECT_EQ(after, before);
    EXPECT_EQ(before, (std::vector<int>{40, 30, 20, 2, 0, 10}));
}

TEST(SlicingAvatarParts, ItsWindowBehavioursServeItPlaneByPlaneAndItNamesItsSets)
{
    TestAvatar avatar;
    for (int32_t i = 0; i < 3; ++i) {
        ASSERT_NE(avatar.GetWindowBehavior(i), nullptr);
        EXPECT_EQ(avatar.GetWindowBehavior(i)->GetSlicingAvatar(), &avatar);
        EXPECT_EQ(avatar.GetWindowBehavior(i)->GetPlaneIndex(), i);
    }
    EXPECT_EQ(avatar.GetWindowBehavior(3), nullptr);
    EXPECT_EQ(avatar.GetClassName(), "ClassID_ISlicingAvatarBehavior");
    // Equal ids are kept once, so the size counts different sets. Five are used under Planes in
    // these tests, so four cannot be all of them.
    std::set<Type::BaseID> ids;
    ISlicingAvatarBehavior::AppendSlicePlaneItems(ids);
    EXPECT_EQ(ids.size(), 4u);
    EXPECT_EQ(ids.count(Planes::SelectedPlane()), 1u);
}
