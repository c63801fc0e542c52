/*
 * Sends synthetic X pointer input to a toolbar button and a menu bar item and checks that each
 * click arrives at the window's workflow as a command. MakeCommandWindow ties a native window to
 * the RecordingWindow and gives it the workflow; the test then adds the menu and the toolbar and
 * waits until the window is on the server before it clicks. The log passed to the workflow is the
 * shared state: PumpUntil runs the messages while its condition reads the log.
 */
#include "CommandFixture.h"
#include "X11Support.h"

#include "UI/ToolbarItems.h"

using namespace PlatformDisplayTest;
using namespace UITest;

namespace {

// A top-level library window with a workflow, on the X server.
bool MakeCommandWindow(RecordingWindow& window, RoutingWorkflow& workflow, const char* title, RECT rect)
{
    if (!WindowImp::RegisterWindowClass())
        return false;
    // The imp travels as the creation parameter; the check below makes sure that the wrapper took
    // over this very handle.
    HWND handle = CreateWindowExA(0, WindowImp::kClassName, title, WS_POPUP | WS_VISIBLE, rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr,
                                  static_cast<BaseImp*>(window.Imp()));
    if (handle == nullptr || window.GetHandle() != handle)
        return false;
    static_cast<BaseImp*>(window.Imp())->SetWorkflow(&workflow);
    return true;
}

}  // namespace

using X11CommandWindows = XServerFixture;

TEST_F(X11CommandWindows, ClicksOnAToolbarButtonAndAMenuBarItemSubmitTheirCommands)
{
    std::vector<std::string> log;
    RoutingWorkflow workflow("window", &log);
    RecordingWindow window;
    ASSERT_TRUE(MakeCommandWindow(window, workflow, "Lumivane commands", RECT{120, 110, 420, 330}));
    Menu menu;
    menu.AddCommand(0, Command_RoutingTest::Alpha());
    window.SetMenu(&menu);
    Tessarin::UI::ToolbarItems items;
    items.AddCommand(Command_RoutingTest::Beta());
    window.SetToolbar(items);
    HWND toolbar = window.Imp()->GetCommandCenter().toolbarHooks[0].toolbarWindow;
    ASSERT_NE(toolbar, nullptr);
    ASSERT_NE(WaitForWindow("Lumivane commands"), 0u);

    RECT button{};
    ASSERT_TRUE(SendMessageA(toolbar, TB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&button)));
    // TB_GETITEMRECT answers in the toolbar's client coordinates, while XTest wants screen
    // coordinates, so the centre is converted before use.
    POINT centre{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    ClientToScreen(toolbar, &centre);
    XTestFakeMotionEvent(m_x, DefaultScreen(m_x), centre.x, centre.y, CurrentTime);
    XTestFakeButtonEvent(m_x, Button1, True, CurrentTime);
    XTestFakeButtonEvent(m_x, Button1, False, CurrentTime);
    XFlush(m_x);
    auto ran = [&](const std::string& name) {
        // The count must be exactly one, so a command already logged twice does not pass.
        return std::count(log.begin(), log.end(), "window on Command_RoutingTest::" + name) == 1;
    };
    EXPECT_TRUE(PumpUntil([&] { return ran("Beta"); }));

    // The bar lies above the client area, its first item at the left.
    POINT client{0, 0};
    ClientToScreen(window.GetHandle(), &client);
    // Half a menu height above the client origin is the middle of the bar. With the origin at
    // (120, 130) and a bar 20 high, the click goes to (128, 120).
    XTestFakeMotionEvent(m_x, DefaultScreen(m_x), client.x + 8, client.y - GetSystemMetrics(SM_CYMENU) / 2,
                         CurrentTime);
    XTestFakeButtonEvent(m_x, Button1, True, CurrentTime);
    XTestFakeButtonEvent(m_x, Button1, False, CurrentTime);
    XFlush(m_x);
    EXPECT_TRUE(PumpUntil([&] { return ran("Alpha"); }));
    DestroyWindow(window.GetHandle());
}
