/*
 * Drives the simple landmark behaviours through start, drag and end with hand-made mouse events,
 * and checks what they do to the manager, the selection and the undo list. A probe derived from
 * the behaviour under test hands it a scripted manager and counts the brackets around its use. On
 * the usual path a start takes the selected landmark or, with Shift, adds one, and opens an edit;
 * each drag replaces the landmark's ray; the end closes the edit. The edit spans the whole
 * gesture, so a successful start needs an end. One fixture template serves the 3-D form, the 2-D
 * form and a mismatched pair.
 */
#include "LandmarkManagerTestSupport.h"
#include "PointerTestSupport.h"

#include "Corlune/Landmark/LandmarkManager2D.h"
#include "Corlune/RenderingCompanion.h"
#include "Corlune/Landmark/SimpleLandmarkBehavior.h"
#include "Tools/HeldLocks.h"
#include "Workflow/SelectionContextListener.h"
#include "Zephrin/Script.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace CorluneTest;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;
using Tessarin::Tools::Vector3D;

namespace {

// A placement behaviour whose manager is scripted; it checks that the manager pointer is only had inside a
// bracket and that brackets never nest.
template <typename Base>
class PlacementProbe : public Base {
public:
    // The pointer may only be had between begin and end, where the depth is 1. Without a script
    // the answer is null, which plays the part of a manager that is not there.
    LandmarkManager* GetLandmarkManager(Tessarin::Workflow::SelectionContextState*) override
    {
        EXPECT_EQ(depth, 1) << "asked outside a bracket";
        ++asked;
        return manager ? manager() : nullptr;
    }
    void OnBeginUseOfLandmarkManagerPointer(Tessarin::Workflow::SelectionContextState*) override
    {
        EXPECT_EQ(depth, 0) << "brackets nest";
        ++depth;
        ++begins;
        if (onBegin)
            onBegin();
    }
    void OnEndUseOfLandmarkManagerPointer(Tessarin::Workflow::SelectionContextState*) override
    {
        // Runs while the depth is still 1, so a test can look at the manager or unlock it as the
        // last act inside the bracket.
        if (onEnd)
            onEnd();
        --depth;
        ++ends;
    }
    void OnLandmarkAdded(Tessarin::Workflow::SelectionContext*, Tessarin::Corlune::RenderingCompanion* companion,
                         int32_t landmark, int32_t flags) override
    {
        // The report comes after the bracket has closed, so a handler may open one of its own
        // without nesting.
        EXPECT_EQ(depth, 0) << "reported outside the bracket";
        added.push_back(landmark);
        addedFlags = flags;
        addedCompanion = companion;
    }

    // A function and not a pointer, so that the answer may change from one request to the next.
    std::function<LandmarkManager*()> manager;
    // Called as each bracket begins, once it is counted.
    std::function<void()> onBegin;
    // Called as each bracket ends, before the hook lets go of the manager's owner.
    std::function<void()> onEnd;
    int depth = 0;
    int begins = 0;
    int ends = 0;
    int asked = 0;
    std::vector<int32_t> added;
    int32_t addedFlags = 0;
    Tessarin::Corlune::RenderingCompanion* addedCompanion = nullptr;
};

// Counts the announcements of the manager's landmark item.
class LandmarkAnnouncements : public Tessarin::Workflow::DataContextListener {
public:
    explicit LandmarkAnnouncements(LandmarkManager& manager)
    {
        SetContext(&manager);
        ListenTo(Datum_LandmarkManager::Landmark()).IsTrue();
    }
    void OnDataChange(const Tessarin::Type::BaseID&) override { ++count; }
    int count = 0;
};

// The reader-writer locks the selecting thread holds each time the landmark's selection is announced.
class LocksAtSelection : public Tessarin::Workflow::SelectionContextListener {
public:
    explicit LocksAtSelection(PointerScreen& screen)
    {
        SetContext(&screen);
        ListenTo(SelectionSet_LandmarkManager::Landmark()).IsTrue();
    }
    void OnSelectionChange(const Tessarin::Type::SelectionSet&, int) override
    {
        held.push_back(Tessarin::Tools::GetNumberOfLocksHeldByThisThread());
    }
    std::vector<int> held;
};

int PlacementUndoSteps(LandmarkManager& manager)
{
    std::vector<std::string> actions;
    manager.GetScript()->GetActionList(actions);
    return int(actions.size());
}

const Ray3D<float> kFirstRay(Point3D<float>(1, 2, 3), Vector3D<float>(0, 0, -1));
const Ray3D<float> kSecondRay(Point3D<float>(4, 5, 6), Vector3D<float>(0, 1, 0));
const Ray3D<float> kThirdRay(Point3D<float>(7, 8, 9), Vector3D<float>(1, 0, 0));

template <typename Manager, typename Behavior>
class PlacementFixture : public testing::Test {
protected:
    void SetUp() override
    {
        // The screen is both the window's workflow and the context that holds the manager's sets,
        // so a selection made by the behaviour shows up in Selected().
        window.SetWorkflow(&screen);
        manager.CreateSelectionSets(screen, std::set<Tessarin::Type::SelectionSet>{});
        behavior.manager = [this] { return &manager; };
    }
    void TearDown() override
    {
        EXPECT_EQ(behavior.depth, 0);
        EXPECT_EQ(behavior.begins, behavior.ends) << "every bracket is closed";
        // The companion is stopped while the screen is still set and the members are alive; they
        // are destroyed only after TearDown.
        window.GetRenderingCompanion().Stop();
        window.SetWorkflow(nullptr);
    }

    Tessarin::UI::MouseEvent Event(int flags)
    {
        Tessarin::UI::MouseEvent event;
        event.window = &window;
        event.flags = flags;
        return event;
    }
    bool Start(int flags, const Ray3D<float>& ray = kFirstRay)
    {
        bool redraw = false;
        return behavior.OnStartDrag(Event(flags), ray, redraw);
    }
    void Drag(const Ray3D<float>& ray)
    {
        bool redraw = false;
        behavior.OnDrag(Event(0x10), ray, redraw);
    }
    void End()
    {
        bool redraw = false;
        behavior.OnEndDrag(Event(0), redraw);
    }
    int Selected() { return screen.Selected(SelectionSet_LandmarkManager::Landmark()); }

    PointerScreen screen;
    PointerWindow window;
    Manager manager;
    PlacementProbe<Behavior> behavior;
};

using Placement3D = PlacementFixture<TestManager, Tessarin::Corlune::SimpleLandmark3DBehavior>;
using Placement2D = PlacementFixture<RecordingManager<Tessarin::Corlune::LandmarkManager2D>,
                                     Tessarin::Corlune::SimpleLandmark2DBehavior>;
// A 3-D behaviour over a manager that makes 2-D landmarks.
using PlacementWrongKind = PlacementFixture<RecordingManager<Tessarin::Corlune::LandmarkManager2D>,
                                            Tessarin::Corlune::SimpleLandmark3DBehavior>;

}  // namespace

TEST_F(Placement3D, TheLeftButtonStartsADragAndShiftWithItAddsALandmark)
{
    // The left button's bit 0x10 decides about a drag, and 0x22 lacks it. Adding needs that bit
    // together with Shift, 0x02; 0x13 shows that a further bit does no harm.
    EXPECT_TRUE(behavior.WantsDrag(&screen, 0x10));
    EXPECT_FALSE(behavior.WantsDrag(&screen, 0x22));
    EXPECT_TRUE(behavior.CanAddLandmark(&screen, 0x13));
    EXPECT_FALSE(behavior.CanAddLandmark(&screen, 0x10));
    EXPECT_FALSE(behavior.CanAddLandmark(&screen, 0x02));

    EXPECT_FALSE(Start(0x10)) << "nothing selected, no Shift";
    EXPECT_EQ(manager.GetNumberOfLandmarks(), 0u);
    EXPECT_TRUE(manager.edits.empty()) << "no edit opened";
    EXPECT_EQ(manager.GetEditNesting(), 0);
    EXPECT_EQ(behavior.begins, 1);
}

TEST_F(Placement3D, AnAddedLandmarkAndItsMovesAreOneUndoStep)
{
    LandmarkAnnouncements announcements(manager);
    ASSERT_TRUE(Start(0x12));
    ASSERT_EQ(manager.GetNumberOfLandmarks(), 1u);
    ASSERT_EQ(behavior.added.size(), 1u);
    const int32_t id = behavior.added[0];
    EXPECT_EQ(Selected(), id);
    EXPECT_EQ(behavior.addedFlags, 0x12);
    EXPECT_EQ(behavior.addedCompanion, &window.GetRenderingCompanion());
    EXPECT_EQ(manager.edits, (std::vector<std::string>{"begin Add/Drag point"}));
    // The open edit gathers the add and the later moves, which is why the whole gesture ends as
    // one step.
    EXPECT_EQ(manager.GetEditNesting(), 1) << "open until the drag ends";
    // The pointer is fetched once and read again after each drag: a move changes the landmark in
    // place and does not replace the object.
    const Landmark3D* landmark = manager.GetLandmark3D(id);
    ASSERT_NE(landmark, nullptr);
    EXPECT_EQ(landmark->origin, kFirstRay.origin);
    EXPECT_EQ(landmark->direction, kFirstRay.direction);
    EXPECT_EQ(announcements.count, 1);

    Drag(kSecondRay);
    EXPECT_EQ(landmark->origin, kSecondRay.origin);
    EXPECT_EQ(landmark->direction, kSecondRay.direction) << "the whole ray is replaced";
    EXPECT_EQ(announcements.count, 2);
    Drag(kThirdRay);
    EXPECT_EQ(landmark->origin, kThirdRay.origin);
    EXPECT_EQ(announcements.count, 3);
    End();
    EXPECT_EQ(manager.GetEditNesting(), 0);
    EXPECT_EQ(PlacementUndoSteps(manager), 1);

    ASSERT_TRUE(manager.GetScript()->Undo(&screen, &manager).IsTrue());
    EXPECT_EQ(manager.GetNumberOfLandmarks(), 0u);
}

// As the product's behaviour does, each bracket holds the manager's lock for writing. The new landmark's selection
// is announced once the bracket has given it back: a listener that waits for the main thread (a window's text)
// holds nothing the main thread may need.
TEST_F(Placement3D, ALandmarkAddedByADragIsSelectedOnceTheManagerIsGivenBack)
{
    int handle = 0;
    // A failed ASSERT in a lambda leaves only the lambda, not the test.
    behavior.onBegin = [&] { ASSERT_TRUE(manager.LockWriter("Placement3D", &handle)); };
    behavior.onEnd = [&] { manager.UnlockWriter(&handle); };
    LocksAtSelection locks(screen);
    // The baseline, taken before the start. An equal count at the announcement means that the
    // writer lock taken in onBegin had been released by then, and the single entry shows that the
    // selection was announced once.
    const int before = Tessarin::Tools::GetNumberOfLocksHeldByThisThread();
    ASSERT_TRUE(Start(0x12));
    End();
    ASSERT_EQ(behavior.added.size(), 1u);
    EXPECT_EQ(Selected(), behavior.added[0]);
    EXPECT_EQ(locks.held, std::vector<int>{before});
}

TEST_F(Placement3D, ASelectedLandmarkIsDraggedAndStaysUntilTheFirstMove)
{
    // AddPoint goes to the manager directly and makes no undo step, so the count of 1 at the end
    // is the drag alone.
    const int32_t id = AddPoint(manager, 1, 1, 1);
    screen.Select(SelectionSet_LandmarkManager::Landmark(), id, false).IsTrue();
    ASSERT_TRUE(Start(0x12));
    EXPECT_EQ(manager.edits, (std::vector<std::string>{"begin Drag point"}));
    EXPECT_TRUE(behavior.added.empty()) << "Shift adds nothing while a landmark is selected";
    EXPECT_EQ(manager.GetNumberOfLandmarks(), 1u);
    // The start ray begins at (1, 2, 3), yet the landmark has not moved: a click without a drag
    // must not shift it.
    EXPECT_EQ(manager.GetLandmark3D(id)->origin, Point3D<float>(1, 1, 1));
    Drag(kSecondRay);
    EXPECT_EQ(manager.GetLandmark3D(id)->origin, kSecondRay.origin);
    End();
    EXPECT_EQ(PlacementUndoSteps(manager), 1);
}

TEST_F(Placement3D, WithoutAManagerTheSelectionIsNeverTouched)
{
    behavior.manager = nullptr;
    EXPECT_FALSE(Start(0x12));
    EXPECT_EQ(Selected(), -1);
    const int32_t id = AddPoint(manager, 1, 1, 1);
    screen.Select(SelectionSet_LandmarkManager::Landmark(), id, false).IsTrue();
    EXPECT_FALSE(Start(0x10));
    Drag(kSecondRay);
    End();
    EXPECT_EQ(Selected(), id);
    EXPECT_EQ(manager.GetLandmark3D(id)->origin, Point3D<float>(1, 1, 1));
    // Two starts, one drag and one end: each opens its bracket before it learns that there is no
    // manager.
    EXPECT_EQ(behavior.begins, 4);
}

TEST_F(Placement3D, AManagerGoneAfterTheAddStillLeavesTheDragToCloseTheEdit)
{
    int calls = 0;
    // The first request adds the landmark and opens the edit. The second, still within the start,
    // gets null. Later ones get the manager again, so the end can close the edit.
    behavior.manager = [&]() -> LandmarkManager* { return ++calls == 2 ? nullptr : &manager; };
    EXPECT_TRUE(Start(0x12));
    EXPECT_EQ(manager.GetEditNesting(), 1);
    End();
    EXPECT_EQ(manager.GetEditNesting(), 0);
    EXPECT_EQ(PlacementUndoSteps(manager), 1);
}

TEST_F(Placement3D, AWindowWithoutWorkflowTakesNoDrag)
{
    window.SetWorkflow(nullptr);
    EXPECT_FALSE(Start(0x12));
    Drag(kSecondRay);
    End();
    EXPECT_EQ(behavior.begins, 0);
    EXPECT_EQ(manager.GetNumberOfLandmarks(), 0u);
}

TEST_F(Placement3D, TheCompanionHandsTheBehaviourThePickedPoint)
{
    // The scripted hit takes the place of a real pick. The test passes no ray, so the landmark can
    // get its origin (3, 4, 5) only from this point.
    window.script = [](Tessarin::UI::PickResults& results) {
        Tessarin::UI::PickInfo hit(false);
        hit.point = Point3D<float>(3, 4, 5);
        hit.normal = Vector3D<float>(0, 0, 1);
        hit.eventMask = 31;
        results.GetHits().push_back(hit);
    };
    std::vector<Tessarin::UI::ISimpleWindowBehavior*> behaviors{&behavior};
    bool redraw = false;
    Tessarin::Corlune::RenderingCompanion& companion = window.GetRenderingCompanion();
    companion.ButtonDown(Event(0x12), behaviors, redraw);
    companion.OnPostProcessAfterGLContextRelease();
    ASSERT_EQ(behavior.added.size(), 1u);
    EXPECT_EQ(manager.GetLandmark3D(behavior.added[0])->origin, Point3D<float>(3, 4, 5));
    EXPECT_TRUE(behavior.IsDragging());
    companion.ButtonUp(Event(0), behaviors, redraw);
    EXPECT_EQ(manager.GetEditNesting(), 0);
}

TEST_F(PlacementWrongKind, AFactoryOfAnotherKindClosesTheEditItOpened)
{
    std::vector<int> nestingAtBracketEnds;
    // Sampled in onEnd, so a 0 means that the edit was closed inside the bracket that opened it.
    // The one entry shows that the start used a single bracket.
    behavior.onEnd = [&] { nestingAtBracketEnds.push_back(manager.GetEditNesting()); };
    EXPECT_FALSE(Start(0x12));
    EXPECT_EQ(nestingAtBracketEnds, std::vector<int>{0}) << "the edit is closed while the manager is still held";
    // The factory makes a 2-D landmark, which the 3-D behaviour cannot use. The edit is already
    // open by then, so it is ended at once, and with nothing added it leaves no undo step.
    EXPECT_EQ(manager.edits, (std::vector<std::string>{"begin Add/Drag point", "end"}));
    EXPECT_EQ(manager.GetEditNesting(), 0);
    EXPECT_EQ(manager.GetNumberOfLandmarks(), 0u);
    EXPECT_EQ(PlacementUndoSteps(manager), 0);
    EXPECT_EQ(Selected(), -1);
}

TEST_F(Placement2D, TheTwoDimensionalFormTakesTheXAndYOfTheRay)
{
    ASSERT_TRUE(Start(0x12));
    ASSERT_EQ(behavior.added.size(), 1u);
    const Landmark2D* landmark = manager.GetLandmark2D(behavior.added[0]);
    ASSERT_NE(landmark, nullptr);
    // The z part is dropped: the origin (1, 2, 3) becomes (1, 2), and the direction (0, 0, -1),
    // which runs along z only, becomes (0, 0).
    EXPECT_EQ(landmark->origin, Tessarin::Tools::Vector2D<float>(1, 2));
    EXPECT_EQ(landmark->direction, Tessarin::Tools::Vector2D<float>(0, 0));
    Drag(kSecondRay);
    EXPECT_EQ(landmark->origin, Tessarin::Tools::Vector2D<float>(4, 5));
    EXPECT_EQ(landmark->direction, Tessarin::Tools::Vector2D<float>(0, 1));
    End();
    EXPECT_EQ(PlacementUndoSteps(manager), 1);
}

TEST(LandmarkManager2D, MakesTwoDimensionalLandmarksAndUpdatesOnlyTheTwoDimensionalValues)
{
    RecordingManager<Tessarin::Corlune::LandmarkManager2D> manager;
    EXPECT_EQ(manager.CreateLandmark(ClassID_Landmark3D())->GetClassID().GetName(), "ClassID_Landmark2D");
    Landmark2D landmark;
    const int32_t id = manager.AddLandmark(landmark);
    // Clones of a counting primitive share its log, so updates made to the manager's own copy can
    // be counted here.
    manager.AddPrimitive(CountingPrimitive({id}, manager.log));
    // The batch runs on the timer, so the counts are read only once the manager has stopped
    // running.
    Settle(manager);
    EXPECT_EQ(manager.log->updates3D.load(), 0);
    EXPECT_EQ(manager.log->updates2D.load(), 1) << "the batch of the added primitive";
    manager.UpdateAllPrimitives(nullptr);
    EXPECT_EQ(manager.log->updates2D.load(), 2);
    EXPECT_EQ(manager.log->updates3D.load(), 0);
}
