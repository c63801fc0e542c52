/*
 * Drives the portable controls as real native windows under m_parent and checks them against the
 * workflow in screen. A typical test fills the screen's sets, texts or items, creates a control
 * bound to them, shows it with Place, and then looks at both sides: the native state through
 * window messages, and the workflow's selections, commands or written texts. Changes from the
 * workflow reach a control through the message loop, so native state is mostly awaited with
 * WaitFor, while effects of user input are read from the screen once the loop has run idle.
 */
#include "ControlFixture.h"

#include "UI/Button.h"
#include "UI/CheckBox.h"
#include "UI/ComboBox.h"
#include "UI/Edit.h"
#include "UI/ListBox.h"
#include "UI/ProgressBar.h"
#include "UI/Radio.h"
#include "UI/ScrollBar.h"
#include "UI/Slider.h"
#include "UI/Spin.h"
#include "UI/Static.h"

#include <functional>
#include <memory>

TESSARIN_SELECTION_SET(PortableScreen, Orphan)

using namespace UITest;

namespace {

using Tessarin::UI::Button;
using Tessarin::UI::CheckBox;
using Tessarin::UI::ComboBox;
using Tessarin::UI::Edit;
using Tessarin::UI::ListBox;
using Tessarin::UI::ProgressBar;
using Tessarin::UI::Radio;
using Tessarin::UI::ScrollBar;
using Tessarin::UI::Slider;
using Tessarin::UI::Spin;
using Tessarin::UI::Static;

// The portable controls made through their own Create forms; the layout would size them, here the test does.
class PortableControls : public ControlTest {
protected:
    // Showing a control sets off further work, such as a selection refresh, that arrives through
    // the message loop. Running until idle lets pending messages through before the test looks at
    // the control or clicks on it.
    void Place(IControl& control, int x, int y, int width, int height)
    {
        control.SetPosition(IWindow::Rectangle(x, y, width, height));
        control.Show(true);
        Platform::Testing::RunUntilIdle();
    }
    // Callers pass a mask of the bits they care about, so that styles common to child windows,
    // such as visibility, do not disturb an exact comparison.
    static DWORD StyleBits(IControl& control, DWORD mask)
    {
        return static_cast<DWORD>(GetWindowLongA(control.GetHandle(), GWL_STYLE)) & mask;
    }
    // A state set whose parent set holds nothing, so that its parent state is invalid.
    SelectionSet OrphanSet()
    {
        screen.CreateSelectionSet(SelectionSet_PortableScreen::Orphan(), true, SelectionSet_ControlScreen::Refresh(),
                                  -1, false, false)
            .IsTrue();
        return SelectionSet_PortableScreen::Orphan();
    }
    // The centre of a list box row in screen coordinates.
    static POINT RowCentre(IControl& list, int row)
    {
        // LB_GETITEMRECT answers in client coordinates, while an injected click needs a screen
        // position, hence the conversion below. The row must already be in the list and scrolled
        // into view, so callers wait for the row count first.
        RECT rect{};
        Ask(list, LB_GETITEMRECT, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&rect));
        POINT point{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
        ClientToScreen(list.GetHandle(), &point);
        return point;
    }
    Tessarin::Workflow::DataContext* Data() { return &screen.data; }
};

// A control of the class made with the arguments of one of its Create forms.
template <typename Control, typename... Arguments>
std::unique_ptr<IControl> MakeWith(Arguments&&... arguments)
{
    // EXPECT is used because a googletest ASSERT returns without a value and cannot stand in a
    // function that returns one. After a failed Create the control is still handed back, so
    // callers assert IsValid before using it.
    auto control = std::make_unique<Control>();
    EXPECT_TRUE(control->Create(std::forward<Arguments>(arguments)...));
    return control;
}

}  // namespace

TEST_F(PortableControls, EachCreateFormMakesItsTypeWithItsKeysAndTabStop)
{
    const SelectionSet& set = SelectionSet_ControlScreen::One();
    IWindow* parent = &m_parent;
    ControlScreen* s = &screen;
    // The controls are made by a function rather than stored in the table, so one is created in
    // its own pass of the loop and destroyed at the end of it. The lambdas capture the locals
    // above by reference and must not outlive this test.
    struct Case {
        const char* name;
        std::function<std::unique_ptr<IControl>()> make;
        uint32_t type;
        bool keepsKeys;
        bool tabStop;
    };
    // The type can depend on an argument as well as on the class: a slider reports 9 or, when
    // vertical, 10, a scroll bar 6 or 7, and a spin 13 or 14. The three button forms all report 1.
    const Case cases[] = {
        {"toggle", [&] { return MakeWith<Button>(s, parent, "t", false, 1, set); }, 1, false, true},
        {"push", [&] { return MakeWith<Button>(s, parent, "p", false, Command_ControlScreen::Press()); }, 1, false,
         true},
        {"plain button", [&] { return MakeWith<Button>(s, parent, "b", true); }, 1, false, true},
        {"static", [&] { return MakeWith<Static>(s, parent, "s"); }, 2, false, false},
        {"check box", [&] { return MakeWith<CheckBox>(s, parent, "c", 1); }, 11, false, true},
        {"radio", [&] { return MakeWith<Radio>(s, parent, "r", 1, set); }, 12, false, true},
        {"list", [&] { return MakeWith<ListBox>(s, parent, true); }, 3, true, true},
        {"combo", [&] { return MakeWith<ComboBox>(s, parent); }, 4, true, true},
        {"edit", [&] { return MakeWith<Edit>(s, parent, 0u); }, 5, true, true},
        {"slider", [&] { return MakeWith<Slider>(s, parent, false, false); }, 9, true, true},
        {"vertical slider", [&] { return MakeWith<Slider>(s, parent, true, false, set); }, 10, true, true},
        {"spin", [&] { return MakeWith<Spin>(s, parent, false, set); }, 13, true, true},
        {"vertical spin", [&] { return MakeWith<Spin>(s, parent, true); }, 14, true, true},
        {"scroll bar", [&] { return MakeWith<ScrollBar>(s, parent, false); }, 6, true, true},
        {"vertical scroll bar", [&] { return MakeWith<ScrollBar>(s, parent, true, set); }, 7, true, true},
        {"progress", [&] { return MakeWith<ProgressBar>(s, parent); }, 8, false, false},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::unique_ptr<IControl> control = test.make();
        ASSERT_TRUE(control->IsValid());
        EXPECT_EQ(GetParent(control->GetHandle()), m_parent.GetHandle());
        EXPECT_EQ(control->GetControlType(), test.type);
        // The list is the exception among the controls that keep their keys. For it !true || 3 ==
        // 3 gives true, while the combo box gives !true || 4 == 3, which is false. A button
        // accepts through the first half alone.
        EXPECT_EQ(control->AcceptsKeyboardShortcut(1, 'S'), !test.keepsKeys || test.type == 3)
            << "a list hands Control letters on";
        // These two codes have no exception for the list: it keeps its keys, so it must refuse
        // both, just as the edit and the sliders do.
        EXPECT_EQ(control->AcceptsNavigationKey(4), !test.keepsKeys);
        EXPECT_EQ(control->AcceptsNavigationKey(5), !test.keepsKeys);
        EXPECT_TRUE(control->AcceptsNavigationKey(0)) << "Enter still reaches the workflow";
        EXPECT_EQ(control->IsTabStop(), test.tabStop);
    }
}

TEST_F(PortableControls, ToggleButtonsArePushLikeCheckBoxesEnabledOnlyWithAValidParentState)
{
    // The mask covers the button type in the low four bits and the two look flags. 0x1003 is
    // BS_AUTOCHECKBOX (3) with BS_PUSHLIKE (0x1000), and 0x9003 adds BS_FLAT (0x8000), so the
    // second value differs just by the flat argument.
    const DWORD mask = BS_TYPEMASK | BS_PUSHLIKE | BS_FLAT;
    Button plain;
    Button flat;
    ASSERT_TRUE(plain.Create(&screen, &m_parent, "Plain", false, 1, SelectionSet_ControlScreen::One()));
    ASSERT_TRUE(flat.Create(&screen, &m_parent, "Flat", true, 2, OrphanSet()));
    Place(plain, 10, 10, 100, 30);
    Place(flat, 10, 50, 100, 30);
    EXPECT_EQ(StyleBits(plain, mask), 0x1003u);
    EXPECT_EQ(StyleBits(flat, mask), 0x9003u);
    EXPECT_EQ(plain.GetControlID(), 1);
    EXPECT_TRUE(plain.IsEnabled());
    EXPECT_FALSE(flat.IsEnabled()) << "its set's parent holds nothing";
}

TEST_F(PortableControls, PushButtonsFollowTheirCommandAndABoundCaption)
{
    Button button;
    // The vote is set before Create so that the button meets it when it is first shown. With 2 the
    // button is greyed, and with 1 further down it becomes enabled.
    screen.commandVote = 2;
    ASSERT_TRUE(button.Create(&screen, &m_parent, "Press", false, Command_ControlScreen::Press()));
    Place(button, 10, 10, 100, 30);
    EXPECT_EQ(TextOf(button), "Press");
    EXPECT_FALSE(button.IsEnabled()) << "greyed though it has no state set to invalidate it";

    screen.commandVote = 1;
    // The new control flow keeps the same command but takes its caption from a datum. The text is
    // set before the flow is handed over, so the first read already finds "Caption" and replaces
    // "Press".
    IControl::ControlFlow captioned(&screen, &screen.data);
    captioned.SetCommand(Command_ControlScreen::Press(), &screen, Datum_ControlScreen::Text(),
                         SelectionSet_ControlScreen::Refresh());
    screen.SetText("Caption");
    button.SetControlFlow(captioned);
    EXPECT_TRUE(WaitFor([&] { return TextOf(button) == "Caption" && button.IsEnabled(); }));
    screen.SetText("Renamed");
    // The listeners are told after the text has changed. A caption that reads the datum on this
    // notice then finds "Renamed" and not the old text.
    screen.data.UpdateListeners(Datum_ControlScreen::Text()).IsTrue();
    EXPECT_TRUE(WaitFor([&] { return TextOf(button) == "Renamed"; }));

    Platform::Testing::InjectClick(CentreOf(button));
    Platform::Testing::RunUntilIdle();
    // The whole list is compared, so a command sent twice, or one sent by the earlier caption
    // changes, would fail here as well.
    EXPECT_EQ(screen.Commands(), std::vector<std::string>{"Command_ControlScreen::Press"});
}

TEST_F(PortableControls, StaticTextsShowTheirDatumOrNothingWhenItCannotBeRead)
{
    Static fixed;
    Static bound;
    Static missing;
    screen.SetText("Label");
    ASSERT_TRUE(fixed.Create(&screen, &m_parent, "Fixed"));
    ASSERT_TRUE(bound.Create(&screen, &m_parent, Data(), &screen, Datum_ControlScreen::Text(),
                             SelectionSet_ControlScreen::Refresh()));
    ASSERT_TRUE(missing.Create(&screen, &m_parent, Data(), &screen, Datum_ControlScreen::Other(),
                               SelectionSet_ControlScreen::Refresh()));
    Place(fixed, 10, 10, 150, 20);
    Place(bound, 10, 40, 150, 20);
    Place(missing, 10, 70, 150, 20);
    EXPECT_EQ(TextOf(fixed), "Fixed");
    EXPECT_TRUE(WaitFor([&] { return TextOf(bound) == "Label"; }));
    EXPECT_TRUE(bound.IsEnabled());
    // An empty text cannot be awaited, since it may be empty from the start and WaitFor would
    // succeed at once. A fixed 300 milliseconds gives a late refresh the chance to fill or enable
    // the control wrongly.
    Platform::Testing::RunFor(300);
    EXPECT_EQ(TextOf(missing), "");
    EXPECT_FALSE(missing.IsEnabled()) << "also after the selection refresh that follows showing";
}

TEST_F(PortableControls, RadioButtonsOfOneSetShowTheItemItHolds)
{
    Radio first;
    Radio second;
    ASSERT_TRUE(first.Create(&screen, &m_parent, "First", 1, SelectionSet_ControlScreen::One()));
    ASSERT_TRUE(second.Create(&screen, &m_parent, "Second", 2, SelectionSet_ControlScreen::One()));
    Place(first, 10, 10, 120, 24);
    Place(second, 10, 40, 120, 24);
    screen.Select(SelectionSet_ControlScreen::One(), 1, false).IsTrue();
    ASSERT_TRUE(WaitFor([&] { return Ask(first, BM_GETCHECK) == BST_CHECKED; }));

    // The click goes to the second button alone. The first one must lose its mark through the set
    // they share, which now holds 2 instead of 1.
    Platform::Testing::InjectClick(CentreOf(second));
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(screen.GetSelection(SelectionSet_ControlScreen::One()), 2);
    // Both buttons are tested in one condition, so the wait ends only when they agree with the set
    // at the same moment, not when one has changed and the other is still stale.
    EXPECT_TRUE(WaitFor([&] {
        return Ask(second, BM_GETCHECK) == BST_CHECKED && Ask(first, BM_GETCHECK) == BST_UNCHECKED;
    }));
}

TEST_F(PortableControls, ACheckBoxSelectedBeforeItExistsShowsCheckedWhenShown)
{
    // The selection is made before the control exists, so no later change will tell the box about
    // it. It has to read the set by itself when it is created or shown.
    screen.Select(SelectionSet_ControlScreen::Many(), 4, false).IsTrue();
    CheckBox box;
    CheckBox other;
    ASSERT_TRUE(box.Create(&screen, &m_parent, "Four", 4, SelectionSet_ControlScreen::Many()));
    ASSERT_TRUE(other.Create(&screen, &m_parent, "Five", 5, SelectionSet_ControlScreen::Many()));
    Place(box, 10, 10, 120, 24);
    Place(other, 10, 40, 120, 24);
    EXPECT_TRUE(WaitFor([&] { return Ask(box, BM_GETCHECK) == BST_CHECKED; }));
    EXPECT_EQ(Ask(other, BM_GETCHECK), BST_UNCHECKED);
    Platform::Testing::InjectClick(CentreOf(other));
    Platform::Testing::RunUntilIdle();
    // Clicking adds 5 beside the 4 that was there, unlike the radio buttons, whose set keeps a
    // single item.
    EXPECT_EQ(screen.Selected(SelectionSet_ControlScreen::Many()), (std::vector<int>{4, 5}));
}

TEST_F(PortableControls, AFailingSourceGivesAnEmptyDisabledList)
{
    // An item is supplied along with the failure flag, so a control that ignored the failure and
    // filled itself anyway would show one row instead of none.
    screen.SetItems({{1, "one"}}, true);
    ListBox list;
    ComboBox combo;
    ASSERT_TRUE(list.Create(&screen, &m_parent, true, Data(), &screen, SelectionSet_ControlScreen::Many(),
                            SelectionSet_ControlScreen::Refresh()));
    ASSERT_TRUE(combo.Create(&screen, &m_parent, Data(), &screen, SelectionSet_ControlScreen::One(),
                             SelectionSet_ControlScreen::Refresh()));
    Place(list, 10, 10, 150, 100);
    Place(combo, 10, 120, 150, 24);
    // The wait is for the disabled state because a row count of zero also holds before the source
    // has been asked, and would prove nothing.
    EXPECT_TRUE(WaitFor([&] { return !list.IsEnabled() && !combo.IsEnabled(); }));
    EXPECT_EQ(Ask(list, LB_GETCOUNT), 0);
    EXPECT_EQ(Ask(combo, CB_GETCOUNT), 0);
    EXPECT_FALSE(list.IsEnabled());
    EXPECT_FALSE(combo.IsEnabled());
}

TEST_F(PortableControls, AComboBoxFollowsTheWorkflowAndItsPickSelectsTheRowsItem)
{
    screen.SetItems({{10, "ten"}, {20, "twenty"}, {30, "thirty"}});
    ComboBox combo;
    ASSERT_TRUE(combo.Create(&screen, &m_parent, Data(), &screen, SelectionSet_ControlScreen::One(),
                             SelectionSet_ControlScreen::Refresh()));
    Place(combo, 10, 10, 150, 24);
    ASSERT_TRUE(WaitFor([&] { return Ask(combo, CB_GETCOUNT) == 3; }));
    // Items and rows are numbered differently: item 20 stands in row 1, so the control must look
    // the row up and not use the item as an index.
    screen.Select(SelectionSet_ControlScreen::One(), 20, false).IsTrue();
    EXPECT_TRUE(WaitFor([&] { return Ask(combo, CB_GETCURSEL) == 1; }));

    // CB_SETCURSEL moves the selection without notifying the parent. The test therefore sends the
    // CBN_SELCHANGE itself, with the low 16 bits of the control ID in the low word and the code in
    // the high word. Row 2 then has to select item 30.
    Ask(combo, CB_SETCURSEL, 2);
    SendMessageA(m_parent.GetHandle(), WM_COMMAND, MAKEWPARAM(combo.GetControlID() & 0xFFFF, CBN_SELCHANGE),
                 reinterpret_cast<LPARAM>(combo.GetHandle()));
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(screen.GetSelection(SelectionSet_ControlScreen::One()), 30);
}

TEST_F(PortableControls, ListBoxClicksSelectOneItemAndControlClicksAddOne)
{
    screen.SetItems({{10, "ten"}, {20, "twenty"}, {30, "thirty"}});
    ListBox list;
    ASSERT_TRUE(list.Create(&screen, &m_parent, true, Data(), &screen, SelectionSet_ControlScreen::Many(),
                            SelectionSet_ControlScreen::Refresh()));
    Place(list, 10, 10, 200, 150);
    // RowCentre needs existing rows, and the list fills through the message loop, so the clicks
    // must wait for this.
    ASSERT_TRUE(WaitFor([&] { return Ask(list, LB_GETCOUNT) == 3; }));

    Platform::Testing::InjectClick(RowCentre(list, 0));
    Platform::Testing::RunUntilIdle();
    // The Control key has to be released again after the click. If it stayed down, the later click
    // on row 2 would add item 30 to 10 and 20 instead of replacing them.
    Platform::Testing::InjectKey(VK_CONTROL, true);
    Platform::Testing::InjectClick(RowCentre(list, 1));
    Platform::Testing::InjectKey(VK_CONTROL, false);
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(screen.Selected(SelectionSet_ControlScreen::Many()), (std::vector<int>{10, 20}));
    EXPECT_TRUE(WaitFor([&] { return SelectedRows(list) == std::vector<int>{0, 1}; }));

    Platform::Testing::InjectClick(RowCentre(list, 2));
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(screen.Selected(SelectionSet_ControlScreen::Many()), std::vector<int>{30});
    EXPECT_TRUE(WaitFor([&] { return SelectedRows(list) == std::vector<int>{2}; }));
}

TEST_F(PortableControls, WithoutTheSingleColumnFlagRowsFlowIntoColumns)
{
    std::vector<ControlScreen::Items::value_type> items;
    for (int i = 0; i < 12; ++i)
        items.emplace_back(i, "row " + std::to_string(i));
    screen.SetItems(items);
    for (bool single : {true, false}) {
        SCOPED_TRACE(single);
        ListBox list;
        ASSERT_TRUE(list.Create(&screen, &m_parent, single, Data(), &screen, SelectionSet_ControlScreen::Many(),
                                SelectionSet_ControlScreen::Refresh()));
        // At 80 pixels high, twelve rows would have under 7 pixels each, too few for a line of
        // text, so the rows cannot all fit in one column.
        Place(list, 10, 10, 300, 80);
        ASSERT_TRUE(WaitFor([&] { return Ask(list, LB_GETCOUNT) == 12; }));
        RECT first{};
        RECT last{};
        Ask(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&first));
        Ask(list, LB_GETITEMRECT, 11, reinterpret_cast<LPARAM>(&last));
        EXPECT_EQ(StyleBits(list, LBS_MULTICOLUMN) != 0, !single);
        // In one column the first and last rows share a left edge even when the last is scrolled
        // out of view. In several, the last must start at or beyond the first one's right edge,
        // and with integers last.left > first.right - 1 says just that.
        if (single)
            EXPECT_EQ(last.left, first.left);
        else
            EXPECT_GT(last.left, first.right - 1) << "the last row stands in a later column";
    }
}

TEST_F(PortableControls, ABoundEditShowsItsDatumAndWritesAfterThePauseOrOnLeaving)
{
    screen.SetText("start");
    Edit edit;
    Edit other;
    ASSERT_TRUE(edit.Create(&screen, &m_parent, Data(), &screen, Datum_ControlScreen::Text(),
                            SelectionSet_ControlScreen::Refresh()));
    ASSERT_TRUE(other.Create(&screen, &m_parent, 0u));
    Place(edit, 10, 10, 200, 24);
    Place(other, 10, 40, 200, 24);
    EXPECT_TRUE(WaitFor([&] { return TextOf(edit) == "start"; }));
    EXPECT_TRUE(edit.IsEnabled());

    edit.SetFocus();
    // The caret goes behind the five letters of "start", so that typing "ed" gives "started"
    // rather than replacing or preceding the text.
    Ask(edit, EM_SETSEL, 5, 5);
    Platform::Testing::InjectText("ed");
    Platform::Testing::RunUntilIdle();
    EXPECT_TRUE(screen.Written().empty()) << "not on every key";
    EXPECT_TRUE(WaitFor([&] { return screen.Written() == std::vector<std::string>{"started"}; }));

    Platform::Testing::InjectText("!");
    Platform::Testing::RunUntilIdle();
    // Moving the focus sends its messages during the call, so the written text is checked without
    // running the loop or waiting. A write that came from the pause alone would still be missing
    // here.
    other.SetFocus();
    EXPECT_EQ(screen.Written(), (std::vector<std::string>{"started", "started!"})) << "at once on leaving";
}

TEST_F(PortableControls, EditOptionsChooseTheNativeStyles)
{
    const DWORD mask = ES_MULTILINE | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL | ES_PASSWORD | ES_READONLY;
    // Option 1 drops ES_AUTOHSCROLL, which makes a multiline edit wrap its lines, and so it has no
    // horizontal scroll bar. Option 2 keeps long lines and both bars, and wins when the two are
    // combined as 3. Options 4 and 8 leave the edit on a single line.
    const struct {
        uint32_t options;
        DWORD style;
    } cases[] = {
        {0, ES_AUTOHSCROLL},
        {1, ES_MULTILINE | WS_VSCROLL},
        {2, ES_MULTILINE | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL},
        {3, ES_MULTILINE | ES_AUTOHSCROLL | WS_VSCROLL | WS_HSCROLL},
        {4, ES_AUTOHSCROLL | ES_PASSWORD},
        {8, ES_AUTOHSCROLL | ES_READONLY},
    };
    for (const auto& test : cases) {
        SCOPED_TRACE(test.options);
        Edit edit;
        ASSERT_TRUE(edit.Create(&screen, &m_parent, test.options));
        EXPECT_EQ(StyleBits(edit, mask), test.style);
        EXPECT_NE(GetWindowLongA(edit.GetHandle(), GWL_EXSTYLE) & WS_EX_CLIENTEDGE, 0);
    }
}

TEST_F(PortableControls, SlidersShowTheirSetAndAnInvertedDragSelectsTheMirror)
{
    screen.SetSelectionSetRange(SelectionSet_ControlScreen::One(), 0, 100).IsTrue();
    screen.Select(SelectionSet_ControlScreen::One(), 30, false).IsTrue();
    Slider straight;
    Slider inverted;
    ASSERT_TRUE(straight.Create(&screen, &m_parent, false, false, SelectionSet_ControlScreen::One()));
    ASSERT_TRUE(inverted.Create(&screen, &m_parent, false, true, SelectionSet_ControlScreen::One()));
    Place(straight, 10, 10, 200, 30);
    Place(inverted, 10, 50, 200, 30);
    // The inverted slider shows the mirror of the value within the range: 0 + 100 - 30 = 70.
    EXPECT_TRUE(WaitFor([&] { return Ask(straight, TBM_GETPOS) == 30 && Ask(inverted, TBM_GETPOS) == 70; }));
    EXPECT_EQ(Ask(inverted, TBM_GETRANGEMAX), 100);

    // A native trackbar reports a drag to its parent as WM_HSCROLL, with the code in the low word
    // and the position in the high word. Position 90 on the inverted slider must select 100 - 90 =
    // 10, and this happens within the call, so the selection is checked without a wait.
    SendMessageA(m_parent.GetHandle(), WM_HSCROLL, MAKEWPARAM(TB_THUMBTRACK, 90),
                 reinterpret_cast<LPARAM>(inverted.GetHandle()));
    EXPECT_EQ(screen.GetSelection(SelectionSet_ControlScreen::One()), 10);
    EXPECT_TRUE(WaitFor([&] { return Ask(straight, TBM_GETPOS) == 10; }));
}

TEST_F(PortableControls, AProgressBarFollowsItsSetAndNeverWrites)
{
    screen.SetSelectionSetRange(SelectionSet_ControlScreen::One(), 0, 50).IsTrue();
    screen.Select(SelectionSet_ControlScreen::One(), 20, false).IsTrue();
    ProgressBar bar;
    ASSERT_TRUE(bar.Create(&screen, &m_parent, SelectionSet_ControlScreen::One()));
    Place(bar, 10, 10, 200, 20);
    EXPECT_TRUE(WaitFor([&] { return Ask(bar, PBM_GETPOS) == 20; }));
    // With FALSE the message returns the upper limit of the range, which must have been taken from
    // the set.
    EXPECT_EQ(Ask(bar, PBM_GETRANGE, FALSE), 50);
    screen.Select(SelectionSet_ControlScreen::One(), 45, false).IsTrue();
    EXPECT_TRUE(WaitFor([&] { return Ask(bar, PBM_GETPOS) == 45; }));

    // A bar that took clicks as a slider does would move to about 25, the middle of 0 to 50. The
    // value of 45 lies well away from that, so a write would be noticed.
    Platform::Testing::InjectClick(CentreOf(bar));
    Platform::Testing::RunFor(100);
    EXPECT_EQ(screen.GetSelection(SelectionSet_ControlScreen::One()), 45);
}

namespace {

// A screen that notes the shortcuts and key commands that reach it.
class KeyScreen : public ControlScreen {
public:
    // The overrides note the call and do not pass it to ControlScreen, so a key has no other
    // effect on the screen during the test.
    int OnKeyboardShortcut(int, int keyCode) override
    {
        keys.push_back("shortcut " + std::to_string(keyCode));
        return 0;
    }
    int OnFontSizeCommand(int kind) override
    {
        keys.push_back("command " + std::to_string(kind));
        return 0;
    }
    std::vector<std::string> keys;
};

}  // namespace

TEST_F(PortableControls, ListsCombosAndSlidersFireNoShortcutAndKeepTheArrowKeys)
{
    KeyScreen keys;
    IWindow* parent = &m_parent;
    struct Case {
        const char* name;
        std::function<std::unique_ptr<IControl>()> make;
        bool keepsKeys;
    };
    const Case cases[] = {
        {"button", [&] { return MakeWith<Button>(&keys, parent, "b", true); }, false},
        {"list", [&] { return MakeWith<ListBox>(&keys, parent, true); }, true},
        {"combo", [&] { return MakeWith<ComboBox>(&keys, parent); }, true},
        {"slider", [&] { return MakeWith<Slider>(&keys, parent, false, false); }, true},
        {"vertical slider", [&] { return MakeWith<Slider>(&keys, parent, true, false); }, true},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.name);
        std::unique_ptr<IControl> control = test.make();
        ASSERT_TRUE(control->IsValid());
        Place(*control, 10, 10, 120, 24);
        // The control must know this workflow before the keys are sent, or a key it hands on would
        // not be noted. The notes are then cleared, so that anything recorded while the control
        // was made and shown does not count.
        control->SetWorkflow(&keys);
        keys.keys.clear();
        // The messages go straight to the control's window, so the test does not depend on which
        // window has the focus. Running until idle afterwards catches a key that was handed on by
        // a posted message.
        for (WPARAM key : {WPARAM(VK_DOWN), WPARAM(VK_LEFT), WPARAM('S')})
            SendMessageA(control->GetHandle(), WM_KEYDOWN, key, 0);
        Platform::Testing::RunUntilIdle();
        if (test.keepsKeys) {
            EXPECT_EQ(keys.keys, std::vector<std::string>{}) << "the keys reached the workflow";
        } else {
            // The button serves as the counter-check: without it, the empty lists above could also
            // mean that keys never reach this screen. Which of the three keys arrived is left
            // open.
            EXPECT_FALSE(keys.keys.empty()) << "a button hands its keys on";
        }
    }
}
