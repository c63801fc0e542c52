/*
 * Drives a RenderingCompanion through matched BeginRendering and EndRendering calls and reads back
 * what it keeps. Each begin pushes a frame entry and holds a lock, and pick regions are added
 * while a frame is open. FreeMemory separates one round from the next: it trims the entries, drops
 * the regions and lets the next begin take a new selection snapshot. The picking tests add
 * regions, end the frame, and then check the hits and the selection sets that Pick collects. One
 * test runs the begin and end through RenderingCompanionManager, whose scope stands for a pass.
 */
#include "Corlune/RenderingCompanion.h"
#include "Corlune/RenderingCompanionManager.h"
#include "GLUI/IGL/IGLWindow.h"
#include "UI/PickResults.h"
#include "Workflow/SelectionContext.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Tessarin;
using Corlune::RenderingCompanion;
using Tools::Box2D;
using Tools::Box3D;
using Workflow::SelectionRequest;

// The value a set function returns also carries a source line, which differs between two calls on
// different lines. The hover test relies on this to tell two otherwise equal sets apart.
TESSARIN_SELECTION_SET(CompanionTest, Marks)
TESSARIN_SELECTION_SET(CompanionTest, Tools)

namespace {

// A window without implementation that answers its region, detail level and render scale.
class CompanionWindow : public UI::IGLWindow {
public:
    // The tests write these fields directly, and the manager test expects each of them to arrive
    // in the companion when a pass begins.
    Box3D<float> region;
    float detail = 1.0f;
    float renderScale = 1.0f;
    void GetRegion(Box3D<float>& out) override { out = region; }
    float GetDetailLevel() override { return detail; }
    float GetRenderScale() override { return renderScale; }
};

// Render scale 2 and a box of 1 by 2 by 3 are fixed here, so tests that use this helper expect 2
// from GetRenderScale and 3 as the box depth. Window and selection may both be null.
void Begin(RenderingCompanion& companion, UI::IGLWindow* window, float sceneScale, float sizeFactor,
           float detail, Workflow::SelectionContext* selection = nullptr)
{
    companion.BeginRendering(window, selection, sceneScale, 2.0f, Box3D<float>(0, 0, 0, 1, 2, 3), sizeFactor,
                             detail, false);
}

// The marks set of a selection context with one item selected.
class MarkSelection : public Workflow::SelectionContext {
public:
    MarkSelection() { CreateSelectionSet(SelectionSet_CompanionTest::Marks(), true, -1, false, false).IsTrue(); }
    void Choose(int item) { Select(SelectionSet_CompanionTest::Marks(), item, true).IsTrue(); }
};

// Reads the companion's stored copy and not the live context, so a later Choose shows up here only
// once a new snapshot is taken.
int SnapshotItem(RenderingCompanion& companion)
{
    return companion.GetSelectionSnapshot().GetSelection(SelectionSet_CompanionTest::Marks());
}

}  // namespace

TEST(CompanionFrames, NestedScopesPushTwoEntriesAndTheReadersKeepTheInnerOne)
{
    RenderingCompanion companion;
    CompanionWindow outer, inner;
    // A new companion already holds one entry before any begin, so every stack size below is one
    // more than the number of begins since the last trim.
    ASSERT_EQ(companion.GetFrameStack().size(), 1u);
    Begin(companion, &outer, 0.5f, 1.0f, 0.25f);
    Begin(companion, &inner, 3.0f, 1.5f, 0.125f);
    // The second begin comes from the thread that already holds the lock and must not block on it.
    EXPECT_EQ(companion.GetNestingCount(), 2);
    companion.EndRendering(&inner);
    companion.EndRendering(&outer);
    EXPECT_EQ(companion.GetNestingCount(), 0);
    // The initial entry plus two begins make 3; ending a scope lowers the nesting count but pops
    // nothing.
    ASSERT_EQ(companion.GetFrameStack().size(), 3u) << "entries stay until FreeMemory";
    // Index 0 is the initial entry, so the outer scope is at 1 and the inner one at 2.
    EXPECT_EQ(companion.GetFrameStack()[1].window, &outer);
    // Ending the outer scope doesn't bring its values back: the readers stay on the entry begun
    // last.
    EXPECT_EQ(companion.GetCurrentWindow(), &inner);
    EXPECT_EQ(companion.GetSceneScale(), 3.0f);
    EXPECT_EQ(companion.GetSizeFactor(), 1.5f);
    EXPECT_EQ(companion.GetRenderScale(), 2.0f);
    EXPECT_EQ(companion.GetRenderBox().GetDepth(), 3.0f);
    // Scene scale times size factor: 3.0 * 1.5 = 4.5.
    EXPECT_FLOAT_EQ(companion.GetTextScale(), 4.5f);
    // Pixels are multiplied by the detail level: 5 * 0.125 = 0.625.
    EXPECT_FLOAT_EQ(companion.ScalePixels(5), 0.625f);
    RenderingCompanion::RenderingParams params;
    EXPECT_EQ(companion.GetRenderingParams(params).detailLevel, 0.125f);

    // An end without a begin gives back no lock and counts nothing.
    companion.EndRendering(&inner);
    EXPECT_EQ(companion.GetNestingCount(), 0);
    // Trims the stack to a single entry, and the values of the last begin survive in it.
    companion.FreeMemory();
    EXPECT_EQ(companion.GetFrameStack().size(), 1u);
    EXPECT_EQ(companion.GetCurrentWindow(), &inner) << "the current frame stays";
}

TEST(CompanionFrames, OnlyTheFirstScopeAfterFreeMemoryTakesTheSelectionSnapshot)
{
    RenderingCompanion companion;
    MarkSelection selection;
    selection.Choose(4);
    // Opens a new round, so that the next begin is the one that takes the snapshot.
    companion.FreeMemory();
    Begin(companion, nullptr, 1, 1, 1, &selection);
    EXPECT_EQ(SnapshotItem(companion), 4);
    // The live selection is now 6 while the frame is still open; the nested begin must not let
    // that change reach code that is drawing with 4.
    selection.Choose(6);
    Begin(companion, nullptr, 1, 1, 1, &selection);
    EXPECT_EQ(SnapshotItem(companion), 4) << "a nested scope keeps the frame's snapshot";
    companion.EndRendering(nullptr);
    companion.EndRendering(nullptr);

    // The nesting count is back at 0, yet this begin still takes no snapshot: what counts is a
    // FreeMemory since the last one, not whether the scope is the outermost.
    Begin(companion, nullptr, 1, 1, 1, &selection);
    companion.EndRendering(nullptr);
    EXPECT_EQ(SnapshotItem(companion), 4) << "a frame begun without FreeMemory takes none";

    companion.FreeMemory();
    // A null selection context is accepted and leaves the earlier snapshot in place instead of
    // clearing it.
    Begin(companion, nullptr, 1, 1, 1, nullptr);
    companion.EndRendering(nullptr);
    EXPECT_EQ(SnapshotItem(companion), 4) << "nor does one without a selection context";

    // Only now do both conditions hold, a FreeMemory before the begin and a selection context, so
    // the 6 chosen long before finally appears.
    companion.FreeMemory();
    Begin(companion, nullptr, 1, 1, 1, &selection);
    companion.EndRendering(nullptr);
    EXPECT_EQ(SnapshotItem(companion), 6);
}

TEST(CompanionFrames, TheManagerBeginsAPassWithTheWindowsValues)
{
    CompanionWindow window;
    window.region = Box3D<float>(0, 0, 0, 300, 600, 900);
    window.detail = 0.75f;
    window.renderScale = 1.25f;
    // The window supplies its own companion, and the manager below reaches that same object
    // through the window pointer.
    RenderingCompanion& companion = window.GetRenderingCompanion();
    {
        // The constructor begins the pass and the destructor ends it, so the block's closing brace
        // is what brings the nesting count back to 0.
        Corlune::RenderingCompanionManager pass(&window, 2.0f, true);
        EXPECT_EQ(companion.GetNestingCount(), 1);
        EXPECT_EQ(companion.GetCurrentWindow(), &window);
        EXPECT_FLOAT_EQ(companion.GetSceneScale(), 0.6f);
        // The manager's second argument is the size factor: 0.6 * 2.0 = 1.2.
        EXPECT_FLOAT_EQ(companion.GetTextScale(), 1.2f);
        EXPECT_EQ(companion.GetDetailLevel(), 0.75f);
        EXPECT_EQ(companion.GetRenderScale(), 1.25f);
        EXPECT_EQ(companion.GetRenderBox().GetHeight(), 600.0f);
        EXPECT_TRUE(companion.GetFrameStack().back().ownTokensLast);
    }
    EXPECT_EQ(companion.GetNestingCount(), 0);
    // A manager without a window, or with a window but a null companion, begins nothing. The stack
    // therefore holds just the initial entry and the one pass above.
    Corlune::RenderingCompanionManager none(nullptr);
    Corlune::RenderingCompanionManager noCompanion(nullptr, &window);
    EXPECT_EQ(companion.GetFrameStack().size(), 2u);
}

TEST(CompanionFrames, FreeMemoryDropsTheRegionsAndKeepsRoomForHalfAsManyAgain)
{
    RenderingCompanion companion;
    Begin(companion, nullptr, 1, 1, 1);
    for (int i = 0; i < 10; ++i)
        companion.AddPickRegion(Box2D<float>(0, 0, 1, 1), SelectionRequest(SelectionSet_CompanionTest::Marks(), i, 9),
                                13, 0, 1, nullptr, nullptr);
    companion.EndRendering(nullptr);
    ASSERT_EQ(companion.GetPickRegions().size(), 10u);
    companion.FreeMemory();
    EXPECT_TRUE(companion.GetPickRegions().empty());
    // Ten regions were dropped, and room for 10 + 10 / 2 = 15 stays reserved, so a following frame
    // of similar size can add its regions without reallocating.
    EXPECT_GE(companion.GetPickRegions().capacity(), 15u);
}

namespace {

// Call it on a thread other than the frame's only if that frame will end without waiting for the
// pick, because Pick blocks while another thread has a frame open.
UI::PickResults PickAt(RenderingCompanion& companion, int x, int y)
{
    UI::PickResults result;
    const int point[2] = {x, y};
    companion.Pick(point, result);
    return result;
}

// The index runs 0 left, 1 middle, 2 right, 3 hover.
size_t SetSize(const UI::PickResults& result, int which)
{
    return result.GetSelectionSets(which).size();
}

}  // namespace

// A box is given as x, y, width, height and is half open: 10, 20, 30, 30 covers x from 10 to 39
// and y from 20 to 49.
TEST(CompanionPick, ARegionHitsFromItsLeftAndTopEdgeUpToButNotOnItsFarEdges)
{
    struct Case {
        int x, y;
        bool hit;
    };
    // The first and third cases are the two corners still inside; x = 40 and y = 50 are the far
    // edges, 10 + 30 and 20 + 30, and already miss.
    const Case cases[] = {{10, 20, true},  {10, 25, true},  {39, 49, true},  {40, 25, false},
                          {20, 50, false}, {9, 25, false},  {20, 19, false}};
    RenderingCompanion companion;
    Begin(companion, nullptr, 1, 1, 1);
    companion.AddPickRegion(Box2D<float>(10, 20, 30, 30), SelectionRequest(SelectionSet_CompanionTest::Marks(), 1, 9),
                            13, 0, 1, nullptr, nullptr);
    // Shares its corner with the region above, so the case at 10, 20 would report two hits if a
    // box of zero size could be hit.
    companion.AddPickRegion(Box2D<float>(10, 20, 0, 0), SelectionRequest(SelectionSet_CompanionTest::Marks(), 2, 9),
                            13, 0, 1, nullptr, nullptr);
    companion.EndRendering(nullptr);
    for (const Case& c : cases) {
        const UI::PickResults result = PickAt(companion, c.x, c.y);
        ASSERT_EQ(result.GetHits().size(), c.hit ? 1u : 0u) << c.x << ", " << c.y;
        if (c.hit) {
            EXPECT_EQ(result.GetHits()[0].selection[0].GetItem(), 1) << "the empty region never hits";
        }
    }
}

TEST(CompanionPick, TheFlagsAndModesChooseTheSetsAndAHitCarriesTheRegion)
{
    struct Case {
        int flags;
        int mode;
        // Left, middle, right, hover.
        std::array<size_t, 4> sets;
    };
    // The flags are bits: 1 left, 2 middle, 4 right, 8 hover. So 13 = 1 + 4 + 8 feeds left, right
    // and hover. The mode decides whether a set is fed at all: 9, 11 and 3 do so here, while 1, 2
    // and 8 feed nothing whatever the flags.
    const Case cases[] = {{13, 9, {1, 0, 1, 1}}, {5, 1, {0, 0, 0, 0}}, {15, 2, {0, 0, 0, 0}},
                          {7, 11, {1, 1, 1, 0}}, {8, 3, {0, 0, 0, 1}}, {2, 8, {0, 0, 0, 0}}};
    // Only the addresses matter. The pick has to hand both pointers back unchanged, and the
    // behavior pointer must not be called through, since no such object lives there.
    int behaviorTag = 0, extra = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "flags " << c.flags << " mode " << c.mode);
        RenderingCompanion companion;
        Begin(companion, nullptr, 1, 1, 1);
        companion.AddPickRegion(Box2D<float>(0, 0, 8, 8), SelectionRequest(SelectionSet_CompanionTest::Marks(), 7, c.mode),
                                c.flags, 1, 3, reinterpret_cast<UI::IWindowBehavior*>(&behaviorTag), &extra);
        companion.EndRendering(nullptr);
        const UI::PickResults result = PickAt(companion, 2, 3);
        for (int set = 0; set < 4; ++set)
            EXPECT_EQ(SetSize(result, set), c.sets[size_t(set)]) << "set " << set;
        ASSERT_EQ(result.GetHits().size(), 1u) << "a contained point always hits";
        const UI::PickInfo& hit = result.GetHits()[0];
        EXPECT_TRUE(hit.preferred);
        // Regions are flat, so the picked pixel comes back with z = 0, a normal along z and no
        // distance.
        EXPECT_EQ(hit.point, Tools::Point3D<float>(2, 3, 0));
        EXPECT_EQ(hit.normal, Tools::Point3D<float>(0, 0, 1));
        EXPECT_EQ(hit.distance, 0.0f);
        EXPECT_EQ(hit.group, 1);
        EXPECT_EQ(hit.subgroup, 3);
        ASSERT_EQ(hit.selection.size(), 1u);
        EXPECT_EQ(hit.selection[0].GetMode(), c.mode);
        EXPECT_TRUE(hit.command.GetName().empty());
        EXPECT_EQ(hit.eventMask, c.flags);
        EXPECT_EQ(hit.behavior, reinterpret_cast<UI::IWindowBehavior*>(&behaviorTag));
        EXPECT_EQ(hit.userData, &extra);
    }
}

TEST(CompanionPick, HoverRegionsFeedTheirSetsAnywhereAndTheFirstRegionOfASetStays)
{
    RenderingCompanion companion;
    Begin(companion, nullptr, 1, 1, 1);
    const Type::SelectionSet first = SelectionSet_CompanionTest::Marks();
    const Type::SelectionSet second = SelectionSet_CompanionTest::Marks();
    // Fails if both calls are ever joined on one source line, since the check on the surviving
    // line below would then prove nothing.
    ASSERT_NE(first.GetLine(), second.GetLine());
    // Lies far from the picked point and is added first, so its copy of the set must be the one
    // that is kept.
    companion.AddPickRegion(Box2D<float>(100, 100, 5, 5), SelectionRequest(first, 1, 9), 9, 0, 1, nullptr, nullptr);
    companion.AddPickRegion(Box2D<float>(0, 0, 5, 5), SelectionRequest(second, 2, 9), 9, 0, 1, nullptr, nullptr);
    const Type::CommandID command("Command_CompanionTest::Reset", "Reset", "Resets", "here", 12);
    // A region may carry a command in place of selection requests; it then yields a hit with an
    // empty selection and feeds no set.
    companion.AddPickRegion(Box2D<float>(0, 0, 5, 5), command, 5, 0, 1, nullptr, nullptr);
    companion.AddPickRegion(Box2D<float>(50, 50, 5, 5),
                            std::vector<SelectionRequest>{SelectionRequest(SelectionSet_CompanionTest::Tools(), 3, 9),
                                                          SelectionRequest(first, 4, 1)},
                            15, 0, 1, nullptr, nullptr);
    companion.EndRendering(nullptr);

    const UI::PickResults result = PickAt(companion, 1, 1);
    const std::set<Type::SelectionSet>& hover = result.GetSelectionSets(UI::PickResults::kHoverSet);
    // Marks and Tools: the two Marks values count as equal despite their different lines, so the
    // second adds nothing.
    ASSERT_EQ(hover.size(), 2u) << "the regions away from the point feed the hover set too";
    EXPECT_EQ(hover.begin()->GetLine(), first.GetLine());
    // Tools is fed by a region at 50, 50 that misses the point, so a region with the hover flag
    // feeds its button sets from anywhere as well.
    EXPECT_EQ(SetSize(result, 0), 2u);
    // Hits, unlike sets, need the point inside the region, and they come in the order in which the
    // regions were added.
    ASSERT_EQ(result.GetHits().size(), 2u);
    EXPECT_EQ(result.GetHits()[0].selection[0].GetItem(), 2);
    EXPECT_EQ(result.GetHits()[1].command.GetName(), "Command_CompanionTest::Reset");
    EXPECT_EQ(result.GetHits()[1].command.GetLabel(), "Reset");
    EXPECT_TRUE(result.GetHits()[1].selection.empty());
}

TEST(CompanionPick, APickFromAnotherThreadWaitsForTheOpenFrame)
{
    RenderingCompanion companion;
    Begin(companion, nullptr, 1, 1, 1);
    companion.AddPickRegion(Box2D<float>(0, 0, 5, 5), SelectionRequest(SelectionSet_CompanionTest::Marks(), 1, 9), 13,
                            0, 1, nullptr, nullptr);
    std::atomic<bool> picked{false};
    // A plain variable is enough, because it is read only after join, which orders the thread's
    // write before the read.
    size_t hits = 0;
    std::atomic<uint32_t> pickerId{0};
    std::thread picker([&] {
        // Published before the pick, so that the main thread knows which thread to watch while
        // that one is blocked.
        pickerId = LumivaneTest::ThreadSystemId();
        hits = PickAt(companion, 1, 1).GetHits().size();
        picked = true;
    });
    // Waiting until the thread sleeps shows that it has reached the lock; checking the flag
    // straight away could pass merely because the thread had not started.
    EXPECT_TRUE(LumivaneTest::WaitUntilAsleep(pickerId));
    EXPECT_FALSE(picked.load()) << "the frame still holds the lock";
    // Must come before the join: the picker needs this lock, so joining first would deadlock.
    companion.EndRendering(nullptr);
    picker.join();
    EXPECT_TRUE(picked.load());
    EXPECT_EQ(hits, 1u);
}
