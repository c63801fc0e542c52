/*
 * Checks how the landmark manager files, indexes, edits, transforms and stores landmarks and
 * primitives. A typical test builds a manager, changes it through its public calls and compares
 * identifier lists, the landmark index, the recorded change notices or the stored bytes with
 * literal values. Identifiers on a new manager start at 1, so many expectations name them
 * directly. Undo, redo and reading replace the whole content, so those tests look at the index and
 * the listeners as well as the lists. Edits arm the deferred update, and tests that would
 * otherwise leave it pending or be disturbed by it call Settle.
 */
#include "LandmarkManagerTestSupport.h"
#include "TraceRecorder.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Workflow/OperationInformation.h"
#include "Zephrin/Script.h"

#include <gtest/gtest.h>

#include <climits>

using namespace CorluneTest;
using Tessarin::Tools::MemoryFile;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray2D;
using Tessarin::Tools::Ray3D;
using Tessarin::Tools::Vector2D;
using Tessarin::Type::ClassID;

namespace {

// Gives the primitives the index names for a landmark. A set hides how often a primitive uses it,
// so tests that care about the count ask GetLandmarkUses instead.
std::set<int32_t> Users(const LandmarkManager& manager, int32_t landmark)
{
    std::set<int32_t> users;
    manager.GetPrimitivesUsingLandmark(landmark, users);
    return users;
}

std::vector<int32_t> PrimitiveIDs(const LandmarkManager& manager)
{
    std::vector<int32_t> ids;
    // Passing false keeps temporary primitives in the list; true would leave them out.
    manager.GetPrimitiveIDs(ids, false);
    return ids;
}

// Returns the stored form as a string, so that it can be compared with bytes put together by hand.
// A failed write is reported as a test failure, and whatever was written by then is still
// returned.
std::string Written(LandmarkManager& manager, bool leaveOutTemporary)
{
    auto file = Stream();
    EXPECT_TRUE(manager.Write(*file, leaveOutTemporary));
    return Contents(*file);
}

// Builds a string as the stored form holds it: a four-byte length, then the characters without a
// terminator. "ab" becomes Int(2) and two characters, six bytes in all.
std::string String(const std::string& text)
{
    return Int(int32_t(text.size())) + text;
}

}  // namespace

// ---- Registry ----

TEST(LandmarkManagerRegistry, TheFirstPrimitiveIsOneAndAFiledCopy)
{
    TestManager manager;
    TestPrimitive passed({1, 2});
    EXPECT_EQ(manager.AddPrimitive(passed), 1);
    // Changing the caller's object after filing shows that the manager holds a copy: the filed
    // marks stay {1, 2}.
    passed.SetMark(0, 9);
    const auto* filed = dynamic_cast<const LandmarkPrimitiveWithNMarks*>(manager.GetPrimitive(1));
    ASSERT_NE(filed, nullptr);
    EXPECT_NE(filed, &passed);
    EXPECT_EQ(filed->GetMarks(), (std::vector<int32_t>{1, 2}));
    EXPECT_EQ(filed->GetIdentifier(), 1);
    EXPECT_EQ(manager.GetNextPrimitiveIdentifier(), 2);
    EXPECT_TRUE(manager.IsModified());
}

TEST(LandmarkManagerRegistry, TheSameCheckFollowsMarksMovedAfterFilingAndPrimitivesWithoutLandmarks)
{
    // The check looks only at the primitives filed under the newcomer's landmarks, so it must see a mark moved
    // on a filed primitive, and still compare primitives that hold no landmark at all.
    TestManager manager;
    ASSERT_EQ(manager.AddPrimitive(TestPrimitive({1, 2})), 1);
    ASSERT_NE(manager.GetPrimitive(1), nullptr);
    // The filed marks change from {1, 2} to {9, 2}. The newcomer {2, 9} is now a duplicate, while
    // {1, 2} has become free.
    ASSERT_TRUE(manager.GetPrimitive(1)->SetMark(0, 9));
    EXPECT_EQ(manager.AddPrimitive(TestPrimitive({2, 9})), -1);
    // Gets 2 although an attempt came between, because a refused primitive uses up no identifier.
    EXPECT_EQ(manager.AddPrimitive(TestPrimitive({1, 2})), 2);
    EXPECT_EQ(manager.AddPrimitive(TestPrimitive()), 3);
    // Two primitives without landmarks count as the same, so the second is refused.
    EXPECT_EQ(manager.AddPrimitive(TestPrimitive()), -1);
    EXPECT_EQ(manager.GetNumberOfPrimitives(), 3u);
}

TEST(LandmarkManagerRegistry, APrimitiveOverTheSameLandmarksIsRefusedWhicheverSideSaysSo)
{
    // The filed primitive says the same; then only the newcomer does.
    TestManager first;
    // The order of the marks differs between the two sides, {5, 7} against {7, 5}, so the
    // comparison must ignore order.
    ASSERT_EQ(first.AddPrimitive(TestPrimitive({5, 7})), 1);
    first.changes.clear();
    EXPECT_EQ(first.AddPrimitive(StubbornPrimitive({7, 5})), -1);
    TestManager second;
    ASSERT_EQ(second.AddPrimitive(StubbornPrimitive({5, 7})), 1);
    second.changes.clear();
    EXPECT_EQ(second.AddPrimitive(TestPrimitive({7, 5})), -1);
    for (TestManager* manager : {&first, &second}) {
        EXPECT_EQ(manager->GetNumberOfPrimitives(), 1u);
        // A refusal leaves no trace: the next identifier is still 2 and no change notice is sent.
        EXPECT_EQ(manager->GetNextPrimitiveIdentifier(), 2);
        EXPECT_TRUE(manager->changes.empty());
    }
}

// For each landmark the index holds a map from primitive identifier to the number of marks that
// use it. The calls below drive the count for landmark 5 by hand from 1 to 2, back to 1 and then
// to 0, where the pair disappears but the landmark's now empty map remains.
TEST(LandmarkManagerRegistry, TheIndexCountsEachLandmarkOnceAndKeepsAPairUntilItsLastUse)
{
    TestManager manager;
    const int32_t id = manager.AddPrimitive(TestPrimitive({5, 7}));
    ASSERT_EQ(manager.GetLandmarkUses(5)->at(id), 1);
    ASSERT_EQ(manager.GetLandmarkUses(7)->at(id), 1);
    // Tells the index of a second use without touching the marks of the primitive, which is enough
    // to raise the count.
    manager.OnMarkAdded(id, 5);
    EXPECT_EQ(manager.GetLandmarkUses(5)->at(id), 2);
    manager.OnMarkRemoved(id, 5);
    EXPECT_EQ(manager.GetLandmarkUses(5)->at(id), 1);
    EXPECT_EQ(Users(manager, 5), std::set<int32_t>{id});
    manager.OnMarkRemoved(id, 5);
    ASSERT_NE(manager.GetLandmarkUses(5), nullptr) << "an emptied entry stays";
    EXPECT_TRUE(manager.GetLandmarkUses(5)->empty());
    EXPECT_TRUE(Users(manager, 5).empty());
    // A mark changed through the filed primitive reaches the index.
    manager.GetPrimitive(id)->SetMark(1, 8);
    EXPECT_EQ(Users(manager, 8), std::set<int32_t>{id});
    // Landmark 7 lost its only use when the mark moved to 8. Its map is empty and not missing, so
    // it can be dereferenced.
    EXPECT_TRUE(manager.GetLandmarkUses(7)->empty());
}

TEST(LandmarkManagerRegistry, RemovingAPrimitiveDeletesOnlyTheLandmarksNothingElseUses)
{
    TestManager manager;
    const int32_t a = AddPoint(manager, 0, 0, 0), b = AddPoint(manager, 1, 0, 0), c = AddPoint(manager, 2, 0, 0);
    const int32_t first = manager.AddPrimitive(TestPrimitive({a, b}));
    const int32_t second = manager.AddPrimitive(TestPrimitive({b, c}));
    EXPECT_FALSE(manager.RemovePrimitive(99, true));
    // With true, landmarks left without a user go too. Landmark a was used by the first primitive
    // alone, while b is still held by the second.
    ASSERT_TRUE(manager.RemovePrimitive(first, true));
    EXPECT_EQ(manager.GetLandmark(a), nullptr);
    EXPECT_NE(manager.GetLandmark(b), nullptr);
    EXPECT_NE(manager.GetLandmark(c), nullptr);
    // With false the landmarks stay even when nothing uses them any more, so b and c remain and
    // the count is 2.
    ASSERT_TRUE(manager.RemovePrimitive(second, false));
    EXPECT_EQ(manager.GetNumberOfLandmarks(), 2u);
    EXPECT_EQ(manager.GetNumberOfPrimitives(), 0u);
}

TEST(LandmarkManagerRegistry, DeletingALandmarkTakesItsPrimitivesAndTheirOrphans)
{
    TestManager manager;
    const int32_t a = AddPoint(manager, 0, 0, 0), b = AddPoint(manager, 1, 0, 0), c = AddPoint(manager, 2, 0, 0);
    const int32_t d = AddPoint(manager, 3, 0, 0);
    manager.AddPrimitive(TestPrimitive({a, b}));
    manager.AddPrimitive(TestPrimitive({a, c}));
    const int32_t kept = manager.AddPrimitive(TestPrimitive({c, d}));
    // Both primitives over a are removed, which frees b. Landmark c loses one of its two users but
    // is kept by the third primitive, and d is not affected.
    EXPECT_TRUE(manager.DeleteLandmark(a));
    EXPECT_EQ(PrimitiveIDs(manager), std::vector<int32_t>{kept});
    EXPECT_EQ(manager.GetLandmark(b), nullptr) << "orphaned";
    EXPECT_NE(manager.GetLandmark(c), nullptr) << "still used";
    EXPECT_NE(manager.GetLandmark(d), nullptr);

    // A landmark the set does not hold answers false, but the primitives the index names still go.
    const int32_t dangling = manager.AddPrimitive(TestPrimitive({77}));
    // A primitive can be filed over a landmark the set does not hold. Here the index knows 77
    // while the set does not, so the result and the effect differ.
    EXPECT_FALSE(manager.DeleteLandmark(77));
    EXPECT_EQ(manager.GetPrimitive(dangling), nullptr);
}

TEST(LandmarkManagerRegistry, ClearRestartsIdentifiersAndAssignmentKeepsThem)
{
    TestManager source;
    const int32_t a = AddPoint(source, 0, 0, 0), b = AddPoint(source, 1, 0, 0);
    source.AddPrimitive(TestPrimitive({a}));
    source.AddPrimitive(TestPrimitive({b}));
    source.AddPrimitive(TestPrimitive({a, b}));
    // Leaves a gap at the start, so the copy shows whether identifiers are kept: {2, 3} with 4 as
    // the next one, not a fresh numbering from 1.
    source.RemovePrimitive(1, false);

    TestManager copy;
    copy = source;
    EXPECT_EQ(PrimitiveIDs(copy), (std::vector<int32_t>{2, 3}));
    EXPECT_EQ(Users(copy, a), std::set<int32_t>{3});
    EXPECT_EQ(copy.GetNextPrimitiveIdentifier(), 4);
    // A listener still pointing at the source would send mark changes on the copied primitive to
    // the wrong index.
    EXPECT_EQ(copy.GetPrimitive(2)->GetListener(), &copy);
    // The copied landmarks tell the copy of their moves.
    copy.changes.clear();
    copy.SetPosition3D(a, Point3D<float>(5, 5, 5));
    // A notice reads as landmark, then primitive, with -1 for the one not concerned.
    EXPECT_EQ(copy.changes, std::vector<std::string>{std::to_string(a) + " -1"});
    Settle(copy);

    TestManager constructed(source);
    EXPECT_EQ(PrimitiveIDs(constructed), (std::vector<int32_t>{2, 3}));

    source.Clear();
    EXPECT_EQ(source.GetNumberOfPrimitives(), 0u);
    EXPECT_EQ(source.GetNumberOfLandmarks(), 0u);
    // Clear drops the index entries themselves, unlike the removal of a last mark, which leaves an
    // empty map behind.
    EXPECT_EQ(source.GetLandmarkUses(a), nullptr);
    EXPECT_EQ(source.AddPrimitive(TestPrimitive({9})), 1);
    Settle(source);
}

TEST(LandmarkManagerRegistry, ListingsByClassWithAnEmptyNameListEverything)
{
    TestManager manager;
    manager.AddPrimitive(TestPrimitive({1}));
    manager.AddPrimitive(OtherKind({2}));
    TestPrimitive temporary({3});
    temporary.SetTemporary(true);
    manager.AddPrimitive(temporary);
    std::vector<int32_t> ids;
    manager.GetPrimitiveIDsOfClass(ids, ClassID("ClassID_Other", "", 0));
    EXPECT_EQ(ids, std::vector<int32_t>{2});
    // An empty class name matches every primitive, temporary ones included. The list is replaced
    // and not extended, since the 2 from the call before does not appear twice.
    manager.GetPrimitiveIDsOfClass(ids, ClassID("", "", 0));
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2, 3}));
    std::vector<const LandmarkPrimitive*> primitives;
    // The cast selects the const overload, which fills a list of pointers to const.
    static_cast<const LandmarkManager&>(manager).GetPrimitivesOfClass(primitives, ClassID("", "", 0));
    EXPECT_EQ(primitives.size(), 3u);
    manager.GetPrimitiveIDs(ids, true);
    EXPECT_EQ(ids, (std::vector<int32_t>{1, 2}));
    // The qualified name turns off virtual dispatch, so the base class's own factory answers, with
    // null for a name it does not know.
    EXPECT_EQ(manager.LandmarkManager3D::CreatePrimitive(ClassID("ClassID_Nothing", "", 0)), nullptr);
}

TEST(LandmarkManagerRegistry, OnChangedHearsEachOperationOnceAndNeverFromInsideItself)
{
    TestManager manager;
    const int32_t a = AddPoint(manager, 0, 0, 0);
    manager.changes.clear();
    const int32_t id = manager.AddPrimitive(TestPrimitive({a}));
    EXPECT_EQ(manager.changes, std::vector<std::string>{"-1 " + std::to_string(id)});
    manager.changes.clear();
    // This also deletes landmark a, which nothing else uses, yet only one notice is sent and it
    // names the primitive.
    manager.RemovePrimitive(id, true);
    EXPECT_EQ(manager.changes, std::vector<std::string>{"-1 " + std::to_string(id)});
    manager.changes.clear();
    // A change to the whole content is reported with -1 in both places.
    manager.Clear();
    EXPECT_EQ(manager.changes, std::vector<std::string>{"-1 -1"});

    // A hook that edits the manager is not called again while it runs.
    int added = 0;
    manager.onChanged = [&] {
        // Only the first call adds a primitive, so the test would still end if the hook were
        // entered again. The nested addition takes effect, giving two primitives, but sends no
        // notice of its own, leaving one.
        if (added++ == 0)
            manager.AddPrimitive(TestPrimitive({42}));
    };
    manager.changes.clear();
    manager.AddPrimitive(TestPrimitive({41}));
    EXPECT_EQ(manager.changes.size(), 1u);
    EXPECT_EQ(manager.GetNumberOfPrimitives(), 2u);
    // The hook refers to a local declared after the manager, so it is removed before that local
    // goes out of scope.
    manager.onChanged = nullptr;
    Settle(manager);
}

// ---- Edit bracket ----

namespace {

// Counts the steps on the script's action list. One step may hold several operation records.
int UndoSteps(LandmarkManager& manager)
{
    std::vector<std::string> actions;
    manager.GetScript()->GetActionList(actions);
    return int(actions.size());
}

}  // namespace

TEST(LandmarkManagerEdit, AnEditThatChangesNothingLeavesNoStep)
{
    TestManager manager;
    LandmarkSelection selection(manager);
    manager.BeginEdit("Nothing", &selection.context);
    manager.EndEdit(&selection.context);
    EXPECT_EQ(UndoSteps(manager), 0);
    EXPECT_FALSE(manager.GetScript()->CanUndo());
    // The nesting depth must stop at 0; if it fell to -1, the next BeginEdit would no longer count
    // as the outermost.
    manager.EndEdit(&selection.context);
    EXPECT_EQ(manager.GetEditNesting(), 0) << "an unmatched end is ignored";
}

// The manager's hooks see all four bracket calls, but the script gets a single step with two
// records. Command 1 comes from the outer begin and command 2 from the outer end, so the inner
// bracket adds nothing to the list.
TEST(LandmarkManagerEdit, NestedBracketsMakeOneStepWrittenAtTheOutermostEnds)
{
    TestManager manager;
    LandmarkSelection selection(manager);
    manager.BeginEdit("Outer", &selection.context);
    AddPoint(manager, 1, 2, 3);
    manager.BeginEdit("Inner", &selection.context);
    AddPoint(manager, 4, 5, 6);
    manager.EndEdit(&selection.context);
    manager.EndEdit(&selection.context);
    EXPECT_EQ(manager.edits, (std::vector<std::string>{"begin Outer", "begin Inner", "end", "end"}));
    std::vector<std::string> actions;
    manager.GetScript()->GetActionList(actions);
    ASSERT_EQ(actions.size(), 1u);
    std::vector<std::string> operations;
    manager.GetScript()->GetOperationList(0, operations);
    ASSERT_EQ(operations.size(), 2u);
    EXPECT_NE(operations[0].find("ClassID_LandmarkManager [0x100] CommandID: 1"), std::string::npos)
        << operations[0];
    EXPECT_NE(operations[1].find("ClassID_LandmarkManager [0x100] CommandID: 2"), std::string::npos)
        << operations[1];
}

TEST(LandmarkManagerEdit, TheModifiedFlagSurvivesTheBracketsWrites)
{
    TestManager manager;
    LandmarkSelection selection(manager);
    AddPoint(manager, 0, 0, 0);
    ASSERT_TRUE(manager.IsModified());
    // Opening the bracket stores the manager's state. That must not pass for a save, so a set flag
    // has to stay set.
    manager.BeginEdit("Move", &selection.context);
    EXPECT_TRUE(manager.IsModified());
    manager.SetPosition3D(1, Point3D<float>(1, 1, 1));
    manager.EndEdit(&selection.context);
    EXPECT_TRUE(manager.IsModified());

    TestManager saved;
    AddPoint(saved, 0, 0, 0);
    // The opposite case: adding the point set the flag, so it is cleared here, and an empty
    // bracket must not raise it again.
    saved.SetModified(false);
    saved.BeginEdit("Nothing", &selection.context);
    saved.EndEdit(&selection.context);
    EXPECT_FALSE(saved.IsModified());
    Settle(manager);
}

// The edit moves one landmark, removes a temporary primitive together with its temporary landmark,
// and adds one of each. Undo and redo must therefore restore positions, presence, temporary flags,
// identifiers and the index together.
TEST(LandmarkManagerEdit, UndoRestoresTheStateBeforeAndRedoTheStateAfter)
{
    TestManager manager;
    LandmarkSelection selection(manager);
    const int32_t kept = AddPoint(manager, 1, 1, 1);
    const int32_t temporary = AddPoint(manager, 2, 2, 2, true);
    TestPrimitive temporaryPrimitive({temporary});
    temporaryPrimitive.SetTemporary(true);
    manager.AddPrimitive(temporaryPrimitive);
    Settle(manager);

    manager.BeginEdit("Edit", &selection.context);
    manager.SetPosition3D(kept, Point3D<float>(9, 9, 9));
    // Passing true also deletes the temporary landmark, because this primitive is its only user.
    manager.RemovePrimitive(1, true);
    const int32_t added = AddPoint(manager, 3, 3, 3);
    manager.AddPrimitive(TestPrimitive({kept, added}));
    manager.EndEdit(&selection.context);
    Settle(manager);
    ASSERT_TRUE(manager.GetScript()->CanUndo());

    ASSERT_TRUE(manager.GetScript()->Undo(&selection.context, &manager).IsTrue());
    std::vector<int32_t> landmarks;
    manager.GetLandmarkIDs(landmarks, 0);
    EXPECT_EQ(landmarks, (std::vector<int32_t>{kept, temporary}));
    // The recorded state includes temporary objects and their flags, although a write can be asked
    // to leave such objects out.
    EXPECT_TRUE(manager.GetLandmark(temporary)->IsTemporary());
    EXPECT_EQ(manager.GetLandmark3D(kept)->origin, Point3D<float>(1, 1, 1));
    EXPECT_EQ(PrimitiveIDs(manager), std::vector<int32_t>{1});
    EXPECT_TRUE(manager.GetPrimitive(1)->IsTemporary());
    EXPECT_EQ(Users(manager, temporary), std::set<int32_t>{1});

    // Do carries out the step just undone and brings back the state recorded at the end of the
    // edit. The new primitive has identifier 2 again, not a freshly assigned one.
    ASSERT_TRUE(manager.GetScript()->Do(&selection.context, &manager).IsTrue());
    manager.GetLandmarkIDs(landmarks, 0);
    EXPECT_EQ(landmarks, (std::vector<int32_t>{kept, added}));
    EXPECT_EQ(manager.GetLandmark3D(kept)->origin, Point3D<float>(9, 9, 9));
    EXPECT_EQ(PrimitiveIDs(manager), std::vector<int32_t>{2});
    EXPECT_EQ(Users(manager, added), std::set<int32_t>{2});
    Settle(manager);
}

// Undo and redo both change the content, so each must set the modified flag itself, whatever the
// flag was before. The flag is cleared again before the redo, so that the undo's result cannot
// stand in for it.
TEST(LandmarkManagerEdit, UndoAndRedoLeaveTheSetToBeSavedWhetherOrNotItWasSavedBetween)
{
    for (const bool savedAfterEdit : {false, true}) {
        TestManager manager;
        LandmarkSelection selection(manager);
        manager.BeginEdit("Add", &selection.context);
        AddPoint(manager, 1, 2, 3);
        manager.EndEdit(&selection.context);
        Settle(manager);
        if (savedAfterEdit)
            manager.SetModified(false);
        ASSERT_TRUE(manager.GetScript()->Undo(&selection.context, &manager).IsTrue());
        EXPECT_TRUE(manager.IsModified()) << "undo, saved between: " << savedAfterEdit;
        manager.SetModified(false);
        ASSERT_TRUE(manager.GetScript()->Do(&selection.context, &manager).IsTrue());
        EXPECT_TRUE(manager.IsModified()) << "redo, saved between: " << savedAfterEdit;
        Settle(manager);
    }
}

TEST(LandmarkManagerEdit, RecordsOfAnotherClassAreNotHandled)
{
    TestManager manager;
    Tessarin::Workflow::OperationInformation record;
    record.SetClassID(ClassID("ClassID_Other", "", 0));
    record.SetCommandID(2);
    // Command 2 is one the manager uses, so only the foreign class can be the reason for declining
    // the record.
    EXPECT_FALSE(manager.OnOperation(nullptr, 1, record).IsTrue());
    record.SetClassID(ClassID_LandmarkManager());
    record.SetCommandID(7);
    // A record of the manager's own class counts as handled even when its command is neither 1 nor
    // 2.
    EXPECT_TRUE(manager.OnOperation(nullptr, 1, record).IsTrue());
}

TEST(LandmarkManagerEdit, TheSelectionSetsAreSingleWithTheirDefaults)
{
    TestManager manager;
    LandmarkSelection selection(manager);
    // A default of -1 stands for no landmark and no primitive, while the size set starts at item
    // 4.
    for (const auto& [set, item] :
         std::vector<std::pair<Tessarin::Type::SelectionSet, int>>{{SelectionSet_LandmarkManager::Landmark(), -1},
                                                                   {SelectionSet_LandmarkManager::LandmarkPrimitive(), -1},
                                                                   {SelectionSet_LandmarkManager::LandmarkSize(), 4}}) {
        EXPECT_TRUE(selection.context.HasSelectionSet(set)) << set.GetName();
        EXPECT_TRUE(selection.context.IsSingleSelection(set)) << set.GetName();
        EXPECT_EQ(selection.context.GetDefaultSelection(set), item) << set.GetName();
    }
    EXPECT_TRUE(manager.HasConnectionPoint(Datum_LandmarkManager::Landmark()));
    EXPECT_TRUE(manager.HasConnectionPoint(Datum_LandmarkManager::LandmarkPrimitive()));
}

// ---- Transforms ----

TEST(LandmarkManagerTransforms, PositionsFollowTheStoredTransformsOnlyWhenTurnedOn)
{
    TestManager manager;
    Tessarin::Math::Matrix3x3<float> h;
    // The last row makes w equal to 2, so a result is right only after the division. For (1, 3)
    // the product is (2 + 1, 3, 2), which gives (1.5, 1.5).
    const float rows[3][3] = {{2, 0, 1}, {0, 1, 0}, {0, 0, 2}};
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j)
            h.GetElement(i, j) = rows[i][j];
    Tessarin::Math::Matrix4x4<float> m(nullptr);
    // The matrix starts as the identity. With 10 as the x translation and 2 as w, the point (1, 2,
    // 3) becomes (11, 2, 3) / 2 = (5.5, 1, 1.5).
    m.GetElement(0, 3) = 10;
    m.GetElement(3, 3) = 2;
    manager.SetTransform2D(1, h);
    manager.SetTransform3D(1, m);
    const Ray2D<float> ray2({1, 3}, {1, 0});
    const Ray3D<float> ray3({1, 2, 3}, {1, 0, 0});

    Vector2D<float> p2;
    Point3D<float> p3;
    Ray3D<float> r3;
    Ray2D<float> r2;
    // The transforms are already stored, but until the switch is on the positions and rays come
    // back unchanged.
    EXPECT_EQ(manager.GetTransformedPosition2D(p2, 1, ray2), Vector2D<float>(1, 3));
    EXPECT_EQ(manager.GetTransformedPosition3D(p3, 1, ray3), Point3D<float>(1, 2, 3));
    EXPECT_EQ(manager.GetTransformedRay3D(r3, 1, ray3).direction, ray3.direction);

    manager.SetUseTransforms(true);
    EXPECT_EQ(manager.GetTransformedPosition2D(p2, 1, ray2), Vector2D<float>(1.5f, 1.5f));
    manager.GetTransformedRay2D(r2, 1, ray2);
    EXPECT_EQ(r2.origin, Vector2D<float>(1.5f, 1.5f));
    // The direction (1, 0) becomes (2, 0) / 2, the same as before, so this line alone does not
    // prove that directions are transformed. The 3D ray below does.
    EXPECT_EQ(r2.direction, Vector2D<float>(1.0f, 0.0f));
    EXPECT_EQ(manager.GetTransformedPosition3D(p3, 1, ray3), Point3D<float>(5.5f, 1, 1.5f));
    manager.GetTransformedRay3D(r3, 1, ray3);
    EXPECT_EQ(r3.origin, Point3D<float>(5.5f, 1, 1.5f));
    // The direction takes no translation but is divided by w: 1 / 2 = 0.5. Its length therefore
    // changes with the transform.
    EXPECT_FLOAT_EQ(r3.direction.x, 0.5f) << "not normalised";
    EXPECT_FLOAT_EQ(r3.direction.y, 0.0f);
    EXPECT_EQ(manager.GetTransformedPosition3D(p3, 2, ray3), Point3D<float>(1, 2, 3)) << "no transform of its own";

    TestManager copy(manager);
    EXPECT_FALSE(copy.IsUsingTransforms());
    // A copy takes over neither the switch nor the transforms. Only turning the switch on shows
    // the second part, since the point comes back unchanged.
    copy.SetUseTransforms(true);
    EXPECT_EQ(copy.GetTransformedPosition3D(p3, 1, ray3), Point3D<float>(1, 2, 3));

    manager.Clear();
    EXPECT_FALSE(manager.IsUsingTransforms());
    // The same check after Clear, which must discard the stored transforms as well as turn the
    // switch off.
    manager.SetUseTransforms(true);
    EXPECT_EQ(manager.GetTransformedPosition3D(p3, 1, ray3), Point3D<float>(1, 2, 3));
    manager.DisableTransforms();
    EXPECT_FALSE(manager.IsUsingTransforms());
}

// ---- Stored form ----

TEST(LandmarkManagerStoredForm, AnEmptyManagerWritesTwentyBytes)
{
    TestManager manager;
    // Five four-byte numbers, the last of them the number of primitives. The stored-form tests
    // below reuse the first four as the head of an empty landmark set.
    EXPECT_EQ(Written(manager, false), Int(256) + Int(257) + Int(2) + Int(0) + Int(0));
    EXPECT_FALSE(manager.IsModified());
}

TEST(LandmarkManagerStoredForm, LeavingOutTemporaryWritesThePlainPrimitivesInOrder)
{
    TestManager manager;
    manager.AddPrimitive(TestPrimitive({1}));
    TestPrimitive temporary({2});
    temporary.SetTemporary(true);
    manager.AddPrimitive(temporary);
    manager.AddPrimitive(TestPrimitive({3}));
    const std::string bytes = Written(manager, true);
    const std::string head = Int(256) + Int(257) + Int(2) + Int(0);
    // The count must already be 2 and not 3; a reader would otherwise look for an entry that was
    // left out.
    ASSERT_EQ(bytes.substr(0, head.size() + 4), head + Int(2));
    std::string expected = head + Int(2);
    for (int32_t id : {1, 3}) {
        auto file = Stream();
        // Each entry is the class name followed by what the primitive itself writes, so the
        // expected bytes come from the filed objects in order of identifier.
        manager.GetPrimitive(id)->Write(*file);
        expected += String("ClassID_TestPrimitive") + Contents(*file);
    }
    EXPECT_EQ(bytes, expected);
    Settle(manager);
}

TEST(LandmarkManagerStoredForm, ARoundTripKeepsLandmarksAndPrimitiveIdentifiers)
{
    TestManager source;
    const int32_t a = AddPoint(source, 1, 2, 3), b = AddPoint(source, 4, 5, 6);
    source.AddPrimitive(TestPrimitive({a}));
    source.AddPrimitive(TestPrimitive({a, b}));
    source.AddPrimitive(TestPrimitive({b}));
    source.RemovePrimitive(3, false);
    source.RemovePrimitive(1, false);
    auto file = Stream();
    ASSERT_TRUE(source.Write(*file, false));
    // Writing leaves the position at the end of the file, so it must go back before the same file
    // is read.
    file->Rewind();

    TestManager read;
    read.changes.clear();
    ASSERT_TRUE(read.Read(*file));
    EXPECT_EQ(read.changes, std::vector<std::string>{"-1 -1"});
    EXPECT_EQ(PrimitiveIDs(read), std::vector<int32_t>{2});
    // The next identifier follows from the highest one read, 2 + 1 = 3. The source had already
    // given out 3, but the stored form does not carry that.
    EXPECT_EQ(read.GetNextPrimitiveIdentifier(), 3);
    EXPECT_EQ(read.GetPrimitive(2)->GetListener(), &read);
    EXPECT_EQ(Users(read, b), std::set<int32_t>{2});
    EXPECT_EQ(read.GetLandmark3D(b)->origin, Point3D<float>(4, 5, 6));
    EXPECT_FALSE(read.IsModified());

    TestManager empty, none;
    auto emptyFile = Stream(Written(empty, false));
    ASSERT_TRUE(none.Read(*emptyFile));
    // After reading an empty set the next identifier is 2, whereas a new manager begins with 1.
    EXPECT_EQ(none.GetNextPrimitiveIdentifier(), 2);
    Settle(source);
}

TEST(LandmarkManagerStoredForm, ANewerVersionFailsAndLeavesTheManagerEmpty)
{
    TestManager manager;
    AddPoint(manager, 0, 0, 0);
    manager.AddPrimitive(TestPrimitive({1}));
    // Only the first number differs from what an empty manager writes, 257 in place of 256. The
    // old content must be gone even though the read fails.
    auto file = Stream(Int(257) + Int(257) + Int(2) + Int(0) + Int(0));
    EXPECT_FALSE(manager.Read(*file));
    EXPECT_EQ(manager.GetNumberOfLandmarks(), 0u);
    EXPECT_EQ(manager.GetNumberOfPrimitives(), 0u);
    Settle(manager);
}

TEST(LandmarkManagerStoredForm, AnUnknownClassIsTracedAfterTheEntriesBeforeItAreFiled)
{
    TestManager source;
    source.AddPrimitive(TestPrimitive({1}));
    auto primitive = Stream();
    source.GetPrimitive(1)->Write(*primitive);
    const std::string bytes = Int(256) + Int(257) + Int(2) + Int(0) + Int(2) + String("ClassID_TestPrimitive") +
                              Contents(*primitive) + String("ClassID_Nothing") + Contents(*primitive);
    // The recorder has to exist before the read, as the message is traced during it.
    LumivaneTest::TraceRecorder trace;
    TestManager manager;
    auto file = Stream(bytes);
    EXPECT_FALSE(manager.Read(*file));
    // A failed read is not rolled back: the entry before the unknown class stays filed.
    EXPECT_EQ(PrimitiveIDs(manager), std::vector<int32_t>{1});
    const auto lines = trace.Lines();
    EXPECT_NE(std::find(lines.begin(), lines.end(),
                        "LandmarkManager::Read() Could not allocate landmark primitive class [ClassID_Nothing].\r\n"),
              lines.end());
    Settle(source);
}

TEST(LandmarkManagerStoredForm, BadEntriesAreRefusedAndNeverFiled)
{
    // Builds one stored entry with a chosen identifier. The primitive is never filed, so
    // identifiers the manager would not give out can be written too.
    auto stored = [](int32_t identifier) {
        TestPrimitive primitive({4});
        primitive.SetIdentifier(identifier);
        auto file = Stream();
        primitive.Write(*file);
        return String("ClassID_TestPrimitive") + Contents(*file);
    };
    const std::string head = Int(256) + Int(257) + Int(2) + Int(0);
    struct Case {
        const char* what;
        std::string bytes;
        std::vector<int32_t> filed;
    };
    // An identifier of INT_MAX would leave no room for the next one. The cut at 40 bytes keeps the
    // 25 bytes of the length and class name and 15 of the primitive. A count of 1000000 is refused
    // before the one good entry is filed. The overlong name has all of its 5000 characters
    // present, so its length and not the end of the file is what fails.
    const std::vector<Case> cases = {
        {"negative identifier", head + Int(1) + stored(-3), {}},
        {"identifier INT_MAX", head + Int(1) + stored(INT_MAX), {}},
        {"identifier filed twice", head + Int(2) + stored(5) + stored(5), {5}},
        {"truncated primitive", head + Int(1) + stored(5).substr(0, 40), {}},
        {"count beyond the bytes", head + Int(1000000) + stored(5), {}},
        {"negative count", head + Int(-1), {}},
        {"class name over the limit", head + Int(1) + Int(5000) + std::string(5000, 'x'), {}},
    };
    for (const Case& c : cases) {
        TestManager manager;
        auto file = Stream(c.bytes);
        EXPECT_FALSE(manager.Read(*file)) << c.what;
        EXPECT_EQ(PrimitiveIDs(manager), c.filed) << c.what;
        if (!c.filed.empty()) {
            // The refused second entry with identifier 5 must not reach the index, or landmark 4
            // would show two uses.
            EXPECT_EQ(manager.GetLandmarkUses(4)->at(c.filed[0]), 1) << c.what << ": counted once";
        }
    }
}

TEST(LandmarkManagerStoredForm, TheThreeDimensionalManagerReadsEveryLandmarkAsThreeDimensional)
{
    TestManager source;
    AddPoint(source, 1, 2, 3);
    std::string bytes = Written(source, false);
    const std::string name = "ClassID_Landmark3D";
    const size_t at = bytes.find(name);
    ASSERT_NE(at, std::string::npos);
    // Both names have 18 characters, so the stored length in front stays right and only the class
    // changes.
    bytes.replace(at, name.size(), "ClassID_Landmark2D");
    TestManager read;
    auto file = Stream(bytes);
    ASSERT_TRUE(read.Read(*file));
    ASSERT_NE(read.GetLandmark3D(1), nullptr);
    EXPECT_EQ(read.GetLandmark3D(1)->origin, Point3D<float>(1, 2, 3));
}

TEST(LandmarkManagerStoredForm, AFailedWriteKeepsTheSetUnsaved)
{
    class FailingFile : public MemoryFile {
    public:
        bool WriteRaw(const void* data, uint64_t n) override
        {
            // Lets a write start and then fail. An empty set takes 20 bytes and the landmark's
            // class name alone adds 18 characters, which goes past 30.
            if (GetLength() + n > 30)
                return false;
            return MemoryFile::WriteRaw(data, n);
        }
    };
    TestManager manager;
    AddPoint(manager, 1, 2, 3);
    FailingFile file;
    file.OpenForReadWrite("short");
    EXPECT_FALSE(manager.Write(file, false));
    EXPECT_TRUE(manager.IsModified());
}

TEST(LandmarkManagerStoredForm, MissingLandmarksHaveNoSphere)
{
    TestManager manager;
    manager.SetSphereRadius(2.5f);
    AddPoint(manager, 1, 2, 3);
    Landmark3D missing(false, true);
    // The second landmark is part of the set but has no position to show, so the list holds one
    // sphere, for landmark 1.
    manager.AddLandmark(missing);
    std::vector<Tessarin::Tools::ObjectSphere> spheres;
    ASSERT_TRUE(manager.GetObjectsSpheres(spheres));
    ASSERT_EQ(spheres.size(), 1u);
    EXPECT_EQ(spheres[0].id, 1);
    EXPECT_EQ(spheres[0].center, Point3D<float>(1, 2, 3));
    EXPECT_EQ(spheres[0].radius, 2.5f);
    // The 3D manager creates its own landmark class whatever class is asked for, which is also why
    // a stored 2D name reads as 3D.
    EXPECT_EQ(manager.CreateLandmark(ClassID("ClassID_Landmark2D", "", 0))->GetClassID().GetName(),
              "ClassID_Landmark3D");
}

TEST(LandmarkManagerSize, BoundsGiveTheScaleAsAPercentOfTheMedianExtent)
{
    Tessarin::Corlune::LandmarkManager3D manager;
    EXPECT_FLOAT_EQ(manager.GetLandmarkSize(), 1.2375f);
    // The last three numbers are extents. The median of 100, 40 and 250 is 100, and 1 percent of
    // it gives a scale of 1.0.
    manager.SetLandmarkSizeFromBounds(Tessarin::Tools::Box3D<float>(0, 0, 0, 100, 40, 250), 1.0f);
    EXPECT_FLOAT_EQ(manager.GetLandmarkSize(), 1.0f * manager.GetLandmarkSizeFactor());
    manager.SetLandmarkSizeFromBounds(Tessarin::Tools::Box3D<float>(5, 5, 5, 300, 20, 10), 2.0f);
    // The median of 300, 20 and 10 is 20, and 2 percent of it is 0.4. Read as corners, the extents
    // would be 295, 15 and 5 and the scale 0.3. The radius is half the size.
    EXPECT_FLOAT_EQ(manager.GetLandmarkRadius(), 0.5f * 0.4f * manager.GetLandmarkSizeFactor());
}
