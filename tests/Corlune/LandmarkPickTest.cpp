/*
 * Checks how the 3-D landmark manager sizes, colours and ray-picks its landmarks. The picking
 * tests share one fixture: they add points along the z axis, send a ray through a pick record and
 * read back the hits. The ray meets a sphere whose radius is the landmark size, 1.2375 by default,
 * so the expected positions are a centre plus or minus that size. A scripted manager can refuse a
 * hit before it reaches the results. The size and colour tests need no ray and use the plain
 * manager.
 */
#include "LandmarkManagerTestSupport.h"

#include "Tools/Matrix4x4.h"
#include "GLUI/IGL/PickRecord3D.h"
#include "UI/PickResults.h"
#include "Workflow/SelectionContextSnapshot.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

using namespace CorluneTest;
using Tessarin::Tools::ColorRgba;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;
using Tessarin::Tools::Vector3D;
using Tessarin::Workflow::SelectionRequest;

TESSARIN_SELECTION_SET(LandmarkPickTest, Caller)

namespace {

// A 3-D manager whose hit acceptance is scripted and logged.
class PickingManager : public LandmarkManager3D {
public:
    // Stopped here because the override and the members below are gone by the time the base's
    // destructor runs.
    ~PickingManager() override { Stop(); }
    bool AcceptLandmarkHit(Tessarin::Workflow::SelectionContextSnapshot&, int32_t landmark,
                           const std::vector<SelectionRequest>& requests) override
    {
        asked.push_back(landmark);
        // Only the latest call's count is kept: the caller's requests plus the landmark's own, so
        // 2 for one caller request.
        askedWith = requests.size();
        return landmark != refused;
    }
    int32_t refused = -1;
    std::vector<int32_t> asked;
    size_t askedWith = 0;
};

Tessarin::UI::PickRecord3D Record(const Ray3D<float>& ray, float tolerance)
{
    Tessarin::UI::PickRecord3D record;
    record.ray = ray;
    record.tolerance = tolerance;
    return record;
}

const Ray3D<float> kAlongZ(Point3D<float>(0, 0, 0), Vector3D<float>(0, 0, 1));

class LandmarkPicking : public testing::Test {
protected:
    Tessarin::UI::PickResults Pick3D(const Tessarin::UI::PickRecord3D& record)
    {
        Tessarin::UI::PickResults result;
        manager.Pick3D(snapshot, record, result, {});
        return result;
    }
    std::vector<int32_t> HitLandmarks(const Tessarin::UI::PickResults& result)
    {
        std::vector<int32_t> landmarks;
        // The landmark's own request is the last of each hit, after the caller's. back() needs at
        // least one request, which the manager's own provides.
        for (const Tessarin::UI::PickInfo& hit : result.GetHits())
            landmarks.push_back(hit.selection.back().GetItem());
        return landmarks;
    }

    PickingManager manager;
    Tessarin::Workflow::SelectionContextSnapshot snapshot;
};

}  // namespace

TEST(LandmarkSize, StepsFactorsAndRadii)
{
    // Steps outside 0 to 10 give the factor 1. The three inside lie on one line: step 4 gives
    // 0.0625 + 4 * 0.29375 = 1.2375.
    const std::pair<int, float> steps[] = {{-1, 1.0f}, {11, 1.0f}, {0, 0.0625f}, {4, 1.2375f}, {10, 3.0f}};
    for (const auto& [step, factor] : steps)
        EXPECT_FLOAT_EQ(LandmarkManager::SizeFactorOfStep(step), factor) << step;

    PlainManager manager;
    // The size is factor times scale, and a fresh manager has step 4's factor and the scale 1. The
    // radius is half the size; the semi-landmark values are 3/4 and 3/8 of that radius.
    EXPECT_FLOAT_EQ(manager.GetLandmarkSize(), 1.2375f);
    EXPECT_FLOAT_EQ(manager.GetLandmarkRadius(), 0.61875f);
    EXPECT_FLOAT_EQ(manager.GetSemiLandmarkRadius(), 0.61875f * 0.75f);
    EXPECT_FLOAT_EQ(manager.GetSemiLandmarkHalfRadius(), 0.61875f * 0.375f);

    // The middle one of the sides 100, 40 and 250 sets the scale, so one very flat or very long
    // side does not decide it.
    manager.SetLandmarkSizeFromBounds(Tessarin::Tools::Box3D<float>(0, 0, 0, 100, 40, 250), 1.0f);
    EXPECT_FLOAT_EQ(manager.GetLandmarkSize(), 1.2375f) << "the median 100 gives the scale 1";
    manager.SetLandmarkSize(2.0f);
    manager.ResetChanged();
    manager.SetLandmarkSize(2.0f);
    EXPECT_FALSE(manager.IsChanged()) << "the same scale again";
    // NaN compares unequal to everything, itself included, so it counts as a new scale.
    manager.SetLandmarkSize(std::numeric_limits<float>::quiet_NaN());
    EXPECT_TRUE(manager.IsChanged());
}

TEST(LandmarkSize, TheSelectedStepSetsTheFactor)
{
    PlainManager manager;
    Tessarin::Workflow::SelectionContext noSizeSet;
    manager.ResetChanged();
    manager.UpdateLandmarkSizeFromSelection(noSizeSet);
    EXPECT_FLOAT_EQ(manager.GetLandmarkSizeFactor(), 1.2375f);
    EXPECT_FALSE(manager.IsChanged()) << "no selected step changes nothing";

    LandmarkSelection selection(manager);
    manager.UpdateLandmarkSizeFromSelection(selection.context);
    EXPECT_FALSE(manager.IsChanged()) << "the default step 4 is the factor already";
    selection.context.Select(SelectionSet_LandmarkManager::LandmarkSize(), 10, false).IsTrue();
    manager.UpdateLandmarkSizeFromSelection(selection.context);
    EXPECT_FLOAT_EQ(manager.GetLandmarkSizeFactor(), 3.0f);
    EXPECT_FLOAT_EQ(manager.GetLandmarkSize(), 3.0f);
    EXPECT_TRUE(manager.IsChanged());
}

TEST(LandmarkStateColors, StatesGiveTheirColoursAndOthersNone)
{
    PlainManager manager;
    Tessarin::Workflow::SelectionContextSnapshot snapshot;
    Landmark3D landmark;
    const std::pair<int, ColorRgba<float>> states[] = {{0, ColorRgba<float>(1, 1, 1, 0.75f)},
                                                        {1, ColorRgba<float>(1, 1, 1, 0.75f)},
                                                        {2, ColorRgba<float>(1, 0, 0, 0.75f)},
                                                        {3, ColorRgba<float>(1, 1, 0, 0.75f)}};
    for (const auto& [state, expected] : states) {
        ColorRgba<float> color(0, 0, 0, 0);
        EXPECT_TRUE(manager.GetStateColor(landmark, snapshot, state, color)) << state;
        EXPECT_EQ(color, expected) << state;
    }
    // For a state without a colour the result is false and the caller's colour must survive, so a
    // caller can keep its own default.
    ColorRgba<float> untouched(0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_FALSE(manager.GetStateColor(landmark, snapshot, 4, untouched));
    EXPECT_EQ(untouched, ColorRgba<float>(0.1f, 0.2f, 0.3f, 0.4f));
}

TEST_F(LandmarkPicking, ALandmarkAheadIsHitOnItsNearSideWithTheCallersRequestsFirst)
{
    const int32_t id = AddPoint(manager, 0, 0, 10);
    Tessarin::UI::PickResults result;
    const std::vector<SelectionRequest> requests = {SelectionRequest(SelectionSet_LandmarkPickTest::Caller(), 5, 1)};
    manager.Pick3D(snapshot, Record(kAlongZ, 0), result, requests);
    ASSERT_EQ(result.GetHits().size(), 1u);
    const Tessarin::UI::PickInfo& hit = result.GetHits()[0];
    EXPECT_FALSE(hit.preferred);
    // The near side of the sphere: 10 - 1.2375 = 8.7625. The normal points out of the sphere, here
    // back towards the ray's origin.
    EXPECT_NEAR(hit.distance, 8.7625f, 1e-5f);
    EXPECT_NEAR(hit.point.z, 8.7625f, 1e-5f);
    EXPECT_EQ(hit.point.x, 0.0f);
    EXPECT_EQ(hit.point.y, 0.0f);
    EXPECT_EQ(hit.normal, Vector3D<float>(0, 0, -1));
    EXPECT_EQ(hit.group, 2);
    EXPECT_EQ(hit.eventMask, 13);
    ASSERT_EQ(hit.selection.size(), 2u);
    EXPECT_EQ(hit.selection[0].GetSet(), SelectionSet_LandmarkPickTest::Caller());
    EXPECT_EQ(hit.selection[0].GetItem(), 5);
    EXPECT_EQ(hit.selection[1].GetSet(), SelectionSet_LandmarkManager::Landmark());
    EXPECT_EQ(hit.selection[1].GetItem(), id);
    EXPECT_EQ(hit.selection[1].GetMode(), 9);
    EXPECT_EQ(manager.askedWith, 2u) << "the acceptance sees the hit's requests";
    for (int which = 0; which < 4; ++which)
        EXPECT_EQ(result.GetSelectionSets(which).count(SelectionSet_LandmarkManager::Landmark()), 1u) << which;
}

TEST_F(LandmarkPicking, TheSphereIsTheLandmarkSizeWidenedByHalfThePickWidth)
{
    AddPoint(manager, 0, 0, 10);
    struct Case {
        float aside;
        float tolerance;
        bool hit;
    };
    // The radius is 1.2375 + 0.2 / 2 = 1.3375, so 1.3 aside is inside and 1.4 is not. Without a
    // width 1.3 misses too, being more than 1.2375.
    for (const Case& c : {Case{1.3f, 0.2f, true}, Case{1.4f, 0.2f, false}, Case{1.3f, 0.0f, false}}) {
        const Ray3D<float> ray(Point3D<float>(c.aside, 0, 0), Vector3D<float>(0, 0, 1));
        EXPECT_EQ(Pick3D(Record(ray, c.tolerance)).GetHits().size(), c.hit ? 1u : 0u)
            << c.aside << " aside, width " << c.tolerance;
    }
}

TEST_F(LandmarkPicking, OnlyTheSphereAheadCountsAndFromInsideItsFarSide)
{
    AddPoint(manager, 0, 0, 10);
    // From the centre the near side lies behind the origin, so the hit is where the ray leaves, at
    // 10 + 1.2375 = 11.2375, and the outward normal runs with the ray.
    Tessarin::UI::PickResults inside = Pick3D(Record(Ray3D<float>(Point3D<float>(0, 0, 10), kAlongZ.direction), 0));
    ASSERT_EQ(inside.GetHits().size(), 1u);
    EXPECT_NEAR(inside.GetHits()[0].point.z, 11.2375f, 1e-5f);
    EXPECT_EQ(inside.GetHits()[0].normal, Vector3D<float>(0, 0, 1));

    const Ray3D<float> away(Point3D<float>(0, 0, 20), kAlongZ.direction);
    EXPECT_TRUE(Pick3D(Record(away, 0)).GetHits().empty()) << "a sphere behind the origin";
}

TEST_F(LandmarkPicking, BadRaysHitNothingButStillOfferTheSet)
{
    // The rays start at the landmark's centre, where a usable direction would give a hit, so only
    // the direction can cause the miss.
    AddPoint(manager, 0, 0, 0);
    const float nan = std::numeric_limits<float>::quiet_NaN();
    for (const Vector3D<float>& direction : {Vector3D<float>(0, 0, 0), Vector3D<float>(nan, 0, 1)}) {
        Tessarin::UI::PickResults result = Pick3D(Record(Ray3D<float>(Point3D<float>(0, 0, 0), direction), 0));
        EXPECT_TRUE(result.GetHits().empty());
        // The offered sets do not depend on a hit, so an early return for a bad ray must still add
        // them.
        EXPECT_EQ(result.GetSelectionSets(0).count(SelectionSet_LandmarkManager::Landmark()), 1u);
    }
    Tessarin::UI::PickResults empty;
    PickingManager none;
    none.Pick(snapshot, Record(kAlongZ, 0), empty);
    EXPECT_TRUE(empty.GetHits().empty());
    EXPECT_EQ(empty.GetSelectionSets(3).count(SelectionSet_LandmarkManager::Landmark()), 1u) << "flags 15";
}

TEST_F(LandmarkPicking, EveryLandmarkOnTheRayIsHitUnlessMissingOrRefused)
{
    const int32_t first = AddPoint(manager, 0, 0, 10);
    const int32_t second = AddPoint(manager, 0, 0, 20);
    const int32_t third = AddPoint(manager, 0, 0, 30);
    // The second argument marks the landmark as missing. It lies on the ray, so nothing but that
    // flag keeps it out.
    Landmark3D missing(false, true);
    missing.AssignRay(Ray3D<float>(Point3D<float>(0, 0, 40), kAlongZ.direction));
    manager.AddLandmark(missing);
    EXPECT_EQ(HitLandmarks(Pick3D(Record(kAlongZ, 0))), (std::vector<int32_t>{first, second, third}));
    // Refusing the middle landmark shows that a refusal drops one hit and the search goes on
    // behind it.
    manager.refused = second;
    EXPECT_EQ(HitLandmarks(Pick3D(Record(kAlongZ, 0))), (std::vector<int32_t>{first, third}));
}

TEST_F(LandmarkPicking, OnASliceOnlyLandmarksWithinTheSizeOfThePlaneArePicked)
{
    const int32_t onPlane = AddPoint(manager, 0, 0, 10);
    // 1.2 from the plane and so within the size 1.2375; the next point, 2 away, is not. Without
    // dividing by the normal's length 2 the distance would come out as 2.4 and this point would be
    // lost.
    const int32_t near = AddPoint(manager, 0, 0, 11.2f);
    AddPoint(manager, 0, 0, 12);
    // The plane's normal need not be of unit length.
    const Ray3D<float> plane(Point3D<float>(5, 5, 10), Vector3D<float>(0, 0, 2));
    Tessarin::UI::PickResults result;
    manager.PickOnSlice(snapshot, Record(kAlongZ, 0), result, plane, {});
    EXPECT_EQ(HitLandmarks(result), (std::vector<int32_t>{onPlane, near}));

    std::vector<const Landmark3D*> nearPlane;
    // The limit of 100 would take in all three landmarks, so the empty result comes from the zero
    // normal alone.
    manager.GetLandmarksNearPlane(nearPlane, Ray3D<float>(plane.origin, Vector3D<float>(0, 0, 0)), 100.0f);
    EXPECT_TRUE(nearPlane.empty()) << "a plane without a normal";
}

TEST_F(LandmarkPicking, DisplayTransformsMoveTheSpheres)
{
    // Lies behind the ray's origin until the shift by 20 puts it at z = 10.
    const int32_t id = AddPoint(manager, 0, 0, -10);
    Tessarin::Math::Matrix4x4<float> shift(nullptr);
    shift.Translate(Point3D<float>(0, 0, 20));
    manager.SetTransform3D(id, shift);
    EXPECT_TRUE(Pick3D(Record(kAlongZ, 0)).GetHits().empty()) << "transforms off";
    manager.SetUseTransforms(true);
    Tessarin::UI::PickResults result = Pick3D(Record(kAlongZ, 0));
    ASSERT_EQ(result.GetHits().size(), 1u);
    EXPECT_NEAR(result.GetHits()[0].distance, 8.7625f, 1e-5f);

    std::vector<const Landmark3D*> nearPlane;
    // The plane test uses the moved position as well: 0 away from z = 10 instead of 20.
    manager.GetLandmarksNearPlane(nearPlane, Ray3D<float>(Point3D<float>(0, 0, 10), kAlongZ.direction), 0.5f);
    EXPECT_EQ(nearPlane.size(), 1u);
}
