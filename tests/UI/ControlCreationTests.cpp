/*
 * Checks how controls turn a type code and a create record into a native window, and what they
 * report before, during and after its life. A table drives the check of class names and styles,
 * and the other tests cover identifiers, batched moves, replacement, failure, destruction and key
 * handling. Closing a window is posted, so tests that expect one to be gone pump messages first.
 * The batch test swaps in functions that write moves to a global log, and puts the earlier ones
 * back afterwards.
 */
#include "ControlFixture.h"

#include "UI/Button.h"
#include "UI/ComboBox.h"
#include "UI/Edit.h"
#include "UI/ListBox.h"
#include "UI/ScrollBar.h"
#include "UI/Slider.h"
#include "UI/Spin.h"

#include <algorithm>
#include <cstring>
#include <map>

using namespace UITest;

namespace {

// One row of the creation table. The adjust function edits the record just before creation, and
// both style fields are compared for equality, so a surplus style bit fails a row just as a
// lacking one does.
struct CreationCase {
    const char* name;
    uint32_t type;
    void (*adjust)(IControl::CreateRecord&);
    const char* className;
    DWORD style;  // besides WS_CHILD
    DWORD exStyle;
};

// Rows that need no change use this in place of a null pointer, because the loop calls adjust
// without testing it.
void NoChange(IControl::CreateRecord&) {}

// The rows for one type code differ only in the record. Edit options 2 and 3 expect the same
// styles, so adding option 1 to option 2 changes nothing, while option 1 alone wraps because it
// lacks ES_AUTOHSCROLL.
const CreationCase kCreationCases[] = {
    {"push button", 1, NoChange, "BUTTON", 0, 0},
    {"toggle button", 1, [](IControl::CreateRecord& r) { r.toggle = true; }, "BUTTON", 0x1003, 0},
    {"flat toggle", 1, [](IControl::CreateRecord& r) { r.toggle = r.flat = true; }, "BUTTON", 0x9003, 0},
    {"static", 2, NoChange, "STATIC", 0, 0},
    {"multi-column list", 3, NoChange, "LISTBOX", 0x189 | WS_HSCROLL | LBS_MULTICOLUMN, WS_EX_CLIENTEDGE},
    {"single-column list", 3, [](IControl::CreateRecord& r) { r.singleColumn = true; }, "LISTBOX",
     0x189 | WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE},
    {"combo box", 4, NoChange, "COMBOBOX", 0x200403, 0},
    {"edit", 5, NoChange, "EDIT", ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
    {"wrapping edit", 5, [](IControl::CreateRecord& r) { r.editOptions = 1; }, "EDIT",
     ES_MULTILINE | ES_NOHIDESEL | WS_VSCROLL, WS_EX_CLIENTEDGE},
    {"edit with both bars", 5, [](IControl::CreateRecord& r) { r.editOptions = 2; }, "EDIT",
     ES_AUTOHSCROLL | ES_MULTILINE | ES_NOHIDESEL | WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE},
    {"edit with options 1 and 2", 5, [](IControl::CreateRecord& r) { r.editOptions = 3; }, "EDIT",
     ES_AUTOHSCROLL | ES_MULTILINE | ES_NOHIDESEL | WS_VSCROLL | WS_HSCROLL, WS_EX_CLIENTEDGE},
    {"password edit", 5, [](IControl::CreateRecord& r) { r.editOptions = 4; }, "EDIT",
     ES_AUTOHSCROLL | ES_PASSWORD, WS_EX_CLIENTEDGE},
    {"read-only edit", 5, [](IControl::CreateRecord& r) { r.editOptions = 8; }, "EDIT",
     ES_AUTOHSCROLL | ES_READONLY, WS_EX_CLIENTEDGE},
    {"horizontal scroll bar", 6, NoChange, "SCROLLBAR", 0, 0},
    {"vertical scroll bar", 7, NoChange, "SCROLLBAR", SBS_VERT, 0},
    {"progress bar", 8, NoChange, "msctls_progress32", 0, 0},
    {"horizontal slider", 9, NoChange, "msctls_trackbar32", 0, 0},
    {"vertical slider", 10, NoChange, "msctls_trackbar32", TBS_VERT, 0},
    {"check box", 11, NoChange, "BUTTON", BS_AUTOCHECKBOX, 0},
    {"radio button", 12, NoChange, "BUTTON", BS_RADIOBUTTON, 0},
    {"horizontal spinner", 13, NoChange, "msctls_updown32", UDS_HORZ, 0},
    {"vertical spinner", 14, NoChange, "msctls_updown32", 0, 0},
    {"tree", 15, NoChange, "SysTreeView32", 0x27, WS_EX_CLIENTEDGE},
};

using ControlCreation = ControlTest;

// The moves of a batch of window moves, as the registry applies them.
std::vector<std::pair<HWND, int>> g_controlMoves;

// The result has to be non-null, since a null HDWP means failure in Win32. The functions below
// only pass it on and never look behind it.
HDWP ControlMovesBegin(int)
{
    return reinterpret_cast<HDWP>(1);
}

// Notes the window and the height asked for, and moves nothing. Returning the same batch lets the
// next move join it.
HDWP ControlMovesDefer(HDWP batch, HWND window, HWND, int, int, int, int height, UINT)
{
    g_controlMoves.emplace_back(window, height);
    return batch;
}

BOOL ControlMovesEnd(HDWP)
{
    return TRUE;
}

BOOL ControlMovesInvalidate(HWND, const RECT*, BOOL)
{
    return TRUE;
}

}  // namespace

TEST_F(ControlCreation, EachTypeCodeMakesItsClassWithItsStylesHiddenAndWithoutTabStop)
{
    for (const CreationCase& entry : kCreationCases) {
        SCOPED_TRACE(entry.name);
        PlainControl control;
        IControl::CreateRecord record = Record(10, 10, 120, 80, 7);
        entry.adjust(record);
        ASSERT_TRUE(control.CreateControl(&screen, entry.type, record));
        HWND window = control.GetHandle();
        // A single-column list shows its vertical bar only while its rows overflow.
        if (entry.type == 3 && record.singleColumn)
            for (int row = 0; row < 40; ++row)
                SendMessageA(window, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>("row"));
        char name[64] = {};
        GetClassNameA(window, name, sizeof(name));
        EXPECT_STREQ(name, entry.className);
        // WS_VISIBLE and WS_TABSTOP are in no expected style. A control is therefore created
        // hidden, and the tab stop reported by IsTabStop further down is not kept as a window
        // style.
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_STYLE)), WS_CHILD | entry.style);
        EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(window, GWL_EXSTYLE)), entry.exStyle);
        EXPECT_FALSE(IsWindowVisible(window));
        EXPECT_EQ(control.GetControlType(), entry.type);
        EXPECT_EQ(control.GetControlID(), 7);
        // Only the static text and the progress bar, types 2 and 8, are left out of the tab order.
        EXPECT_EQ(control.IsTabStop(), entry.type != 2 && entry.type != 8);
        EXPECT_EQ(GetParent(window), m_parent.GetHandle());
    }
}

TEST_F(ControlCreation, CommonControlsAreInitialisedOnceWithTheirClasses)
{
    PlainControl first;
    PlainControl second;
    ASSERT_TRUE(first.CreateControl(&screen, 9, Record(0, 0, 50, 20)));
    ASSERT_TRUE(second.CreateControl(&screen, 8, Record(0, 30, 50, 20)));
    const std::vector<DWORD> calls = Platform::Testing::CommonControlsInitializations();
    // Two different common controls were created, yet the log must hold this value once and not
    // twice.
    EXPECT_EQ(std::count(calls.begin(), calls.end(), 0x43Fu), 1);
}

TEST_F(ControlCreation, WithoutAWindowTheIdentifierIsMinusOneAndCannotBeSet)
{
    PlainControl control;
    EXPECT_EQ(control.GetControlID(), -1);
    EXPECT_EQ(control.GetControlType(), 0u);
    // Without a window the new identifier is dropped: the getter still answers -1 afterwards.
    control.SetControlID(12);
    EXPECT_EQ(control.GetControlID(), -1);
    ASSERT_TRUE(control.CreateControl(&screen, 2, Record(0, 0, 40, 20, 3)));
    control.SetControlID(12);
    EXPECT_EQ(control.GetControlID(), 12);
}

TEST_F(ControlCreation, AComboBoxCoversItsDroppedListWhateverHeightItIsGiven)
{
    PlainControl combo;
    PlainControl edit;
    ASSERT_TRUE(combo.CreateControl(&screen, 4, Record(0, 0, 100, 24)));
    ASSERT_TRUE(edit.CreateControl(&screen, 5, Record(0, 0, 100, 24)));
    // The log is global and outlives a test, so it is emptied before use.
    g_controlMoves.clear();
    // The replacement outlasts this test unless it is undone, so the previous functions are kept
    // and restored before the checks.
    const Registry::DeferredPositioning previous = Registry::SetDeferredPositioning(
        {&ControlMovesBegin, &ControlMovesDefer, &ControlMovesEnd, &ControlMovesInvalidate});
    // Push and pop must pair up. The moves between them form the batch that reaches the logging
    // functions.
    IWindow::PushOptimizeResizeForThread();
    combo.SetPosition(IWindow::Rectangle(20, 30, 140, 24));
    edit.SetPosition(IWindow::Rectangle(20, 60, 140, 24));
    IWindow::PopOptimizeResizeForThread();
    Registry::SetDeferredPositioning(previous);
    // Building the map from a range keeps the first entry when a window occurs twice. A window
    // that was never moved reads as height 0 through the index operator and fails its check.
    std::map<HWND, int> heights(g_controlMoves.begin(), g_controlMoves.end());
    // Both controls were given a height of 24. The combo box is moved with 200 to make room for
    // its list, while the edit keeps 24.
    EXPECT_EQ(heights[combo.GetHandle()], 200);
    EXPECT_EQ(heights[edit.GetHandle()], 24);
    // Unbatched, the combo box keeps the closed field's height and the rest is the room of its list.
    combo.SetPosition(IWindow::Rectangle(20, 30, 140, 24));
    EXPECT_EQ(combo.GetPosition().GetX(), 20);
    EXPECT_EQ(combo.GetPosition().GetWidth(), 140);
}

TEST_F(ControlCreation, ASecondCreationClosesTheFirstWindow)
{
    PlainControl control;
    ASSERT_TRUE(control.CreateControl(&screen, 3, Record(0, 0, 100, 100)));
    HWND first = control.GetHandle();
    ASSERT_TRUE(control.CreateControl(&screen, 5, Record(0, 0, 100, 24)));
    HWND second = control.GetHandle();
    EXPECT_NE(first, second);
    EXPECT_TRUE(IsWindow(first)) << "the close is posted, not sent";
    Platform::Testing::RunUntilIdle();
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(IsWindow(second));
    // The first window is destroyed after the second was made, and that late end must not disturb
    // the type or the handle of the new one.
    EXPECT_EQ(control.GetControlType(), 5u);
}

TEST_F(ControlCreation, AnUnknownTypeCodeFailsAndShowsTheError)
{
    // The two values just outside the codes 1 to 15 that creation accepts.
    for (uint32_t type : {0u, 16u}) {
        PlainControl control;
        Platform::Testing::ClearAnswers();
        // The queued answer proves that a message box appeared: it takes the answer, and the count
        // falls from 1 to 0. Clearing the queue first keeps leftover answers out of that count.
        Platform::Testing::QueueButtonAnswer(IDOK);
        EXPECT_FALSE(control.CreateControl(&screen, type, Record(0, 0, 10, 10)));
        EXPECT_EQ(Platform::Testing::QueuedAnswerCount(), 0u) << "a message box took the answer";
        EXPECT_FALSE(control.IsValid());
        // The failed code stays readable, although there is no window and the identifier remains
        // -1.
        EXPECT_EQ(control.GetControlType(), type);
        EXPECT_EQ(control.GetControlID(), -1);
    }
    Platform::Testing::ClearAnswers();
}

TEST_F(ControlCreation, DestroyingAControlRemovesItsWindow)
{
    // The handle is copied out of the inner scope because the control that owned it no longer
    // exists when the window is checked.
    HWND window = nullptr;
    {
        PlainControl control;
        ASSERT_TRUE(control.CreateControl(&screen, 11, Record(0, 0, 80, 20)));
        window = control.GetHandle();
        control.Show(true);
    }
    Platform::Testing::RunUntilIdle();
    EXPECT_FALSE(IsWindow(window));
    // Windows can reuse handle values, so an entry left in the registry could lead a later window
    // to a dead object.
    EXPECT_EQ(Registry::FindBaseImp(window), nullptr);
}

TEST_F(ControlCreation, ListsEditsAndValueControlsKeepTheirArrowKeysAndShortcuts)
{
    for (uint32_t type = 1; type <= 15; ++type) {
        PlainControl control;
        ASSERT_TRUE(control.CreateControl(&screen, type, Record(0, 0, 40, 20)));
        // The remaining types, 1, 2, 8, 11, 12 and 15, give up both navigation keys and shortcuts.
        const bool keeps = type == 3 || type == 4 || type == 5 || type == 6 || type == 7 || type == 9 ||
                           type == 10 || type == 13 || type == 14;
        SCOPED_TRACE(type);
        EXPECT_EQ(control.AcceptsNavigationKey(4), !keeps);
        EXPECT_EQ(control.AcceptsNavigationKey(5), !keeps);
        EXPECT_TRUE(control.AcceptsNavigationKey(0));
        EXPECT_FALSE(control.AcceptsNavigationKey(7));
        // A list keeps its arrows but hands Control letters on: Undo and Redo work while it has the focus.
        EXPECT_EQ(control.AcceptsKeyboardShortcut(1, 'S'), !keeps || type == 3);
        EXPECT_EQ(control.AcceptsKeyboardShortcut(0, 'S'), !keeps);
    }
}

TEST_F(ControlCreation, ListLikeAndValueControlsKeepTheirKeysBeforeCreateToo)
{
    // None of these is created, so the answers have to come from the classes themselves and not
    // from a type code handed to CreateControl.
    Tessarin::UI::ComboBox combo;
    Tessarin::UI::ListBox list;
    Tessarin::UI::Slider slider;
    Tessarin::UI::Edit edit;
    Tessarin::UI::Spin spin;
    Tessarin::UI::ScrollBar bar;
    Tessarin::UI::Button button;
    const std::pair<const char*, Tessarin::UI::IControl*> keeping[] = {
        {"combo box", &combo}, {"list box", &list}, {"slider", &slider},
        {"edit", &edit},       {"spinner", &spin},  {"scroll bar", &bar}};
    for (const auto& [name, control] : keeping) {
        SCOPED_TRACE(name);
        EXPECT_FALSE(control->AcceptsKeyboardShortcut(0, 'S'));
        // As once created: a list hands Control letters on.
        EXPECT_EQ(control->AcceptsKeyboardShortcut(1, 'S'), control == &list);
        EXPECT_FALSE(control->AcceptsNavigationKey(4));
        EXPECT_FALSE(control->AcceptsNavigationKey(5));
        EXPECT_TRUE(control->AcceptsNavigationKey(0)) << "other keys as any window";
    }
    // The button is the counterpart: it keeps neither, which shows that the refusals above are not
    // simply the answer of any control without a window.
    EXPECT_TRUE(button.AcceptsKeyboardShortcut(1, 'S'));
    EXPECT_TRUE(button.AcceptsNavigationKey(4));
}
