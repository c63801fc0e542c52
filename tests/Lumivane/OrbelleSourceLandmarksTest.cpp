// The data source's landmark editing beside the views: the queries on the selected primitive, the missing-data
// box, pinning of patch control points, the new lengths, angles and planes, what follows a change of the landmark
// selection, and the placing behaviour with curve entry.
#include "Support/SourceTestWorkflow.h"

#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/Patch.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/SinglePoint.h"
#include "OrbelleSource.h"
#include "Scan/Scan.h"

#include "Corlune/AnglePrimitive.h"
#include "Corlune/LengthPrimitive.h"
#include "Corlune/PlanePrimitive.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using LumivaneTest::SourceTestWorkflow;
using Tessarin::Type::SelectionSet;

namespace {

class SourceLandmarks : public ::testing::Test {
protected:
    void SetUp() override
    {
        workflow.SelectScan(source.AddNewScan());
        manager = source.GetLandmarkManager(workflow);
        ASSERT_NE(manager, nullptr);
    }

    int32_t Landmark(float x, float y = 0, float z = 0) { return LumivaneTest::AddLandmarkAt(*manager, x, y, z); }
    int32_t AddCurve(const std::vector<int32_t>& marks)
    {
        Curve curve;
        for (int32_t mark : marks)
            curve.AppendMark(mark);
        return manager->AddPrimitive(curve);
    }
    int32_t AddLength(int32_t a, int32_t b)
    {
        Tessarin::Corlune::LengthPrimitive length;
        length.SetMarks(a, b);
        return manager->AddPrimitive(length);
    }
    // A patch laid out around a new centre landmark; its control points, round the boundary from corner A,
    // then the centre lines, the centre last.
    int32_t AddPatch(std::vector<int32_t>& points)
    {
        Patch patch;
        patch.CreateAroundLandmark(Landmark(50, 50, 0), *manager, source.GetScan(workflow));
        int perSide = 0, perCentreLine = 0;
        patch.GetMarkInfo(perSide, perCentreLine, points);
        return manager->AddPrimitive(patch);
    }
    // A selection that changes nothing answers false, so the answers are not checked.
    void Select(const SelectionSet& set, int item)
    {
        if (item == -1)
            workflow.UnSelectAll(set, true, true).IsTrue();
        else
            workflow.Select(set, item, false).IsTrue();
        ASSERT_EQ(workflow.GetSelection(set), item);
    }
    void SelectPrimitive(int32_t primitive) { Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), primitive); }
    void SelectLandmark(int32_t landmark) { Select(SelectionSet_LandmarkManager::Landmark(), landmark); }
    int Selected(const SelectionSet& set) { return workflow.GetSelection(set); }
    ScanLandmark& Mark(int32_t id) { return *dynamic_cast<ScanLandmark*>(manager->GetLandmark(id)); }

    SourceTestWorkflow workflow;
    OrbelleSource source;
    OrbelleLandmarkManager* manager = nullptr;
};

}  // namespace

// ---- Queries on the selected primitive ----

TEST_F(SourceLandmarks, CurveAndPatchQueriesAnswerForTheSelectedPrimitiveOnly)
{
    const int32_t a = Landmark(0), b = Landmark(1);
    const int32_t curve = AddCurve({a, b});
    const int32_t length = AddLength(a, b);
    std::vector<int32_t> points;
    const int32_t patch = AddPatch(points);
    const struct {
        int32_t primitive;
        bool curve;
        bool patch;
    } cases[] = {{curve, true, false}, {patch, false, true}, {length, false, false}, {-1, false, false},
                 {99, false, false}};
    for (const auto& c : cases) {
        SelectPrimitive(c.primitive);
        EXPECT_EQ(source.IsCurveSelected(workflow), c.curve) << c.primitive;
        EXPECT_EQ(source.IsPatchSelected(workflow), c.patch) << c.primitive;
    }
    SelectPrimitive(curve);
    workflow.SelectScan(-1);
    EXPECT_FALSE(source.IsCurveSelected(workflow)) << "no scan";
}

TEST_F(SourceLandmarks, ThePrimitiveClassItemsNameTheSixClasses)
{
    const struct {
        int item;
        std::string name;
    } cases[] = {{1, "ClassID_SinglePoint"},    {2, "ClassID_Curve"},          {3, "ClassID_Patch"},
                 {4, "ClassID_LengthPrimitive"}, {5, "ClassID_AnglePrimitive"}, {6, "ClassID_PlanePrimitive"},
                 {0, ""},                        {7, ""}};
    for (const auto& c : cases) {
        Select(SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), c.item);
        EXPECT_EQ(OrbelleSource::GetSelectedPrimitiveClass(workflow).GetName(), c.name) << c.item;
    }
}

// ---- Missing data ----

TEST_F(SourceLandmarks, TheMissingBoxFollowsTheSinglePointsLandmarkOnTheLandmarksTabAndTheSelectedLandmarkElsewhere)
{
    const int32_t own = Landmark(0), other = Landmark(1);
    SinglePoint point;
    point.SetMark(0, own);
    SelectPrimitive(manager->AddPrimitive(point));
    SelectLandmark(other);
    Mark(own).SetMissing(true);
    Select(SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), 1);

    Select(SelectionSet_MainWorkflow::Tab(), 4);
    EXPECT_TRUE(source.IsMissing(workflow)) << "the single point's own landmark";
    Select(SelectionSet_MainWorkflow::Tab(), 2);
    EXPECT_FALSE(source.IsMissing(workflow)) << "the selected landmark";
    Mark(other).SetMissing(true);
    Mark(own).SetMissing(false);
    EXPECT_TRUE(source.IsMissing(workflow));
    Select(SelectionSet_MainWorkflow::Tab(), 4);
    EXPECT_FALSE(source.IsMissing(workflow));

    // A curve chosen as the class but a single point selected: not a curve, so not missing.
    Select(SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), 2);
    EXPECT_FALSE(source.IsMissing(workflow));
    // Lengths are answered by the selected landmark.
    Select(SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), 4);
    EXPECT_TRUE(source.IsMissing(workflow));
}

TEST_F(SourceLandmarks, TheMissingBoxShowsWhetherAnyLandmarkOfThePrimitiveIsMissing)
{
    const int32_t a = Landmark(0), b = Landmark(1), c = Landmark(2);
    const int32_t curve = AddCurve({a, b, c});
    SelectPrimitive(curve);
    source.UpdateLandmarkMissingToUI(&workflow);
    EXPECT_EQ(Selected(SelectionSet_OrbelleLandmarkManager::MissingData()), -1);
    Mark(b).SetMissing(true);
    source.UpdateLandmarkMissingToUI(&workflow);
    EXPECT_EQ(Selected(SelectionSet_OrbelleLandmarkManager::MissingData()), 1);
    // An unknown primitive clears the box.
    SelectPrimitive(77);
    source.UpdateLandmarkMissingToUI(&workflow);
    EXPECT_EQ(Selected(SelectionSet_OrbelleLandmarkManager::MissingData()), -1);
}

// ---- Pinning ----

TEST_F(SourceLandmarks, OnlyAFreeSidePointOfThePatchThatNoOtherPrimitiveUsesCanBeUnpinned)
{
    std::vector<int32_t> points;
    const int32_t patch = AddPatch(points);
    ASSERT_EQ(points.size(), 17u);
    const int32_t side = points[1], otherSide = points[3], corner = points[4], centre = points[16];
    const int32_t a = Landmark(0), b = Landmark(1);
    const int32_t curve = AddCurve({a, b});
    AddLength(otherSide, a);
    const struct {
        int32_t primitive;
        int32_t landmark;
        bool can;
        const char* what;
    } cases[] = {
        {patch, side, true, "a side point"},
        {patch, corner, false, "a corner"},
        {patch, centre, false, "the centre"},
        {patch, otherSide, false, "a side point a length uses too"},
        {patch, a, false, "a landmark not in the patch"},
        {curve, a, false, "a curve's landmark"},
        {-1, side, false, "no primitive"},
        {patch, -1, false, "no landmark"},
    };
    for (const auto& c : cases) {
        SelectPrimitive(c.primitive);
        SelectLandmark(c.landmark);
        EXPECT_EQ(source.CanUnpin(workflow), c.can) << c.what;
    }
    SelectPrimitive(patch);
    SelectLandmark(side);
    OrbelleSource::BusyScope busy(source);
    EXPECT_FALSE(source.CanUnpin(workflow)) << "busy";
}
