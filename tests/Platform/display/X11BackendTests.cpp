/*
 * Checks the traffic between the platform's windows and the X server in both directions. In one, a
 * call such as MoveWindow is made and the result is read over the fixture's own connection; in the
 * other, the test plays the user or the window manager through that connection and looks for the
 * resulting messages in the MessageRecorder. Neither side answers at once, so nearly every result
 * is awaited with PumpUntil, and faked input has to be flushed or synced before a wait that makes
 * no X request itself. Tests whose window is destroyed along the way clear m_window, because
 * TearDown destroys whatever it still holds.
 */
#include "X11Support.h"

#include <X11/keysym.h>

#include <cstring>

using namespace PlatformDisplayTest;
using PlatformTest::MessageRecorder;

using X11Windows = XServerFixture;

TEST_F(X11Windows, TopLevelWindowsAppearWhereTheyAreWithTheirTitle)
{
    HWND window = MakeWindow("Lumivane placement", RECT{120, 80, 440, 320});
    ASSERT_NE(window, nullptr);
    Window shown = WaitForWindow("Lumivane placement");
    ASSERT_NE(shown, 0u);
    // Geometry gives root window coordinates with right and bottom as edges, so the rectangle 120,
    // 80, 440, 320 must come back as a size of 320 by 240.
    RECT geometry = Geometry(shown);
    EXPECT_EQ(geometry.left, 120);
    EXPECT_EQ(geometry.top, 80);
    EXPECT_EQ(geometry.right - geometry.left, 320);
    EXPECT_EQ(geometry.bottom - geometry.top, 240);

    SetWindowTextA(window, "Lumivane renamed");
    EXPECT_NE(WaitForWindow("Lumivane renamed"), 0u);

    MoveWindow(window, 200, 150, 300, 200, TRUE);
    // MoveWindow takes a width and a height: 200 + 300 gives the right edge 500, and 150 + 200 the
    // bottom edge 350.
    EXPECT_TRUE(PumpUntil([&] {
        RECT now = Geometry(shown);
        return now.left == 200 && now.top == 150 && now.right == 500 && now.bottom == 350;
    }));

    ShowWindow(window, SW_HIDE);
    EXPECT_TRUE(PumpUntil([&] { return !IsMapped(shown); }));
    DestroyWindow(window);
    m_window = nullptr;
    // The search uses the new title, the one the window had when it was destroyed.
    EXPECT_TRUE(PumpUntil([&] { return FindByName("Lumivane renamed") == 0; }));
}

TEST_F(X11Windows, ChangesMadeOnTheServerSideReachTheWindow)
{
    HWND window = MakeWindow("Lumivane resized", RECT{50, 60, 350, 260});
    Window shown = WaitForWindow("Lumivane resized");
    ASSERT_NE(shown, 0u);

    // A window manager (here: the test) resizes and moves the window.
    XMoveResizeWindow(m_x, shown, 70, 90, 400, 300);
    // GetWindowRect below does not touch m_x, so the request has to be pushed out here or the wait
    // would run to its end.
    XFlush(m_x);
    // Declared outside the wait so that a failure can print the last rectangle seen. The one
    // expected is 70 + 400 = 470 and 90 + 300 = 390.
    RECT rect{};
    EXPECT_TRUE(PumpUntil([&] {
        GetWindowRect(window, &rect);
        return rect.left == 70 && rect.top == 90 && rect.right == 470 && rect.bottom == 390;
    })) << rect.left << "," << rect.top << " " << rect.right << "," << rect.bottom;
    // The recorder is not cleared after creation, so the sizing messages from then count too, and
    // more than two are allowed.
    EXPECT_GE(MessageRecorder::Instance().Count(window, WM_SIZE), 2u);

    // Closing it from the window manager's side asks the window, which closes.
    SendWindowManagerClose(shown);
    // The count may be asked for after the window is gone, because the recorder keeps messages by
    // handle.
    EXPECT_TRUE(PumpUntil([&] { return MessageRecorder::Instance().Count(window, WM_CLOSE) == 1; }));
    EXPECT_FALSE(IsWindow(window));
    m_window = nullptr;
}

// A close from the window manager comes after the input that came before it: a click just before the close is
// the window's before the close is.
TEST_F(X11Windows, ACloseFollowsTheClickThatCameBeforeIt)
{
    HWND window = MakeWindow("Lumivane click then close", RECT{100, 100, 400, 300});
    Window shown = WaitForWindow("Lumivane click then close");
    ASSERT_NE(shown, 0u);
    // The point 200, 200 lies inside the window, which covers 100 to 400 across and 100 to 300
    // down.
    XTestFakeMotionEvent(m_x, DefaultScreen(m_x), 200, 200, CurrentTime);
    XTestFakeButtonEvent(m_x, Button1, True, CurrentTime);
    XTestFakeButtonEvent(m_x, Button1, False, CurrentTime);
    // Sent over the same connection as the click, so the server handles it after the button
    // events. That fixed order is what the test rests on.
    SendWindowManagerClose(shown);
    // The server has sent both before the window's thread looks at its events.
    XSync(m_x, False);
    auto& recorder = MessageRecorder::Instance();
    ASSERT_TRUE(PumpUntil([&] { return recorder.Count(window, WM_CLOSE) == 1; }));
    // Both kinds are fetched in one list, as two separate lists would not show which came first.
    // The size is asserted before the entries are indexed.
    const auto seen = recorder.Of({WM_LBUTTONUP, WM_CLOSE});
    ASSERT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_LBUTTONUP));
    EXPECT_EQ(seen[1].message, static_cast<UINT>(WM_CLOSE));
    m_window = nullptr;
}

TEST_F(X11Windows, PointerInputArrivesAsMouseMessages)
{
    // A pop-up without a border has its client area start at the window's corner, which makes the
    // expected coordinates simple: 130 - 100 = 30 and 145 - 100 = 45.
    HWND window = MakeWindow("Lumivane pointer", RECT{100, 100, 400, 300}, WS_POPUP | WS_VISIBLE);
    Window shown = WaitForWindow("Lumivane pointer");
    ASSERT_NE(shown, 0u);

    XTestFakeMotionEvent(m_x, DefaultScreen(m_x), 130, 145, CurrentTime);
    XTestFakeButtonEvent(m_x, Button1, True, CurrentTime);
    XTestFakeButtonEvent(m_x, Button1, False, CurrentTime);
    // X reports the wheel as buttons: a press of button 4 is one notch up, expected as a single
    // positive WHEEL_DELTA.
    XTestFakeButtonEvent(m_x, Button4, True, CurrentTime);
    XTestFakeButtonEvent(m_x, Button4, False, CurrentTime);
    XFlush(m_x);
    auto& recorder = MessageRecorder::Instance();
    // The wheel was sent last, so once it has arrived the press and release before it have been
    // recorded as well.
    ASSERT_TRUE(PumpUntil([&] { return recorder.Count(window, WM_MOUSEWHEEL) == 1; }));
    auto presses = recorder.Of({WM_LBUTTONDOWN, WM_LBUTTONUP});
    ASSERT_EQ(presses.size(), 2u);
    EXPECT_EQ(presses[0].message, WM_LBUTTONDOWN);
    EXPECT_EQ(GET_X_LPARAM(presses[0].lParam), 30) << "client coordinates of a borderless window";
    EXPECT_EQ(GET_Y_LPARAM(presses[0].lParam), 45);
    EXPECT_EQ(presses[1].message, WM_LBUTTONUP);
    auto wheel = recorder.Of({WM_MOUSEWHEEL});
    EXPECT_EQ(GET_WHEEL_DELTA_WPARAM(wheel[0].wParam), WHEEL_DELTA);

    // While the window has the capture, the pointer is grabbed: a press outside still comes to it.
    SetCapture(window);
    // Gives the backend a chance to act on the capture before the outside press is made; a press
    // that came before the grab would go elsewhere.
    Platform::Testing::RunUntilIdle();
    XSync(m_x, False);
    // Outside the window, whose far corner is 400, 300. Client coordinates still count from its
    // own corner, so 600, 500 becomes 500, 400.
    XTestFakeMotionEvent(m_x, DefaultScreen(m_x), 600, 500, CurrentTime);
    XTestFakeButtonEvent(m_x, Button3, True, CurrentTime);
    XTestFakeButtonEvent(m_x, Button3, False, CurrentTime);
    XFlush(m_x);
    ASSERT_TRUE(PumpUntil([&] { return recorder.Count(window, WM_RBUTTONUP) == 1; }));
    auto outside = recorder.Of({WM_RBUTTONDOWN});
    ASSERT_EQ(outside.size(), 1u);
    EXPECT_EQ(GET_X_LPARAM(outside[0].lParam), 500);
    EXPECT_EQ(GET_Y_LPARAM(outside[0].lParam), 400);
    ReleaseCapture();
}

// The pointer leaves a pressed button as the button is let go, both before the button has handled the release: the
// move goes to the button, which still holds the capture, and the window under the pointer hears of it when the
// capture ends.
TEST_F(X11Windows, AMoveMadeAsAPressedButtonIsLetGoReachesTheWindowUnderThePointer)
{
    HWND window = MakeWindow("Lumivane capture", RECT{100, 100, 400, 300}, WS_POPUP | WS_VISIBLE);
    HWND button = CreateWindowExA(0, "BUTTON", "press", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10, 100, 30, window,
                                  reinterpret_cast<HMENU>(static_cast<intptr_t>(7)), nullptr, nullptr);
    ASSERT_NE(WaitForWindow("Lumivane capture"), 0u);
    // The button covers 110 to 210 across and 110 to 140 down on the screen, so 140, 125 is inside
    // it.
    XTestFakeMotionEvent(m_x, DefaultScreen(m_x), 140, 125, CurrentTime);
    XTestFakeButtonEvent(m_x, Button1, True, CurrentTime);
    XFlush(m_x);
    // The button holding the capture shows that it has handled the press; only then does the
    // release start the case under test.
    ASSERT_TRUE(PumpUntil([&] { return GetCapture() == button; }));
    auto& recorder = MessageRecorder::Instance();
    // Moves recorded on the way to the button would otherwise end the wait below at once.
    recorder.Clear();

    XTestFakeButtonEvent(m_x, Button1, False, CurrentTime);
    XTestFakeMotionEvent(m_x, DefaultScreen(m_x), 300, 250, CurrentTime);
    // Waits until the server has processed both the release and the move, so they are already made
    // when the window's thread next looks.
    XSync(m_x, False);
    ASSERT_TRUE(PumpUntil([&] { return recorder.Count(window, WM_MOUSEMOVE) > 0; }))
        << "the window under the pointer never hears where it rests";
    // The last move is the one that counts: 300, 250 on the screen is 200, 150 in the window,
    // beyond the button's edges.
    auto moves = recorder.Of({WM_MOUSEMOVE});
    EXPECT_EQ(GET_X_LPARAM(moves.back().lParam), 200);
    EXPECT_EQ(GET_Y_LPARAM(moves.back().lParam), 150);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(recorder.Count(window, WM_COMMAND), 1u) << "the button's click counts";
}

TEST_F(X11Windows, KeysArriveWithTheirVirtualKeyCodes)
{
    HWND window = MakeWindow("Lumivane keys", RECT{100, 100, 400, 300});
    Window shown = WaitForWindow("Lumivane keys");
    ASSERT_NE(shown, 0u);
    // Focus is set on both sides: SetFocus chooses the window within the program, and
    // XSetInputFocus makes the server send key events to it.
    SetFocus(window);
    XSetInputFocus(m_x, shown, RevertToParent, CurrentTime);

    struct Key {
        KeySym symbol;
        int virtualKey;
    };
    // The letter is expected as 'A' since virtual key codes have no case, the left Shift as the
    // general VK_SHIFT, and F5 as VK_F1 + 4 because the function keys are numbered in a row. The
    // keypad's End has its own keysym but shares VK_END.
    const Key keys[] = {{XK_a, 'A'},           {XK_7, '7'},          {XK_Return, VK_RETURN},
                        {XK_Escape, VK_ESCAPE}, {XK_F5, VK_F1 + 4},  {XK_Left, VK_LEFT},
                        {XK_Shift_L, VK_SHIFT}, {XK_Delete, VK_DELETE}, {XK_comma, VK_OEM_COMMA},
                        {XK_KP_End, VK_END}};
    // Each key is let go before the next goes down, so Shift does not affect the keys after it.
    for (const Key& key : keys) {
        FakeKey(key.symbol, true);
        FakeKey(key.symbol, false);
    }
    auto& recorder = MessageRecorder::Instance();
    // Waiting for as many releases as there are keys means that every press has come in too, and
    // the two lists can be compared by index.
    ASSERT_TRUE(PumpUntil([&] { return recorder.Of({WM_KEYUP}).size() == std::size(keys); }));
    auto downs = recorder.Of({WM_KEYDOWN});
    ASSERT_EQ(downs.size(), std::size(keys));
    for (size_t i = 0; i < downs.size(); ++i) {
        EXPECT_EQ(downs[i].window, window);
        EXPECT_EQ(downs[i].wParam, static_cast<WPARAM>(keys[i].virtualKey)) << "key " << i;
    }
    // Typing goes on to characters as TranslateMessage makes them.
    auto characters = recorder.Of({WM_CHAR});
    // The first key was typed without Shift, so its character is a small 'a' although its key code
    // was 'A'.
    ASSERT_FALSE(characters.empty());
    EXPECT_EQ(characters[0].wParam, static_cast<WPARAM>('a'));
}

TEST_F(X11Windows, LayeredWindowsGetTheVisualWithAlpha)
{
    m_window = CreateWindowExA(WS_EX_LAYERED, PlatformTest::RecordingClass(), "Lumivane layered",
                               WS_POPUP | WS_VISIBLE, 10, 10, 64, 64, nullptr, nullptr, nullptr, nullptr);
    Window layered = WaitForWindow("Lumivane layered");
    ASSERT_NE(layered, 0u);
    XWindowAttributes attributes{};
    ASSERT_TRUE(XGetWindowAttributes(m_x, layered, &attributes));
    // Depth 32 is 24 bits of colour and 8 of alpha; an ordinary window of depth 24 has no room for
    // the alpha.
    EXPECT_EQ(attributes.depth, 32);
}

TEST_F(X11Windows, PopupsAndOwnedWindowsTellTheWindowManager)
{
    // The main window is the owner of the other two and stays in m_window for TearDown, while the
    // test destroys the dialog and the pop-up itself.
    HWND main = MakeWindow("Lumivane main", RECT{10, 10, 310, 210});
    HWND dialog = CreateWindowExA(0, PlatformTest::RecordingClass(), "Lumivane dialog",
                                  WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 40, 40, 200, 100, main, nullptr,
                                  nullptr, nullptr);
    HWND popup = CreateWindowExA(0, PlatformTest::RecordingClass(), "Lumivane list", WS_POPUP | WS_BORDER | WS_VISIBLE,
                                 60, 60, 80, 120, main, nullptr, nullptr, nullptr);
    Window mainShown = WaitForWindow("Lumivane main");
    Window dialogShown = WaitForWindow("Lumivane dialog");
    Window popupShown = WaitForWindow("Lumivane list");
    ASSERT_TRUE(mainShown && dialogShown && popupShown);

    // A window with override_redirect set is mapped and placed without the window manager stepping
    // in.
    auto overrideRedirect = [&](Window window) {
        XWindowAttributes attributes{};
        XGetWindowAttributes(m_x, window, &attributes);
        return attributes.override_redirect != 0;
    };
    EXPECT_FALSE(overrideRedirect(mainShown));
    EXPECT_FALSE(overrideRedirect(dialogShown));
    EXPECT_TRUE(overrideRedirect(popupShown)) << "a caption-less pop-up is placed without the window manager";
    // The hint may reach the server after the window is mapped.
    Window owner = 0;
    EXPECT_TRUE(PumpUntil([&] { return XGetTransientForHint(m_x, dialogShown, &owner) && owner == mainShown; }));
    // Repeats the wait's condition so that a failure prints both window ids.
    EXPECT_EQ(owner, mainShown);
    DestroyWindow(popup);
    DestroyWindow(dialog);
}
