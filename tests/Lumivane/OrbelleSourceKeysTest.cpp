// The data source's deleting and renaming of landmarks and primitives and the keys the views hand on: space,
// Delete and the fusion moves of the slice views.
#include "RecordingListener.h"
#include "Support/SourceTestWorkflow.h"

#include "Landmark/Curve.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/ScanLandmark.h"
#include "OrbelleSource/OrbelleSource.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/Landmark/LengthPrimitive.h"
#include "Medical/Viewing/ISlicingAvatarBehavior.h"
#include "Tools/MemoryFile.h"
#include "Zephrin/Script.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

using LumivaneTest::SourceTestWorkflow;
using Tessarin::Tools::Point3D;
using Tessarin::Type::SelectionSet;
namespace LM = SelectionSet_OrbelleLandmarkManager;

namespace {

// Every test starts with one empty scan selected and its landmark manager at hand. Edits go
// through the data source, while the manager is read directly to see what is left.
class SourceDeletion : public ::testing::Test {
protected:
    // Done here and not in a constructor because googletest's ASSERT macros need a function that
    // returns void.
    void SetUp() override
    {
        workflow.CreateSelectionSet(SelectionSet_ISlicingAvatarBehavior::SelectedPlane(), true, -1, true, true)
            .IsTrue();
        // The scan must be selected first: the source finds the landmark manager through the
        // workflow's selection.
        workflow.SelectScan(source.AddNewScan());
        manager = source.GetLandmarkManager(workflow);
        ASSERT_NE(manager, nullptr);
    }

    int32_t Landmark(float x) { return LumivaneTest::AddLandmarkAt(*manager, x, 0, 0); }
    int32_t AddCurve(const std::vector<int32_t>& marks) { return LumivaneTest::AddCurveThrough(*manager, marks); }
    int32_t AddLength(int32_t a, int32_t b) { return LumivaneTest::AddLengthBetween(*manager, a, b); }
    // Reads the selection back because later checks expect -1 after a deletion or a key. If the
    // value had never been set, such a check would pass without proving anything.
    void Select(const SelectionSet& set, int item)
    {
        workflow.Select(set, item, false).IsTrue();
        ASSERT_EQ(workflow.GetSelection(set), item);
    }
    bool Exists(int32_t landmark) { return manager->GetLandmark(landmark) != nullptr; }
    bool PrimitiveExists(int32_t primitive) { return manager->GetPrimitive(primitive) != nullptr; }
    // One text for the landmark state, so undo and redo can be compared as a whole instead of
    // value by value.
    std::string State() { return LumivaneTest::ManagerState(*manager, workflow); }
    bool Undo() { return source.GetScript()->Undo(&workflow, &source).IsTrue(); }
    // The script's Do runs the step that was last undone, so it serves as redo.
    bool Redo() { return source.GetScript()->Do(&workflow, &source).IsTrue(); }
    std::vector<std::string> UndoSteps()
    {
        std::vector<std::string> steps;
        source.GetScript()->GetActionList(steps);
        return steps;
    }
    // The data items announced; the selection changes come on the same listener without an id.
    std::vector<std::string> Announced()
    {
        std::vector<std::string> ids;
        for (const std::string& id : listener.Ids())
            if (!id.empty())
                ids.push_back(id);
        return ids;
    }
    // Called after the set-up edits and selections of a test, so that only the changes under test
    // are recorded.
    void Listen(const std::vector<Tessarin::Type::BaseID>& ids)
    {
        for (const Tessarin::Type::BaseID& id : ids)
            ASSERT_TRUE(source.AttachListener(id, &listener, false).IsTrue()) << id.GetName();
    }

    SourceTestWorkflow workflow;
    // Declared before the source, so it is destroyed after it. The source is given this listener's
    // address and must not outlive it.
    LumivaneTest::RecordingListener listener;
    OrbelleSource source;
    // Borrowed from the source and not deleted here.
    OrbelleLandmarkManager* manager = nullptr;
};

}  // namespace

TEST_F(SourceDeletion, DeletingALandmarkTakesItsPrimitivesAndTheirUnsharedLandmarksWithItAsOneStep)
{
    const int32_t a = Landmark(0), b = Landmark(1), c = Landmark(2), d = Landmark(3);
    // The curve runs through a, b and c, the length through c and d. Deleting b takes the curve; a
    // is then used by nothing and goes too, while c is held by the length and stays with d.
    const int32_t curve = AddCurve({a, b, c});
    const int32_t length = AddLength(c, d);
    // Each of the three selections names something that is about to go: b itself, the curve taken
    // with it, and a as an unshared landmark. All of them must fall back to -1, or they would
    // point at ids that no longer exist.
    Select(SelectionSet_LandmarkManager::Landmark(), b);
    Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), curve);
    Select(LM::LandmarkRed(), a);
    Listen({Datum_LandmarkManager::Landmark(), Datum_LandmarkManager::LandmarkPrimitive()});
    // Taken after the set-up, so whatever steps that left in the list do not matter: the test
    // compares only what the deletion adds.
    const std::vector<std::string> before = UndoSteps();

    source.GetLandmarkEditing().DeleteLandmark(b, &workflow);
    EXPECT_FALSE(PrimitiveExists(curve));
    EXPECT_FALSE(Exists(a));
    EXPECT_FALSE(Exists(b));
    EXPECT_TRUE(Exists(c)) << "the length still uses it";
    EXPECT_TRUE(Exists(d));
    EXPECT_TRUE(PrimitiveExists(length));
    for (const SelectionSet& set :
         {SelectionSet_LandmarkManager::Landmark(), SelectionSet_LandmarkManager::LandmarkPrimitive(), LM::LandmarkRed()})
        EXPECT_EQ(workflow.GetSelection(set), -1) << set.GetName();
    // Two landmarks go, yet the landmark item is announced once, and before the primitive item.
    // The comparison checks both number and order.
    EXPECT_EQ(Announced(), (std::vector<std::string>{"Datum_LandmarkManager::Landmark",
                                                     "Datum_LandmarkManager::LandmarkPrimitive"}));
    std::vector<std::string> expected = before;
    expected.push_back("Delete Landmark");
    EXPECT_EQ(UndoSteps(), expected) << "one step, the primitives it takes with it included";
}

TEST_F(SourceDeletion, DeletingAPrimitiveIsOneUndoStepAndKeepsSharedLandmarks)
{
    const int32_t a = Landmark(0), b = Landmark(1), c = Landmark(2);
    const int32_t curve = AddCurve({a, b});
    const int32_t length = AddLength(b, c);
    const std::vector<std::string> before = UndoSteps();

    // Only a belongs to the curve alone, so it goes with it. Landmark b is shared with the length
    // and must stay, or the length would lose an end.
    source.GetLandmarkEditing().DeletePrimitive(curve, &workflow);
    EXPECT_FALSE(PrimitiveExists(curve));
    EXPECT_FALSE(Exists(a));
    EXPECT_TRUE(Exists(b));
    EXPECT_TRUE(PrimitiveExists(length));
    std::vector<std::string> expected = before;
    expected.push_back("Delete Primitive");
    EXPECT_EQ(UndoSteps(), expected);
}

// Each edit a user makes is one step: undo brings back the state before it, redo the state after it, and a
// sequence of them goes back and forth step by step.
TEST_F(SourceDeletion, EveryEditIsOneStepThatUndoAndRedoRestoreExactly)
{
    const int32_t a = Landmark(0), b = Landmark(1), c = Landmark(2), d = Landmark(3);
    const int32_t curve = AddCurve({a, b});
    // Fills the slots in the order red, white, blue, green, one per given landmark, and leaves the
    // rest as they were. At most four landmarks fit. The lists grow from two to four, so no
    // leftover slot gets in the way of a shorter one.
    auto slots = [&](const std::vector<int32_t>& marks) {
        const SelectionSet sets[] = {LM::LandmarkRed(), LM::LandmarkWhite(), LM::LandmarkBlue(), LM::LandmarkGreen()};
        for (size_t i = 0; i < marks.size(); ++i)
            Select(sets[i], marks[i]);
    };
    struct Edit {
        const char* step;
        std::function<void()> make;
    };
    // The order matters, since each edit works on the result of those before it. Landmark c is
    // renamed before it is deleted, and the curve uses only a and b, so it survives that deletion
    // and can be deleted last. An ASSERT inside an edit ends only that edit's function; the checks
    // in the loop then notice the missing change.
    const std::vector<Edit> edits = {
        {"Add Length",
         [&] {
             slots({a, b});
             ASSERT_TRUE(source.GetLandmarkEditing().AddLengthPrimitive(&workflow));
         }},
        {"Add Angle",
         [&] {
             slots({a, b, c});
             ASSERT_TRUE(source.GetLandmarkEditing().AddAnglePrimitive(&workflow));
         }},
        {"Add Plane",
         [&] {
             slots({a, b, c, d});
             ASSERT_TRUE(source.GetLandmarkEditing().AddPlanePrimitive(&workflow));
         }},
        {"Add Angle",
         [&] {
             slots({a, b, c, d});
             ASSERT_TRUE(source.GetLandmarkEditing().AddAnglePrimitive(&workflow));
         }},
        {"Rename Landmark", [&] { source.GetLandmarkEditing().SetNameLandmark(c, "Nasion", workflow); }},
        {"Rename Primitive",
         [&] { ASSERT_TRUE(source.GetLandmarkEditing().SetPrimitiveName("Arch", curve, workflow)); }},
        {"Delete Landmark", [&] { source.GetLandmarkEditing().DeleteLandmark(c, &workflow); }},
        {"Delete Primitive", [&] { source.GetLandmarkEditing().DeletePrimitive(curve, &workflow); }},
    };
    const std::vector<std::string> before = UndoSteps();
    // Holds one entry more than there are edits: states[i] is the state before edits[i] and
    // states[i + 1] the one after it. Both loops further down rely on this.
    std::vector<std::string> states = {State()};
    for (const Edit& edit : edits) {
        edit.make();
        states.push_back(State());
        ASSERT_NE(states.back(), states[states.size() - 2]) << edit.step << " changed nothing";
        // After the first edit there are two states, so exactly one new step is expected. An edit
        // that recorded two steps, or none, stops the test here, before the undo loop could go out
        // of step.
        ASSERT_EQ(UndoSteps().size(), before.size() + states.size() - 1) << edit.step;
        EXPECT_EQ(UndoSteps().back(), edit.step);
    }
    // Counts down with i one above the edit's index, because an unsigned index could not go below
    // 0 to end the loop.
    for (size_t i = edits.size(); i > 0; --i) {
        ASSERT_TRUE(Undo()) << edits[i - 1].step;
        EXPECT_EQ(State(), states[i - 1]) << "undo of " << edits[i - 1].step;
    }
    for (size_t i = 0; i < edits.size(); ++i) {
        ASSERT_TRUE(Redo()) << edits[i].step;
        EXPECT_EQ(State(), states[i + 1]) << "redo of " << edits[i].step;
    }
    // With each undone edit done again, nothing may be left to redo.
    EXPECT_FALSE(source.GetScript()->CanDo());
}

// The case of a user: a point renamed, then deleted; two undos and one redo give the point back with its name.
TEST_F(SourceDeletion, ARenamedPointComesBackWithItsName)
{
    const int32_t a = Landmark(0);
    source.GetLandmarkEditing().SetNameLandmark(a, "Nasion", workflow);
    source.GetLandmarkEditing().DeleteLandmark(a, &workflow);
    ASSERT_FALSE(Exists(a));
    // The first undo brings the deleted point back, the second takes back its name. The redo below
    // then repeats the renaming and not the deletion, so the point is there to be asked for its
    // name.
    ASSERT_TRUE(Undo());
    ASSERT_TRUE(Undo());
    std::string name;
    source.GetLandmarkEditing().GetNameLandmark(name, a, workflow);
    EXPECT_NE(name, "Nasion");
    ASSERT_TRUE(Redo());
    source.GetLandmarkEditing().GetNameLandmark(name, a, workflow);
    EXPECT_EQ(name, "Nasion");
}

TEST_F(SourceDeletion, WhileBusyNothingIsDeletedButRenamingWorks)
{
    const int32_t a = Landmark(0), b = Landmark(1);
    const int32_t curve = AddCurve({a, b});
    // Holds until the end of the test, so the renaming further down also runs while the source is
    // busy.
    OrbelleSource::BusyScope busy(source);
    source.GetLandmarkEditing().DeleteLandmark(a, &workflow);
    source.GetLandmarkEditing().DeletePrimitive(curve, &workflow);
    EXPECT_TRUE(Exists(a));
    EXPECT_TRUE(PrimitiveExists(curve));

    Listen({Datum_OrbelleSource::LandmarkName()});
    // Adding the landmarks and the curve may already have marked the manager as modified. Clearing
    // the mark makes the later check speak for the renaming alone.
    manager->SetModified(false);
    source.GetLandmarkEditing().SetNameLandmark(a, "Nasion", workflow);
    std::string name;
    source.GetLandmarkEditing().GetNameLandmark(name, a, workflow);
    EXPECT_EQ(name, "Nasion");
    EXPECT_EQ(Announced(), std::vector<std::string>{"Datum_OrbelleSource::LandmarkName"});
    EXPECT_TRUE(manager->IsModified()) << "a renamed landmark is unsaved work";
    EXPECT_TRUE(source.IsDirty(workflow));
}

TEST_F(SourceDeletion, NameQueriesAnswerTheirFailureTexts)
{
    const int32_t a = Landmark(0), b = Landmark(1);
    const int32_t curve = AddCurve({a, b});
    std::string text;
    // No landmark or primitive here has the id 999. A failed lookup is answered with a text in the
    // name itself, so the caller always gets something to show.
    source.GetLandmarkEditing().GetNameLandmark(text, 999, workflow);
    EXPECT_EQ(text, "<Not Found>");
    source.GetLandmarkEditing().GetNamePrimitive(text, 999, workflow);
    EXPECT_EQ(text, "<Not Found>");
    ASSERT_TRUE(source.GetLandmarkEditing().SetPrimitiveName("Arch", curve, workflow));
    source.GetLandmarkEditing().GetNamePrimitive(text, curve, workflow);
    EXPECT_EQ(text, "Arch") << "the short form alone";

    // Renaming the selected primitive goes through the name field's data access and is announced.
    Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), curve);
    Listen({Datum_OrbelleSource::LandmarkName()});
    source.GetLandmarkEditing().SetNamePrimitive(workflow, "Brow");
    source.GetLandmarkEditing().GetNamePrimitive(text, curve, workflow);
    EXPECT_EQ(text, "Brow");
    // The parentheses matter: they build a list of two equal entries, where braces would be read
    // as a list of values.
    EXPECT_EQ(Announced(), std::vector<std::string>(2, "Datum_OrbelleSource::LandmarkName"))
        << "the data access's announcement and its own";

    // With no scan selected the answer differs from an unknown id, even for ids that are valid in
    // scan 0. A renaming in this state must do nothing, which can only be seen after scan 0 is
    // selected again.
    workflow.SelectScan(-1);
    source.GetLandmarkEditing().GetNameLandmark(text, a, workflow);
    EXPECT_EQ(text, "<NULL Scan>");
    source.GetLandmarkEditing().GetNamePrimitive(text, curve, workflow);
    EXPECT_EQ(text, "<NULL Scan>");
    source.GetLandmarkEditing().SetNameLandmark(a, "Gone", workflow);
    workflow.SelectScan(0);
    source.GetLandmarkEditing().GetNameLandmark(text, a, workflow);
    EXPECT_NE(text, "Gone") << "no scan, no rename";
}

TEST_F(SourceDeletion, SpaceClearsTheLandmarkPrimitiveAndPlaneSelectionsAndTheColourSlots)
{
    const int32_t a = Landmark(0), b = Landmark(1), c = Landmark(2), d = Landmark(3);
    const int32_t curve = AddCurve({a, b});
    // Gives all seven selections a value other than -1, so that each one cleared by the key is a
    // visible change.
    Select(SelectionSet_LandmarkManager::Landmark(), a);
    Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), curve);
    Select(SelectionSet_ISlicingAvatarBehavior::SelectedPlane(), 1);
    Select(LM::LandmarkRed(), a);
    Select(LM::LandmarkWhite(), b);
    Select(LM::LandmarkBlue(), c);
    Select(LM::LandmarkGreen(), d);
    source.GetLandmarkEditing().OnKeyDown(&workflow, OrbelleSource::kKeySpace, 0);
    for (const SelectionSet& set :
         {SelectionSet_LandmarkManager::Landmark(), SelectionSet_LandmarkManager::LandmarkPrimitive(),
          SelectionSet_ISlicingAvatarBehavior::SelectedPlane(), LM::LandmarkRed(), LM::LandmarkWhite(),
          LM::LandmarkBlue(), LM::LandmarkGreen()})
        EXPECT_EQ(workflow.GetSelection(set), -1) << set.GetName();
    EXPECT_TRUE(PrimitiveExists(curve)) << "space deletes nothing";
}

TEST_F(SourceDeletion, DeleteWithOnlyAPrimitiveSelectedDeletesThatPrimitive)
{
    const int32_t a = Landmark(0), b = Landmark(1), c = Landmark(2);
    const int32_t kept = AddCurve({a, b});
    const int32_t deleted = AddLength(b, c);
    Select(SelectionSet_LandmarkManager::LandmarkPrimitive(), deleted);
    // An unrelated key comes first, with the same selection, to show that the later deletion is
    // the work of the Delete key.
    source.GetLandmarkEditing().OnKeyDown(&workflow, 65, 0);
    EXPECT_TRUE(PrimitiveExists(deleted)) << "another key";
    source.GetLandmarkEditing().OnKeyDown(&workflow, OrbelleSource::kKeyDelete, 0);
    // The length between b and c goes, and with it c, which nothing else uses. The curve through a
    // and b keeps b alive.
    EXPECT_FALSE(PrimitiveExists(deleted));
    EXPECT_FALSE(Exists(c));
    EXPECT_TRUE(Exists(b));
    EXPECT_TRUE(PrimitiveExists(kept));
}

// ---- Fusion keys ----

namespace {

// Sets up two scans on the "Fusion" tab but does not pair them, so a test can also press keys
// without a pair. The listener is attached before any key is pressed.
class SourceFusionKeys : public ::testing::Test {
protected:
    void SetUp() override
    {
        atlas = source.AddNewScan();
        fused = source.AddNewScan();
        workflow.SelectScan(atlas);
        workflow.Select(SelectionSet_MainWorkflow::Tab(), 6, false).IsTrue();
        ASSERT_TRUE(source.AttachListener(Datum_OrbelleSource::FusionState(), &listener, false).IsTrue());
    }
    // Both selections are needed before the keys act on the transform. The second one is read
    // back, since without it each later key press would be ignored.
    void Pair()
    {
        workflow.Select(SelectionSet_OrbelleSource::FusionAtlas(), atlas, false).IsTrue();
        workflow.Select(SelectionSet_OrbelleSource::FusionFused(), fused, false).IsTrue();
        ASSERT_EQ(workflow.GetSelection(SelectionSet_OrbelleSource::FusionFused()), fused);
    }
    Point3D<float> Moved(const Point3D<float>& p)
    {
        // Asks the source for the transform on every call, so the result includes all keys pressed
        // so far.
        return source.GetFusion().CopyFusionTransform(atlas, fused).TransformPoint(p);
    }
    void ExpectNear(const Point3D<float>& a, const Point3D<float>& b, const char* what)
    {
        // Sine, cosine and matrix products in float leave small errors. The limit of 0.00001 still
        // lies far below the finest turn tested, which moves a unit point by about 0.0015.
        EXPECT_NEAR(a.x, b.x, 1e-5f) << what;
        EXPECT_NEAR(a.y, b.y, 1e-5f) << what;
        EXPECT_NEAR(a.z, b.z, 1e-5f) << what;
    }
    // The callers pass 1 for Control, 2 for Shift and 3 for both, and plane 0 for XY, 1 for XZ and
    // 2 for ZY.
    void Press(int32_t key, int32_t modifiers, int32_t plane) { source.OnKeyDownSlice(&workflow, key, modifiers, plane); }

    SourceTestWorkflow workflow;
    LumivaneTest::RecordingListener listener;
    OrbelleSource source;
    int atlas = -1, fused = -1;
};

}  // namespace

TEST_F(SourceFusionKeys, ControlTurnsByAnEighthOfPiShiftByAFineStepAboutThePlaneNormal)
{
    Pair();
    // The coarse step is about 0.3927 radians, or 22.5 degrees, and the fine one about 0.00153
    // radians. With both modifiers held, the last case expects the coarse step, so Control wins
    // over Shift.
    const float coarse = std::numbers::pi_v<float> / 8, fine = std::numbers::pi_v<float> * 0.000488281f;
    const struct {
        int32_t key, modifiers, plane;
        Point3D<float> from, to;
        const char* what;
    } cases[] = {
        {OrbelleSource::kKeyLeft, 1, 0, {1, 0, 0}, {std::cos(coarse), std::sin(coarse), 0}, "Control+Left in XY"},
        {OrbelleSource::kKeyDown, 1, 1, {0, 0, 1}, {-std::sin(coarse), 0, std::cos(coarse)}, "Control+Down in XZ"},
        {OrbelleSource::kKeyUp, 2, 0, {1, 0, 0}, {std::cos(fine), std::sin(fine), 0}, "Shift+Up in XY"},
        {OrbelleSource::kKeyRight, 3, 2, {0, 1, 0}, {0, std::cos(coarse), -std::sin(coarse)}, "both in ZY"},
    };
    for (const auto& c : cases) {
        // Steps add up in the stored transform, so each case has to begin from the identity.
        source.GetFusion().SetFusionTransform(atlas, fused, Tessarin::Math::Identity4x4<float>());
        Press(c.key, c.modifiers, c.plane);
        ExpectNear(Moved(c.from), c.to, c.what);
    }
}

TEST_F(SourceFusionKeys, ArrowsShiftAlongThePlaneAndEachStepGoesOnTheLeft)
{
    Pair();
    Press(OrbelleSource::kKeyDown, 0, 1);
    ExpectNear(Moved({0, 0, 0}), {0, 0, -0.5f}, "Down in XZ");
    Press(OrbelleSource::kKeyLeft, 0, 2);
    ExpectNear(Moved({0, 0, 0}), {0, 0.5f, -0.5f}, "then Left in ZY");
    // A turn after the shifts turns the shifted scan too: the step is on the left.
    Press(OrbelleSource::kKeyLeft, 1, 0);
    const float c = std::cos(std::numbers::pi_v<float> / 8), s = std::sin(std::numbers::pi_v<float> / 8);
    // The origin stands at (0, 0.5, -0.5) before the turn and goes to about (-0.191, 0.462, -0.5).
    // Were the turn applied on the right, it would act on the origin first, leave it in place, and
    // the result would still be (0, 0.5, -0.5).
    ExpectNear(Moved({0, 0, 0}), {-0.5f * s, 0.5f * c, -0.5f}, "then Control+Left in XY");
}

TEST_F(SourceFusionKeys, PlusAndMinusMoveTheBlendWithinItsLimitsAndLeaveTheTransform)
{
    Pair();
    // Moves the scan once, so the last check can tell a transform left alone from one that a blend
    // key reset to the identity.
    Press(OrbelleSource::kKeyDown, 0, 0);
    for (int i = 0; i < 4; ++i)
        Press(OrbelleSource::kKeyPlus, 0, 0);
    EXPECT_NEAR(source.GetFusion().GetFusionBlend(), 0.9f, 1e-5f);
    for (int i = 0; i < 3; ++i)
        Press(OrbelleSource::kKeyPlus, 0, 0);
    // Three more presses from 0.9 must stop at the upper limit of 1.
    EXPECT_FLOAT_EQ(source.GetFusion().GetFusionBlend(), 1.0f);
    for (int i = 0; i < 12; ++i)
        Press(OrbelleSource::kKeyMinus, 0, 0);
    // Twelve presses down from 1 end at 0.1 and not at 0: the lower limit keeps a part of the
    // blend.
    EXPECT_NEAR(source.GetFusion().GetFusionBlend(), 0.1f, 1e-5f);
    ExpectNear(Moved({0, 0, 0}), {0, 0.5f, 0}, "only the first Down moved it");
}

TEST_F(SourceFusionKeys, WithoutAPairNothingChangesAndNothingIsAnnouncedWithOneEveryKeyAnnounces)
{
    const float blend = source.GetFusion().GetFusionBlend();
    Press(OrbelleSource::kKeyPlus, 0, 0);
    Press(OrbelleSource::kKeyLeft, 1, 0);
    // Compared exactly, since a value that was never touched has no rounding error.
    EXPECT_EQ(source.GetFusion().GetFusionBlend(), blend);
    EXPECT_EQ(listener.Count(), 0u);

    Pair();
    for (int32_t key : {OrbelleSource::kKeyLeft, OrbelleSource::kKeyPlus, 65, 66})
        Press(key, 0, 0);
    // Keys 65 and 66 do nothing, yet each press is announced. The list holds exactly four entries,
    // so making the pair was not announced under this item, although the listener was already
    // attached.
    EXPECT_EQ(listener.Ids(), std::vector<std::string>(4, "Datum_OrbelleSource::FusionState"));
    ExpectNear(Moved({0, 0, 0}), {-0.5f, 0, 0}, "only Left moved it");

    // Outside the "Fusion" tab the slice views' keys do not move it.
    workflow.Select(SelectionSet_MainWorkflow::Tab(), 2, false).IsTrue();
    Press(OrbelleSource::kKeyLeft, 0, 0);
    ExpectNear(Moved({0, 0, 0}), {-0.5f, 0, 0}, "not on the Volume tab");
    // Still the four from before: on another tab the key is neither applied nor announced.
    EXPECT_EQ(listener.Count(), 4u);
}
