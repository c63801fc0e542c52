// The data source's work on the primitives of the selected scan: display names and renaming, the density fields,
// the user's order of the lists, and combining, splitting, flipping and rotating. Each test opens a small mesh
// specimen and builds its landmarks and primitives through the scan's own landmark manager.
#include "RecordingListener.h"
#include "SemiLandmarkFixtures.h"
#include "StandInPrimitives.h"
#include "WaitUntil.h"
#include "Support/SourceTestWorkflow.h"

#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/Patch.h"
#include "Landmark/SinglePoint.h"
#include "Landmark/TypedLandmarkQueries.h"
#include "OrbelleSource/OrbelleSource.h"
#include "Scan/Scan.h"

#include "Corlune/Landmark/AnglePrimitive.h"
#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/Landmark/LengthPrimitive.h"
#include "Corlune/Landmark/PlanePrimitive.h"
#include "Tools/NullProgressManager.h"
#include "Tools/WriterLock.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

using LumivaneTest::AddLandmarkAt;
using Tessarin::Corlune::LandmarkPrimitive;

namespace {

// Every test gets a fresh fixture with its own source and one opened specimen. Scene-building
// helpers hand back ids rather than pointers, because a primitive is reached under the lock that
// OnManager takes and must be looked up again in each later step. Tests then fill the workflow's
// selection slots, call the source's landmark editing, and read the outcome back through
// OnManager, Selected, Dirty and the announcements recorded by Listen.
class OrbelleSourcePrimitives : public ::testing::Test {
public:
    void SetUp() override
    {
        // The series is kept in a member because the project file tests open the same specimen a
        // second time in another source. A fatal failure here makes gtest skip the test body, so
        // tests can rely on a selected scan.
        series = files.MeshFile("specimen.stl", 10, 10, 10);
        ASSERT_NE(workflow.OpenSpecimen(source, series), -1);
    }

    // Runs the step on the selected scan's manager under the scans-map lock.
    void OnManager(const std::function<void(OrbelleLandmarkManager&)>& step)
    {
        // A failed assertion in the step leaves just the step, and one here leaves just OnManager.
        // The calling test runs on, so ids that a step should have set keep their starting value
        // of -1.
        ASSERT_TRUE(workflow.WithSelectedScan(source, [&](Scan& scan) {
            OrbelleLandmarkManager* manager = scan.GetOrbelleLandmarkManager();
            ASSERT_NE(manager, nullptr);
            step(*manager);
        }));
    }
    // The id must name an existing primitive of this Kind, since the result is a reference and
    // cannot express absence. Call it inside an OnManager step and do not keep the reference after
    // the step ends.
    template <typename Kind>
    Kind& PrimitiveOf(OrbelleLandmarkManager& manager, int32_t id)
    {
        auto* primitive = dynamic_cast<Kind*>(manager.GetPrimitive(id));
        EXPECT_NE(primitive, nullptr);
        return *primitive;
    }

    int32_t AddPoint(const std::string& name, bool missing)
    {
        // The id leaves the step through a captured variable because gtest's ASSERT macros need a
        // function that returns void. It stays -1 if the landmark check fails before the point is
        // added.
        int32_t id = -1;
        OnManager([&](OrbelleLandmarkManager& manager) {
            const int32_t landmark = AddLandmarkAt(manager, 1, 1, 0);
            auto* added = dynamic_cast<ScanLandmark*>(manager.GetLandmark3D(landmark));
            ASSERT_NE(added, nullptr);
            // Name and missing flag go on the landmark, not on the SinglePoint, which holds
            // nothing but the mark. The display name of a point is therefore expected to come from
            // its landmark.
            added->SetName(name);
            added->SetMissing(missing);
            SinglePoint point;
            point.SetMark(0, landmark);
            id = manager.AddPrimitive(point);
        });
        return id;
    }
    // A curve through landmarks at the x positions, along y = 1.
    int32_t AddCurve(const std::vector<float>& xs)
    {
        int32_t id = -1;
        OnManager([&](OrbelleLandmarkManager& manager) {
            // Marks are appended in the order of xs, and tests depend on it: after AddCurve({0, 4,
            // 8}) GetMarks().front() is the landmark at x = 0 and back() the one at x = 8.
            Curve curve;
            for (float x : xs)
                curve.AppendMark(AddLandmarkAt(manager, x, 1, 0));
            id = manager.AddPrimitive(curve);
        });
        return id;
    }
    template <typename Kind>
    int32_t Add(const Kind& primitive)
    {
        int32_t id = -1;
        OnManager([&](OrbelleLandmarkManager& manager) { id = manager.AddPrimitive(primitive); });
        return id;
    }

    // A 3 x 3 patch on landmarks of its own, offset along x.
    int32_t AddPatch(float x0)
    {
        int32_t id = -1;
        OnManager([&](OrbelleLandmarkManager& manager) {
            std::vector<int32_t> marks;
            // The index runs row by row: i % 3 is the column and i / 3, divided as integers before
            // the conversion, is the row. For x0 = 20, i = 5 gives the landmark (22, 1, 0). A
            // patch is 2 wide, so patches at 0, 10 and 20 do not overlap.
            for (int i = 0; i < 9; ++i)
                marks.push_back(AddLandmarkAt(manager, x0 + float(i % 3), float(i / 3), 0));
            Patch patch;
            ASSERT_TRUE(patch.SetMarkInfo(3, 3, marks, manager));
            id = manager.AddPrimitive(patch);
        });
        return id;
    }
    // An item of -1 stands for an empty slot and goes through UnSelectAll, so a table of cases can
    // use -1 for "nothing selected" like any other value. The returned status is not asserted; the
    // expectations that follow show whether the selection took effect.
    void Select(const Tessarin::Type::SelectionSet& set, int item)
    {
        if (item == -1)
            workflow.UnSelectAll(set, true, true).IsTrue();
        else
            workflow.Select(set, item, false).IsTrue();
    }
    void SelectPrimitive(int32_t id) { Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), id); }
    int Selected(const Tessarin::Type::SelectionSet& set) { return workflow.GetSelection(set); }
    // Gives the ids of one class in the order the user sees, so a test can compare the whole list
    // before and after a move.
    std::vector<int32_t> Sorted(const Tessarin::Type::ClassID& classId)
    {
        std::vector<int32_t> ids;
        OnManager([&](OrbelleLandmarkManager& manager) { manager.GetSortedPrimitives(ids, classId); });
        return ids;
    }
    bool Dirty() { return source.IsSelectedScanDirty(workflow); }
    // Building landmarks and primitives may leave the scan dirty. Clearing the flag just before
    // the step under test makes a later Dirty() tell about that step alone.
    void MakeClean()
    {
        ASSERT_TRUE(workflow.WithSelectedScan(source, [](Scan& scan) { scan.SetDirty(false); }));
    }

    // From now on the source's announcements of landmark and primitive changes made on the test's thread are
    // written down (the semi-landmark worker's are not), each with whether the colour slots were empty then.
    void Listen()
    {
        // The thread id is copied into the callback because the callback outlives this function.
        // Calls from another thread return before they touch heard, so the vector is used by one
        // thread and needs no lock.
        const std::thread::id self = std::this_thread::get_id();
        listener.onUpdate = [this, self](int, int, const Tessarin::Type::BaseID& id) {
            if (std::this_thread::get_id() != self)
                return;
            // Just red and white are looked at, not blue or green. In a test that never fills
            // these two slots, every announcement carries the suffix, which is why the move and
            // flip tests expect it too.
            const bool empty = Selected(SelectionSet_OrbelleLandmarkManager::LandmarkRed()) == -1 &&
                               Selected(SelectionSet_OrbelleLandmarkManager::LandmarkWhite()) == -1;
            heard.push_back(id.GetName() + (empty ? " (slots empty)" : ""));
        };
        for (const Tessarin::Type::BaseID& id :
             {Datum_LandmarkManager::Landmark(), Datum_LandmarkManager::LandmarkPrimitive()})
            ASSERT_TRUE(source.AttachListener(id, &listener, false).IsTrue());
    }
    // What was heard once the slots were empty.
    std::vector<std::string> HeardAfterSlotsEmptied()
    {
        // The suffix with its leading space is 14 characters long, so
        // "Datum_LandmarkManager::Landmark (slots empty)" becomes
        // "Datum_LandmarkManager::Landmark". Change the 14 together with the text in Listen.
        std::vector<std::string> after;
        for (const std::string& call : heard)
            if (call.ends_with(" (slots empty)"))
                after.push_back(call.substr(0, call.size() - 14));
        return after;
    }

    // The name, or "<false>" when the source gives none.
    std::string Name(int32_t id, bool shortForm)
    {
        // The text has to start empty because the short form appends to what is there. "<false>"
        // keeps a refusal apart from an empty name, which is a valid answer.
        std::string text;
        return source.GetLandmarkEditing().GetPrimitiveName(text, id, shortForm, workflow) ? text : "<false>";
    }

    LumivaneTest::SpecimenFiles files;
    Scan::Series series;
    LumivaneTest::SourceTestWorkflow workflow;
    LumivaneTest::RecordingListener listener;
    std::vector<std::string> heard;
    // Declared last so that it is destroyed first: members go in reverse order, and the listener
    // attached to the source, the workflow and the heard list must still exist while the source
    // shuts down.
    OrbelleSource source;
};

// A patch's corners A, B, C, D: the ends of its sides AB and DC.
std::vector<int32_t> CornersOf(const Patch& patch)
{
    // List 0 runs from A to B, but list 2 runs from D to C. Its back is therefore read before its
    // front to return the corners in the order A, B, C, D that the flip and rotate tests compare.
    const Patch::Lists lists = patch.GetControlPointLists();
    return {lists[0].front(), lists[0].back(), lists[2].back(), lists[2].front()};
}

}  // namespace

// ---- Display names ----

TEST_F(OrbelleSourcePrimitives, ASinglePointIsNamedAfterItsLandmark)
{
    const int32_t named = AddPoint("N", true);
    const int32_t unnamed = AddPoint("", false);
    const std::string number = std::to_string(named);
    EXPECT_EQ(Name(named, false), "Point " + number + "; N (missing)");
    EXPECT_EQ(Name(named, true), "N");
    EXPECT_EQ(Name(unnamed, false), "Point " + std::to_string(unnamed));
    EXPECT_EQ(Name(unnamed, true), "") << "an empty name is still a name";

    // Name always starts from an empty text and cannot tell appending from replacing. One string
    // is carried through both calls instead: "kept" grows to "keptN", and the long form then drops
    // all of it.
    std::string text = "kept";
    EXPECT_TRUE(source.GetLandmarkEditing().GetPrimitiveName(text, named, true, workflow));
    EXPECT_EQ(text, "keptN") << "the short form appends";
    EXPECT_TRUE(source.GetLandmarkEditing().GetPrimitiveName(text, named, false, workflow));
    EXPECT_EQ(text, "Point " + number + "; N (missing)") << "the long form replaces";
}

// Checks the long form as it grows from "Curve 5: L" to "Curve 5: L; Jaw" and then "Curve 5: L;
// Jaw (missing)", for an id of 5 and a length text L. L is read from the curve, so the test does
// not depend on how lengths are formatted.
TEST_F(OrbelleSourcePrimitives, CurvesShowTheirLengthAndThenTheirName)
{
    const int32_t id = AddCurve({0, 4, 8});
    std::string lengthText;
    OnManager([&](OrbelleLandmarkManager& manager) { manager.UpdateAllPrimitives(&workflow); });
    // The length text may not be there when UpdateAllPrimitives returns, so the test polls for it.
    // Each try takes the lock and gives it back, which leaves other threads room to finish the
    // curve between two tries.
    ASSERT_TRUE(LumivaneTest::WaitUntil([&] {
        OnManager([&](OrbelleLandmarkManager& manager) { lengthText = PrimitiveOf<Curve>(manager, id).GetLengthText(); });
        return !lengthText.empty();
    }));
    const std::string head = "Curve " + std::to_string(id) + ": " + lengthText;
    EXPECT_EQ(Name(id, false), head);
    // The curve has no name yet, and the short form still succeeds with an empty text; a refusal
    // would have come back as "<false>".
    EXPECT_EQ(Name(id, true), "");

    // Adding the curve may have left it modified. The flags are cleared first so that the
    // IsModified check below can be met by the renaming alone.
    OnManager([](OrbelleLandmarkManager& manager) { manager.SetModified(false); });
    ASSERT_TRUE(source.GetLandmarkEditing().SetPrimitiveName("Jaw", id, workflow));
    EXPECT_EQ(Name(id, false), head + "; Jaw");
    EXPECT_EQ(Name(id, true), "Jaw");
    OnManager([&](OrbelleLandmarkManager& manager) {
        Curve& curve = PrimitiveOf<Curve>(manager, id);
        EXPECT_TRUE(curve.IsModified());
        // Cleared again after the first renaming, so that the second call with the same name would
        // be caught if it marked the curve.
        curve.SetModified(false);
    });
    ASSERT_TRUE(source.GetLandmarkEditing().SetPrimitiveName("Jaw", id, workflow));
    OnManager([&](OrbelleLandmarkManager& manager) {
        EXPECT_FALSE(PrimitiveOf<Curve>(manager, id).IsModified()) << "the same name changes nothing";
    });

    // A missing landmark of the curve is shown in the long form only.
    OnManager([&](OrbelleLandmarkManager& manager) {
        // One missing landmark out of three is enough to mark the whole curve. The length text in
        // the head stays as it was, because nothing is recomputed here.
        manager.GetLandmark(PrimitiveOf<Curve>(manager, id).GetMarks().front())->SetMissing(true);
    });
    EXPECT_EQ(Name(id, false), head + "; Jaw (missing)");
    EXPECT_EQ(Name(id, true), "Jaw");
}

// No recomputation is requested, so the test is about the form of the text: whatever area text the
// patch holds must appear between the id and the name. The short form gives the name alone.
TEST_F(OrbelleSourcePrimitives, APatchShowsItsAreaAndName)
{
    int32_t id = -1;
    OnManager([&](OrbelleLandmarkManager& manager) {
        std::vector<int32_t> marks;
        for (int i = 0; i < 9; ++i)
            marks.push_back(AddLandmarkAt(manager, float(i % 3), float(i / 3), 0));
        Patch patch;
        ASSERT_TRUE(patch.SetMarkInfo(3, 3, marks, manager));
        id = manager.AddPrimitive(patch);
    });
    ASSERT_TRUE(source.GetLandmarkEditing().SetPrimitiveName("Cheek", id, workflow));
    std::string area;
    OnManager([&](OrbelleLandmarkManager& manager) { area = PrimitiveOf<Patch>(manager, id).GetAreaText(); });
    EXPECT_EQ(Name(id, false), "Patch " + std::to_string(id) + ": " + area + "; Cheek");
    EXPECT_EQ(Name(id, true), "Cheek");
}

// A length and an angle have no separate short form: both calls give kind, id and measured text. A
// plane gives its kind and id in both forms, even after a renaming that reports success.
TEST_F(OrbelleSourcePrimitives, MeasurementsShowOneFormAndPlanesKeepTheirName)
{
    int32_t a = -1, b = -1, c = -1;
    OnManager([&](OrbelleLandmarkManager& manager) {
        a = AddLandmarkAt(manager, 0, 0, 0);
        b = AddLandmarkAt(manager, 3, 0, 0);
        c = AddLandmarkAt(manager, 0, 4, 0);
    });
    Tessarin::Corlune::LengthPrimitive length;
    length.SetMarks(a, b);
    const int32_t lengthId = Add(length);
    // The angle takes two pairs of marks, a to b and a to c, which share the corner a. With b on
    // the x axis and c on the y axis the two arms are at right angles, so the measurement is well
    // defined.
    Tessarin::Corlune::AnglePrimitive angle;
    angle.SetMark(0, a);
    angle.SetMark(1, b);
    angle.SetMark(2, a);
    angle.SetMark(3, c);
    const int32_t angleId = Add(angle);
    Tessarin::Corlune::PlanePrimitive plane;
    for (int32_t mark : {a, b, c})
        plane.AppendMark(mark);
    const int32_t planeId = Add(plane);
    OnManager([&](OrbelleLandmarkManager& manager) { manager.UpdateAllPrimitives(&workflow); });

    std::string measured;
    OnManager([&](OrbelleLandmarkManager& manager) { measured = manager.GetPrimitive(lengthId)->GetAnnotationString(); });
    // An empty measurement would make the comparisons below hold without any number being shown,
    // and would blur the later change from "Typed" back to the measured text. The text is read
    // right after the update, without the polling that a curve needs.
    ASSERT_FALSE(measured.empty());
    const std::string lengthName = "Length " + std::to_string(lengthId) + ": ";
    EXPECT_EQ(Name(lengthId, false), lengthName + measured);
    EXPECT_EQ(Name(lengthId, true), lengthName + measured);
    std::string angleText;
    OnManager([&](OrbelleLandmarkManager& manager) { angleText = manager.GetPrimitive(angleId)->GetAnnotationString(); });
    EXPECT_EQ(Name(angleId, true), "Angle " + std::to_string(angleId) + ": " + angleText);

    // A typed name shows until the length is measured again.
    ASSERT_TRUE(source.GetLandmarkEditing().SetPrimitiveName("Typed", lengthId, workflow));
    EXPECT_EQ(Name(lengthId, false), lengthName + "Typed");
    // The typed name takes the place of the measured text, and measuring writes that text anew.
    // Updating this one length is therefore enough to bring the first display back.
    OnManager([&](OrbelleLandmarkManager& manager) {
        manager.GetPrimitive(lengthId)->Update3D(manager, &workflow);
    });
    EXPECT_EQ(Name(lengthId, false), lengthName + measured);

    const std::string planeName = "Plane " + std::to_string(planeId);
    EXPECT_EQ(Name(planeId, false), planeName);
    // The renaming is accepted, yet neither form shows the name. The return value tells that the
    // primitive took the name, not that the list will look different.
    EXPECT_TRUE(source.GetLandmarkEditing().SetPrimitiveName("Occlusal", planeId, workflow));
    EXPECT_EQ(Name(planeId, false), planeName);
    EXPECT_EQ(Name(planeId, true), planeName);
}

// Both forms must refuse without touching the caller's text. Reading a name and setting one are
// separate abilities: the last case cannot be displayed but can be renamed, so the table carries
// its own expectation for renaming.
TEST_F(OrbelleSourcePrimitives, WhatCannotBeNamedIsRefusedWithTheTextAsItWas)
{
    const int32_t point = AddPoint("N", false);
    const int32_t standIn = Add(StandIns::StandInSinglePoint(1));
    const int32_t other = Add(StandIns::StandInMarks(Tessarin::Type::ClassID("ClassID_Other", "", 0), {1}));
    struct Case {
        const char* what;
        int32_t id;
        bool renamed;
    };
    const Case cases[] = {
        {"an unknown id", 999, false},
        {"-1", -1, false},
        {"a single point that is no SinglePoint", standIn, false},
        {"a kind without a name, renamed through its annotation", other, true},
    };
    for (const Case& c : cases) {
        // The text is preset so that clearing it or appending to it would both be noticed. Names
        // are read before the renaming in the same round, so the renaming cannot influence those
        // checks.
        std::string text = "as it was";
        EXPECT_FALSE(source.GetLandmarkEditing().GetPrimitiveName(text, c.id, false, workflow)) << c.what;
        EXPECT_FALSE(source.GetLandmarkEditing().GetPrimitiveName(text, c.id, true, workflow)) << c.what;
        EXPECT_EQ(text, "as it was") << c.what;
        EXPECT_EQ(source.GetLandmarkEditing().SetPrimitiveName("x", c.id, workflow), c.renamed) << c.what;
    }

    // The point id is still a good one, so the refusals below come from having no selected scan
    // and not from the id.
    workflow.SelectScan(-1);
    std::string text = "as it was";
    EXPECT_FALSE(source.GetLandmarkEditing().GetPrimitiveName(text, point, false, workflow));
    EXPECT_FALSE(source.GetLandmarkEditing().SetPrimitiveName("x", point, workflow));
    EXPECT_EQ(text, "as it was");
}

// The id -1 must be answered before the scans lock is asked for. Another thread holds that lock as
// a writer during the call, and the released flag shows whether the call had to wait for it.
TEST_F(OrbelleSourcePrimitives, NamingMinusOneTakesNoLock)
{
    std::atomic<bool> held{false}, asked{false}, released{false};
    std::thread holder([&] {
        Tessarin::Tools::WriterLock lock(source.GetScansLock(), "test");
        held = true;
        // The time limit turns a failure into a result rather than a hang: a call that waits for
        // the lock gets it after about 20 seconds, when the holder gives up.
        LumivaneTest::WaitUntil([&] { return asked.load(); }, std::chrono::seconds(20));
        // Set while the lock is still held, since the lock goes at the end of this function. A
        // caller that had to wait for the lock would therefore find released already true.
        released = true;
    });
    ASSERT_TRUE(LumivaneTest::WaitUntil([&] { return held.load(); }));
    std::string text;
    EXPECT_FALSE(source.GetLandmarkEditing().GetPrimitiveName(text, -1, false, workflow));
    EXPECT_FALSE(released.load()) << "the answer did not wait for the writer";
    // Must come after the check of released. Set earlier, it would let the holder finish and raise
    // the flag even though the call never waited.
    asked = true;
    holder.join();
}

// The name of a single point lives on its landmark, so this follows it from the renaming through
// Save into a second source and workflow that open the same series. The first source stays open
// meanwhile.
TEST_F(OrbelleSourcePrimitives, ARenamedSinglePointKeepsItsNameInTheProjectFile)
{
    const int32_t id = AddPoint("Old", false);
    ASSERT_TRUE(source.GetLandmarkEditing().SetPrimitiveName("Nasion", id, workflow));
    EXPECT_EQ(Name(id, true), "Nasion");
    EXPECT_EQ(Name(id, false), "Point " + std::to_string(id) + "; Nasion");
    EXPECT_TRUE(source.IsSelectedScanDirty(workflow)) << "the landmark is modified";
    ASSERT_TRUE(source.Save(&workflow, Tessarin::Tools::NullProgressManager::GetInstance()));

    LumivaneTest::SourceTestWorkflow again;
    OrbelleSource reopened;
    ASSERT_NE(again.OpenSpecimen(reopened, series), -1);
    // The point is found again through the sorted list, so the test does not rely on the project
    // file keeping ids.
    std::vector<int32_t> points;
    ASSERT_TRUE(again.WithSelectedScan(reopened, [&](Scan& scan) {
        scan.GetOrbelleLandmarkManager()->GetSortedPrimitives(points, ClassID_SinglePoint());
    }));
    ASSERT_EQ(points.size(), 1u);
    std::string text;
    ASSERT_TRUE(reopened.GetLandmarkEditing().GetPrimitiveName(text, points.front(), true, again));
    EXPECT_EQ(text, "Nasion");
}

// ---- Density fields ----

TEST_F(OrbelleSourcePrimitives, SelectingAPrimitiveFillsTheDensityFieldsOfItsKind)
{
    const int32_t patch = AddPatch(0);
    const int32_t curve = AddCurve({0, 4, 8});
    int32_t length = -1;
    OnManager([&](OrbelleLandmarkManager& manager) {
        // The values 4, 5 and 7 all differ, so each field shows which primitive filled it last.
        PrimitiveOf<Patch>(manager, patch).SetDensity(4, 5);
        PrimitiveOf<Curve>(manager, curve).SetDensityPerSegment(7);
        Tessarin::Corlune::LengthPrimitive measured;
        measured.SetMarks(AddLandmarkAt(manager, 0, 0, 0), AddLandmarkAt(manager, 1, 0, 0));
        length = manager.AddPrimitive(measured);
    });
    struct Step {
        const char* what;
        int32_t primitive;
        int x, y;
    };
    // The rows build on each other and must stay in this order. The patch sets 4 and 5; the curve
    // replaces the 4 by 7 and leaves the 5; the last two rows must find 7 and 5 untouched. A field
    // is not cleared when the selection has no density for it.
    const Step steps[] = {
        {"a patch sets both", patch, 4, 5},
        {"a curve sets only DensityX", curve, 7, 5},
        {"a length leaves both", length, 7, 5},
        {"no primitive leaves both", -1, 7, 5},
    };
    for (const Step& step : steps) {
        SelectPrimitive(step.primitive);
        source.GetLandmarkEditing().UpdatePrimitiveToUI(&workflow);
        EXPECT_EQ(Selected(SelectionSet_OrbelleLandmarkManager::DensityX()), step.x) << step.what;
        EXPECT_EQ(Selected(SelectionSet_OrbelleLandmarkManager::DensityY()), step.y) << step.what;
    }
}

// Covers the way back from the fields to the primitive. Writing the density a primitive already
// has must not make the scan dirty, but the primitives are recomputed in either case, so each row
// expects an announcement even where dirty is false.
TEST_F(OrbelleSourcePrimitives, TheDensityFieldsReachTheSelectedPrimitiveAndEveryPrimitiveIsRecomputed)
{
    const int32_t curve = AddCurve({0, 4, 8});
    const int32_t patch = AddPatch(20);
    Listen();
    struct Step {
        const char* what;
        int32_t primitive;
        int x, y;
        bool dirty;
    };
    // For a curve just the x value counts, and the 1 in y is a filler. The third row relies on a
    // new patch having densities 2 and 2; if that default changes, the row would count as a
    // change.
    const Step steps[] = {
        {"the curve's own density", curve, Curve::kDefaultDensity, 1, false},
        {"a new curve density", curve, 6, 1, true},
        {"the patch's own densities", patch, 2, 2, false},
        {"new patch densities", patch, 3, 8, true},
    };
    for (const Step& step : steps) {
        MakeClean();
        heard.clear();
        // The selection and both fields have to be in place before UpdateUIToPrimitive, which
        // takes all of them from the workflow.
        SelectPrimitive(step.primitive);
        Select(SelectionSet_OrbelleLandmarkManager::DensityX(), step.x);
        Select(SelectionSet_OrbelleLandmarkManager::DensityY(), step.y);
        source.GetLandmarkEditing().UpdateUIToPrimitive(workflow);
        EXPECT_EQ(Dirty(), step.dirty) << step.what;
        EXPECT_FALSE(heard.empty()) << step.what << ": the primitives are recomputed";
    }
    OnManager([&](OrbelleLandmarkManager& manager) {
        // The curve keeps its 6 although the fields later went to 2 and then 3 for the patch, so
        // the values reach the selected primitive and no other.
        EXPECT_EQ(PrimitiveOf<Curve>(manager, curve).GetDensityPerSegment(), 6);
        EXPECT_EQ(PrimitiveOf<Patch>(manager, patch).GetDensityX(), 3);
        EXPECT_EQ(PrimitiveOf<Patch>(manager, patch).GetDensityY(), 8);
    });
}

// ---- Sorted lists ----

TEST_F(OrbelleSourcePrimitives, AMoveSwapsWithinTheShownListAndCountsAsAChange)
{
    const int32_t first = AddPatch(0), second = AddPatch(10), third = AddPatch(20);
    const int32_t curve = AddCurve({0, 4, 8});
    // The value 3 shows the patch list. A move works within the shown list, so the selected
    // primitive must belong to that class, which the curve below does not.
    Select(SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), 3);
    Listen();
    MakeClean();

    SelectPrimitive(first);
    EXPECT_FALSE(source.GetLandmarkEditing().MoveSortedPrimitiveUp(&workflow)) << "the first cannot go up";
    SelectPrimitive(third);
    EXPECT_FALSE(source.GetLandmarkEditing().MoveSortedPrimitiveDown(&workflow)) << "the last cannot go down";
    SelectPrimitive(curve);
    EXPECT_FALSE(source.GetLandmarkEditing().MoveSortedPrimitiveUp(&workflow)) << "a curve is not in the patch list";
    // The three refused moves together must leave no trace: no announcement, a scan that is still
    // clean and the order of creation.
    EXPECT_TRUE(heard.empty());
    EXPECT_FALSE(Dirty());
    EXPECT_EQ(Sorted(ClassID_Patch()), (std::vector<int32_t>{first, second, third}));

    SelectPrimitive(second);
    EXPECT_TRUE(source.GetLandmarkEditing().MoveSortedPrimitiveUp(&workflow));
    EXPECT_EQ(Sorted(ClassID_Patch()), (std::vector<int32_t>{second, first, third}));
    // One successful move gives exactly one announcement, for primitives and not for landmarks.
    // Red and white were never filled, hence the suffix.
    EXPECT_EQ(heard, std::vector<std::string>{"Datum_LandmarkManager::LandmarkPrimitive (slots empty)"});
    EXPECT_TRUE(Dirty()) << "closing the specimen now asks to save the order";
    // The order belongs to the list and not to its members. The scan becomes dirty without marking
    // any of the three patches as modified.
    OnManager([&](OrbelleLandmarkManager& manager) {
        for (int32_t id : {first, second, third})
            EXPECT_FALSE(manager.GetPrimitive(id)->IsModified()) << "the primitives are untouched";
    });
    // The second patch is still selected and now stands first. Two moves down take the list from
    // {second, first, third} over {first, second, third} to {first, third, second}.
    EXPECT_TRUE(source.GetLandmarkEditing().MoveSortedPrimitiveDown(&workflow));
    EXPECT_TRUE(source.GetLandmarkEditing().MoveSortedPrimitiveDown(&workflow));
    EXPECT_EQ(Sorted(ClassID_Patch()), (std::vector<int32_t>{first, third, second}));
}

// The point b stands second in its own list and could move up there. The refusals for the values 4
// to 6 thus come from the shown class and not from the position of b.
TEST_F(OrbelleSourcePrimitives, OnlySinglePointsCurvesAndPatchesHaveSortedLists)
{
    const int32_t a = AddPoint("A", false), b = AddPoint("B", false);
    SelectPrimitive(b);
    struct Case {
        int shown;
        bool sorted;
    };
    for (const Case c : {Case{1, true}, Case{2, true}, Case{3, true}, Case{4, false},
                         Case{5, false}, Case{6, false}}) {
        Select(SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), c.shown);
        EXPECT_EQ(LandmarkEditing::IsSortedPrimitiveClassSelected(workflow), c.sorted) << c.shown;
        if (!c.sorted) {
            EXPECT_FALSE(source.GetLandmarkEditing().MoveSortedPrimitiveUp(&workflow)) << c.shown;
        }
    }
    // The selection is still b, and no earlier call moved it. Showing the points again is all it
    // takes for the same move to succeed.
    Select(SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), 1);
    EXPECT_TRUE(source.GetLandmarkEditing().MoveSortedPrimitiveUp(&workflow));
    EXPECT_EQ(Sorted(ClassID_SinglePoint()), (std::vector<int32_t>{b, a}));
}

// The first point is moved down twice, from A B C over B A C to B C A, and the file is then opened
// in a second source. Names are compared rather than ids, so the file need not keep the ids.
TEST_F(OrbelleSourcePrimitives, AMovedOrderComesBackFromTheProjectFile)
{
    for (const char* name : {"A", "B", "C"})
        AddPoint(name, false);
    const std::vector<int32_t> ids = Sorted(ClassID_SinglePoint());
    ASSERT_EQ(ids.size(), 3u);
    Select(SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), 1);
    SelectPrimitive(ids[0]);
    ASSERT_TRUE(source.GetLandmarkEditing().MoveSortedPrimitiveDown(&workflow));
    ASSERT_TRUE(source.GetLandmarkEditing().MoveSortedPrimitiveDown(&workflow));
    ASSERT_TRUE(source.Save(&workflow, Tessarin::Tools::NullProgressManager::GetInstance()));
    // Save has to clear the mark that the moves set, or closing would ask about an order that is
    // already stored.
    EXPECT_FALSE(Dirty());

    LumivaneTest::SourceTestWorkflow again;
    OrbelleSource reopened;
    ASSERT_NE(again.OpenSpecimen(reopened, series), -1);
    std::vector<int32_t> back;
    ASSERT_TRUE(again.WithSelectedScan(reopened, [&](Scan& scan) {
        scan.GetOrbelleLandmarkManager()->GetSortedPrimitives(back, ClassID_SinglePoint());
    }));
    std::string names;
    // The short form appends, so reading the points in list order into one string spells the order
    // out as "BCA".
    for (int32_t id : back)
        EXPECT_TRUE(reopened.GetLandmarkEditing().GetPrimitiveName(names, id, true, again));
    EXPECT_EQ(names, "BCA");
}

// ---- Combining ----

TEST_F(OrbelleSourcePrimitives, CombiningMovesEveryUserOfWhiteOntoRed)
{
    // White is the end of the second curve, a corner of a patch and a single point's landmark.
    int32_t red = -1, white = -1, blue = -1, point = -1;
    const int32_t first = AddCurve({0, 1});
    const int32_t second = AddCurve({5, 6});
    const int32_t patch = AddPatch(20);
    OnManager([&](OrbelleLandmarkManager& manager) {
        red = AddLandmarkAt(manager, 2, 1, 0);
        // Red is on the first curve alone. None of the primitives that use white holds red yet, so
        // in each of them white can simply be exchanged for red.
        PrimitiveOf<Curve>(manager, first).AppendMark(red);
        white = CornersOf(PrimitiveOf<Patch>(manager, patch)).front();
        PrimitiveOf<Curve>(manager, second).AppendMark(white);
        SinglePoint single;
        single.SetMark(0, white);
        point = manager.AddPrimitive(single);
        blue = AddLandmarkAt(manager, 9, 9, 0);
    });
    Select(SelectionSet_OrbelleLandmarkManager::LandmarkRed(), red);
    Select(SelectionSet_OrbelleLandmarkManager::LandmarkWhite(), white);
    // Blue and green take no part in combining. They are filled to show that success empties all
    // four slots, not just the two that were used.
    Select(SelectionSet_OrbelleLandmarkManager::LandmarkBlue(), blue);
    Select(SelectionSet_OrbelleLandmarkManager::LandmarkGreen(), blue);
    Listen();

    ASSERT_TRUE(source.GetLandmarkEditing().CombineLandmarks(&workflow));
    EXPECT_FALSE(source.IsBusy());
    OnManager([&](OrbelleLandmarkManager& manager) {
        EXPECT_EQ(PrimitiveOf<Curve>(manager, first).GetMarks().back(), red);
        EXPECT_EQ(PrimitiveOf<Curve>(manager, second).GetMarks().back(), red);
        // The count stays at 3 because red takes the place of white at the end of the curve; the
        // mark is exchanged and not dropped.
        EXPECT_EQ(PrimitiveOf<Curve>(manager, second).GetNumberOfMarks(), 3);
        EXPECT_EQ(PrimitiveOf<SinglePoint>(manager, point).GetLandmarkIdentifier(), red);
        EXPECT_EQ(CornersOf(PrimitiveOf<Patch>(manager, patch)).front(), red);
        EXPECT_EQ(manager.GetLandmark(white), nullptr);
        auto* kept = dynamic_cast<ScanLandmark*>(manager.GetLandmark3D(red));
        ASSERT_NE(kept, nullptr);
        // Masking with Pinned tests that one flag and ignores other characteristics the landmark
        // may have. Red has to be pinned after it takes over the users of white.
        EXPECT_EQ(kept->GetCharacteristics() & ScanLandmark::Pinned, ScanLandmark::Pinned);
        std::set<int32_t> users;
        EXPECT_FALSE(manager.GetPrimitivesUsingLandmark(white, users));
    });
    for (const auto& slot :
         {SelectionSet_OrbelleLandmarkManager::LandmarkRed(), SelectionSet_OrbelleLandmarkManager::LandmarkWhite(),
          SelectionSet_OrbelleLandmarkManager::LandmarkBlue(), SelectionSet_OrbelleLandmarkManager::LandmarkGreen()})
        EXPECT_EQ(Selected(slot), -1) << slot.GetName();
    // Both announcements must come after the slots are emptied, landmarks before primitives, so
    // that a listener reading the slots at that moment does not find the id of the deleted white.
    // Anything announced while a slot was still filled is left out of this comparison.
    EXPECT_EQ(HeardAfterSlotsEmptied(), (std::vector<std::string>{"Datum_LandmarkManager::Landmark",
                                                                   "Datum_LandmarkManager::LandmarkPrimitive"}));
}

// Lengths are treated unlike curves, patches and points: those on white are deleted and not moved
// onto red. The test also follows what happens to their other ends, and to a curve that holds both
// red and white.
TEST_F(OrbelleSourcePrimitives, CombiningDeletesTheMeasurementsOnWhite)
{
    int32_t red = -1, second = -1, white = -1, lone = -1, shared = -1, lengthAlone = -1, lengthShared = -1,
            point = -1;
    const int32_t curve = AddCurve({0, 1});
    OnManager([&](OrbelleLandmarkManager& manager) {
        red = PrimitiveOf<Curve>(manager, curve).GetMarks().front();
        second = PrimitiveOf<Curve>(manager, curve).GetMarks().back();
        white = AddLandmarkAt(manager, 5, 5, 0);
        // The curve now runs red, second, white. Plain replacement would give red, second, red;
        // the expected result is red, second, with the repeated end left out.
        PrimitiveOf<Curve>(manager, curve).AppendMark(white);
        lone = AddLandmarkAt(manager, 6, 6, 0);
        shared = AddLandmarkAt(manager, 7, 7, 0);
        Tessarin::Corlune::LengthPrimitive length;
        // Two lengths start at white. The far end of the first has no other user, while the far
        // end of the second also carries a single point, which decides whether that landmark
        // survives.
        length.SetMarks(white, lone);
        lengthAlone = manager.AddPrimitive(length);
        length.SetMarks(white, shared);
        lengthShared = manager.AddPrimitive(length);
        SinglePoint single;
        single.SetMark(0, shared);
        point = manager.AddPrimitive(single);
    });
    Select(SelectionSet_OrbelleLandmarkManager::LandmarkRed(), red);
    Select(SelectionSet_OrbelleLandmarkManager::LandmarkWhite(), white);

    ASSERT_TRUE(source.GetLandmarkEditing().CombineLandmarks(&workflow));
    OnManager([&](OrbelleLandmarkManager& manager) {
        EXPECT_EQ(manager.GetPrimitive(lengthAlone), nullptr);
        EXPECT_EQ(manager.GetPrimitive(lengthShared), nullptr);
        EXPECT_EQ(manager.GetLandmark(lone), nullptr) << "nothing else used the length's other end";
        EXPECT_NE(manager.GetLandmark(shared), nullptr) << "the single point still uses it";
        EXPECT_NE(manager.GetPrimitive(point), nullptr);
        EXPECT_EQ(PrimitiveOf<Curve>(manager, curve).GetMarks(), (std::vector<int32_t>{red, second}))
            << "a curve on both keeps red once";
    });
}

// A refusal must leave landmarks, pins, curve and slots as they were. In particular red and white
// stay filled, whereas a successful combine empties them.
TEST_F(OrbelleSourcePrimitives, ARefusedCombineChangesNothing)
{
    int32_t used = -1, unused = -1, other = -1;
    const int32_t curve = AddCurve({0, 1});
    OnManager([&](OrbelleLandmarkManager& manager) {
        used = PrimitiveOf<Curve>(manager, curve).GetMarks().front();
        unused = AddLandmarkAt(manager, 5, 5, 0);
        other = AddLandmarkAt(manager, 6, 6, 0);
    });
    struct Case {
        const char* what;
        int red, white;
        bool busy;
    };
    // In the busy row red and white would otherwise be a valid pair, since the curve uses white,
    // so being busy is the sole reason left for the refusal. In the first row white exists but has
    // no user to move.
    const Case cases[] = {
        {"nothing uses white", other, unused, false},
        {"red is white", used, used, false},
        {"no red", -1, used, false},
        {"no white", used, -1, false},
        {"busy", other, used, true},
    };
    for (const Case& c : cases) {
        Select(SelectionSet_OrbelleLandmarkManager::LandmarkRed(), c.red);
        Select(SelectionSet_OrbelleLandmarkManager::LandmarkWhite(), c.white);
        {
            // The optional lets one loop body serve both kinds of row. Its block ends before the
            // checks, so the busy state is given up there and cannot leak into the next row.
            std::optional<OrbelleSource::BusyScope> busy;
            if (c.busy)
                busy.emplace(source);
            EXPECT_FALSE(source.GetLandmarkEditing().CombineLandmarks(&workflow)) << c.what;
        }
        EXPECT_EQ(Selected(SelectionSet_OrbelleLandmarkManager::LandmarkRed()), c.red) << c.what;
        EXPECT_EQ(Selected(SelectionSet_OrbelleLandmarkManager::LandmarkWhite()), c.white) << c.what;
        OnManager([&](OrbelleLandmarkManager& manager) {
            // Checks that all three landmarks still exist and that none was pinned along the way,
            // as a combine that stopped halfway might have left it.
            for (int32_t id : {used, unused, other}) {
                auto* landmark = dynamic_cast<ScanLandmark*>(manager.GetLandmark3D(id));
                ASSERT_NE(landmark, nullptr) << c.what;
                EXPECT_FALSE(landmark->IsPinned()) << c.what;
            }
            EXPECT_EQ(PrimitiveOf<Curve>(manager, curve).GetMarks().front(), used) << c.what;
        });
    }
    EXPECT_FALSE(source.IsBusy());
}

// ---- Splitting ----

TEST_F(OrbelleSourcePrimitives, SplittingGivesEachLaterUserItsOwnCopyAlongTheRay)
{
    int32_t split = -1, length = -1, point = -1, first = -1, second = -1;
    // The direction has length 1, since 0.36 + 0.64 = 1, so the number given to GetPoint is a
    // distance. For a landmark size s the first copy lies 5s from the origin at (1, 2 + 3s, 3 +
    // 4s) and the second 10s away at (1, 2 + 6s, 3 + 8s).
    const Tessarin::Tools::Ray3D<float> ray(Tessarin::Tools::Point3D<float>(1, 2, 3),
                                            Tessarin::Tools::Vector3D<float>(0, 0.6f, 0.8f));
    float size = 0;
    OnManager([&](OrbelleLandmarkManager& manager) {
        // Built by hand because the test needs a known ray. The surface id and the name are both
        // set so that the checks can tell which of them a copy takes over.
        ScanLandmark landmark;
        landmark.AssignRay(ray);
        landmark.SetSurfaceID(2);
        landmark.SetName("Shared");
        split = manager.AddLandmark(landmark);
        // Ascending ids: a length first (it never takes part), then the point and the two curves.
        Tessarin::Corlune::LengthPrimitive measured;
        measured.SetMarks(split, AddLandmarkAt(manager, 9, 9, 9));
        length = manager.AddPrimitive(measured);
        SinglePoint single;
        single.SetMark(0, split);
        point = manager.AddPrimitive(single);
        // The loop goes over the addresses of the two id variables, so each curve's id is written
        // straight into first or second. The comparison with &first gives the two curves different
        // free ends.
        for (int32_t* curve : {&first, &second}) {
            Curve made;
            made.AppendMark(AddLandmarkAt(manager, curve == &first ? 4.0f : 6.0f, 0, 0));
            made.AppendMark(split);
            *curve = manager.AddPrimitive(made);
        }
        size = manager.GetLandmarkSize();
    });
    // With a size of 0 the copies would lie on the original and the position checks would prove
    // nothing.
    ASSERT_GT(size, 0.0f);
    // The users are served by ascending id: the first that takes part keeps the original, the next
    // gets a copy 5 sizes away and the one after it 10. The expected positions below hold just for
    // this order of ids.
    ASSERT_LT(length, point);
    ASSERT_LT(point, first);
    ASSERT_LT(first, second);
    // The Landmark selection names what is split. Red is filled merely to show that splitting
    // empties the colour slots as well.
    Select(SelectionSet_LandmarkManager::Landmark(), split);
    Select(SelectionSet_OrbelleLandmarkManager::LandmarkRed(), split);

    ASSERT_TRUE(source.GetLandmarkEditing().SplitPrimitives(&workflow));
    EXPECT_FALSE(source.IsBusy());
    EXPECT_EQ(Selected(SelectionSet_OrbelleLandmarkManager::LandmarkRed()), -1);
    OnManager([&](OrbelleLandmarkManager& manager) {
        // The length has the lowest id and still refers to the original, yet it does not count as
        // the first user. The point after it keeps the original too, and the copies begin with the
        // first curve.
        EXPECT_EQ(dynamic_cast<Tessarin::Corlune::LengthPrimitive&>(*manager.GetPrimitive(length)).GetMarkA(), split);
        EXPECT_EQ(PrimitiveOf<SinglePoint>(manager, point).GetLandmarkIdentifier(), split);
        const std::pair<int32_t, float> copies[] = {{first, 5.0f}, {second, 10.0f}};
        for (const auto& [curve, steps] : copies) {
            const int32_t copy = PrimitiveOf<Curve>(manager, curve).GetMarks().back();
            EXPECT_NE(copy, split);
            auto* landmark = dynamic_cast<ScanLandmark*>(manager.GetLandmark3D(copy));
            ASSERT_NE(landmark, nullptr);
            EXPECT_TRUE(SemiLandmarkFixtures::SamePoint(landmark->origin, ray.GetPoint(steps * size)));
            EXPECT_TRUE(landmark->IsPinned());
            EXPECT_EQ(landmark->GetSurfaceID(), 2);
            EXPECT_EQ(landmark->GetName(), "") << "only the surface id is taken over";
        }
        // The original is pinned like its copies but stays at the origin of the ray; the copies
        // alone are shifted.
        auto* original = dynamic_cast<ScanLandmark*>(manager.GetLandmark3D(split));
        ASSERT_NE(original, nullptr);
        EXPECT_TRUE(original->IsPinned());
        EXPECT_TRUE(SemiLandmarkFixtures::SamePoint(original->origin, ray.origin));
    });
}

// With a single user there is nothing to separate, so success means no new landmark, just the pin
// and the usual announcements. The refusals come first, which lets the final checks show that they
// pinned nothing.
TEST_F(OrbelleSourcePrimitives, SplittingALandmarkOfOneUserOnlyPinsIt)
{
    const int32_t curve = AddCurve({0, 1});
    int32_t mark = -1, lone = -1;
    size_t landmarks = 0;
    OnManager([&](OrbelleLandmarkManager& manager) {
        mark = PrimitiveOf<Curve>(manager, curve).GetMarks().front();
        lone = AddLandmarkAt(manager, 5, 5, 0);
        landmarks = manager.GetNumberOfLandmarks();
    });
    // White stays filled until the split succeeds. Announcements made before that lack the suffix,
    // so the comparison at the end sees just those made after the slots were emptied.
    Select(SelectionSet_OrbelleLandmarkManager::LandmarkWhite(), mark);
    Listen();
    Select(SelectionSet_LandmarkManager::Landmark(), mark);
    {
        OrbelleSource::BusyScope busy(source);
        EXPECT_FALSE(source.GetLandmarkEditing().SplitPrimitives(&workflow)) << "busy";
    }
    EXPECT_EQ(Selected(SelectionSet_OrbelleLandmarkManager::LandmarkWhite()), mark);
    // The lone landmark exists but no primitive uses it, and -1 means that no landmark is
    // selected. Both are refused.
    for (int32_t refused : {lone, -1}) {
        Select(SelectionSet_LandmarkManager::Landmark(), refused);
        EXPECT_FALSE(source.GetLandmarkEditing().SplitPrimitives(&workflow)) << refused;
    }

    Select(SelectionSet_LandmarkManager::Landmark(), mark);
    ASSERT_TRUE(source.GetLandmarkEditing().SplitPrimitives(&workflow));
    EXPECT_EQ(Selected(SelectionSet_OrbelleLandmarkManager::LandmarkWhite()), -1);
    OnManager([&](OrbelleLandmarkManager& manager) {
        // An unchanged count shows that no copy was made, and the curve still starts with the same
        // mark.
        EXPECT_EQ(manager.GetNumberOfLandmarks(), landmarks);
        EXPECT_EQ(PrimitiveOf<Curve>(manager, curve).GetMarks().front(), mark);
        EXPECT_TRUE(dynamic_cast<ScanLandmark&>(*manager.GetLandmark3D(mark)).IsPinned());
        EXPECT_FALSE(dynamic_cast<ScanLandmark&>(*manager.GetLandmark3D(lone)).IsPinned());
    });
    EXPECT_EQ(HeardAfterSlotsEmptied(), (std::vector<std::string>{"Datum_LandmarkManager::Landmark",
                                                                   "Datum_LandmarkManager::LandmarkPrimitive"}));
}

// ---- Flipping and rotating ----

TEST_F(OrbelleSourcePrimitives, FlippingReversesCurvesAndPatches)
{
    const int32_t curve = AddCurve({0, 4, 8});
    const int32_t patch = AddPatch(20);
    int32_t length = -1;
    std::vector<int32_t> marks, corners;
    OnManager([&](OrbelleLandmarkManager& manager) {
        // Marks and corners are noted before anything is flipped, because the expectations are
        // given as rearrangements of these ids. The length is placed on two of the curve's marks,
        // so it shares landmarks with a primitive that does change.
        marks = PrimitiveOf<Curve>(manager, curve).GetMarks();
        corners = CornersOf(PrimitiveOf<Patch>(manager, patch));
        Tessarin::Corlune::LengthPrimitive measured;
        measured.SetMarks(marks[0], marks[2]);
        length = manager.AddPrimitive(measured);
    });
    Listen();

    SelectPrimitive(curve);
    source.GetLandmarkEditing().Flip(workflow);
    // Flipping announces primitives alone, since the landmarks stay where they are and just their
    // order in the primitive changes.
    EXPECT_EQ(heard, std::vector<std::string>{"Datum_LandmarkManager::LandmarkPrimitive (slots empty)"});
    SelectPrimitive(length);
    heard.clear();
    source.GetLandmarkEditing().Flip(workflow);
    EXPECT_EQ(heard, std::vector<std::string>{"Datum_LandmarkManager::LandmarkPrimitive (slots empty)"})
        << "a length only announces";
    SelectPrimitive(patch);
    source.GetLandmarkEditing().Flip(workflow);
    // The curve's marks are read back to front. For the patch, corners A, B, C, D become B, A, D,
    // C, so both sides AB and DC are reversed while each corner stays on its side. The length
    // keeps its first mark.
    OnManager([&](OrbelleLandmarkManager& manager) {
        EXPECT_EQ(PrimitiveOf<Curve>(manager, curve).GetMarks(), (std::vector<int32_t>{marks[2], marks[1], marks[0]}));
        EXPECT_EQ(dynamic_cast<Tessarin::Corlune::LengthPrimitive&>(*manager.GetPrimitive(length)).GetMarkA(), marks[0]);
        EXPECT_EQ(CornersOf(PrimitiveOf<Patch>(manager, patch)),
                  (std::vector<int32_t>{corners[1], corners[0], corners[3], corners[2]}));
    });
}

// Passing true moves the last corner to the front, from A, B, C, D to D, A, B, C, and passing
// false turns the other way. The selected primitive is the one that turns.
TEST_F(OrbelleSourcePrimitives, RotatingTurnsAPatchOneCornerEitherWay)
{
    const int32_t patch = AddPatch(0);
    const int32_t curve = AddCurve({0, 4, 8});
    std::vector<int32_t> corners, marks;
    OnManager([&](OrbelleLandmarkManager& manager) {
        corners = CornersOf(PrimitiveOf<Patch>(manager, patch));
        marks = PrimitiveOf<Curve>(manager, curve).GetMarks();
    });
    // Reads the corners afresh under the lock at each call, since the test compares them after
    // several turns.
    const auto cornersNow = [&] {
        std::vector<int32_t> now;
        OnManager([&](OrbelleLandmarkManager& manager) { now = CornersOf(PrimitiveOf<Patch>(manager, patch)); });
        return now;
    };
    SelectPrimitive(patch);
    source.GetLandmarkEditing().RotatePrimitive(true, workflow);
    EXPECT_EQ(cornersNow(), (std::vector<int32_t>{corners[3], corners[0], corners[1], corners[2]}));
    // Two turns back are made on purpose: the first merely undoes the turn above and returns to A,
    // B, C, D, and the second goes past it to B, C, D, A.
    source.GetLandmarkEditing().RotatePrimitive(false, workflow);
    source.GetLandmarkEditing().RotatePrimitive(false, workflow);
    EXPECT_EQ(cornersNow(), (std::vector<int32_t>{corners[1], corners[2], corners[3], corners[0]}));

    SelectPrimitive(curve);
    source.GetLandmarkEditing().RotatePrimitive(true, workflow);
    OnManager([&](OrbelleLandmarkManager& manager) {
        EXPECT_EQ(PrimitiveOf<Curve>(manager, curve).GetMarks(), marks) << "only patches turn";
    });
}
