/*
 * Checks where windows lie, who is active, focused or holding the capture, and how injected input
 * finds its window. A fixture builds one popup with two children of a class that records its
 * messages; tests act on them, let the message queue run until idle where input or another thread
 * is involved, and then compare the recorded order and parameters with the window state. Since the
 * recorder is shared, tests clear it after their own preparations so that only the step under test
 * is counted.
 */
#include "MessageRecorder.h"

#include "Platform/Testing.h"

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

using namespace PlatformTest;
using Platform::Testing::MouseButton;

namespace {

// The popup has no frame, so a child's screen position is its own plus 100. The left child covers
// (110, 110) up to (210, 160) and the right one (300, 110) up to (400, 160), both ends exclusive;
// the numbers in the tests come from these.
class PlatformGeometry : public testing::Test {
protected:
    void SetUp() override
    {
        Platform::Testing::ResetInput();
        m_top = CreateWindowExA(0, RecordingClass(CS_DBLCLKS), "top", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300,
                                nullptr, nullptr, nullptr, nullptr);
        m_left = Child(1, 10, 10, 100, 50);
        m_right = Child(2, 200, 10, 100, 50);
        // Creating and showing windows leaves messages of its own, which are run out and forgotten
        // before a test starts to count.
        Platform::Testing::RunUntilIdle();
        MessageRecorder::Instance().Clear();
    }
    void TearDown() override
    {
        // The children are destroyed along with their parent.
        DestroyWindow(m_top);
        Platform::Testing::RunUntilIdle();
    }

    HWND Child(int id, int x, int y, int width, int height)
    {
        // For a child window the menu argument carries its identifier, hence the cast from a
        // number.
        return CreateWindowExA(0, RecordingClass(CS_DBLCLKS), "child", WS_CHILD | WS_VISIBLE, x, y, width, height,
                               m_top, reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    }

    HWND m_top = nullptr;
    HWND m_left = nullptr;
    HWND m_right = nullptr;
};

}  // namespace

TEST_F(PlatformGeometry, MovingSendsPositionChangedAndSize)
{
    MoveWindow(m_left, 20, 30, 120, 60, TRUE);
    auto seen = MessageRecorder::Instance().Of({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE});
    // The move changes both position and size, so each of the four messages comes once. The checks
    // below fix the second and the fourth.
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_WINDOWPOSCHANGED));
    EXPECT_EQ(seen[3].message, static_cast<UINT>(WM_SIZE));
    EXPECT_EQ(LOWORD(static_cast<uintptr_t>(seen[3].lParam)), 120);
    EXPECT_EQ(HIWORD(static_cast<uintptr_t>(seen[3].lParam)), 60);
    RECT rect;
    GetWindowRect(m_left, &rect);
    EXPECT_EQ(rect.left, 120);  // the parent's client area starts at (100, 100): a popup has no frame
    EXPECT_EQ(rect.top, 130);
    POINT point{0, 0};
    ClientToScreen(m_left, &point);
    EXPECT_EQ(point.x, 120);
    // The same point taken back into the popup: 120 - 100 = 20, the x given to MoveWindow.
    ScreenToClient(m_top, &point);
    EXPECT_EQ(point.x, 20);
}

TEST_F(PlatformGeometry, FramesAndScrollBarsShrinkTheClientArea)
{
    HWND framed = CreateWindowExA(WS_EX_CLIENTEDGE, RecordingClass(), "", WS_OVERLAPPEDWINDOW | WS_VSCROLL, 0, 0,
                                  300, 200, nullptr, nullptr, nullptr, nullptr);
    RECT client, window;
    GetClientRect(framed, &client);
    GetWindowRect(framed, &window);
    // The client rectangle starts at (0, 0). Growing it by the same styles must give back the full
    // 300 by 200, with the scroll bar's width counted in.
    RECT adjusted = client;
    AdjustWindowRectEx(&adjusted, WS_OVERLAPPEDWINDOW | WS_VSCROLL, FALSE, WS_EX_CLIENTEDGE);
    EXPECT_EQ(adjusted.right - adjusted.left, 300);
    EXPECT_EQ(adjusted.bottom - adjusted.top, 200);
    // Strictly less, because the frame takes its share besides the scroll bar.
    EXPECT_LT(client.right, 300 - GetSystemMetrics(SM_CXVSCROLL));
    DestroyWindow(framed);
}

TEST_F(PlatformGeometry, ADeferredBatchAppliesOnceWithTheLastRectangle)
{
    HDWP batch = BeginDeferWindowPos(4);
    // The handle is taken anew from each call, since DeferWindowPos may answer a different one.
    batch = DeferWindowPos(batch, m_left, nullptr, 1, 1, 10, 10, SWP_NOZORDER);
    batch = DeferWindowPos(batch, m_left, nullptr, 2, 2, 20, 20, SWP_NOZORDER);
    batch = DeferWindowPos(batch, m_left, nullptr, 3, 4, 30, 40, SWP_NOZORDER);
    // The zeros are ignored because of the no-move and no-size flags: this entry only adds the
    // hiding, and the rectangle of the third one stands.
    batch = DeferWindowPos(batch, m_left, nullptr, 0, 0, 0, 0, SWP_NOZORDER | SWP_NOMOVE | SWP_NOSIZE | SWP_HIDEWINDOW);
    EXPECT_EQ(MessageRecorder::Instance().Of({WM_WINDOWPOSCHANGED}).size(), 0u);
    EXPECT_TRUE(EndDeferWindowPos(batch));
    auto changed = MessageRecorder::Instance().Of({WM_WINDOWPOSCHANGED});
    // Four entries for one window merge into a single change, so the first two rectangles are
    // never seen.
    ASSERT_EQ(changed.size(), 1u);
    RECT rect;
    GetWindowRect(m_left, &rect);
    // The third entry's x of 3 plus the parent's 100; its height of 40 is checked next.
    EXPECT_EQ(rect.left, 103);
    EXPECT_EQ(rect.bottom - rect.top, 40);
    EXPECT_FALSE(IsWindowVisible(m_left));
    EXPECT_FALSE(EndDeferWindowPos(batch)) << "a batch is used up by its end";
}

TEST_F(PlatformGeometry, FocusChangeSendsKillFocusBeforeSetFocus)
{
    SetFocus(m_left);
    // Drops the messages of the first focus change, which only set the scene.
    MessageRecorder::Instance().Clear();
    EXPECT_EQ(SetFocus(m_right), m_left);
    auto seen = MessageRecorder::Instance().Of({WM_KILLFOCUS, WM_SETFOCUS});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_KILLFOCUS));
    EXPECT_EQ(seen[0].window, m_left);
    // The window losing the focus is told which one gets it.
    EXPECT_EQ(seen[0].wParam, reinterpret_cast<WPARAM>(m_right));
    EXPECT_EQ(seen[1].window, m_right);
    EXPECT_EQ(GetFocus(), m_right);
    // The focus is on a child, but activation belongs to its top-level window.
    EXPECT_EQ(GetActiveWindow(), m_top);
}

TEST_F(PlatformGeometry, ActivationSendsNonClientActivateToOldAndNew)
{
    HWND other = CreateWindowExA(0, RecordingClass(), "", WS_POPUP | WS_VISIBLE, 0, 0, 50, 50, nullptr, nullptr,
                                 nullptr, nullptr);
    // Creating a visible popup can activate it, so the starting point is set explicitly; otherwise
    // the next call might change nothing.
    SetActiveWindow(m_top);
    MessageRecorder::Instance().Clear();
    SetActiveWindow(other);
    auto seen = MessageRecorder::Instance().Of({WM_NCACTIVATE});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].window, m_top);
    EXPECT_EQ(seen[0].wParam, static_cast<WPARAM>(FALSE));
    EXPECT_EQ(seen[1].window, other);
    EXPECT_EQ(seen[1].wParam, static_cast<WPARAM>(TRUE));
    DestroyWindow(other);
}

// A box or menu that the window owns ends (destroyed or hidden) while it is active: its owner is active again,
// its focus back on the child that had it; a disabled owner is not activated.
TEST_F(PlatformGeometry, AnOwnedWindowThatEndsGivesTheActivationAndTheFocusBackToItsOwner)
{
    struct Ending {
        const char* name;
        bool destroy;
        bool ownerEnabled;
    };
    for (const Ending ending : {Ending{"destroyed", true, true}, Ending{"hidden", false, true},
                                Ending{"destroyed, owner disabled", true, false}}) {
        SCOPED_TRACE(ending.name);
        // Repeated in each round, as the round with the disabled owner ends with nothing focused.
        SetFocus(m_right);
        HWND box = CreateWindowExA(0, RecordingClass(), "box", WS_POPUP | WS_CAPTION | WS_VISIBLE, 150, 150, 100, 60,
                                   m_top, nullptr, nullptr, nullptr);
        // Showing the new box takes the activation from the owner; without that there would be
        // nothing to give back.
        ASSERT_EQ(GetActiveWindow(), box);
        EnableWindow(m_top, ending.ownerEnabled ? TRUE : FALSE);
        if (ending.destroy)
            DestroyWindow(box);
        else
            ShowWindow(box, SW_HIDE);
        // With its owner disabled the activation goes nowhere, and so the focus is empty as well.
        EXPECT_EQ(GetActiveWindow(), ending.ownerEnabled ? m_top : nullptr);
        EXPECT_EQ(GetFocus(), ending.ownerEnabled ? m_right : nullptr);
        // The next round and the teardown need the owner enabled again.
        EnableWindow(m_top, TRUE);
        // The hidden box still exists, while the destroyed ones are already gone.
        if (IsWindow(box))
            DestroyWindow(box);
    }
}

TEST_F(PlatformGeometry, CaptureChangeTellsTheWindowThatLostIt)
{
    SetCapture(m_left);
    EXPECT_EQ(SetCapture(m_right), m_left);
    ReleaseCapture();
    auto seen = MessageRecorder::Instance().Of({WM_CAPTURECHANGED});
    // One message for the handover and one for the release. The first names the new holder in its
    // lParam.
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].window, m_left);
    EXPECT_EQ(seen[0].lParam, reinterpret_cast<LPARAM>(m_right));
    EXPECT_EQ(seen[1].window, m_right);
    EXPECT_EQ(GetCapture(), nullptr);
}

TEST_F(PlatformGeometry, ShowingSendsShowWindowAndHidingFollowsTheParent)
{
    ShowWindow(m_left, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(m_left));
    ShowWindow(m_left, SW_SHOWNA);
    auto shown = MessageRecorder::Instance().Of({WM_SHOWWINDOW});
    ASSERT_EQ(shown.size(), 2u);
    // The wParam tells the direction: 0 for the hide, 1 for the show.
    EXPECT_EQ(shown[0].wParam, 0u);
    EXPECT_EQ(shown[1].wParam, 1u);
    ShowWindow(m_top, SW_HIDE);
    EXPECT_FALSE(IsWindowVisible(m_left)) << "a child is visible only while its parent is";
    // The child's own style bit survives the hiding of its parent; IsWindowVisible looks at the
    // ancestors too.
    EXPECT_TRUE(GetWindowLongA(m_left, GWL_STYLE) & WS_VISIBLE);
}

TEST_F(PlatformGeometry, AShowFromAnotherThreadIsMadeWhenTheWindowsThreadNextLooksAtItsMessages)
{
    // The join makes sure that the request has been made before the next check, so a window still
    // visible means it is waiting and not that the other thread is late.
    std::thread([this] { EXPECT_TRUE(ShowWindowAsync(m_left, SW_HIDE)); }).join();
    EXPECT_TRUE(IsWindowVisible(m_left)) << "nothing changes before this thread looks at its messages";
    Platform::Testing::RunUntilIdle();
    EXPECT_FALSE(IsWindowVisible(m_left));
    EXPECT_EQ(MessageRecorder::Instance().Of({WM_SHOWWINDOW}).size(), 1u);

    // On the window's own thread it is made at once; a window that is gone is refused.
    EXPECT_TRUE(ShowWindowAsync(m_left, SW_SHOWNA));
    EXPECT_TRUE(IsWindowVisible(m_left));
    EXPECT_FALSE(ShowWindowAsync(reinterpret_cast<HWND>(static_cast<intptr_t>(0x7ff0)), SW_HIDE));
}

TEST_F(PlatformGeometry, ClicksReachTheChildUnderThePointOrTheCapture)
{
    Platform::Testing::InjectClick({100 + 250, 100 + 30});
    Platform::Testing::RunUntilIdle();
    auto downs = MessageRecorder::Instance().Of({WM_LBUTTONDOWN, WM_LBUTTONUP});
    ASSERT_EQ(downs.size(), 2u);
    EXPECT_EQ(downs[0].window, m_right);
    // The click is at (350, 130) on the screen and the right child starts at (300, 110), which
    // leaves (50, 20).
    EXPECT_EQ(GET_X_LPARAM(downs[0].lParam), 50);
    EXPECT_EQ(GET_Y_LPARAM(downs[0].lParam), 20);
    EXPECT_EQ(downs[0].wParam & MK_LBUTTON, MK_LBUTTON);
    EXPECT_EQ(GetActiveWindow(), m_top) << "a press activates the top-level window";

    MessageRecorder::Instance().Clear();
    SetCapture(m_left);
    // The pointer stays over the right child, yet with the capture set all three messages must go
    // to the left one.
    Platform::Testing::InjectMouseMove({100 + 250, 100 + 30});
    Platform::Testing::InjectClick({100 + 250, 100 + 30}, MouseButton::Right);
    Platform::Testing::RunUntilIdle();
    auto captured = MessageRecorder::Instance().Of({WM_MOUSEMOVE, WM_RBUTTONDOWN, WM_RBUTTONUP});
    ASSERT_EQ(captured.size(), 3u);
    for (const Recorded& entry : captured)
        EXPECT_EQ(entry.window, m_left);
    // Coordinates count from the window that gets the message: 350 - 110 = 240, well outside its
    // width of 100.
    EXPECT_EQ(GET_X_LPARAM(captured[1].lParam), 240);
    ReleaseCapture();

    MessageRecorder::Instance().Clear();
    EnableWindow(m_right, FALSE);
    Platform::Testing::InjectClick({100 + 250, 100 + 30});
    Platform::Testing::RunUntilIdle();
    auto disabled = MessageRecorder::Instance().Of({WM_LBUTTONDOWN});
    ASSERT_EQ(disabled.size(), 1u);
    EXPECT_EQ(disabled[0].window, m_top) << "a disabled child leaves the click to its parent";
}

// A click on a button, and the pointer off to another window before the button has handled the release: the move
// is aimed at the button, which still holds the capture, so the window now under the pointer hears of it only when
// the capture goes. The button's click still counts.
TEST_F(PlatformGeometry, TheWindowUnderThePointerHearsOfAMoveTheCaptureTookOnceTheCaptureGoes)
{
    HWND button = CreateWindowExA(0, "BUTTON", "press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 100, 100, 30,
                                  m_top, reinterpret_cast<HMENU>(static_cast<intptr_t>(3)), nullptr, nullptr);
    // The button covers (110, 200) up to (210, 230) on the screen, so (140, 210) is inside it.
    const POINT onButton{100 + 40, 100 + 110};
    Platform::Testing::InjectMouseMove(onButton);
    Platform::Testing::InjectMouseButton(MouseButton::Left, true, onButton);
    Platform::Testing::RunUntilIdle();
    ASSERT_EQ(GetCapture(), button);
    MessageRecorder::Instance().Clear();
    // The release and the move are both queued before either is handled. Running the queue between
    // them would free the capture first, and the move would go straight to the window under the
    // pointer.
    Platform::Testing::InjectMouseButton(MouseButton::Left, false, onButton);
    Platform::Testing::InjectMouseMove({100 + 250, 100 + 30});
    Platform::Testing::RunUntilIdle();

    EXPECT_EQ(GetCapture(), nullptr);
    auto moves = MessageRecorder::Instance().Of({WM_MOUSEMOVE});
    ASSERT_EQ(moves.size(), 1u) << "the window under the pointer gets one move";
    EXPECT_EQ(moves[0].window, m_right);
    EXPECT_EQ(GET_X_LPARAM(moves[0].lParam), 50);
    EXPECT_EQ(GET_Y_LPARAM(moves[0].lParam), 20);
    EXPECT_EQ(moves[0].wParam & MK_LBUTTON, 0u) << "the button is up by then";
    auto clicked = MessageRecorder::Instance().Of({WM_COMMAND});
    ASSERT_EQ(clicked.size(), 1u);
    // The low word of WM_COMMAND is the identifier of the control, the 3 given at creation.
    EXPECT_EQ(LOWORD(clicked[0].wParam), 3);
    DestroyWindow(button);
}

TEST_F(PlatformGeometry, TwoQuickClicksOnADoubleClickClassGiveADoubleClick)
{
    POINT point{100 + 20, 100 + 20};
    // All three clicks are at one point and are queued together, so neither distance nor a pause
    // between them keeps them from pairing.
    Platform::Testing::InjectClick(point);
    Platform::Testing::InjectClick(point);
    Platform::Testing::InjectClick(point);
    Platform::Testing::RunUntilIdle();
    auto seen = MessageRecorder::Instance().Of({WM_LBUTTONDOWN, WM_LBUTTONDBLCLK});
    ASSERT_EQ(seen.size(), 3u);
    EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_LBUTTONDOWN));
    EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_LBUTTONDBLCLK));
    EXPECT_EQ(seen[2].message, static_cast<UINT>(WM_LBUTTONDOWN)) << "a third click starts a new pair";

    // This class lacks CS_DBLCLKS. The window starts at (100, 300) on the screen, so the clicks at
    // (110, 310) land inside it.
    HWND plain = CreateWindowExA(0, RecordingClass(), "", WS_CHILD | WS_VISIBLE, 0, 200, 50, 50, m_top, nullptr,
                                 nullptr, nullptr);
    MessageRecorder::Instance().Clear();
    Platform::Testing::InjectClick({110, 310});
    Platform::Testing::InjectClick({110, 310});
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(MessageRecorder::Instance().Count(plain, WM_LBUTTONDBLCLK), 0u);
    EXPECT_EQ(MessageRecorder::Instance().Count(plain, WM_LBUTTONDOWN), 2u);
}

TEST_F(PlatformGeometry, KeyStateFollowsTheKeyMessagesTheThreadTakes)
{
    SetFocus(m_left);
    Platform::Testing::InjectKey(VK_SHIFT, true);
    // A key that is down has the top bit set, which makes the SHORT negative. The asynchronous
    // state changes with the injection, the other only as the thread takes the key message.
    EXPECT_LT(GetAsyncKeyState(VK_SHIFT), 0);
    EXPECT_GE(GetKeyState(VK_SHIFT), 0) << "not yet taken from the queue";
    Platform::Testing::InjectKeyPress('A');
    Platform::Testing::RunUntilIdle();
    EXPECT_LT(GetKeyState(VK_SHIFT), 0);
    auto chars = MessageRecorder::Instance().Of({WM_CHAR});
    ASSERT_EQ(chars.size(), 1u);
    // The capital letter shows that the shift still held was taken into account for the character.
    EXPECT_EQ(chars[0].wParam, static_cast<WPARAM>('A'));
    EXPECT_EQ(chars[0].window, m_left);
    Platform::Testing::InjectKey(VK_SHIFT, false);
    Platform::Testing::RunUntilIdle();
    EXPECT_GE(GetKeyState(VK_SHIFT), 0);
}

TEST(PlatformSystem, HeadlessDesktopAndFixedColours)
{
    RECT work;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    // The work area is as large as the whole screen checked below: nothing is set aside for a task
    // bar.
    EXPECT_EQ(work.right - work.left, 1920);
    EXPECT_EQ(work.bottom - work.top, 1080);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1920);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 1080);
    EXPECT_NE(GetSysColor(COLOR_BTNFACE), GetSysColor(COLOR_BTNTEXT));
    EXPECT_EQ(GetSysColor(COLOR_WINDOW), RGB(255, 255, 255));
    // An index outside the table answers 0, which is also the value of black.
    EXPECT_EQ(GetSysColor(-1), 0u);
}
