/*
 * Sends real keys, clicks and scroll messages to native controls and checks two directions: what
 * reaches the bound screen, and what the controls show when the screen's state changes. The three
 * names for the fixture sort the cases into suites that share one setup, with `screen` as the
 * bound workflow and `m_parent` as the window that receives notifications. A case fills the
 * screen, makes the control with a binding, injects input, lets the message queue run and then
 * compares. Injected input takes effect when messages are processed, so a check made before the
 * queue has run would see the old state.
 */
#include "ControlFixture.h"
#include "Platform/TestClock.h"

#include "Tools/SingletonRegistry.h"
#include "UI/BridgeToWin32/ControlBaseImp.h"

using namespace UITest;

namespace {

using ControlEdits = ControlTest;
using ControlRanges = ControlTest;
using ControlClicks = ControlTest;

// A scroll message from a child as its parent receives it.
void Scroll(IWindow& parent, IControl& control, UINT message, WORD code, WORD position = 0)
{
    // The code goes in the low word and the position in the high word, with the child's handle as
    // the last parameter, as Windows packs these messages. SendMessage returns after the parent
    // has handled it, so callers can check the screen at once.
    SendMessageA(parent.GetHandle(), message, MAKEWPARAM(code, position),
                 reinterpret_cast<LPARAM>(control.GetHandle()));
}

}  // namespace

// The pause is tested at its edge: at 249 ms nothing may be written, and one more millisecond
// makes the write due. The later 300 ms exceed a whole pause, so a timer that kept on writing
// would add a second "abc" to the list.
TEST_F(ControlEdits, TypingIsWrittenOnce250MillisecondsAfterTheLastKey)
{
    PlainControl edit;
    screen.SetText("");
    ASSERT_TRUE(Make(edit, 5, Record(10, 10, 150, 24), Bind()));
    edit.SetFocus();
    // The pause is counted on the held clock, so a busy machine cannot stretch the typing into it.
    Platform::Testing::HeldClock clock;
    Platform::Testing::InjectText("abc");
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(TextOf(edit), "abc");
    clock.Advance(249);
    // Moving the clock delivers no messages. Without this run the check for no writes would pass
    // even if a write was due and only waiting in the queue.
    Platform::Testing::RunFor(50);
    EXPECT_TRUE(screen.Written().empty()) << "nothing before the pause";
    clock.Advance(1);
    EXPECT_TRUE(WaitFor([&] { return !screen.Written().empty(); }));
    clock.Advance(300);
    Platform::Testing::RunFor(100);
    EXPECT_EQ(screen.Written(), std::vector<std::string>{"abc"});
}

TEST_F(ControlEdits, LosingTheFocusWritesAtOnce)
{
    PlainControl edit;
    PlainControl other;
    ASSERT_TRUE(Make(edit, 5, Record(10, 10, 150, 24), Bind()));
    // An empty control flow gives the second edit no binding to the screen, so what is written can
    // come from the first edit alone.
    ASSERT_TRUE(Make(other, 5, Record(10, 50, 150, 24), IControl::ControlFlow()));
    edit.SetFocus();
    Platform::Testing::InjectText("xy");
    Platform::Testing::RunUntilIdle();
    other.SetFocus();
    // The queue is not run between the change of focus and this check, so the write has to happen
    // inside the focus change itself.
    EXPECT_EQ(screen.Written(), std::vector<std::string>{"xy"});
}

// Two further ways to end the pause early. Enter writes "typed" while the edit lives on; the "!"
// added afterwards is still waiting when the inner block ends and the destructor writes it.
TEST_F(ControlEdits, EnterAndTheDestructionOfTheEditWriteWhatWaits)
{
    {
        PlainControl edit;
        ASSERT_TRUE(Make(edit, 5, Record(10, 10, 150, 24), Bind()));
        edit.SetFocus();
        Platform::Testing::InjectText("typed");
        Platform::Testing::RunUntilIdle();
        Platform::Testing::InjectKeyPress(VK_RETURN);
        Platform::Testing::RunUntilIdle();
        EXPECT_EQ(screen.Written(), std::vector<std::string>{"typed"});
        Platform::Testing::InjectText("!");
        Platform::Testing::RunUntilIdle();
    }
    // The second entry is "typed!" and not "!", because a write carries the whole text of the
    // edit.
    EXPECT_EQ(screen.Written(), (std::vector<std::string>{"typed", "typed!"}));
    // 300 ms is longer than the 250 ms pause, so a timer that outlived the edit would fire in this
    // time.
    Platform::Testing::RunFor(300);
    EXPECT_EQ(screen.Written().size(), 2u) << "no tick reaches a destroyed binding";
}

// Two refreshes with opposite results. With no typing outstanding the new text replaces the old
// one and the selection stays; with typed text still waiting to be written, the refresh must not
// overwrite it.
TEST_F(ControlEdits, ARefreshLeavesWaitingTextAndKeepsTheSelection)
{
    PlainControl edit;
    screen.SetText("hello");
    ASSERT_TRUE(Make(edit, 5, Record(10, 10, 150, 24), Bind()));
    ASSERT_EQ(TextOf(edit), "hello");
    // Selects the two characters from 1 up to 3. Both texts have five characters, so the same
    // positions remain valid after the refresh.
    Ask(edit, EM_SETSEL, 1, 3);
    screen.SetText("hallo");
    edit.OnDataChange(Datum_ControlScreen::Text());
    EXPECT_EQ(TextOf(edit), "hallo");
    DWORD start = 0;
    DWORD end = 0;
    Ask(edit, EM_GETSEL, reinterpret_cast<WPARAM>(&start), reinterpret_cast<LPARAM>(&end));
    EXPECT_EQ(start, 1u);
    EXPECT_EQ(end, 3u);

    edit.SetFocus();
    // Collapses the selection to the end. Otherwise the "w" would replace the two selected letters
    // instead of making "hallow".
    Ask(edit, EM_SETSEL, 5, 5);
    Platform::Testing::InjectText("w");
    Platform::Testing::RunUntilIdle();
    screen.SetText("from elsewhere");
    edit.OnDataChange(Datum_ControlScreen::Text());
    EXPECT_EQ(TextOf(edit), "hallow");
}

TEST_F(ControlEdits, TextControlsAreEnabledOnlyWhileTheirValueCanBeRead)
{
    PlainControl text;
    screen.SetText("shown");
    ASSERT_TRUE(Make(text, 2, Record(10, 10, 150, 24), Bind()));
    EXPECT_TRUE(text.IsEnabled());
    IControl::ControlFlow missing = Bind();
    // The binding now points to a datum whose value cannot be read. The notification that follows
    // makes the control read it, and the control then has to drop the text "shown" as well as
    // become disabled.
    missing.SetData(&screen, Datum_ControlScreen::Other(), SelectionSet_ControlScreen::Refresh());
    text.SetControlFlow(missing);
    text.OnDataChange(Datum_ControlScreen::Other());
    EXPECT_FALSE(text.IsEnabled());
    EXPECT_EQ(TextOf(text), "");
}

// Mirroring is low + high - value, here 0 + 100 - 30 = 70 for the thumb. The way back gives 100 -
// 70 = 30, so dragging to the place where the thumb already stands must leave the selection at 30,
// not set it to 70.
TEST_F(ControlRanges, AnInvertedSliderShowsAndSelectsTheMirroredValue)
{
    PlainControl slider;
    screen.SetSelectionSetRange(SelectionSet_ControlScreen::One(), 0, 100).IsTrue();
    screen.Select(SelectionSet_ControlScreen::One(), 30, false).IsTrue();
    IControl::CreateRecord record = Record(10, 10, 200, 30);
    record.inverted = true;
    ASSERT_TRUE(Make(slider, 9, record, Bind(SelectionSet_ControlScreen::One())));
    EXPECT_EQ(Ask(slider, TBM_GETPOS), 70);
    EXPECT_EQ(Ask(slider, TBM_GETRANGEMAX), 100);
    Scroll(m_parent, slider, WM_HSCROLL, TB_THUMBTRACK, 70);
    EXPECT_EQ(screen.GetSelection(SelectionSet_ControlScreen::One()), 30);
}

TEST_F(ControlRanges, SliderPagesMoveByNineAndNeverBelowZero)
{
    PlainControl slider;
    screen.SetSelectionSetRange(SelectionSet_ControlScreen::One(), 0, 100).IsTrue();
    screen.Select(SelectionSet_ControlScreen::One(), 5, false).IsTrue();
    ASSERT_TRUE(Make(slider, 10, Record(10, 10, 30, 200), Bind(SelectionSet_ControlScreen::One())));
    ASSERT_EQ(Ask(slider, TBM_GETPOS), 5);
    // The message goes straight to the parent, so the native slider has not moved its own thumb.
    // The position 14, from 5 + 9, is therefore set by the control's handling of the message.
    Scroll(m_parent, slider, WM_VSCROLL, TB_PAGEDOWN);
    EXPECT_EQ(screen.GetSelection(SelectionSet_ControlScreen::One()), 14);
    EXPECT_EQ(Ask(slider, TBM_GETPOS), 14) << "a vertical slider updates itself";
    // Moves the native thumb back to 5 while the screen still holds 14. The page up counts from
    // the thumb: 5 - 9 = -4, which is held at 0. Counting from the selection would give 5.
    Ask(slider, TBM_SETPOS, TRUE, 5);
    Scroll(m_parent, slider, WM_VSCROLL, TB_PAGEUP);
    EXPECT_EQ(screen.GetSelection(SelectionSet_ControlScreen::One()), 0);
}

TEST_F(ControlRanges, ASpinnerStepsByOneWhateverTheDeltaInsideTheRange)
{
    PlainControl spin;
    screen.SetSelectionSetRange(SelectionSet_ControlScreen::One(), 0, 10).IsTrue();
    screen.Select(SelectionSet_ControlScreen::One(), 4, false).IsTrue();
    ASSERT_TRUE(Make(spin, 14, Record(10, 10, 20, 40), Bind(SelectionSet_ControlScreen::One())));
    auto delta = [&](int amount) {
        // Imitates the notification a native spinner sends before it moves. The handle in the
        // header names the control it comes from, and the sign of `iDelta` gives the direction.
        NMUPDOWN change{};
        change.hdr.hwndFrom = spin.GetHandle();
        change.hdr.code = UDN_DELTAPOS;
        change.iDelta = amount;
        SendMessageA(m_parent.GetHandle(), WM_NOTIFY, 0, reinterpret_cast<LPARAM>(&change));
    };
    // From 4, a delta of -5 gives 3 and a delta of 7 gives 4 again: the sign counts and the size
    // does not.
    delta(-5);
    EXPECT_EQ(screen.GetSelection(SelectionSet_ControlScreen::One()), 3);
    delta(7);
    EXPECT_EQ(screen.GetSelection(SelectionSet_ControlScreen::One()), 4);
    screen.Select(SelectionSet_ControlScreen::One(), 0, false).IsTrue();
    delta(-1);
    EXPECT_EQ(screen.GetSelection(SelectionSet_ControlScreen::One()), 0) << "never below the range";
}

TEST_F(ControlRanges, ScrollBarEndsDependOnTheDirectionAndStayInsideTheRange)
{
    PlainControl vertical;
    PlainControl horizontal;
    screen.SetSelectionSetRange(SelectionSet_ControlScreen::One(), 10, 50).IsTrue();
    screen.Select(SelectionSet_ControlScreen::One(), 30, false).IsTrue();
    ASSERT_TRUE(Make(vertical, 7, Record(10, 10, 20, 200), Bind(SelectionSet_ControlScreen::One())));
    ASSERT_TRUE(Make(horizontal, 6, Record(40, 10, 200, 20), Bind(SelectionSet_ControlScreen::One())));
    ASSERT_EQ(Ask(vertical, SBM_GETPOS), 30);
    // SB_LEFT and SB_TOP have the same numeric value, so the code alone cannot tell them apart.
    // The horizontal bar leaves the selection at 30, while the vertical one jumps to the minimum,
    // 10.
    Scroll(m_parent, horizontal, WM_HSCROLL, SB_LEFT);
    EXPECT_EQ(screen.GetSelection(SelectionSet_ControlScreen::One()), 30);
    Scroll(m_parent, vertical, WM_VSCROLL, SB_TOP);
    EXPECT_EQ(screen.GetSelection(SelectionSet_ControlScreen::One()), 10);
    // Brings the native position to 10 before the line steps are tried. One line up would be 9,
    // below the range, and is held at 10; one line down gives 11.
    vertical.OnSelectionUpdate(SelectionSet_ControlScreen::One(), 4);
    ASSERT_EQ(Ask(vertical, SBM_GETPOS), 10);
    Scroll(m_parent, vertical, WM_VSCROLL, SB_LINEUP);
    EXPECT_EQ(screen.GetSelection(SelectionSet_ControlScreen::One()), 10) << "no -1 at the minimum";
    Scroll(m_parent, vertical, WM_VSCROLL, SB_LINEDOWN);
    EXPECT_EQ(screen.GetSelection(SelectionSet_ControlScreen::One()), 11);
}

// No range is set for the selection set here, so the control has none to apply. The 0 to 40 given
// to the native bar by hand must survive the update, while the selected 25 still becomes its
// position.
TEST_F(ControlRanges, AnUnknownRangeKeepsTheNativeRangeButMovesThePosition)
{
    PlainControl progress;
    ASSERT_TRUE(Make(progress, 8, Record(10, 10, 200, 20), Bind(SelectionSet_ControlScreen::One())));
    Ask(progress, PBM_SETRANGE32, 0, 40);
    screen.Select(SelectionSet_ControlScreen::One(), 25, false).IsTrue();
    progress.OnSelectionUpdate(SelectionSet_ControlScreen::One(), 4);
    PBRANGE range{};
    // The message returns just one limit, so both are read from the structure it fills.
    Ask(progress, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
    EXPECT_EQ(range.iLow, 0);
    EXPECT_EQ(range.iHigh, 40);
    EXPECT_EQ(Ask(progress, PBM_GETPOS), 25);
    screen.UnSelectAll(SelectionSet_ControlScreen::One()).IsTrue();
    progress.OnSelectionUpdate(SelectionSet_ControlScreen::One(), 4);
    EXPECT_EQ(Ask(progress, PBM_GETPOS), 25) << "-1 leaves the position";
}

// Item 1 is selected beforehand to show that the box toggles its own item, 3, and leaves the rest:
// {1} becomes {1, 3} and then {1} again.
TEST_F(ControlClicks, ACheckBoxClickedTwiceEndsUnselectedAndShowsItsItem)
{
    PlainControl box;
    ASSERT_TRUE(Make(box, 11, Record(10, 10, 120, 24, 3), Bind()));
    screen.Select(SelectionSet_ControlScreen::Many(), 1, false).IsTrue();
    Platform::Testing::InjectClick(CentreOf(box));
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(screen.Selected(SelectionSet_ControlScreen::Many()), (std::vector<int>{1, 3}));
    // The screen's set changes first and the check mark follows through an update, so the mark is
    // waited for rather than read at once.
    EXPECT_TRUE(WaitFor([&] { return Ask(box, BM_GETCHECK) == BST_CHECKED; }))
        << "checked on a set of several items";
    Platform::Testing::InjectClick(CentreOf(box));
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(screen.Selected(SelectionSet_ControlScreen::Many()), std::vector<int>{1});
    EXPECT_TRUE(WaitFor([&] { return Ask(box, BM_GETCHECK) == BST_UNCHECKED; }));
}

TEST_F(ControlClicks, ARadioClickSelectsItsItemAndTheGroupShowsIt)
{
    PlainControl first;
    PlainControl second;
    ASSERT_TRUE(Make(first, 12, Record(10, 10, 120, 24, 1), Bind(SelectionSet_ControlScreen::One())));
    ASSERT_TRUE(Make(second, 12, Record(10, 40, 120, 24, 2), Bind(SelectionSet_ControlScreen::One())));
    Platform::Testing::InjectClick(CentreOf(second));
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(screen.GetSelection(SelectionSet_ControlScreen::One()), 2);
    EXPECT_TRUE(WaitFor([&] {
        // Both marks are tested in one condition, so the wait ends when the group is consistent
        // and not while both or neither are checked.
        return Ask(second, BM_GETCHECK) == BST_CHECKED && Ask(first, BM_GETCHECK) == BST_UNCHECKED;
    }));
}

// Covers a real click first, then calls the handler directly for cases a click cannot produce
// alone. The return value tells whether the notification was handled: a double click is not, a
// click with a workflow is.
TEST_F(ControlClicks, AButtonSubmitsItsCommandOnlyForAClickWithAWorkflow)
{
    PushButton button;
    IControl::ControlFlow flow = Bind();
    flow.SetCommand(Command_ControlScreen::Press(), SelectionSet_ControlScreen::Refresh());
    ASSERT_TRUE(Make(button, 1, Record(10, 10, 100, 30), flow));
    Platform::Testing::InjectClick(CentreOf(button));
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(screen.Commands(), std::vector<std::string>{"Command_ControlScreen::Press"});

    auto* imp = dynamic_cast<Tessarin::UI::ButtonImp*>(button.GetBridge());
    ASSERT_NE(imp, nullptr);
    EXPECT_FALSE(imp->OnCommand(BN_DOUBLECLICKED, 0, 0));
    // A default command identifier is still submitted and adds a second entry. The workflow
    // decides whether a click counts, not the content of the command.
    flow.SetCommand(CommandID(), SelectionSet_ControlScreen::Refresh());
    button.SetControlFlow(flow);
    EXPECT_TRUE(imp->OnCommand(BN_CLICKED, 0, 0));
    EXPECT_EQ(screen.Commands(), (std::vector<std::string>{"Command_ControlScreen::Press", ""}));

    PushButton loose;
    // Created without a workflow, so the click is refused and the number of commands stays at two.
    ASSERT_TRUE(loose.CreateControl(nullptr, 1, Record(10, 50, 100, 30)));
    auto* looseImp = dynamic_cast<Tessarin::UI::ButtonImp*>(loose.GetBridge());
    EXPECT_FALSE(looseImp->OnCommand(BN_CLICKED, 0, 0));
    EXPECT_EQ(screen.Commands().size(), 2u);
}

// The click takes the focus from the edit, and losing the focus writes the waiting text. The
// button's command therefore does not leave "now" behind until the pause has passed.
TEST_F(ControlClicks, AButtonClickSeesTheTextTypedJustBefore)
{
    PlainControl edit;
    PushButton button;
    ASSERT_TRUE(Make(edit, 5, Record(10, 10, 150, 24), Bind()));
    IControl::ControlFlow flow = Bind();
    flow.SetCommand(Command_ControlScreen::Press(), SelectionSet_ControlScreen::Refresh());
    ASSERT_TRUE(Make(button, 1, Record(10, 50, 100, 30), flow));
    edit.SetFocus();
    Platform::Testing::InjectText("now");
    Platform::Testing::RunUntilIdle();
    Platform::Testing::InjectClick(CentreOf(button));
    Platform::Testing::RunUntilIdle();
    ASSERT_EQ(screen.Commands().size(), 1u);
    EXPECT_EQ(screen.Written(), std::vector<std::string>{"now"});
}

// With no timer window (its singleton is gone, as at the end of a run) the commit timer cannot start: the text
// typed still reaches the binding when the focus leaves the edit, rather than being lost. The program has no timers
// after that, so the case runs in a child.
TEST_F(ControlEdits, WithoutATimerLosingTheFocusStillWritesWhatWasTyped)
{
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // The child reports through its exit code, because failed expectations inside it would not
    // reach this process: 3 means a control could not be made, 4 that the written text differs, 0
    // success. `_Exit` ends it without running destructors, which would otherwise run after the
    // singletons are gone.
    EXPECT_EXIT(
        {
            Tessarin::Tools::DestroyAllSingletons();
            PlainControl edit;
            PlainControl other;
            if (!Make(edit, 5, Record(10, 10, 150, 24), Bind()) ||
                !Make(other, 5, Record(10, 50, 150, 24), IControl::ControlFlow()))
                std::_Exit(3);
            edit.SetFocus();
            Platform::Testing::InjectText("kept");
            Platform::Testing::RunUntilIdle();
            other.SetFocus();
            std::_Exit(screen.Written() == std::vector<std::string>{"kept"} ? 0 : 4);
        },
        ::testing::ExitedWithCode(0), "");
}
