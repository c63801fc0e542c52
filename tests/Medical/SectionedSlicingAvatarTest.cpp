/*
 * Drives an avatar through a volume of two stacked sections and checks that its origin and the
 * selected slices follow each other in both directions. StackAvatar supplies the volume and keeps
 * the frame in memory; setting a point goes through OnSetInternal and ends in selections in the
 * context, while selecting a plane or a section there moves the origin. Plane indices run on from
 * one section to the next. The slice counts are a snapshot, so UpdateSliceCount has to run after
 * the boxes are set or changed.
 */
#include "BoxVolume.h"
#include "Medical/Viewing/SectionedSlicingAvatarBehavior.h"
#include "Workflow/SelectionContext.h"

#include <gtest/gtest.h>

#include <vector>

using namespace Tessarin;
using Tools::Box3D;
using Tools::Point3D;

namespace {

namespace Planes = ::SelectionSet_ISlicingAvatarBehavior;

using MedicalTest::BoxVolume;

// Stores a new origin, then lets the sectioned avatar select its slices.
class StackAvatar : public Medical::SectionedSlicingAvatarBehavior {
public:
    GL::ISlicing3D* GetActiveVolume() override { return &stack; }
    // The outputs are written even when hasFrame is false, so the caller has to go by the answer.
    bool OnGetInternal(Tools::Frame3D<float>& f, Point3D<float>& s) override
    {
        f = frame;
        s = Point3D<float>(1, 1, 1);
        return hasFrame;
    }
    int32_t OnSetInternal(const Point3D<float>* origin, const Point3D<float>* x, const Point3D<float>* y,
                          const Point3D<float>* z, const Point3D<float>* s) override
    {
        // Null means that the origin stays as it is. A new one is stored before the base class
        // runs, because a call to OnGetInternal during the selection of slices would otherwise
        // answer with the old origin.
        if (origin != nullptr)
            frame.origin = *origin;
        return SectionedSlicingAvatarBehavior::OnSetInternal(origin, x, y, z, s);
    }

    BoxVolume stack;
    Tools::Frame3D<float> frame;
    bool hasFrame = true;
};

void ExpectPoint(const Point3D<float>& actual, const Point3D<float>& expected)
{
    EXPECT_NEAR(actual.x, expected.x, 1e-4f);
    EXPECT_NEAR(actual.y, expected.y, 1e-4f);
    EXPECT_NEAR(actual.z, expected.z, 1e-4f);
}

struct Selection4 {
    int section, xy, xz, zy;
    bool operator==(const Selection4&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Selection4& s)
{
    return out << s.section << " " << s.xy << " " << s.xz << " " << s.zy;
}

// Two sections of 5 x 7 voxel centres in X and Y, the first 10 slices along Z (z 0 to 9), the second 20 (z 10 to
// 29), unit spacing.
class SectionedAvatar : public testing::Test {
protected:
    void SetUp() override
    {
        // The last three numbers of a box are its size, not its far corner: section 1 starts at z
        // 10, spans 19 and so has 20 slice centres up to z 29.
        avatar.stack.boxes = {Box3D<float>(0, 0, 0, 4, 6, 9), Box3D<float>(0, 0, 10, 4, 6, 19)};
        avatar.frame.origin = Point3D<float>(2, 3, 4);
        ASSERT_TRUE(context.AttachBehavior(&avatar).IsTrue());
        avatar.UpdateSliceCount();
    }
    Selection4 AvatarSelection()
    {
        // -9 is no index, and unlike -1 it cannot be confused with nothing being selected, so a
        // number left unwritten shows.
        Selection4 s{-9, -9, -9, -9};
        EXPECT_TRUE(avatar.GetAvatarSelection(s.section, s.xy, s.xz, s.zy));
        return s;
    }
    // The context holds the section's handle, 10 or 11 here, where GetAvatarSelection gives its
    // index, 0 or 1. The plane indices are the same in both.
    Selection4 Selected()
    {
        return {context.GetSelection(SelectionSet_ISlicing3D::SelectedSection()),
                context.GetSelection(Planes::XYSlicePlane()), context.GetSelection(Planes::XZSlicePlane()),
                context.GetSelection(Planes::ZYSlicePlane())};
    }

    Workflow::SelectionContext context;
    StackAvatar avatar;
};

}  // namespace

TEST_F(SectionedAvatar, PlaneIndicesRunThroughTheSections)
{
    Type::BaseID id;
    EXPECT_EQ(avatar.GetClassID(id).GetName(), "ClassID_SectionedSlicingAvatarBehavior");
    struct Range {
        int low, high;
    };
    const Type::SelectionSet sets[3] = {Planes::XYSlicePlane(), Planes::XZSlicePlane(), Planes::ZYSlicePlane()};
    // Both sections count in each direction: 10 + 20 slices in Z, 7 + 7 in Y and 5 + 5 in X, and
    // the highest index is one less.
    const int highs[3] = {29, 13, 9};
    for (int i = 0; i < 3; ++i) {
        Range r{-7, -7};
        context.GetSelectionSetRange(sets[i], r.low, r.high).IsTrue();
        EXPECT_EQ(r.low, 0) << i;
        EXPECT_EQ(r.high, highs[i]) << i;
    }

    struct Case {
        Point3D<float> origin;
        Selection4 expected;
    };
    // At (2, 3, 13) the indices go on from section 0's counts: 10 + 3 for XY, 7 + 3 for XZ and 5 +
    // 2 for ZY.
    const Case cases[] = {{{2, 3, 4}, {0, 4, 3, 2}},
                          {{2, 3, 13}, {1, 13, 10, 7}},  // section 1's 4th slice
                          {{0, 6, 29}, {1, 29, 13, 5}},
                          {{4, 0, 0}, {0, 0, 0, 4}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        avatar.frame.origin = c.origin;
        EXPECT_EQ(AvatarSelection(), c.expected);
        // A new origin selects the section's handle and the same indices.
        ASSERT_TRUE(avatar.SetAvatarPoint(c.origin));
        Selection4 handles = c.expected;
        handles.section += 10;
        EXPECT_EQ(Selected(), handles);
    }
    EXPECT_EQ(avatar.GetSliceCount(0), 10);
}

TEST_F(SectionedAvatar, AnOriginOutsideEveryBoxMovesIntoTheBoxWithTheNearestCentre)
{
    // For z 9.6 the box centres lie at 4.5 and 19.5, which is 5.1 and 9.9 away, so section 0 wins
    // and z is clamped to its end at 9, though section 1 begins 0.4 away.
    struct Case {
        Point3D<float> origin, moved;
        int section;
    };
    // In the gap at z 9.6 the face of section 1 is nearer, its centre is not.
    const Case cases[] = {{{10, 3, 5}, {4, 3, 5}, 0},
                          {{2, 3, -50}, {2, 3, 0}, 0},
                          {{2, 3, 9.6f}, {2, 3, 9}, 0},
                          {{-1, 7, 40}, {0, 6, 29}, 1},
                          {{2, 3, 9}, {2, 3, 9}, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.section);
        avatar.frame.origin = c.origin;
        int32_t section = -1;
        // The base class can reach the frame through OnSetInternal alone, so the moved origin seen
        // below was stored by that override.
        avatar.PrepareFrame(section);
        EXPECT_EQ(section, c.section);
        ExpectPoint(avatar.frame.origin, c.moved);
    }
}

TEST_F(SectionedAvatar, SteppingAPlanePastASectionEntersTheNextOnItsFirstSlice)
{
    ASSERT_TRUE(avatar.SetAvatarPoint(Point3D<float>(1, 2, 9)));
    EXPECT_EQ(Selected(), (Selection4{10, 9, 2, 1}));
    float u0 = 0, v0 = 0, w0 = 0;
    ASSERT_TRUE(avatar.GetParameterSpace(avatar.frame.origin, 0, u0, v0, w0));

    // Index 10 is section 1's first slice. The other two planes keep their place within the
    // section, but their indices grow by section 0's counts: XZ 2 becomes 9 and ZY 1 becomes 6.
    ASSERT_TRUE(context.Select(Planes::XYSlicePlane(), 10, true).IsTrue());
    ExpectPoint(avatar.frame.origin, Point3D<float>(1, 2, 10));
    EXPECT_EQ(Selected(), (Selection4{11, 10, 9, 6}));
    float u = 0, v = 0, w = 0;
    ASSERT_TRUE(avatar.GetParameterSpace(avatar.frame.origin, 1, u, v, w));
    EXPECT_FLOAT_EQ(u, u0);
    EXPECT_FLOAT_EQ(v, v0);
    EXPECT_FLOAT_EQ(w, 0.5f / 20.0f);

    // Within a section a step is one slice; stepping down from section 1's first slice enters section 0's last.
    ASSERT_TRUE(context.Select(Planes::XYSlicePlane(), 11, true).IsTrue());
    ExpectPoint(avatar.frame.origin, Point3D<float>(1, 2, 11));
    ASSERT_TRUE(context.Select(Planes::XYSlicePlane(), 10, true).IsTrue());
    ASSERT_TRUE(context.Select(Planes::XYSlicePlane(), 9, true).IsTrue());
    ExpectPoint(avatar.frame.origin, Point3D<float>(1, 2, 9));
    ASSERT_TRUE(avatar.GetParameterSpace(avatar.frame.origin, 0, u, v, w));
    EXPECT_FLOAT_EQ(w, 1.0f - 0.5f / 10.0f);
    EXPECT_EQ(Selected(), (Selection4{10, 9, 2, 1}));
    // A user's step names the plane; the avatar's own selections do not.
    EXPECT_EQ(context.GetSelection(Planes::SelectedPlane()), 1);
    // Cleared first, so that -1 after SetAvatarPoint shows that the avatar's own selections left
    // the plane unnamed.
    context.UnSelectAll(Planes::SelectedPlane()).IsTrue();
    ASSERT_TRUE(avatar.SetAvatarPoint(Point3D<float>(1, 4, 9)));
    EXPECT_EQ(context.GetSelection(Planes::SelectedPlane()), -1);
    ASSERT_TRUE(context.Select(Planes::ZYSlicePlane(), 2, true).IsTrue());
    ExpectPoint(avatar.frame.origin, Point3D<float>(2, 4, 9));
    EXPECT_EQ(context.GetSelection(Planes::SelectedPlane()), 4);

    // Without a frame the step is refused.
    avatar.hasFrame = false;
    EXPECT_FALSE(context.Select(Planes::XYSlicePlane(), 8, true).IsTrue());
    // The refused step must leave no trace: the index stays at 9, where the origin still is.
    EXPECT_EQ(context.GetSelection(Planes::XYSlicePlane()), 9);
}

TEST_F(SectionedAvatar, SelectingASectionMovesTheOriginToItsCentreUnlessItIsThereAlready)
{
    ASSERT_TRUE(avatar.SetAvatarPoint(Point3D<float>(1, 2, 3)));
    context.Select(SelectionSet_ISlicing3D::SelectedSection(), 10, true).IsTrue();
    ExpectPoint(avatar.frame.origin, Point3D<float>(1, 2, 3));
    ASSERT_TRUE(context.Select(SelectionSet_ISlicing3D::SelectedSection(), 11, true).IsTrue());
    ExpectPoint(avatar.frame.origin, Point3D<float>(2, 3, 19.5f));
    // z 19.5 lies halfway between two slices, 9.5 steps into section 1, and is rounded up to 10,
    // which gives 10 + 10 = 20.
    EXPECT_EQ(Selected(), (Selection4{11, 20, 10, 7}));

    EXPECT_TRUE(avatar.IsInSelectedSection(Point3D<float>(2, 3, 10)));
    EXPECT_FALSE(avatar.IsInSelectedSection(Point3D<float>(2, 3, 29)));  // the upper face is out
    EXPECT_FALSE(avatar.IsInSelectedSection(Point3D<float>(2, 3, 5)));
    avatar.hasFrame = false;
    EXPECT_FALSE(avatar.IsInSelectedSection(Point3D<float>(2, 3, 15)));
}

TEST_F(SectionedAvatar, ParameterSpaceMapsASectionOntoTheUnitCube)
{
    float u = 0, v = 0, w = 0;
    ASSERT_TRUE(avatar.GetParameterSpace(Point3D<float>(2, 3, 19.5f), 1, u, v, w));
    EXPECT_FLOAT_EQ(u, 0.5f);
    EXPECT_FLOAT_EQ(v, 0.5f);
    EXPECT_FLOAT_EQ(w, 0.5f);

    // Back and forth gives the point, clamped to n / 2 steps from the section's centre (2, 3, 19.5).
    struct Case {
        Point3D<float> point, back;
    };
    // The unit range spans n steps, half a step beyond the outer slice centres: z 19.5 gives (9.5
    // + 0.5) / 20 = 0.5. Clamping to it turns z 100 into 29.5 and z 0 into 9.5.
    const Case cases[] = {{{1, 2, 15}, {1, 2, 15}}, {{2, 3, 100}, {2, 3, 29.5f}}, {{-9, 30, 0}, {-0.5f, 6.5f, 9.5f}}};
    for (const Case& c : cases) {
        ASSERT_TRUE(avatar.GetParameterSpace(c.point, 1, u, v, w));
        Point3D<float> back;
        ASSERT_TRUE(avatar.SetParameterSpace(back, 1, u, v, w));
        ExpectPoint(back, c.back);
    }

    // A section without a box, or whose box came after the last count, has no parameters.
    Point3D<float> out(7, 7, 7);
    for (int32_t section : {-1, 2}) {
        EXPECT_FALSE(avatar.GetParameterSpace(Point3D<float>(), section, u, v, w)) << section;
        EXPECT_FALSE(avatar.SetParameterSpace(out, section, 0.5f, 0.5f, 0.5f)) << section;
    }
    // The point at z 35 lies inside the new box, so the missing count alone explains the refusal;
    // after UpdateSliceCount the same call succeeds. A refused SetParameterSpace leaves its output
    // untouched.
    avatar.stack.boxes.push_back(Box3D<float>(0, 0, 30, 4, 6, 9));
    EXPECT_FALSE(avatar.GetParameterSpace(Point3D<float>(2, 3, 35), 2, u, v, w));
    EXPECT_FALSE(avatar.SetParameterSpace(out, 2, 0.5f, 0.5f, 0.5f));
    ExpectPoint(out, Point3D<float>(7, 7, 7));
    avatar.UpdateSliceCount();
    EXPECT_TRUE(avatar.GetParameterSpace(Point3D<float>(2, 3, 35), 2, u, v, w));
}
