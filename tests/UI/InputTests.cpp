/*
 * Sends mouse and key messages to small child windows and checks which hooks, behaviours and
 * workflow calls they lead to. The implementation behind a window turns the message's key state
 * into event flags, then calls the window's hooks and its behaviours. The test classes write a
 * call down as one line of text, so order, position and flags are compared together. Behaviours
 * and workflows have to be attached before the message is sent. Most tests clear the hooks after
 * creation, since RecordingWindow notes OnCreate too.
 */
#include "TestWorkflow.h"
#include "WindowFixture.h"

#include "Platform/CommCtrl.h"
#include "UI/IWindowBehavior.h"
#include "Workflow/DataContext.h"
#include "Workflow/OperationInformation.h"
#include "Zephrin/Script.h"

#include <stdexcept>

using namespace UITest;
using Tessarin::UI::IWindowBehavior;
using Tessarin::UI::KeyEvent;
using Tessarin::UI::MouseEvent;
using Tessarin::UI::MouseWheelEvent;

namespace {

// A window that writes its input hooks down with their positions and flags.
class InputWindow : public RecordingWindow {
public:
    bool throwOnEnter = false;
    void OnMouseEnter(const Point& p, int32_t flags) override
    {
        // Noted before the throw, so the entry is there even when the hook fails.
        Note("enter", p, flags);
        if (throwOnEnter)
            throw std::runtime_error("enter");
    }
    void OnMouseLeave(const Point& p, int32_t flags) override { Note("leave", p, flags); }
    void OnMouseMove(const Point& p, int32_t flags) override { Note("move", p, flags); }
    void OnMouseWheel(const Point& p, int32_t flags, int32_t delta) override
    {
        Note("wheel " + std::to_string(delta), p, flags);
    }
    void OnLeftButtonDown(const Point& p, int32_t flags) override { Note("left down", p, flags); }
    void OnRightButtonUp(const Point& p, int32_t flags) override { Note("right up", p, flags); }

    // Flags are written in decimal: the left button's 0x10 at (5, 6) gives "enter 5,6 16".
    void Note(const std::string& what, const Point& p, int32_t flags)
    {
        hooks.push_back(what + " " + std::to_string(p.x) + "," + std::to_string(p.y) + " " + std::to_string(flags));
    }
};

// A behaviour that accepts drags, writes its calls down and records one undo operation per press.
class DragBehavior : public IWindowBehavior {
public:
    std::vector<std::string> calls;
    // Not owned; while it is null, a press records no operation.
    Tessarin::Zephrin::Script* script = nullptr;
    bool OnStartDrag(const MouseEvent&, bool&) override
    {
        calls.push_back("start");
        // Accepting here starts the drag, and IsDragging then holds until the button is released.
        return true;
    }
    void OnLeftButtonDown(const MouseEvent& event, bool&) override
    {
        calls.push_back("left down " + std::to_string(event.position.x));
        if (script != nullptr) {
            Tessarin::Workflow::OperationInformation record;
            record.SetClassID(Tessarin::Type::BaseID("ClassID_Recorder", "", 0));
            record.SetFlags(Tessarin::Workflow::OperationInformation::kRecorderFlags);
            script->AddOperation(record);
        }
    }
    void OnMouseWheel(const MouseWheelEvent& event, bool&) override
    {
        calls.push_back("wheel " + std::to_string(event.delta) + " at " + std::to_string(event.position.x) + "," +
                        std::to_string(event.position.y) + " flags " + std::to_string(event.flags));
    }
    void OnKeyDown(const KeyEvent& event, bool&) override
    {
        calls.push_back("key " + std::to_string(event.key) + " mask " + std::to_string(event.flags));
    }
};

LPARAM At(int x, int y)
{
    // The casts keep the low 16 bits: -5 is packed as 0xFFFB and 40000 as 0x9C40.
    return MAKELPARAM(static_cast<WORD>(x), static_cast<WORD>(y));
}

}  // namespace

using WindowInput = WindowTest;

TEST_F(WindowInput, KeyStateBecomesEventFlagsAndPositionsAreSigned)
{
    DragBehavior behavior;
    InputWindow window;
    ASSERT_TRUE(MakeChild(window, 0, 0, 100, 100));
    window.hooks.clear();
    HWND handle = window.GetHandle();
    // Event flags are not the MK_ values: MK_LBUTTON is 1 and becomes 0x10, MK_SHIFT is 4 and
    // becomes 2. Combinations add up: 1 + 2 + 0x10 + 0x20 + 0x40 = 0x73.
    const struct {
        WPARAM keys;
        int32_t flags;
    } cases[] = {{MK_CONTROL, 1}, {MK_SHIFT, 2}, {MK_LBUTTON, 0x10}, {MK_MBUTTON, 0x20}, {MK_RBUTTON, 0x40},
                 {MK_CONTROL | MK_SHIFT | MK_LBUTTON | MK_MBUTTON | MK_RBUTTON, 0x73}};
    for (const auto& entry : cases) {
        window.hooks.clear();
        SendMessageA(handle, WM_LBUTTONDOWN, entry.keys, At(-5, 40000));
        // The halves of the position are read as signed words, so 40000 arrives as 40000 - 65536 =
        // -25536.
        EXPECT_EQ(window.hooks, std::vector<std::string>{"left down -5,-25536 " + std::to_string(entry.flags)});
        // The mask follows the latest message; nothing of the case before stays in it.
        EXPECT_EQ(window.GetKeyMask(), entry.flags);
    }
    // The wheel's position comes as it is; its behaviours get the delta and the flags at (0, 0).
    window.AddBehavior(&behavior);
    window.hooks.clear();
    // -32768 is the lowest value the signed high word can hold. The position lies outside the
    // window and is still passed on unchanged.
    SendMessageA(handle, WM_MOUSEWHEEL, MAKEWPARAM(MK_SHIFT, static_cast<WORD>(-32768)), At(300, 200));
    EXPECT_EQ(window.hooks, std::vector<std::string>{"wheel -32768 300,200 2"});
    EXPECT_EQ(behavior.calls, std::vector<std::string>{"wheel -32768 at 0,0 flags 2"});
}

TEST_F(WindowInput, MovesBetweenWindowsLeaveEnterAndMove)
{
    InputWindow a, b;
    ASSERT_TRUE(MakeChild(a, 0, 0, 100, 100));
    ASSERT_TRUE(MakeChild(b, 100, 0, 100, 100));
    SendMessageA(a.GetHandle(), WM_MOUSEMOVE, 0, At(10, 10));
    a.hooks.clear();
    // A second move to the same place is dropped and reaches no hook.
    SendMessageA(a.GetHandle(), WM_MOUSEMOVE, 0, At(10, 10));
    EXPECT_TRUE(a.hooks.empty());
    Tessarin::UI::IWindow::Point last;
    ASSERT_TRUE(a.GetLastMousePosition(last));
    EXPECT_EQ(last, IWindow::Point(10, 10));

    b.throwOnEnter = true;
    // The first message to another window makes the old one leave. The leave hook gets the
    // position and flags of the message sent to b.
    SendMessageA(b.GetHandle(), WM_MOUSEMOVE, MK_LBUTTON, At(5, 6));
    EXPECT_EQ(a.hooks, std::vector<std::string>{"leave 5,6 16"});
    // The exception from the enter hook does not keep the move from following. OnCreate is still
    // listed because b's hooks were not cleared.
    EXPECT_EQ(b.hooks, (std::vector<std::string>{"OnCreate", "enter 5,6 16", "move 5,6 16"}));
    // Leaving empties the samples: the velocity starts again from nothing.
    EXPECT_FALSE(a.GetLastMousePosition(last));
    EXPECT_EQ(a.GetMouseSpeed(), 0.0f);
}

TEST_F(WindowInput, EveryHandlerIsOneUndoActionNamedAfterIt)
{
    DragBehavior behavior;
    LumivaneTest::TestWorkflow workflow;
    // Data and workflow are declared before the window, so they outlive it.
    Tessarin::Workflow::DataContext data;
    workflow.data = &data;
    InputWindow window;
    ASSERT_TRUE(MakeChild(window, 0, 0, 100, 100));
    window.SetWorkflow(&workflow);
    window.Show(true);
    // Attaching the workflow gives it the selection set of the window's behaviours.
    EXPECT_TRUE(workflow.HasSelectionSet(SelectionSet_IWindowBehavior::WindowBehavior()));
    behavior.script = workflow.GetScript();
    window.AddBehavior(&behavior);
    ASSERT_NE(behavior.script, nullptr);

    SendMessageA(window.GetHandle(), WM_LBUTTONDOWN, MK_LBUTTON, At(12, 3));
    std::vector<std::string> actions;
    behavior.script->GetActionList(actions);
    // The operation the behaviour adds during the press ends up in a single action, named after
    // the handler and not after the operation.
    EXPECT_EQ(actions, std::vector<std::string>{"OnLeftButtonDown"});
    EXPECT_EQ(behavior.calls, (std::vector<std::string>{"start", "left down 12"}));
    EXPECT_TRUE(behavior.IsDragging(&window));
    // Every press redraws, whatever the behaviours say.
    EXPECT_TRUE(window.Imp()->GetFastRedrawTimer().IsRunning());
    EXPECT_EQ(GetFocus(), window.GetHandle());
    window.SetWorkflow(nullptr);
}

TEST_F(WindowInput, AutoCaptureFollowsTheHeldButtons)
{
    InputWindow window;
    ASSERT_TRUE(MakeChild(window, 0, 0, 100, 100));
    window.Show(true);
    window.SetAutoCapture(true);
    HWND handle = window.GetHandle();
    SendMessageA(handle, WM_LBUTTONDOWN, MK_LBUTTON, At(1, 1));
    // The key state names both buttons, but the count goes up by one for each press.
    SendMessageA(handle, WM_RBUTTONDOWN, MK_LBUTTON | MK_RBUTTON, At(1, 1));
    EXPECT_EQ(window.Imp()->GetCaptureCount(), 2);
    EXPECT_EQ(GetCapture(), handle);
    SendMessageA(handle, WM_LBUTTONUP, MK_RBUTTON, At(1, 1));
    EXPECT_EQ(window.Imp()->GetCaptureCount(), 1);
    // The left button is up, but the right one still holds the capture; it ends when the count is
    // back at 0.
    EXPECT_EQ(GetCapture(), handle);
    SendMessageA(handle, WM_RBUTTONUP, 0, At(1, 1));
    EXPECT_EQ(window.Imp()->GetCaptureCount(), 0);
    EXPECT_EQ(GetCapture(), nullptr);

    window.ReleaseCapture();
    // The count is not held at zero. An unmatched release takes it to -1, and the next SetCapture
    // brings it to 0 and captures the mouse all the same.
    EXPECT_EQ(window.Imp()->GetCaptureCount(), -1);
    window.SetCapture();
    EXPECT_EQ(window.Imp()->GetCaptureCount(), 0);
    EXPECT_EQ(GetCapture(), handle);
}

TEST_F(WindowInput, KeysTrackShiftAndControlAndHaveNavigationCodes)
{
    DragBehavior behavior;
    InputWindow window;
    ASSERT_TRUE(MakeChild(window, 0, 0, 100, 100));
    window.AddBehavior(&behavior);
    HWND handle = window.GetHandle();
    // A key message carries no key state, so the window keeps its own from the downs and ups:
    // Shift adds 2 and Control adds 1, which gives the mask 3 for 'A'.
    SendMessageA(handle, WM_KEYDOWN, VK_SHIFT, 0);
    SendMessageA(handle, WM_KEYDOWN, VK_CONTROL, 0);
    SendMessageA(handle, WM_KEYDOWN, 'A', 0);
    EXPECT_EQ(behavior.calls.back(), "key 65 mask 3");
    SendMessageA(handle, WM_KEYUP, VK_SHIFT, 0);
    // Releasing Shift takes its 2 out of the 3 and leaves Control's 1.
    EXPECT_EQ(window.GetKeyMask(), 1);
    EXPECT_TRUE(window.IsKeyMaskSet(1));
    EXPECT_FALSE(window.IsKeyMaskSet(2));

    // Shift turns Tab's 2 into 3. Left and Up share a code, as do Right and Down. A key without a
    // navigation code gives -1.
    const struct {
        int key;
        bool shift;
        int code;
    } codes[] = {{VK_TAB, false, 2}, {VK_TAB, true, 3}, {VK_RETURN, false, 0}, {VK_ESCAPE, false, 1},
                 {VK_PRIOR, false, 7}, {VK_NEXT, false, 8}, {VK_LEFT, false, 5}, {VK_UP, false, 5},
                 {VK_RIGHT, false, 4}, {VK_DOWN, false, 4}, {'A', false, -1}};
    for (const auto& entry : codes)
        EXPECT_EQ(BaseImp::NavigationCode(entry.key, entry.shift), entry.code) << entry.key;
}

TEST(MouseVelocity, AWeightedMeanOfTheNewestUnbrokenRun)
{
    // Times are in milliseconds, velocities in units per second: 10 units in 10 ms are 1000. The
    // newest step weighs 1 and the one before 0.7, so steps of 2000 and 1000 give 2700 / 1.7,
    // about 1588. A step of 60 ms breaks the run, one of 10 ms does not. A single sample has no
    // velocity. Two samples with the same time count as 1 ms apart, so 3 units give 3000 and there
    // is no division by zero.
    struct Case {
        std::vector<std::pair<uint32_t, float>> samples;
        float x;
    } cases[] = {
        {{{0, 0}, {10, 10}}, 1000.0f},
        {{{0, 0}, {10, 10}, {20, 30}}, (2000.0f + 1000.0f * 0.7f) / 1.7f},
        {{{0, 0}, {60, 10}}, 0.0f},
        {{{5, 0}}, 0.0f},
        {{{7, 0}, {7, 3}}, 3000.0f},
        // The run stops at a gap: the oldest sample does not count.
        {{{0, 500}, {100, 0}, {110, 10}}, 1000.0f},
    };
    for (const Case& entry : cases) {
        // A new window for each case has an empty queue. It is never created, as the samples are
        // pushed straight into the queue, oldest first.
        Tessarin::UI::Window window;
        auto* imp = dynamic_cast<BaseImp*>(window.GetBridge());
        for (const auto& [time, x] : entry.samples) {
            BaseImp::MouseQ::Sample sample;
            sample.time = time;
            sample.position = Tessarin::Tools::Vector2D<float>(x, 0.0f);
            imp->GetMouseQ().Push(sample);
        }
        EXPECT_NEAR(window.GetMouseVelocity().x, entry.x, 0.1f);
        // y stays 0 and no expected x is negative, so the speed equals the x component.
        EXPECT_NEAR(window.GetMouseSpeed(), entry.x, 0.1f);
    }
}

namespace {

// A workflow that writes down the key commands and shortcuts that reach it.
class KeyWorkflow : public LumivaneTest::TestWorkflow {
public:
    std::vector<int> kinds;
    std::vector<std::pair<int, int>> shortcuts;
    int OnFontSizeCommand(int kind) override
    {
        kinds.push_back(kind);
        return 1;
    }
    int OnKeyboardShortcut(int modifiers, int key) override
    {
        shortcuts.emplace_back(modifiers, key);
        return 1;
    }
};

// A window that takes every navigation code, as dialogs do, and shortcuts only when told.
class KeyWindow : public RecordingWindow {
public:
    bool shortcuts = false;
    bool AcceptsNavigationKey(int32_t) override { return true; }
    bool AcceptsKeyboardShortcut(int32_t, int32_t) override { return shortcuts; }
};

}  // namespace

TEST_F(WindowInput, NavigationCodesGoOnlyWhereTheWindowTakesThemAndShortcutsWhenAccepted)
{
    KeyWorkflow workflow;
    workflow.SetVisible(true);
    RecordingWindow plain;
    KeyWindow dialog;
    ASSERT_TRUE(MakeChild(plain, 0, 0, 50, 50));
    ASSERT_TRUE(MakeChild(dialog, 60, 0, 50, 50));
    // The plain window has the workflow behind it as well, so the empty list below comes from its
    // refusal of the code, not from a missing workflow.
    static_cast<BaseImp*>(plain.Imp())->SetWorkflow(&workflow);
    static_cast<BaseImp*>(dialog.Imp())->SetWorkflow(&workflow);
    dialog.SetWorkflow(&workflow);

    SendMessageA(plain.GetHandle(), WM_KEYDOWN, VK_PRIOR, 0);
    EXPECT_TRUE(workflow.kinds.empty());
    SendMessageA(dialog.GetHandle(), WM_KEYDOWN, VK_PRIOR, 0);
    // Page Up arrives as its navigation code, 7.
    EXPECT_EQ(workflow.kinds, std::vector<int>{7});
    EXPECT_TRUE(workflow.shortcuts.empty());

    dialog.shortcuts = true;
    // Control goes first, so that 'S' arrives with modifier 1.
    SendMessageA(dialog.GetHandle(), WM_KEYDOWN, VK_CONTROL, 0);
    SendMessageA(dialog.GetHandle(), WM_KEYDOWN, 'S', 0);
    // Looks at the last entry, so a shortcut call for the Control key itself would do no harm.
    EXPECT_EQ(workflow.shortcuts.back(), std::make_pair(1, static_cast<int>('S')));
    dialog.SetWorkflow(nullptr);
}

TEST_F(WindowInput, InjectedInputFindsTheWindowUnderThePointer)
{
    DragBehavior behavior;
    InputWindow window;
    ASSERT_TRUE(MakeChild(window, 20, 30, 100, 80));
    window.Show(true);
    window.AddBehavior(&behavior);
    window.hooks.clear();
    // Injected input takes screen positions. The window stands at (20, 30) in its parent, and the
    // hook has to get the client position (10, 12) back.
    const IWindow::Point at = window.ClientToScreen(IWindow::Point(10, 12));
    Platform::Testing::InjectMouseMove(POINT{at.x, at.y});
    Platform::Testing::InjectMouseButton(Platform::Testing::MouseButton::Left, true, POINT{at.x, at.y});
    // Injected events wait in the queue until this run dispatches them.
    Platform::Testing::RunUntilIdle();
    ASSERT_GE(window.hooks.size(), 2u);
    EXPECT_EQ(window.hooks.back(), "left down 10,12 16");
    EXPECT_EQ(behavior.calls.back(), "left down 10");
    Platform::Testing::InjectMouseButton(Platform::Testing::MouseButton::Left, false, POINT{at.x, at.y});
    Platform::Testing::RunUntilIdle();
    EXPECT_FALSE(behavior.IsDragging(&window));
}

namespace {

// A window whose owner fills the client area given to layouts, as screens do.
class LayoutColourImp : public WindowImp {
public:
    using WindowImp::WindowImp;
    LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_PAINT)
            return WindowImp::DefWindowProc(window, message, wParam, lParam);
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        // The window's own rectangle leaves out the docked toolbar, which the Win32 client
        // rectangle would include.
        const IWindow::Rectangle area = GetClientRectangle();
        RECT rect{area.GetX(), area.GetY(), area.GetRight(), area.GetBottom()};
        HBRUSH brush = CreateSolidBrush(RGB(10, 120, 220));
        FillRect(dc, &rect, brush);
        DeleteObject(brush);
        // BeginPaint and EndPaint mark the area as painted; without them WM_PAINT would keep
        // coming.
        EndPaint(window, &paint);
        return 0;
    }
};

class LayoutColourWindow : public RecordingWindow {
public:
    LayoutColourWindow()
    {
        // The base constructor has already attached a bridge. It is deleted and replaced here,
        // before the window has a handle that depends on it.
        delete GetBridge();
        SetBridge(new LayoutColourImp(this), true);
    }
};

}  // namespace

TEST_F(WindowInput, ALayoutPaintsBelowADockedToolbar)
{
    LayoutColourWindow window;
    ASSERT_TRUE(MakeChild(window, 0, 0, 200, 120));
    // CCS_NORESIZE keeps the given height of 28, so the toolbar covers rows 0 to 27.
    HWND toolbar = CreateWindowExA(0, "ToolbarWindow32", "", WS_CHILD | WS_VISIBLE | CCS_TOP | CCS_NORESIZE, 0, 0,
                                   200, 28, window.GetHandle(), nullptr, nullptr, nullptr);
    ASSERT_NE(toolbar, nullptr);
    window.Show(true);
    Platform::Testing::Image image = Platform::Testing::CaptureWindow(window.GetHandle());
    // Row 28 is the first below the toolbar and 119 the last of 120; row 27 must still show the
    // toolbar.
    EXPECT_EQ(image.At(100, 28), RGB(10, 120, 220));
    EXPECT_EQ(image.At(100, 119), RGB(10, 120, 220));
    EXPECT_NE(image.At(100, 27), RGB(10, 120, 220));
}
