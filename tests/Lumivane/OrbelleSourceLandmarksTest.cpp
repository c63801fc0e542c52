// The data source's landmark editing beside the views: the queries on the selected primitive, the missing-data
// box, pinning of patch control points, the new lengths, angles and planes, what follows a change of the landmark
// selection, and the placing behaviour with curve entry.
#include "RecordingListener.h"
#include "Support/SourceTestWorkflow.h"

#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/Patch.h"
#include "Landmark/ScanLandmark.h"
#include "Landmark/SinglePoint.h"
#include "OrbelleSource/OrbelleSource.h"
#include "Scan/Scan.h"

#include "Corlune/Landmark/AnglePrimitive.h"
#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/Landmark/LengthPrimitive.h"
#include "Corlune/Landmark/PlanePrimitive.h"
#include "Zephrin/Script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <thread>
#include <vector>

using LumivaneTest::SourceTestWorkflow;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;
using Tessarin::Tools::Vector3D;
using Tessarin::Type::SelectionSet;
namespace LM = SelectionSet_OrbelleLandmarkManager;

namespace {

// Base fixture for the landmark editing tests: one source with a new scan, one workflow and a
// recording listener. A test builds landmarks and primitives straight on the manager, sets the
// workflow's selections as a user's picks would, calls the source's landmark editing, and reads
// the outcome back from selections, marks and announcements. The editing methods take their input
// from the workflow's selections, so what is selected before a call decides its outcome.
// LandmarkPlacing below derives from this class and swaps the empty scan for a mesh.
class SourceLandmarks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The scan has to be selected first, because the manager is looked up through the
        // workflow's selected scan. A fatal failure in SetUp keeps the test body from running, so
        // the tests use the manager without a null check of their own.
        workflow.SelectScan(source.AddNewScan());
        manager = source.GetLandmarkManager(workflow);
        ASSERT_NE(manager, nullptr);
    }

    int32_t Landmark(float x, float y = 0, float z = 0) { return LumivaneTest::AddLandmarkAt(*manager, x, y, z); }
    int32_t AddCurve(const std::vector<int32_t>& marks) { return LumivaneTest::AddCurveThrough(*manager, marks); }
    int32_t AddLength(int32_t a, int32_t b) { return LumivaneTest::AddLengthBetween(*manager, a, b); }
    // A patch laid out around a new centre landmark; its control points, round the boundary from corner A,
    // then the centre lines, the centre last.
    int32_t AddPatch(std::vector<int32_t>& points)
    {
        // The control points are read from the local patch before it is handed over; the answer is
        // the id the manager gives the added primitive. The centre landmark goes to (50, 50, 0),
        // away from the small coordinates the tests give their other landmarks.
        Patch patch;
        patch.CreateAroundLandmark(Landmark(50, 50, 0), *manager, source.GetScan(workflow));
        int perSide = 0, perCentreLine = 0;
        patch.GetMarkInfo(perSide, perCentreLine, points);
        return manager->AddPrimitive(patch);
    }
    // A selection that changes nothing answers false, so the answers are not checked.
    void Select(const SelectionSet& set, int item)
    {
        // -1 stands for nothing selected and needs the clearing call; other numbers go through
        // Select, even ids that belong to nothing. The check at the end proves that the selection
        // took. When it fails it ends only this helper, and the calling test runs on with the
        // failure recorded.
        if (item == -1)
            workflow.UnSelectAll(set, true, true).IsTrue();
        else
            workflow.Select(set, item, false).IsTrue();
        ASSERT_EQ(workflow.GetSelection(set), item);
    }
    void SelectPrimitive(int32_t primitive) { Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), primitive); }
    void SelectLandmark(int32_t landmark) { Select(SelectionSet_LandmarkManager::Landmark(), landmark); }
    int Selected(const SelectionSet& set) { return workflow.GetSelection(set); }
    // Fills the slots in the order red, white, blue, green and takes at most four landmarks. Slots
    // past the end of the list keep what they held: {a, b} sets red and white and leaves blue and
    // green as they were.
    void SelectSlots(const std::vector<int32_t>& landmarks)
    {
        const SelectionSet slots[] = {LM::LandmarkRed(), LM::LandmarkWhite(), LM::LandmarkBlue(), LM::LandmarkGreen()};
        for (size_t i = 0; i < landmarks.size(); ++i)
            Select(slots[i], landmarks[i]);
    }
    bool SlotsAndLandmarkEmpty()
    {
        for (const SelectionSet& set : {SelectionSet_LandmarkManager::Landmark(), LM::LandmarkRed(),
                                        LM::LandmarkWhite(), LM::LandmarkBlue(), LM::LandmarkGreen()})
            if (Selected(set) != -1)
                return false;
        return true;
    }
    // Null when the primitive is of another class, so a caller that dereferences the answer needs
    // the id of a real curve. The curve stays the manager's.
    const Curve* CurveOf(int32_t primitive) { return dynamic_cast<const Curve*>(manager->GetPrimitive(primitive)); }
    std::vector<int32_t> PrimitivesOf(const Tessarin::Type::ClassID& kind)
    {
        std::vector<int32_t> ids;
        manager->GetPrimitiveIDsOfClass(ids, kind);
        return ids;
    }
    size_t NumberOfLandmarks()
    {
        std::vector<Tessarin::Corlune::Landmark*> landmarks;
        manager->GetLandmarks(landmarks, 0);
        return landmarks.size();
    }
    // The ids the source announced on the test's own thread (the manager's deferred updates come from its timer).
    std::vector<std::string> Announced()
    {
        std::vector<std::string> ids;
        // The order of the calls is kept and repeats are not merged, so a test can compare the
        // whole list and so prove that nothing else was announced on its thread. The list is not
        // cleared between calls: it grows over the whole test.
        for (const auto& call : listener.Calls())
            if (call.thread == std::this_thread::get_id())
                ids.push_back(call.id);
        return ids;
    }
    // Called after a test has built its landmarks and primitives, so that their own announcements
    // stay out of the list that Announced compares.
    void ListenToTheSource()
    {
        for (const Tessarin::Type::BaseID& id :
             {Datum_LandmarkManager::Landmark(), Datum_LandmarkManager::LandmarkPrimitive()})
            ASSERT_TRUE(source.AttachListener(id, &listener, false).IsTrue()) << id.GetName();
    }
    // The result of the cast is dereferenced unchecked, so the id must be that of an existing scan
    // landmark. A test that expects a landmark to be gone asks the manager instead.
    ScanLandmark& Mark(int32_t id) { return *dynamic_cast<ScanLandmark*>(manager->GetLandmark(id)); }

    // Members are destroyed in reverse order, so the source goes first, while the workflow and the
    // listener attached to it still exist. The manager is only borrowed from the source and is not
    // deleted here.
    SourceTestWorkflow workflow;
    LumivaneTest::RecordingListener listener;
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
    // The length is a primitive of a third kind, for which both queries must answer false. A
    // selection is a bare number and may name no primitive, as -1 and 99 do here; the queries must
    // cope with that too.
    const struct {
        int32_t primitive;
        bool curve;
        bool patch;
    } cases[] = {{curve, true, false}, {patch, false, true}, {length, false, false}, {-1, false, false},
                 {99, false, false}};
    for (const auto& c : cases) {
        SelectPrimitive(c.primitive);
        EXPECT_EQ(source.GetLandmarkEditing().IsCurveSelected(workflow), c.curve) << c.primitive;
        EXPECT_EQ(source.GetLandmarkEditing().IsPatchSelected(workflow), c.patch) << c.primitive;
    }
    // With the curve selected the query answered true in the loop above, so the false that follows
    // comes from the lost scan.
    SelectPrimitive(curve);
    workflow.SelectScan(-1);
    EXPECT_FALSE(source.GetLandmarkEditing().IsCurveSelected(workflow)) << "no scan";
}

TEST_F(SourceLandmarks, ThePrimitiveClassItemsNameTheSixClasses)
{
    // Items 1 to 6 name a class; 0 and 7 lie just outside that range. Other tests rely on these
    // numbers: 2 is the curve and 4 the length that the panel must show for a selected primitive.
    const struct {
        int item;
        std::string name;
    } cases[] = {{1, "ClassID_SinglePoint"},    {2, "ClassID_Curve"},          {3, "ClassID_Patch"},
                 {4, "ClassID_LengthPrimitive"}, {5, "ClassID_AnglePrimitive"}, {6, "ClassID_PlanePrimitive"},
                 {0, ""},                        {7, ""}};
    for (const auto& c : cases) {
        Select(SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), c.item);
        EXPECT_EQ(LandmarkEditing::GetSelectedPrimitiveClass(workflow).GetName(), c.name) << c.item;
    }
}

// ---- Missing data ----

TEST_F(SourceLandmarks, TheMissingBoxFollowsTheSinglePointsLandmarkOnTheLandmarksTabAndTheSelectedLandmarkElsewhere)
{
    // Two landmarks with different roles: one belongs to the selected single point, the other is
    // the selected landmark. Just one of them is missing at a time, so each answer tells which of
    // the two was read.
    const int32_t own = Landmark(0), other = Landmark(1);
    SinglePoint point;
    point.SetMark(0, own);
    SelectPrimitive(manager->AddPrimitive(point));
    SelectLandmark(other);
    Mark(own).SetMissing(true);
    Select(SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), 1);

    // Tab 4 is the landmarks tab; tab 2 serves as an example of the others.
    Select(SelectionSet_MainWorkflow::Tab(), 4);
    EXPECT_TRUE(source.GetLandmarkEditing().IsMissing(workflow)) << "the single point's own landmark";
    Select(SelectionSet_MainWorkflow::Tab(), 2);
    EXPECT_FALSE(source.GetLandmarkEditing().IsMissing(workflow)) << "the selected landmark";
    // The roles are swapped, so both answers must turn round. This rules out a query that happens
    // to give the right constant for a tab.
    Mark(other).SetMissing(true);
    Mark(own).SetMissing(false);
    EXPECT_TRUE(source.GetLandmarkEditing().IsMissing(workflow));
    Select(SelectionSet_MainWorkflow::Tab(), 4);
    EXPECT_FALSE(source.GetLandmarkEditing().IsMissing(workflow));

    // A curve chosen as the class but a single point selected: not a curve, so not missing.
    Select(SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), 2);
    // The selected landmark is still missing at this point, so a false answer shows that the curve
    // case does not fall back on it.
    EXPECT_FALSE(source.GetLandmarkEditing().IsMissing(workflow));
    // Lengths are answered by the selected landmark.
    Select(SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), 4);
    // The tab is still 4 and the single point's own landmark is not missing, so true can only come
    // from the selected landmark.
    EXPECT_TRUE(source.GetLandmarkEditing().IsMissing(workflow));
}

TEST_F(SourceLandmarks, TheMissingBoxShowsWhetherAnyLandmarkOfThePrimitiveIsMissing)
{
    const int32_t a = Landmark(0), b = Landmark(1), c = Landmark(2);
    const int32_t curve = AddCurve({a, b, c});
    SelectPrimitive(curve);
    // The update writes the state of the landmarks into the box's selection: -1 is unticked, 1 is
    // ticked. One missing landmark of the three is enough for the tick.
    source.GetLandmarkEditing().UpdateLandmarkMissingToUI(&workflow);
    EXPECT_EQ(Selected(SelectionSet_OrbelleLandmarkManager::MissingData()), -1);
    Mark(b).SetMissing(true);
    source.GetLandmarkEditing().UpdateLandmarkMissingToUI(&workflow);
    EXPECT_EQ(Selected(SelectionSet_OrbelleLandmarkManager::MissingData()), 1);
    // An unknown primitive clears the box.
    SelectPrimitive(77);
    source.GetLandmarkEditing().UpdateLandmarkMissingToUI(&workflow);
    EXPECT_EQ(Selected(SelectionSet_OrbelleLandmarkManager::MissingData()), -1);
}

// ---- Pinning ----

TEST_F(SourceLandmarks, OnlyAFreeSidePointOfThePatchThatNoOtherPrimitiveUsesCanBeUnpinned)
{
    std::vector<int32_t> points;
    const int32_t patch = AddPatch(points);
    // Must be fatal, since the next line indexes up to 16. The list runs round the boundary from
    // corner A at index 0; index 4 is the next corner, 1 and 3 lie on the side between them, and
    // the last entry, 16, is the centre.
    ASSERT_EQ(points.size(), 17u);
    const int32_t side = points[1], otherSide = points[3], corner = points[4], centre = points[16];
    const int32_t a = Landmark(0), b = Landmark(1);
    const int32_t curve = AddCurve({a, b});
    // This length is what sets the second side point apart from the first: both lie on the same
    // side of the patch, but unpinning this one would also affect the length.
    AddLength(otherSide, a);
    // Unpinning needs a selected patch, a selected landmark that is one of its side points, and no
    // other primitive using that landmark. The first row meets all of these; each later row breaks
    // at least one.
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
        EXPECT_EQ(source.GetLandmarkEditing().CanUnpin(workflow), c.can) << c.what;
    }
    // Patch and side point are the pair that answered true in the first row, so the false below is
    // owed to the busy source alone. The scope stays busy to the end of the test, which is why
    // this check comes last.
    SelectPrimitive(patch);
    SelectLandmark(side);
    OrbelleSource::BusyScope busy(source);
    EXPECT_FALSE(source.GetLandmarkEditing().CanUnpin(workflow)) << "busy";
}

TEST_F(SourceLandmarks, UnpinningMakesTheLandmarkAutomaticWithAnEmptyRayAndAnnouncesLandmarkThenPrimitive)
{
    std::vector<int32_t> points;
    SelectPrimitive(AddPatch(points));
    const int32_t side = points[1];
    // The landmark is pinned explicitly so that both the refused and the successful call have a
    // state to keep or to change.
    Mark(side).SetCharacteristics(ScanLandmark::Pinned);
    SelectLandmark(side);
    ListenToTheSource();
    {
        // The inner block ends the busy state before the real attempt. The refused attempt must
        // leave the landmark pinned, and the exact list of announcements further down shows that
        // it announced nothing either.
        OrbelleSource::BusyScope busy(source);
        EXPECT_FALSE(source.GetLandmarkEditing().Unpin(workflow));
    }
    EXPECT_TRUE(Mark(side).IsPinned());

    ASSERT_TRUE(source.GetLandmarkEditing().Unpin(workflow));
    EXPECT_FALSE(Mark(side).IsPinned());
    EXPECT_TRUE(Mark(side).IsUnpinned());
    // An automatic point keeps no placement of its own: origin and direction are both set to zero,
    // so the ray has no direction until one is computed for it.
    EXPECT_EQ(Mark(side).origin, Point3D<float>(0, 0, 0));
    EXPECT_EQ(Mark(side).direction, Vector3D<float>(0, 0, 0));
    // The order matters as well as the content: the landmark is announced first, then the
    // primitive that uses it, once each.
    EXPECT_EQ(Announced(), (std::vector<std::string>{"Datum_LandmarkManager::Landmark",
                                                     "Datum_LandmarkManager::LandmarkPrimitive"}));
    SelectLandmark(-1);
    EXPECT_FALSE(source.GetLandmarkEditing().Unpin(workflow)) << "no landmark";
}

TEST_F(SourceLandmarks, TogglingMissingDataFlipsEveryLandmarkOfThePrimitiveAndTheBox)
{
    const int32_t a = Landmark(0), b = Landmark(1), c = Landmark(2);
    SelectPrimitive(AddCurve({a, b, c}));
    // The toggle works on the primitive as a whole, not landmark by landmark. With only b missing
    // the curve counts as missing, so the first toggle makes all three present; flipping each one
    // separately would have made a and c missing. The second toggle then makes all three missing.
    Mark(b).SetMissing(true);
    ListenToTheSource();

    source.GetLandmarkEditing().ToggleLandmarkMissing(&workflow);
    for (int32_t id : {a, b, c})
        EXPECT_FALSE(Mark(id).IsMissing()) << id;
    EXPECT_EQ(Selected(LM::MissingData()), -1);
    source.GetLandmarkEditing().ToggleLandmarkMissing(&workflow);
    for (int32_t id : {a, b, c})
        EXPECT_TRUE(Mark(id).IsMissing()) << id;
    EXPECT_EQ(Selected(LM::MissingData()), 1);
    // Two toggles give two announcements: one for the primitive each time, not one for each of its
    // three landmarks.
    EXPECT_EQ(Announced(), std::vector<std::string>(2, "Datum_LandmarkManager::LandmarkPrimitive"));
}

TEST_F(SourceLandmarks, TheTickedBoxMarksEveryLandmarkOfThePrimitiveMissing)
{
    const int32_t a = Landmark(0), b = Landmark(1);
    SelectPrimitive(AddCurve({a, b}));
    ListenToTheSource();
    // The box is only a selection here, so the test itself makes the call that carries it to the
    // landmarks. PanelWorkflow at the end makes that same call from its OnChange.
    Select(LM::MissingData(), 1);
    source.GetLandmarkEditing().UpdateLandmarkMissingFromUI(&workflow);
    EXPECT_TRUE(Mark(a).IsMissing());
    EXPECT_TRUE(Mark(b).IsMissing());
    // One announcement covers both landmarks. It is compared before the box is cleared, because
    // the list keeps growing with later updates.
    EXPECT_EQ(Announced(), std::vector<std::string>{"Datum_LandmarkManager::LandmarkPrimitive"});
    Select(LM::MissingData(), -1);
    source.GetLandmarkEditing().UpdateLandmarkMissingFromUI(&workflow);
    EXPECT_FALSE(Mark(a).IsMissing());
}

// ---- New lengths, angles and planes ----

TEST_F(SourceLandmarks, ALengthNeedsRedAndWhiteAndComesInThePreferredUnits)
{
    const int32_t a = Landmark(0), b = Landmark(3, 4, 0), other = Landmark(9);
    // The unit chosen here must turn up as 1 in the new length's theme below.
    Select(SelectionSet_ViewOptions::PreferredLengthUnits(), 1);
    // Only red is filled. A different landmark and a curve are selected as well, so that the
    // checks after the refusal can show that slot, landmark and primitive selection are all left
    // alone.
    SelectSlots({a});
    SelectLandmark(other);
    const int32_t before = AddCurve({a, other});
    SelectPrimitive(before);
    EXPECT_FALSE(source.GetLandmarkEditing().AddLengthPrimitive(&workflow));
    EXPECT_EQ(Selected(LM::LandmarkRed()), a);
    EXPECT_EQ(Selected(SelectionSet_LandmarkManager::Landmark()), other);
    EXPECT_EQ(Selected(SelectionSet_LandmarkManager::LandmarkPrimitive()), before);
    EXPECT_TRUE(PrimitivesOf(Tessarin::Corlune::ClassID_LengthPrimitive()).empty());

    // With white filled the same call succeeds: red becomes mark A and white mark B, the slots and
    // the selected landmark are emptied, and the new length becomes the selected primitive.
    SelectSlots({a, b});
    ASSERT_TRUE(source.GetLandmarkEditing().AddLengthPrimitive(&workflow));
    const auto lengths = PrimitivesOf(Tessarin::Corlune::ClassID_LengthPrimitive());
    ASSERT_EQ(lengths.size(), 1u);
    const auto* length = dynamic_cast<const Tessarin::Corlune::LengthPrimitive*>(manager->GetPrimitive(lengths[0]));
    EXPECT_EQ(length->GetMarkA(), a);
    EXPECT_EQ(length->GetMarkB(), b);
    EXPECT_EQ(length->GetTheme().preferredUnits, 1);
    EXPECT_TRUE(SlotsAndLandmarkEmpty());
    EXPECT_EQ(Selected(SelectionSet_LandmarkManager::LandmarkPrimitive()), lengths[0]);
}

TEST_F(SourceLandmarks, AnglesAndPlanesTakeTheirMarksFromTheSlotsInOrder)
{
    const int32_t a = Landmark(0), b = Landmark(1), c = Landmark(2), d = Landmark(3);
    // An angle has four marks, two for each of its lines. Given three slots, the second landmark
    // serves as the end of the first line and the start of the second, so {a, b, c} becomes {a, b,
    // b, c}. A plane takes its three or four marks as they are.
    struct Case {
        bool angle;
        std::vector<int32_t> slots;
        std::vector<int32_t> marks;
    };
    const Case cases[] = {
        {true, {a, b, c}, {a, b, b, c}},
        {true, {a, b, c, d}, {a, b, c, d}},
        {false, {a, b, c}, {a, b, c}},
        {false, {a, b, c, d}, {a, b, c, d}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(testing::Message() << (test.angle ? "angle of " : "plane of ") << test.slots.size());
        // Only red and white are set here. Blue is empty in every round because the success of the
        // round before emptied all slots, as SlotsAndLandmarkEmpty checks below; without that
        // clearing the refusal would not be tested.
        SelectSlots({a, b});
        EXPECT_FALSE(test.angle ? source.GetLandmarkEditing().AddAnglePrimitive(&workflow)
                                : source.GetLandmarkEditing().AddPlanePrimitive(&workflow))
            << "blue is needed";
        SelectSlots(test.slots);
        ASSERT_TRUE(test.angle ? source.GetLandmarkEditing().AddAnglePrimitive(&workflow)
                               : source.GetLandmarkEditing().AddPlanePrimitive(&workflow));
        EXPECT_TRUE(SlotsAndLandmarkEmpty());
        // A successful call leaves the new primitive selected, and that is how the test finds it.
        const Tessarin::Corlune::LandmarkPrimitive* made =
            manager->GetPrimitive(Selected(SelectionSet_LandmarkManager::LandmarkPrimitive()));
        ASSERT_NE(made, nullptr);
        std::vector<int32_t> marks;
        if (const auto* angle = dynamic_cast<const Tessarin::Corlune::AnglePrimitive*>(made)) {
            marks = {angle->GetMarkA(), angle->GetMarkB(), angle->GetMarkC(), angle->GetMarkD()};
            // The marks run along x: the lines point opposite ways. Measured when made, not at a later update.
            EXPECT_EQ(made->GetAnnotationString(), "180.0 deg");
        }
        else if (const auto* plane = dynamic_cast<const Tessarin::Corlune::PlanePrimitive*>(made))
            marks = plane->GetMarks();
        EXPECT_EQ(marks, test.marks);
        // The next round builds on the same four landmarks, so this round's primitive goes first.
        // The pointer must not be used after this.
        manager->RemovePrimitive(made->GetIdentifier(), false);
    }
}

TEST_F(SourceLandmarks, NothingIsAddedWhileBusy)
{
    // Three filled slots are enough for a length, an angle and a plane alike, so the refusals
    // below come from the busy source. They must also leave the slots filled, so that the user can
    // try again.
    SelectSlots({Landmark(0), Landmark(1), Landmark(2)});
    OrbelleSource::BusyScope busy(source);
    EXPECT_FALSE(source.GetLandmarkEditing().AddLengthPrimitive(&workflow));
    EXPECT_FALSE(source.GetLandmarkEditing().AddAnglePrimitive(&workflow));
    EXPECT_FALSE(source.GetLandmarkEditing().AddPlanePrimitive(&workflow));
    EXPECT_EQ(manager->GetNumberOfPrimitives(), 0u);
    EXPECT_NE(Selected(LM::LandmarkRed()), -1);
}

// ---- Following the landmark selection ----

TEST_F(SourceLandmarks, SelectingALandmarkSelectsTheSmallestPrimitiveUsingItOrClearsTheSelection)
{
    const int32_t shared = Landmark(0), a = Landmark(1), b = Landmark(2), lone = Landmark(3);
    const int32_t first = AddLength(shared, a);
    const int32_t second = AddLength(shared, b);
    // The test rests on ids growing in the order of adding. The larger one is selected first, so
    // that the move to the smaller one shows.
    ASSERT_LT(first, second);
    SelectPrimitive(second);
    SelectLandmark(shared);
    // The landmark is selected without the editing being told, so the test makes the call itself.
    // The null means that there is no slicing behaviour to move along.
    source.GetLandmarkEditing().OnChangeLandmark(&workflow, nullptr);
    EXPECT_EQ(Selected(SelectionSet_LandmarkManager::LandmarkPrimitive()), first);

    // Focus and hover are set on the primitive too, so that their clearing below can be seen.
    ASSERT_TRUE(workflow.SelectFocus(SelectionSet_LandmarkManager::LandmarkPrimitive(), first).IsTrue());
    ASSERT_TRUE(workflow.SelectHover(SelectionSet_LandmarkManager::LandmarkPrimitive(), first).IsTrue());
    SelectLandmark(lone);
    // A landmark waiting to be added means that a primitive is being entered. The selected
    // landmark belongs to no primitive, which would otherwise clear the primitive selection and so
    // interrupt the entry.
    Select(LM::LandmarkToBeAdded(), a);
    source.GetLandmarkEditing().OnChangeLandmark(&workflow, nullptr);
    EXPECT_EQ(Selected(SelectionSet_LandmarkManager::LandmarkPrimitive()), first) << "while a landmark is collected";

    // The same call with nothing to be added now clears selection, focus and hover alike.
    Select(LM::LandmarkToBeAdded(), -1);
    source.GetLandmarkEditing().OnChangeLandmark(&workflow, nullptr);
    EXPECT_EQ(Selected(SelectionSet_LandmarkManager::LandmarkPrimitive()), -1);
    EXPECT_EQ(workflow.GetFocusSelection(SelectionSet_LandmarkManager::LandmarkPrimitive()), -1);
    EXPECT_EQ(workflow.GetHoverSelection(SelectionSet_LandmarkManager::LandmarkPrimitive()), -1);
}

TEST_F(SourceLandmarks, ThePanelShowsTheClassOfTheSelectedPrimitive)
{
    const int32_t a = Landmark(0), b = Landmark(1);
    const struct {
        int32_t primitive;
        int item;
    } cases[] = {{AddCurve({a, b}), 2}, {AddLength(a, b), 4}};
    for (const auto& c : cases) {
        // Item 6 is the right answer for neither case, so a panel that is not updated fails in
        // both rounds.
        Select(LM::PrimitiveClass(), 6);
        SelectPrimitive(c.primitive);
        source.GetLandmarkEditing().OnPrimitiveChanged(&workflow);
        EXPECT_EQ(Selected(LM::PrimitiveClass()), c.item);
    }
    // The last round left the panel on 4, the length. Without a primitive the panel must keep that
    // item and not fall back to an empty one.
    SelectPrimitive(-1);
    source.GetLandmarkEditing().OnPrimitiveChanged(&workflow);
    EXPECT_EQ(Selected(LM::PrimitiveClass()), 4) << "no primitive changes nothing";
}

// ---- The placing behaviour and curve entry ----

namespace {

// Separate bits that are combined into the flags of a mouse event: Shift with the left button is
// 0x02 | 0x10 = 0x12.
constexpr int kControl = 0x01;
constexpr int kShift = 0x02;
constexpr int kLeft = 0x10;

// A flat mesh specimen, 10 by 10 in the plane z = 0, in a view of the test workflow, the behaviour given to the
// workflow as the main workflow's layout gives it.
class LandmarkPlacing : public SourceLandmarks {
protected:
    // Does not call the base SetUp: the scan comes from the opened mesh file, not from AddNewScan.
    // The mesh has just one surface, whose id is kept because the tests project rays onto it and
    // expect new landmarks to carry it.
    void SetUp() override
    {
        ASSERT_EQ(workflow.OpenSpecimen(source, files.MeshFile("flat.stl", 10, 10, 0)), 0);
        manager = source.GetLandmarkManager(workflow);
        ASSERT_NE(manager, nullptr);
        ASSERT_TRUE(workflow.WithSelectedScan(source, [&](Scan& scan) {
            std::vector<int32_t> surfaces;
            scan.GetSurfaceIDs(surfaces);
            ASSERT_EQ(surfaces.size(), 1u);
            surface = surfaces[0];
        }));
        // The surface is selected as well as remembered, since placing works with the workflow's
        // selections.
        Select(SelectionSet_Scan::SelectedSurface(), surface);
        view.SetWorkflow(&workflow);
        behavior().SetWorkflow(&workflow);
    }
    // The view holds a pointer to the workflow, which is let go while both objects still exist.
    void TearDown() override { view.SetWorkflow(nullptr); }

    OrbelleSource::MultipleLandmark3DBehavior& behavior() { return source.GetLandmarkBehavior(); }
    // Where a ray down onto (x, y) meets the surface, with the surface's normal, as the view's pick finds it.
    Ray3D<float> SurfaceRay(float x, float y)
    {
        Ray3D<float> hit;
        const Ray3D<float> down(Point3D<float>(x, y, 10), Vector3D<float>(0, 0, -1));
        EXPECT_TRUE(workflow.WithSelectedScan(
            source, [&](Scan& scan) { EXPECT_TRUE(scan.ProjectToSurface(surface, down, hit, false)); }));
        return hit;
    }
    Tessarin::UI::MouseEvent Event(int flags)
    {
        Tessarin::UI::MouseEvent event;
        event.window = &view;
        event.flags = flags;
        return event;
    }
    // A press on the empty surface and its release, offered as the view offers it: a pick of bare surface
    // leaves no landmark selected. Answers whether the behaviour took the press.
    bool Press(float x, float y, int flags = kShift | kLeft)
    {
        Select(SelectionSet_LandmarkManager::Landmark(), -1);
        return PressOn(SurfaceRay(x, y), flags);
    }
    // Asks in the order the behaviour is used in: whether it wants the drag, then the start, then
    // the end. A refusal at either of the first two steps answers false, and no end is sent for a
    // drag that never started. The release carries flags of 0, with no button or key held.
    bool PressOn(const Ray3D<float>& ray, int flags)
    {
        bool redraw = false;
        if (!behavior().WantsDrag(&workflow, flags) || !behavior().OnStartDrag(Event(flags), ray, redraw))
            return false;
        behavior().OnEndDrag(Event(0), redraw);
        return true;
    }
    // Hovering is always offered with Shift held, as the behaviour takes it in no other way; the
    // fatal check would catch a mode that refuses it.
    void Hover(float x, float y)
    {
        bool redraw = false;
        ASSERT_TRUE(behavior().WantsHover(&workflow, kShift));
        behavior().OnHover(Event(kShift), SurfaceRay(x, y), redraw);
    }
    // Steps that were undone stay in this list with a leading "*", so tests that compare it after
    // an undo filter those out first.
    std::vector<std::string> UndoSteps()
    {
        std::vector<std::string> steps;
        source.GetScript()->GetActionList(steps);
        return steps;
    }
    // Empty when the selected primitive is not a curve, so a wrong selection shows up as a failed
    // size check and not as a crash. While a curve is being entered its moving end is among the
    // marks.
    std::vector<int32_t> MarksOfSelectedCurve()
    {
        const Curve* curve = CurveOf(Selected(SelectionSet_LandmarkManager::LandmarkPrimitive()));
        return curve == nullptr ? std::vector<int32_t>{} : curve->GetMarks();
    }
    // Compares coordinates exactly, which suits the whole-number points clicked on the plane z =
    // 0. When several landmarks share a place the first in the manager's list is the answer, so it
    // cannot tell a clicked point from a moving end lying on it. -1 means none.
    int32_t LandmarkAt(const Point3D<float>& point)
    {
        std::vector<Tessarin::Corlune::Landmark*> landmarks;
        manager->GetLandmarks(landmarks, 0);
        for (Tessarin::Corlune::Landmark* landmark : landmarks)
            if (auto* mark = dynamic_cast<ScanLandmark*>(landmark); mark != nullptr && mark->origin == point)
                return mark->GetIdentifier();
        return -1;
    }

    LumivaneTest::SpecimenFiles files;
    LumivaneTest::StubView view;
    int32_t surface = -1;
};

}  // namespace

TEST_F(LandmarkPlacing, TheManagerIsHeldReadLockedOnlyWithinAUseBracket)
{
    // The manager is itself the lock. Outside a begin and end pair the behaviour hands out no
    // pointer; inside one the pointer comes with a read lock, so the pair must always be closed or
    // the manager would stay locked for writers.
    Tessarin::Tools::IReaderWriter* lock = manager;
    EXPECT_EQ(behavior().GetLandmarkManager(&workflow), nullptr);
    behavior().OnBeginUseOfLandmarkManagerPointer(&workflow);
    EXPECT_EQ(behavior().GetLandmarkManager(&workflow), manager);
    EXPECT_TRUE(lock->IsReaderLocked());
    behavior().OnEndUseOfLandmarkManagerPointer(&workflow);
    EXPECT_EQ(behavior().GetLandmarkManager(&workflow), nullptr);
    EXPECT_FALSE(lock->IsReaderLocked());

    // After a whole press nothing stays cached or locked.
    ASSERT_TRUE(Press(2, 6));
    EXPECT_EQ(behavior().GetLandmarkManager(&workflow), nullptr);
    EXPECT_FALSE(lock->IsReaderLocked());
    // Without a scan there is no manager to lock, yet begin and end are still called as a pair and
    // must both cope with that.
    workflow.SelectScan(-1);
    behavior().OnBeginUseOfLandmarkManagerPointer(&workflow);
    EXPECT_EQ(behavior().GetLandmarkManager(&workflow), nullptr) << "no scan";
    behavior().OnEndUseOfLandmarkManagerPointer(&workflow);
}

TEST_F(LandmarkPlacing, EachShiftClickInSinglePointModeAddsALandmarkAndAnOrangeSinglePoint)
{
    // No edit mode has been chosen, which gives single points. The two refused presses below lack
    // Shift and have no landmark selected that they could drag; the counts of two show that they
    // added nothing.
    ASSERT_TRUE(Press(2, 6));
    ASSERT_TRUE(Press(1, 8));
    EXPECT_FALSE(Press(3, 7, kLeft)) << "no Shift";
    EXPECT_FALSE(Press(3, 7, kControl | kLeft));
    const auto points = PrimitivesOf(ClassID_SinglePoint());
    ASSERT_EQ(points.size(), 2u);
    EXPECT_EQ(NumberOfLandmarks(), 2u);
    for (int32_t id : points) {
        const auto* point = dynamic_cast<const SinglePoint*>(manager->GetPrimitive(id));
        const ScanLandmark& landmark = Mark(point->GetLandmarkIdentifier());
        EXPECT_EQ(landmark.GetSurfaceID(), surface);
        EXPECT_FLOAT_EQ(landmark.origin.z, 0.0f) << "on the surface";
        const auto orange = Color_OrbelleLandmarkManager::LandmarkOrange().Get();
        // Only red, green and blue are compared, taken from the first colour of the point's theme.
        const auto normal = point->GetTheme().colors[0];
        EXPECT_EQ(std::vector<float>({normal.red, normal.green, normal.blue}),
                  std::vector<float>({orange.red, orange.green, orange.blue}));
    }
    EXPECT_EQ(Selected(SelectionSet_LandmarkManager::LandmarkPrimitive()), -1) << "the single point is not selected";
    // In this mode each click is a step of its own, unlike the clicks of a curve, which are undone
    // together.
    EXPECT_EQ(UndoSteps(), std::vector<std::string>(2, "Add/Drag point"));
}

TEST_F(LandmarkPlacing, ShiftClicksEnterACurveThatKeepsTheClickedPointsWhenShiftIsReleased)
{
    // Mode 2 enters curves. The key-down is passed on by hand, because the flags of a press only
    // say that Shift is held at that moment.
    Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 2);
    source.GetLandmarkEditing().ShiftKeyDownForAddPrimitive(&workflow);
    ASSERT_TRUE(Press(1, 5));
    // The first click makes two landmarks: the clicked one and the moving end, whose id is kept in
    // this selection until Shift is released.
    const int32_t moving = Selected(LM::LandmarkToBeAdded());
    ASSERT_NE(moving, -1);
    Hover(2, 6);
    EXPECT_EQ(Mark(moving).origin, Point3D<float>(2, 6, 0)) << "the to-be-added landmark follows the mouse";
    ASSERT_TRUE(Press(2, 6));
    ASSERT_TRUE(Press(3, 8));
    // The hover put the moving end at (2, 6), the same place as the second click, so a search by
    // place could find either. The second landmark is therefore read from the curve's marks, after
    // the fatal size check has made the index valid.
    const int32_t a = LandmarkAt({1, 5, 0}), c = LandmarkAt({3, 8, 0});
    ASSERT_EQ(MarksOfSelectedCurve().size(), 4u);
    const int32_t b = MarksOfSelectedCurve()[1];
    // Each click goes in just before the moving end: {a, moving}, then {a, b, moving}, then {a, b,
    // c, moving}.
    EXPECT_EQ(MarksOfSelectedCurve(), (std::vector<int32_t>{a, b, c, moving}));
    // Fills a slot on purpose, so that the last check proves that releasing Shift empties the
    // slots.
    Select(LM::LandmarkRed(), a);

    source.GetLandmarkEditing().ShiftKeyUpForAddPrimitive(&workflow);
    EXPECT_FALSE(source.GetLandmarkEditing().IsShiftKeyDown());
    const auto curves = PrimitivesOf(ClassID_Curve());
    ASSERT_EQ(curves.size(), 1u);
    // The release takes the moving end off the curve and deletes its landmark too, which brings
    // the four landmarks back to three.
    EXPECT_EQ(CurveOf(curves[0])->GetMarks(), (std::vector<int32_t>{a, b, c}));
    EXPECT_EQ(manager->GetLandmark(moving), nullptr);
    EXPECT_EQ(NumberOfLandmarks(), 3u);
    EXPECT_EQ(Selected(LM::LandmarkToBeAdded()), -1);
    EXPECT_TRUE(SlotsAndLandmarkEmpty());
}

// A press that comes before a frame has drawn the moving end as such is picked on it (it lies under the mouse):
// the press still adds a landmark on the surface there, next to the moving end, and drags nothing.
TEST_F(LandmarkPlacing, APressPickedOnTheMovingEndAddsALandmarkThereInstead)
{
    Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 2);
    source.GetLandmarkEditing().ShiftKeyDownForAddPrimitive(&workflow);
    ASSERT_TRUE(Press(1, 5));
    const int32_t moving = Selected(LM::LandmarkToBeAdded());
    ASSERT_NE(moving, -1);
    Hover(4, 4);
    // Selecting the moving end makes this a press picked on it. PressOn is used because Press
    // would clear that selection first.
    Select(SelectionSet_LandmarkManager::Landmark(), moving);
    // The ray starts at z = 0.2, above the surface, as a pick on a drawn landmark would. The new
    // landmark must still end up at z = 0, so the press has to find the surface below and cannot
    // use the ray's origin as it is.
    ASSERT_TRUE(PressOn(Ray3D<float>(Point3D<float>(4, 4, 0.2f), Vector3D<float>(0, 0, 1)), kShift | kLeft));
    const std::vector<int32_t> marks = MarksOfSelectedCurve();
    ASSERT_EQ(marks.size(), 3u) << "a landmark added next to the moving end";
    EXPECT_EQ(marks[0], LandmarkAt({1, 5, 0}));
    EXPECT_EQ(Mark(marks[1]).origin, Point3D<float>(4, 4, 0)) << "on the surface under the moving end";
    EXPECT_EQ(marks[2], moving);
    // Read while Shift is still held: one entry for each of the two presses, both named after the
    // curve they belong to. The release that follows closes the entry.
    EXPECT_EQ(UndoSteps(), std::vector<std::string>(2, "Add/Drag point (Add Curve 1)"));
    source.GetLandmarkEditing().ShiftKeyUpForAddPrimitive(&workflow);
}

// From the press of Shift to its release a curve is one step: one undo takes all its clicks back, one redo brings
// the curve back as it was left, without the moving end that followed the mouse; so for a curve gone on at its end.
TEST_F(LandmarkPlacing, ACurveFromThePressOfShiftToItsReleaseIsOneUndoStep)
{
    Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 2);
    // Captured by reference. It is empty while the first curve is checked and is refilled before
    // the second, so that undoing the second must leave the first curve's step in place.
    std::vector<std::string> stepsBefore;
    const auto undoAndRedo = [&](const std::string& before, const std::string& after) {
        ASSERT_TRUE(source.GetScript()->Undo(&workflow, &source).IsTrue());
        EXPECT_EQ(LumivaneTest::ManagerState(*manager, workflow), before) << "one undo takes the whole curve back";
        // The list names the steps that redo would make again with a "*".
        std::vector<std::string> left = UndoSteps();
        left.erase(std::remove_if(left.begin(), left.end(), [](const std::string& step) { return step[0] == '*'; }),
                   left.end());
        EXPECT_EQ(left, stepsBefore);
        ASSERT_TRUE(source.GetScript()->Do(&workflow, &source).IsTrue());
        EXPECT_EQ(LumivaneTest::ManagerState(*manager, workflow), after) << "one redo brings it back as it was left";
        // Nothing may be left to redo: a remainder would mean that the curve was split over
        // several steps.
        EXPECT_FALSE(source.GetScript()->CanDo());
    };
    const std::string empty = LumivaneTest::ManagerState(*manager, workflow);
    source.GetLandmarkEditing().ShiftKeyDownForAddPrimitive(&workflow);
    for (float x : {1.0f, 2.0f, 3.0f})
        ASSERT_TRUE(Press(x, 5));
    source.GetLandmarkEditing().ShiftKeyUpForAddPrimitive(&workflow);
    const std::string drawn = LumivaneTest::ManagerState(*manager, workflow);
    ASSERT_EQ(NumberOfLandmarks(), 3u);
    // A fatal check inside a lambda only leaves the lambda, so the call is wrapped to stop the
    // test as well.
    ASSERT_NO_FATAL_FAILURE(undoAndRedo(empty, drawn));

    const int32_t curve = PrimitivesOf(ClassID_Curve()).at(0);
    SelectPrimitive(curve);
    // Selecting the curve together with its last mark is what makes the next press of Shift go on
    // with this curve and not start a new one.
    SelectLandmark(CurveOf(curve)->GetMarks().back());
    stepsBefore = UndoSteps();
    source.GetLandmarkEditing().ShiftKeyDownForAddPrimitive(&workflow);
    ASSERT_TRUE(Press(4, 6));
    ASSERT_TRUE(Press(5, 7));
    source.GetLandmarkEditing().ShiftKeyUpForAddPrimitive(&workflow);
    // Three marks from the first entry and two new ones make five; the moving end is already gone.
    ASSERT_EQ(CurveOf(curve)->GetNumberOfMarks(), 5);
    ASSERT_NO_FATAL_FAILURE(undoAndRedo(drawn, LumivaneTest::ManagerState(*manager, workflow)));
    EXPECT_EQ(NumberOfLandmarks(), 5u);
}

// One user action is one undo step, which one undo takes back whole: a new curve, also when the press of Shift went
// to another window and only its release reached the view; points added at a curve's end; a density the user
// chooses. The panel showing a primitive's own density records nothing.
TEST_F(LandmarkPlacing, EachUserActionIsOneUndoStep)
{
    Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 2);
    auto undoable = [&] {
        std::vector<std::string> steps = UndoSteps();
        steps.erase(std::remove_if(steps.begin(), steps.end(), [](const std::string& step) { return step[0] == '*'; }),
                    steps.end());
        return steps;
    };
    auto curve = [&](bool shiftSeen, float y) {
        // Without the key-down the curve begins with the first press, whose flags carry Shift. The
        // release is passed on in both cases.
        if (shiftSeen)
            source.GetLandmarkEditing().ShiftKeyDownForAddPrimitive(&workflow);
        for (float x : {1.0f, 2.0f, 3.0f})
            ASSERT_TRUE(Press(x, y));
        source.GetLandmarkEditing().ShiftKeyUpForAddPrimitive(&workflow);
    };
    // Set by the third action and used by the fourth, so the order of the list matters. Each
    // action also starts from the state in which the redo of the one before left the manager.
    int32_t entered = -1;
    const std::vector<std::pair<std::string, std::function<void()>>> actions = {
        {"a curve whose Shift press went elsewhere", [&] { curve(false, 5); }},
        {"a curve", [&] { curve(true, 6); }},
        {"two points at a curve's end",
         [&] {
             entered = PrimitivesOf(ClassID_Curve()).at(0);
             SelectPrimitive(entered);
             SelectLandmark(CurveOf(entered)->GetMarks().back());
             source.GetLandmarkEditing().ShiftKeyDownForAddPrimitive(&workflow);
             ASSERT_TRUE(Press(4, 6));
             ASSERT_TRUE(Press(5, 7));
             source.GetLandmarkEditing().ShiftKeyUpForAddPrimitive(&workflow);
         }},
        {"a density chosen in the panel",
         [&] {
             SelectPrimitive(entered);
             // The new density is put in the panel first and then carried to the curve by the
             // update, which is the part that has to record the step.
             ASSERT_TRUE(workflow.Select(LM::DensityX(), 5, false).IsTrue());
             source.GetLandmarkEditing().UpdateUIToPrimitive(workflow);
             ASSERT_EQ(CurveOf(entered)->GetDensityPerSegment(), 5);
         }},
    };
    for (const auto& [name, action] : actions) {
        SCOPED_TRACE(name);
        const std::vector<std::string> before = undoable();
        const std::string state = LumivaneTest::ManagerState(*manager, workflow);
        ASSERT_NO_FATAL_FAILURE(action());
        const std::string after = LumivaneTest::ManagerState(*manager, workflow);
        // Without a real change the comparison after the undo would pass for an action that did
        // nothing.
        ASSERT_NE(after, state);
        // The panel shows the selected primitive's density as it is: no step.
        const size_t steps = undoable().size();
        // The first call fills the panel from the primitive and the second carries the panel back.
        // The density is the same both ways, so no step may be recorded; otherwise merely
        // selecting a primitive would fill the undo list.
        source.GetLandmarkEditing().UpdatePrimitiveToUI(&workflow);
        source.GetLandmarkEditing().UpdateUIToPrimitive(workflow);
        EXPECT_EQ(undoable().size(), steps);

        ASSERT_TRUE(source.GetScript()->Undo(&workflow, &source).IsTrue());
        EXPECT_EQ(LumivaneTest::ManagerState(*manager, workflow), state) << "one undo takes the action back";
        EXPECT_EQ(undoable(), before);
        ASSERT_TRUE(source.GetScript()->Do(&workflow, &source).IsTrue());
        EXPECT_EQ(LumivaneTest::ManagerState(*manager, workflow), after);
    }
}

// Shift released after each click: every entry makes a curve of one point, which goes with its point and leaves
// no undo step and no used-up number behind; from the first on the status line says that Shift is held through a
// curve's clicks, until a curve is made. So for Shift pressed and released at a curve's end with no click.
TEST_F(LandmarkPlacing, CurveEntriesThatComeToNothingLeaveNoStepAndTakeNoNumber)
{
    Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 2);
    // These landmarks and this curve are the state that every failed entry must return to. They
    // are made before the steps, the state and the next numbers are noted.
    const int32_t a = Landmark(1, 1), b = Landmark(2, 2);
    const int32_t kept = AddCurve({a, b});
    const std::vector<std::string> steps = UndoSteps();
    const std::string state = LumivaneTest::ManagerState(*manager, workflow);
    const int32_t nextLandmark = manager->GetNextIdentifier(), nextPrimitive = manager->GetNextPrimitiveIdentifier();
    const std::string hint = "A curve takes its points while Shift is held";
    // Searching backwards from position 0 finds the hint only at the very start of the text, so
    // more text may follow it.
    const auto hinted = [&] { return source.GetBottomLineText(workflow, 0.0f, 0).rfind(hint, 0) == 0; };
    const auto expectNothingLeft = [&](const char* after) {
        EXPECT_EQ(LumivaneTest::ManagerState(*manager, workflow), state) << after;
        EXPECT_EQ(UndoSteps(), steps) << after;
        EXPECT_EQ(manager->GetNextIdentifier(), nextLandmark) << after;
        EXPECT_EQ(manager->GetNextPrimitiveIdentifier(), nextPrimitive) << after;
        EXPECT_EQ(Selected(LM::LandmarkToBeAdded()), -1) << after;
    };
    // One click gives a curve of a single point. When Shift is released the point, the curve and
    // the moving end must all go, and both counters must step back to the numbers noted above.
    for (float x : {1.3f, 2.3f, 3.3f}) {
        source.GetLandmarkEditing().ShiftKeyDownForAddPrimitive(&workflow);
        ASSERT_TRUE(Press(x, 4));
        source.GetLandmarkEditing().ShiftKeyUpForAddPrimitive(&workflow);
        expectNothingLeft("a one-point curve");
        EXPECT_TRUE(hinted()) << "the hint shows from the first one-point curve on";
    }
    SelectPrimitive(kept);
    SelectLandmark(b);
    // With the end of a curve selected, the key-down alone already makes a moving end, so there is
    // something to take back even without a click.
    source.GetLandmarkEditing().ShiftKeyDownForAddPrimitive(&workflow);
    source.GetLandmarkEditing().ShiftKeyUpForAddPrimitive(&workflow);
    expectNothingLeft("Shift at a curve's end without a click");
    EXPECT_TRUE(hinted());

    // The curve made properly next takes the next number, and one undo takes it back.
    source.GetLandmarkEditing().ShiftKeyDownForAddPrimitive(&workflow);
    ASSERT_TRUE(Press(1, 7));
    ASSERT_TRUE(Press(2, 7));
    source.GetLandmarkEditing().ShiftKeyUpForAddPrimitive(&workflow);
    // The new curve gets exactly the number noted before the failed entries, and a curve having
    // been made also takes the hint off the status line.
    EXPECT_EQ(PrimitivesOf(ClassID_Curve()), (std::vector<int32_t>{kept, nextPrimitive}));
    EXPECT_FALSE(hinted());
    ASSERT_TRUE(source.GetScript()->Undo(&workflow, &source).IsTrue());
    EXPECT_EQ(LumivaneTest::ManagerState(*manager, workflow), state);
}

TEST_F(LandmarkPlacing, ShiftWithACurveEndSelectedGoesOnAtThatEnd)
{
    Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 2);
    for (const bool atLast : {true, false}) {
        SCOPED_TRACE(atLast ? "last" : "first");
        const int32_t a = Landmark(1, 1), b = Landmark(2, 2);
        const int32_t curve = AddCurve({a, b});
        SelectPrimitive(curve);
        SelectLandmark(atLast ? b : a);
        const size_t landmarks = NumberOfLandmarks();
        // Sent twice, as a held key repeats. The second call must find the entry already under
        // way, or the curve would get two moving ends.
        source.GetLandmarkEditing().ShiftKeyDownForAddPrimitive(&workflow);
        source.GetLandmarkEditing().ShiftKeyDownForAddPrimitive(&workflow);
        EXPECT_EQ(NumberOfLandmarks(), landmarks + 1) << "a repeated key-down makes one to-be-added landmark";
        ASSERT_TRUE(Press(4, 7));
        const int32_t d = LandmarkAt({4, 7, 0});
        source.GetLandmarkEditing().ShiftKeyUpForAddPrimitive(&workflow);
        // The click goes next to the selected end: after b it gives {a, b, d}, before a it gives
        // {d, a, b}.
        const std::vector<int32_t> expected = atLast ? std::vector<int32_t>{a, b, d} : std::vector<int32_t>{d, a, b};
        EXPECT_EQ(CurveOf(curve)->GetMarks(), expected);
        // The second round clicks at (4, 7) again and looks its landmark up by place, so nothing
        // of this round's curve may be left to be found first.
        manager->RemovePrimitive(curve, true);
    }
}

TEST_F(LandmarkPlacing, AnExistingLandmarkPickedDuringCurveEntryGoesNextToTheMovingEndOnce)
{
    Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 2);
    // Made before the entry starts, so it is an existing landmark and not one of the curve's
    // clicks.
    const int32_t x = Landmark(9, 9);
    source.GetLandmarkEditing().ShiftKeyDownForAddPrimitive(&workflow);
    ASSERT_TRUE(Press(1, 5));
    const int32_t a = LandmarkAt({1, 5, 0}), moving = Selected(LM::LandmarkToBeAdded());
    // The marks are {a, moving} at this point, and the picked landmark goes between them. A second
    // pick of it is refused and leaves the order as it is, since a curve holds a landmark only
    // once.
    EXPECT_TRUE(source.GetLandmarkEditing().AddToCurve(&workflow, x));
    EXPECT_EQ(MarksOfSelectedCurve(), (std::vector<int32_t>{a, x, moving}));
    EXPECT_FALSE(source.GetLandmarkEditing().AddToCurve(&workflow, x)) << "already a mark";
    EXPECT_EQ(MarksOfSelectedCurve(), (std::vector<int32_t>{a, x, moving}));
    source.GetLandmarkEditing().ShiftKeyUpForAddPrimitive(&workflow);
    EXPECT_EQ(CurveOf(PrimitivesOf(ClassID_Curve()).at(0))->GetMarks(), (std::vector<int32_t>{a, x}));
}

TEST_F(LandmarkPlacing, APatchIsBuiltAroundTheFirstClickAndThenThePointsAreEdited)
{
    // Mode 3 builds patches. One click is enough: it gives the centre, and the other 16 control
    // points are laid out around it.
    Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 3);
    ASSERT_TRUE(Press(5, 5));
    const auto patches = PrimitivesOf(ClassID_Patch());
    ASSERT_EQ(patches.size(), 1u);
    std::vector<int32_t> points;
    int perSide = 0, perCentreLine = 0;
    dynamic_cast<const Patch*>(manager->GetPrimitive(patches[0]))->GetMarkInfo(perSide, perCentreLine, points);
    EXPECT_EQ(points.size(), 17u);
    // Building the patch switches the mode to 4, editing. The next Shift click on bare surface is
    // therefore refused and does not start a second patch.
    EXPECT_EQ(Selected(SelectionSet_MainWorkflow::LandmarkEditMode()), 4);
    const size_t landmarks = NumberOfLandmarks();
    EXPECT_FALSE(Press(2, 7));
    EXPECT_EQ(NumberOfLandmarks(), landmarks);
    EXPECT_EQ(manager->GetNumberOfPrimitives(), 1u);
}

TEST_F(LandmarkPlacing, EditingLandmarksDragsAndPinsButAddsNothingAndTheLandmarksTabDoesNeither)
{
    Select(SelectionSet_MainWorkflow::LandmarkEditMode(), 4);
    // The press has Shift but no landmark under it, and in this mode there is nothing else it
    // could do.
    EXPECT_FALSE(Press(2, 6));
    EXPECT_EQ(NumberOfLandmarks(), 0u);

    const int32_t x = Landmark(1, 1);
    SelectLandmark(x);
    bool redraw = false;
    // With a landmark selected a plain left press is a drag. It starts at the landmark's own place
    // and moves to (3, 7) on the surface; the drag also pins the landmark and counts as one undo
    // step.
    ASSERT_TRUE(behavior().WantsDrag(&workflow, kLeft));
    ASSERT_TRUE(behavior().OnStartDrag(Event(kLeft), SurfaceRay(1, 1), redraw));
    behavior().OnDrag(Event(kLeft), SurfaceRay(3, 7), redraw);
    behavior().OnEndDrag(Event(0), redraw);
    EXPECT_EQ(Mark(x).origin, Point3D<float>(3, 7, 0));
    EXPECT_TRUE(Mark(x).IsPinned());
    EXPECT_EQ(UndoSteps(), std::vector<std::string>{"Drag point"});

    // The landmark is still selected, so it is the tab that turns the drag down. Back on tab 2 the
    // same press is wanted again.
    Select(SelectionSet_MainWorkflow::Tab(), 4);
    for (int flags : {kLeft, kShift | kLeft})
        EXPECT_FALSE(behavior().WantsDrag(&workflow, flags)) << flags;
    Select(SelectionSet_MainWorkflow::Tab(), 2);
    EXPECT_TRUE(behavior().WantsDrag(&workflow, kLeft));
    EXPECT_FALSE(behavior().WantsHover(&workflow, kLeft)) << "only with Shift";
}

TEST(SourceSlicePlanes, TheyCrossAtTheSelectedLandmarkAndFollowItsMoves)
{
    LumivaneTest::SpecimenFiles files;
    SourceTestWorkflow workflow;
    OrbelleSource source;
    ASSERT_EQ(workflow.OpenSpecimen(source, files.DicomSeries(3)), 0);
    // The source is given the workflow but no windows; the planes can be asked for their position
    // without any.
    source.AttachWindows(&workflow, nullptr, nullptr, nullptr, nullptr);
    source.AttachAvatars();
    // Reads the point where the slice planes meet, which is the origin of the frame that the
    // source reports.
    auto crossing = [&] {
        MultiSlicingBehavior::AvatarData data;
        EXPECT_TRUE(source.GetAvatarData(workflow, data));
        return data.frame.origin;
    };
    OrbelleLandmarkManager* manager = source.GetLandmarkManager(workflow);
    ASSERT_NE(manager, nullptr);
    // Inside the volume, which spans (-10, -20, 0) to (-8.5, -18.5, 2).
    const Point3D<float> first(-9.5f, -19.0f, 1.0f), moved(-8.5f, -18.5f, 2.0f);
    const int32_t x = LumivaneTest::AddLandmarkAt(*manager, first.x, first.y, first.z);
    workflow.Select(SelectionSet_LandmarkManager::Landmark(), x, false).IsTrue();
    source.GetLandmarkEditing().OnChangeLandmark(&workflow, nullptr);
    // The selection has changed, but with a null behaviour nothing moves the planes. This also
    // proves that they did not lie at the landmark from the start, so the check after the second
    // call means something.
    EXPECT_NE(crossing(), first) << "without the behaviour the planes stay";
    source.GetLandmarkEditing().OnChangeLandmark(&workflow, &source.GetSlicingBehavior());
    EXPECT_EQ(crossing(), first);
    // The selection stays the same and only the landmark's place changes, so the planes have to
    // follow through the landmark update and not through a change of selection.
    manager->GetLandmark3D(x)->SetRay(Ray3D<float>(moved, Vector3D<float>(0, 0, 1)));
    source.GetLandmarkEditing().UpdateLandmarkDatum(&workflow, &source.GetSlicingBehavior());
    EXPECT_EQ(crossing(), moved);
}

namespace {

// Hands the missing-data box to the source as the main workflow does: only a change the editing panel made.
class PanelWorkflow : public SourceTestWorkflow {
public:
    void OnChange(const SelectionSet& set, unsigned flags) override
    {
        // The caller carried by the selection set tells a user's tick from one the source wrote.
        // Without that condition the source's own write to the box would come back as if it were
        // the user's and be applied to the landmarks again.
        if (set == LM::MissingData() && (flags & 4) != 0 && set.GetCaller() == CallerID_MainWorkflow::FromEditUI())
            source.GetLandmarkEditing().UpdateLandmarkMissingFromUI(this);
        SourceTestWorkflow::OnChange(set, flags);
    }

    // The source is a member of the workflow so that OnChange can reach it.
    OrbelleSource source;
};

}  // namespace

TEST(SourceMissingData, OnlyTheEditingPanelsTickReachesTheLandmarksAndTheSourcesOwnTickNeverComesBack)
{
    PanelWorkflow workflow;
    workflow.SelectScan(workflow.source.AddNewScan());
    OrbelleLandmarkManager* manager = workflow.source.GetLandmarkManager(workflow);
    ASSERT_NE(manager, nullptr);
    const int32_t a = LumivaneTest::AddLandmarkAt(*manager, 0, 0, 0);
    const int32_t b = LumivaneTest::AddLandmarkAt(*manager, 1, 0, 0);
    Curve curve;
    curve.AppendMark(a);
    curve.AppendMark(b);
    workflow.Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), manager->AddPrimitive(curve), false).IsTrue();
    auto missing = [&](int32_t id) { return manager->GetLandmark(id)->IsMissing(); };

    workflow.Select(LM::MissingData(), 1, false).IsTrue();
    EXPECT_FALSE(missing(a)) << "no caller";
    // The box is cleared first, since selecting 1 again would change nothing and so would not be
    // passed on. The second tick differs from the first only in its caller.
    workflow.UnSelectAll(LM::MissingData(), true, true).IsTrue();
    workflow.Select(LM::MissingData(CallerID_MainWorkflow::FromEditUI()), 1, false).IsTrue();
    EXPECT_TRUE(missing(a));
    EXPECT_TRUE(missing(b));

    // The toggle writes the box back without a caller: the landmarks keep the toggled state.
    workflow.source.GetLandmarkEditing().ToggleLandmarkMissing(&workflow);
    // Both landmarks were missing, so the toggle made them present and unticked the box. That
    // write carries no caller, so OnChange does not pass it on.
    EXPECT_FALSE(missing(a));
    EXPECT_EQ(workflow.GetSelection(LM::MissingData()), -1);
}
