/*
 * Checks how a window of width and level is limited, selected, dragged with the mouse and handed
 * to rendering. The behaviour keeps width, level and preset in three sets of its selection
 * context, so the tests act through selections or mouse events and read the result back from those
 * sets. The set ranges are part of the state: they limit the values and scale the drag. The last
 * test follows the window from the context through a snapshot into the render parameters.
 */
#include "Medical/Dicom/DicomSection.h"
#include "Medical/Viewing/DicomWindowWidthLevelBehavior.h"
#include "Workflow/SelectionContext.h"
#include "Workflow/SelectionContextSnapshot.h"

#include <gtest/gtest.h>

using namespace Tessarin;
using Medical::DicomWindowWidthLevelBehavior;
using Medical::WindowWidthLevel;

namespace {

namespace Window = ::SelectionSet_DicomWindowWidthLevelBehavior;

// Lets one check compare width and level together. The test of the initial sets also uses it for a
// range, with the minimum first and the maximum second.
struct WindowPair {
    int width;
    int level;
    bool operator==(const WindowPair&) const = default;
};

WindowPair PairOf(const WindowWidthLevel& value)
{
    return {value.GetWidth(), value.GetLevel()};
}

class WindowLevelBehaviour : public testing::Test {
protected:
    void SetUp() override
    {
        // Attaching is enough to create the sets; no test of this fixture initializes the attached
        // behaviour itself.
        ASSERT_TRUE(context.AttachBehavior(&behavior).IsTrue());
        behavior.SetWindow(window);
    }
    WindowPair Selected()
    {
        return {context.GetSelection(Window::WindowWidth()), context.GetSelection(Window::WindowLevel())};
    }
    UI::MouseEvent At(int x, int y, int32_t flags = UI::kLeftButtonFlag)
    {
        UI::MouseEvent event;
        event.window = window;
        // The size turns pixels into fractions of the window: 200 across and 100 down are a full
        // drag.
        event.windowSize = Tools::Vector2D<float>(200, 100);
        event.flags = flags;
        event.position = Tools::Vector2D<int>(x, y);
        return event;
    }
    // A drag from one point to another through the window layer's drag start.
    bool Drag(const UI::MouseEvent& from, const UI::MouseEvent& to)
    {
        // The move and the end are sent even when the start is refused, so a refused drag also
        // shows that a move without a start changes nothing.
        bool redraw = false;
        const bool started = behavior.StartDrag(from, redraw);
        behavior.OnMouseMove(to, redraw);
        behavior.EndDrag(to, redraw);
        return started;
    }

    Workflow::SelectionContext context;
    DicomWindowWidthLevelBehavior behavior;
    // The behaviour keeps its drag start by window and never looks into it.
    UI::IWindow* window = reinterpret_cast<UI::IWindow*>(&windowKey);
    // Only the address matters, as a key unlike that of another window. The pointer above takes it
    // before this member is initialized, which the language allows because nothing is read through
    // it.
    int windowKey = 0;
};

}  // namespace

TEST(WindowWidthLevelValues, LimitsAndPresets)
{
    // Each value is limited by itself: width to 10 to 8192, level to -6144 to 6144.
    EXPECT_EQ(PairOf(WindowWidthLevel(5, 9000)), (WindowPair{10, 6144}));
    EXPECT_EQ(PairOf(WindowWidthLevel(9000, -7000)), (WindowPair{8192, -6144}));
    EXPECT_EQ(WindowWidthLevel::GetMinimumWidth(), 10);
    EXPECT_EQ(WindowWidthLevel::GetMaximumLevel(), 6144);

    const WindowPair presets[] = {{1600, 400}, {2000, -700}, {400, 40},  {350, 50},
                                  {400, 40},   {500, -30},   {550, -50}, {900, -100}};
    for (int i = 1; i <= 8; ++i)
        EXPECT_EQ(PairOf(WindowWidthLevel::FromPreset(i)), presets[i - 1]) << i;
    // Numbers outside 1 to 8 give the default window and no error.
    for (int other : {0, 9, -3})
        EXPECT_EQ(PairOf(WindowWidthLevel::FromPreset(other)), (WindowPair{2048, 0})) << other;
    EXPECT_TRUE(WindowWidthLevel::FromPreset(5) == WindowWidthLevel::FromPreset(3));
    EXPECT_TRUE(WindowWidthLevel::FromPreset(4) != WindowWidthLevel::FromPreset(3));
}

TEST(WindowWidthLevelValues, TheSelectionStateGivesTheRanges)
{
    Workflow::SelectionContext context;
    // Sets missing: every limit is 0.
    EXPECT_EQ(PairOf(WindowWidthLevel(400, -40, context)), (WindowPair{0, 0}));
    context.CreateSelectionSet(Window::WindowWidth(), true, -1, true, true);
    context.CreateSelectionSet(Window::WindowLevel(), true, -1, true, true);
    context.SetSelectionSetRange(Window::WindowWidth(), 0, 4000);
    context.SetSelectionSetRange(Window::WindowLevel(), -100, 100);
    // The ranges of the sets replace the fixed limits: width 5 stays, although the constructor
    // without a context would raise it to 10.
    EXPECT_EQ(PairOf(WindowWidthLevel(5, -40, context)), (WindowPair{5, -40}));
    EXPECT_EQ(PairOf(WindowWidthLevel(5000, -400, context)), (WindowPair{4000, -100}));
    // -1 goes up to the lower end of the width range, 0, and 400 down to the upper end of the
    // level range, 100.
    EXPECT_EQ(PairOf(WindowWidthLevel(-1, 400, context)), (WindowPair{0, 100}));
}

TEST_F(WindowLevelBehaviour, InitializeMakesTheThreeSets)
{
    EXPECT_EQ(Selected(), (WindowPair{2048, 0}));
    EXPECT_EQ(context.GetSelection(Window::WindowPreset()), 0);
    int minimum = 0, maximum = 0;
    ASSERT_TRUE(context.GetSelectionSetRange(Window::WindowWidth(), minimum, maximum).IsTrue());
    EXPECT_EQ((WindowPair{minimum, maximum}), (WindowPair{10, 8192}));
    ASSERT_TRUE(context.GetSelectionSetRange(Window::WindowLevel(), minimum, maximum).IsTrue());
    EXPECT_EQ((WindowPair{minimum, maximum}), (WindowPair{-6144, 6144}));
    EXPECT_EQ(behavior.GetClassName(), "ClassID_DicomWindowWidthLevelBehavior");
    EXPECT_TRUE(behavior.IsDefaultBehavior());

    DicomWindowWidthLevelBehavior loose;
    EXPECT_FALSE(loose.Initialize());
    // Starts as true so that a write by the refused call would show.
    bool answer = true;
    EXPECT_FALSE(loose.CanDoSelectionBehavior(Window::WindowPreset(), 0, &answer));
    EXPECT_TRUE(answer);
}

TEST_F(WindowLevelBehaviour, SettingAWindowNamesTheFirstEqualPresetAndAPresetSetsTheWindow)
{
    struct Case {
        WindowPair value;
        int preset;
    };
    // 400 / 40 belongs to presets 3 and 5 and the lower number wins. The default window 2048 / 0
    // is no numbered preset and gives 0, as an unlisted one does.
    for (const Case& c : {Case{{400, 40}, 3}, Case{{1600, 400}, 1}, Case{{1000, 0}, 0}, Case{{2048, 0}, 0}}) {
        DicomWindowWidthLevelBehavior::SetWindowWidthLevel(&context, WindowWidthLevel(c.value.width, c.value.level));
        EXPECT_EQ(Selected(), c.value);
        EXPECT_EQ(context.GetSelection(Window::WindowPreset()), c.preset) << c.value.width;
    }

    context.Select(Window::WindowPreset(), 2, true);
    EXPECT_EQ(Selected(), (WindowPair{2000, -700}));
    // Preset 0 means that no preset is named, so it leaves the window alone, although
    // FromPreset(0) would give 2048 / 0.
    context.Select(Window::WindowPreset(), 0, true);
    EXPECT_EQ(Selected(), (WindowPair{2000, -700}));
    // Preset 5 is preset 3's window, which then names preset 3.
    context.Select(Window::WindowPreset(), 5, true);
    EXPECT_EQ(Selected(), (WindowPair{400, 40}));
    EXPECT_EQ(context.GetSelection(Window::WindowPreset()), 3);

    // The return value tells whether the behaviour answers for the set, and current whether the
    // asked preset is the selected one. Preset 2 is therefore answered with true and current
    // false.
    bool current = false;
    EXPECT_TRUE(behavior.CanDoSelectionBehavior(Window::WindowPreset(), 3, &current));
    EXPECT_TRUE(current);
    EXPECT_TRUE(behavior.CanDoSelectionBehavior(Window::WindowPreset(), 2, &current));
    EXPECT_FALSE(current);
    // Set to true again to show that a set it does not answer for leaves the flag untouched.
    current = true;
    EXPECT_FALSE(behavior.CanDoSelectionBehavior(Window::WindowWidth(), 400, &current));
    EXPECT_TRUE(current);
}

TEST_F(WindowLevelBehaviour, ALeftDragAcrossTheWindowMovesAQuarterOfTheRange)
{
    // Right edge to left edge, and beyond it: fx is 1 either way.
    EXPECT_TRUE(Drag(At(200, 50), At(0, 50)));
    // The width range is 8192 - 10 = 8182 and a quarter of it 2045.5, so 2048 + 2045.5 = 4093.5,
    // kept as 4093. Dragging to the left widens.
    EXPECT_EQ(Selected(), (WindowPair{4093, 0}));
    // A drag starts from the selected window, so each case needs the default back.
    DicomWindowWidthLevelBehavior::SetWindowWidthLevel(&context, WindowWidthLevel(2048, 0));
    EXPECT_TRUE(Drag(At(200, 50), At(-300, 50)));
    EXPECT_EQ(Selected(), (WindowPair{4093, 0}));
    // Down by half the height lowers the level by half of a quarter of its range.
    DicomWindowWidthLevelBehavior::SetWindowWidthLevel(&context, WindowWidthLevel(2048, 0));
    EXPECT_TRUE(Drag(At(100, 0), At(100, 50)));
    // The level range is 12288, a quarter of it 3072, and half the height gives 1536. x does not
    // move, so the width stays.
    EXPECT_EQ(Selected(), (WindowPair{2048, -1536}));
}

TEST_F(WindowLevelBehaviour, OnlyTheLeftButtonAloneDrags)
{
    for (int32_t flags : {UI::kLeftButtonFlag | UI::kShiftFlag, UI::kLeftButtonFlag | UI::kControlFlag,
                          int32_t(UI::kMiddleButtonFlag), int32_t(UI::kRightButtonFlag),
                          UI::kLeftButtonFlag | UI::kRightButtonFlag}) {
        SCOPED_TRACE(flags);
        EXPECT_FALSE(Drag(At(200, 50, flags), At(0, 0, flags)));
        bool redraw = false;
        // Asks once more outside Drag, which does not hand out its redraw flag.
        behavior.OnMouseMove(At(0, 0, flags), redraw);
        EXPECT_FALSE(redraw);
        EXPECT_EQ(Selected(), (WindowPair{2048, 0}));
    }
}

TEST_F(WindowLevelBehaviour, ADraggedWindowNamesNoPresetAndStaysInTheNarrowedRange)
{
    context.Select(Window::WindowPreset(), 1, true);
    ASSERT_EQ(Selected(), (WindowPair{1600, 400}));
    // A drag that ends where it began still leaves the preset.
    EXPECT_TRUE(Drag(At(50, 50), At(50, 50)));
    EXPECT_EQ(Selected(), (WindowPair{1600, 400}));
    // The window still equals preset 1, so the preset is cleared by the drag itself and not by
    // comparing values.
    EXPECT_EQ(context.GetSelection(Window::WindowPreset()), 0);

    // The drag scales with the range in force: a quarter of 0 to 4000 is 1000, hence 2048 + 1000 =
    // 3048. The next would reach 4048 and stops at 4000, and the way back starts from that limit,
    // 4000 - 1000 = 3000.
    context.SetSelectionSetRange(Window::WindowWidth(), 0, 4000);
    DicomWindowWidthLevelBehavior::SetWindowWidthLevel(&context, WindowWidthLevel(2048, 0));
    EXPECT_TRUE(Drag(At(200, 50), At(0, 50)));
    EXPECT_EQ(Selected(), (WindowPair{3048, 0}));
    EXPECT_TRUE(Drag(At(200, 50), At(0, 50)));
    EXPECT_EQ(Selected(), (WindowPair{4000, 0}));
    EXPECT_TRUE(Drag(At(0, 50), At(200, 50)));
    EXPECT_EQ(Selected(), (WindowPair{3000, 0}));
}

TEST_F(WindowLevelBehaviour, AWindowWithoutAreaOrWithoutDragStartIsIgnored)
{
    UI::MouseEvent from = At(200, 50);
    UI::MouseEvent to = At(0, 50);
    // The drag starts, but with a width of 0 the distance cannot be made a fraction of the window,
    // so the move changes nothing.
    from.windowSize = to.windowSize = Tools::Vector2D<float>(0, 100);
    EXPECT_TRUE(Drag(from, to));
    EXPECT_EQ(Selected(), (WindowPair{2048, 0}));

    int otherKey = 0;
    UI::MouseEvent elsewhere = At(0, 50);
    // Another address stands for another window, for which no drag start is kept.
    elsewhere.window = reinterpret_cast<UI::IWindow*>(&otherKey);
    bool redraw = false;
    behavior.OnMouseMove(elsewhere, redraw);
    EXPECT_FALSE(redraw);
    EXPECT_EQ(Selected(), (WindowPair{2048, 0}));
}

TEST(WindowLevelRenderParams, TakeTheWindowFromTheFrameSnapshotWhenItsContextHasTheBehaviour)
{
    Workflow::SelectionContext context;
    DicomWindowWidthLevelBehavior behavior;
    ASSERT_TRUE(context.AttachBehavior(&behavior).IsTrue());
    DicomWindowWidthLevelBehavior::SetWindowWidthLevel(&context, WindowWidthLevel(350, 50));
    Workflow::SelectionContextSnapshot snapshot(&context);

    Medical::DicomSection::SliceRenderParams slice;
    // Without a snapshot there is nothing to read, and the default window stays.
    slice.ApplyWindowWidthLevel();
    EXPECT_EQ(PairOf(slice.windowWidthLevel), (WindowPair{2048, 0}));
    slice.selectionSnapshot = &snapshot;
    slice.ApplyWindowWidthLevel();
    EXPECT_EQ(PairOf(slice.windowWidthLevel), (WindowPair{350, 50}));
    Medical::DicomSection::VolumeRenderParams volume;
    volume.selectionSnapshot = &snapshot;
    volume.ApplyWindowWidthLevel();
    EXPECT_EQ(PairOf(volume.windowWidthLevel), (WindowPair{350, 50}));

    // A context without the behaviour, and a snapshot that forgot its context, keep the window.
    Workflow::SelectionContext plain;
    // The width set alone is not enough: 400 must not reach the parameters while the behaviour is
    // absent.
    plain.CreateSelectionSet(Window::WindowWidth(), true, 400, true, true);
    Workflow::SelectionContextSnapshot withoutBehaviour(&plain);
    // This context does have the behaviour and 350 / 50 selected, so only the detachment can keep
    // the default window.
    Workflow::SelectionContextSnapshot detached(&context, Workflow::SelectionContextSnapshot::Attachment::Detached);
    for (Workflow::SelectionContextSnapshot* other : {&withoutBehaviour, &detached}) {
        Medical::DicomSection::VolumeRenderParams kept;
        kept.selectionSnapshot = other;
        kept.ApplyWindowWidthLevel();
        EXPECT_EQ(PairOf(kept.windowWidthLevel), (WindowPair{2048, 0}));
    }
    Medical::DicomWindowWidthLevelBehavior* found = nullptr;
    EXPECT_TRUE(Medical::GetWindowWidthLevelBehavior(&context, ClassID_DicomWindowWidthLevelBehavior(), found));
    EXPECT_EQ(found, &behavior);
    // A failed search also clears the pointer, which still held the behaviour found before.
    EXPECT_FALSE(Medical::GetWindowWidthLevelBehavior(&plain, ClassID_DicomWindowWidthLevelBehavior(), found));
    EXPECT_EQ(found, nullptr);
}
