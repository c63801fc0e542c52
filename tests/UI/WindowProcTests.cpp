/*
 * Checks how native windows, their messages and the library's window objects stay in step. Most
 * tests make child windows under a plain host, send them messages and compare which hooks ran,
 * whether the handle still exists and whether the object still holds it. These can differ:
 * Destroy() makes the object let go of a native window that lives on, while an accepted close
 * destroys it. Other tests cover centring, class registration and a main window whose close is
 * decided by the application object.
 */
#include "WindowFixture.h"

#include "App/IWindow.h"
#include "Workflow/SelectionContext.h"

using namespace UITest;

using WindowProcedure = WindowTest;

TEST_F(WindowProcedure, CreationRegistersAndDestructionUnregisters)
{
    RecordingWindow window;
    ASSERT_TRUE(MakeChild(window, 10, 10, 100, 80));
    HWND handle = window.GetHandle();
    ASSERT_NE(handle, nullptr);
    EXPECT_EQ(Registry::FindBaseImp(handle), static_cast<BaseImp*>(window.Imp()));
    EXPECT_EQ(BaseImp::FromHandle(handle), window.Imp());
    // Creation alone does not show the window, so OnShow is not among the hooks.
    EXPECT_EQ(window.hooks, std::vector<std::string>{"OnCreate"});
    // 96 dots per inch headless: the normal font.
    EXPECT_EQ(window.Imp()->GetFontScale(), 0.0f);
    EXPECT_NE(window.Imp()->GetWindowFont(), nullptr);
    EXPECT_FALSE(IsWindowVisible(handle));
    EXPECT_EQ(GetParent(handle), m_host);

    window.Destroy();
    EXPECT_EQ(window.GetHandle(), nullptr);
    EXPECT_EQ(Registry::FindBaseImp(handle), nullptr);
    EXPECT_EQ(window.Count("OnDestroy"), 1);
    // Detached, not destroyed: the native window stays with its parent, and a new one can be made.
    EXPECT_TRUE(IsWindow(handle));
    // The handle now answers as the default procedure does.
    EXPECT_EQ(DefWindowProcA(handle, WM_NULL, 0, 0), SendMessageA(handle, WM_NULL, 0, 0));
    ASSERT_TRUE(MakeChild(window, 10, 10, 100, 80));
    // The first native window is still alive, so its handle cannot have been given out again.
    EXPECT_NE(window.GetHandle(), handle);
}

TEST_F(WindowProcedure, ARefusedCloseKeepsTheWindow)
{
    RecordingWindow window;
    ASSERT_TRUE(MakeChild(window, 0, 0, 40, 40));
    HWND handle = window.GetHandle();
    window.mayClose = false;
    // The refusal must stop the message here: the default procedure would answer WM_CLOSE by
    // destroying the window.
    EXPECT_EQ(SendMessageA(handle, WM_CLOSE, 0, 0), 0);
    EXPECT_TRUE(IsWindow(handle));
    EXPECT_EQ(window.GetHandle(), handle);

    window.mayClose = true;
    window.Close();
    // The test does not count on Close() having finished when it returns, so it pumps until the
    // handle is gone.
    LumivaneTest::PumpMessagesUntil([&] { return !IsWindow(handle); });
    EXPECT_FALSE(IsWindow(handle));
    EXPECT_EQ(window.GetHandle(), nullptr);
    // One refused and one accepted close; only the second led to OnDestroy.
    EXPECT_EQ(window.Count("OnClose"), 2);
    EXPECT_EQ(window.Count("OnDestroy"), 1);
}

TEST_F(WindowProcedure, DetachingAWindowClosesItsChildren)
{
    RecordingWindow parent, child;
    ASSERT_TRUE(MakeChild(parent, 0, 0, 200, 200));
    ASSERT_TRUE(MakeChild(child, 10, 10, 50, 50, &parent));
    HWND parentHandle = parent.GetHandle();
    HWND childHandle = child.GetHandle();
    parent.Destroy();
    // Only the parent was told to go, yet the child got a full close with its hook and lost its
    // native window, while the parent's own stays.
    EXPECT_EQ(child.Count("OnClose"), 1);
    EXPECT_FALSE(IsWindow(childHandle));
    EXPECT_EQ(child.GetHandle(), nullptr);
    EXPECT_TRUE(IsWindow(parentHandle));

    // Closing destroys the window and its children with it.
    RecordingWindow other, inner;
    ASSERT_TRUE(MakeChild(other, 0, 0, 200, 200));
    ASSERT_TRUE(MakeChild(inner, 10, 10, 50, 50, &other));
    HWND innerHandle = inner.GetHandle();
    SendMessageA(other.GetHandle(), WM_CLOSE, 0, 0);
    EXPECT_FALSE(IsWindow(innerHandle));
    EXPECT_EQ(inner.GetHandle(), nullptr);
    EXPECT_EQ(other.GetHandle(), nullptr);
}

TEST_F(WindowProcedure, ShowingReachesEveryChildAndSwitchesTheListeners)
{
    RecordingWindow parent, child, grandchild;
    ASSERT_TRUE(MakeChild(parent, 0, 0, 200, 200));
    ASSERT_TRUE(MakeChild(child, 10, 10, 100, 100, &parent));
    ASSERT_TRUE(MakeChild(grandchild, 10, 10, 50, 50, &child));
    parent.Show(true);
    EXPECT_EQ(parent.Count("OnShow"), 1);
    EXPECT_EQ(child.Count("OnShow"), 1);
    EXPECT_EQ(grandchild.Count("OnShow"), 1);
    // The cast picks the base whose state is meant, as the window has two listener bases with an
    // IsEnabled() of their own. Both are switched off when the window is hidden.
    EXPECT_TRUE(static_cast<Tessarin::Workflow::SelectionContextListener&>(grandchild).IsEnabled());
    parent.Show(false);
    EXPECT_EQ(grandchild.Count("OnHide"), 1);
    EXPECT_FALSE(static_cast<Tessarin::Workflow::SelectionContextListener&>(grandchild).IsEnabled());
    EXPECT_FALSE(static_cast<Tessarin::Workflow::DataContextListener&>(grandchild).IsEnabled());
}

TEST_F(WindowProcedure, ASecondCreateClosesTheOldWindowAndKeepsTheNewOne)
{
    RecordingWindow window;
    ASSERT_TRUE(MakeChild(window, 0, 0, 40, 40));
    HWND old = window.GetHandle();
    ASSERT_TRUE(MakeChild(window, 0, 0, 40, 40));
    HWND replacement = window.GetHandle();
    EXPECT_NE(replacement, old);
    MSG posted{};
    // The old window's close is posted, not sent. Peeking without removing leaves the message in
    // the queue for the pump below.
    ASSERT_TRUE(PeekMessageA(&posted, old, WM_CLOSE, WM_CLOSE, PM_NOREMOVE));
    // Already unregistered when the posted close arrives, so the default procedure destroys the
    // old window and the object's hooks stay out of it. That is why OnDestroy is still at 0 in the
    // end.
    EXPECT_EQ(Registry::FindBaseImp(old), nullptr);
    LumivaneTest::PumpMessagesUntil([&] { return !IsWindow(old); });
    EXPECT_FALSE(IsWindow(old));
    EXPECT_TRUE(IsWindow(replacement));
    EXPECT_EQ(window.GetHandle(), replacement);
    EXPECT_EQ(window.Count("OnDestroy"), 0);
}

TEST_F(WindowProcedure, MessagesOfForeignAndDeadHandlesGoToTheDefault)
{
    // Four is the length of the host's title, "Host", which the default procedure reports.
    EXPECT_EQ(Tessarin::UI::WindowProc(m_host, WM_GETTEXTLENGTH, 0, 0), 4);
    EXPECT_EQ(Tessarin::UI::WindowProc(nullptr, WM_CLOSE, 0, 0), 0);
    RecordingWindow window;
    ASSERT_TRUE(MakeChild(window, 0, 0, 40, 40));
    HWND handle = window.GetHandle();
    SendMessageA(handle, WM_CLOSE, 0, 0);
    // The handle is dead by now. Calling the procedure directly must give 0 and reach no hook, so
    // OnClose stays at the one call from the real close.
    EXPECT_EQ(Tessarin::UI::WindowProc(handle, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(Tessarin::UI::WindowProc(handle, WM_SHOWWINDOW, 1, 0), 0);
    EXPECT_EQ(window.Count("OnClose"), 1);
}

TEST_F(WindowProcedure, CenteringOverAReferenceInsideTheWorkArea)
{
    RECT work{};
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    HWND window = CreateWindowExA(0, "UITestHost", "Centred", WS_POPUP, 0, 0, 300, 200, nullptr, nullptr, nullptr,
                                  nullptr);
    HWND reference = CreateWindowExA(0, "UITestHost", "Reference", WS_POPUP, work.left, work.top, 1000, 800,
                                     nullptr, nullptr, nullptr, nullptr);
    // The reference is 1000 by 800 and the window 300 by 200, so the offsets are (1000 - 300) / 2
    // = 350 and (800 - 200) / 2 = 300.
    BaseImp::CenterWindow(window, reference);
    RECT placed{};
    GetWindowRect(window, &placed);
    EXPECT_EQ(placed.left, work.left + 350);
    EXPECT_EQ(placed.top, work.top + 300);
    EXPECT_EQ(placed.right - placed.left, 300);

    // A reference centred right of the work area: the window ends at the area's right edge.
    SetWindowPos(reference, nullptr, work.right - 100, work.top, 400, 200, SWP_NOZORDER);
    // The reference's middle lies 100 to the right of the work area's edge, so the window would
    // reach 250 beyond it and is moved back. Both are 200 high, so the tops agree.
    BaseImp::CenterWindow(window, reference);
    GetWindowRect(window, &placed);
    EXPECT_EQ(placed.right, work.right);
    EXPECT_EQ(placed.top, work.top);
    // A null window must simply be accepted; there is no result to compare.
    BaseImp::CenterWindow(nullptr, reference);
    DestroyWindow(window);
    DestroyWindow(reference);
}

TEST(WindowClass, AClassThatExistsCountsAsRegisteredAndAFailureIsNotRetried)
{
    WNDCLASSA existing{};
    existing.lpfnWndProc = &DefWindowProcA;
    existing.lpszClassName = "UITestRegisteredTwice";
    ASSERT_NE(RegisterClassA(&existing), 0);
    // Holds the outcome between calls. The class exists already, so registering it again fails,
    // but that failure counts as success.
    std::atomic<int> state{0};
    EXPECT_TRUE(BaseImp::RegisterClassOnce(existing, state));
    EXPECT_TRUE(BaseImp::RegisterClassOnce(existing, state));

    WNDCLASSA nameless{};
    nameless.lpfnWndProc = &DefWindowProcA;
    std::atomic<int> failed{0};
    EXPECT_FALSE(BaseImp::RegisterClassOnce(nameless, failed));
    // With a name the class could now be registered. The kept failure in the state must prevent
    // the attempt, and the lookup below confirms that no such class appeared.
    nameless.lpszClassName = "UITestSecondTry";
    EXPECT_FALSE(BaseImp::RegisterClassOnce(nameless, failed));
    WNDCLASSA found{};
    EXPECT_FALSE(GetClassInfoA(nullptr, "UITestSecondTry", &found));
}

namespace {

// A window application whose implementation names the main window, and which may refuse to exit.
class TestApplicationImp : public Tessarin::App::IWindow {
public:
    explicit TestApplicationImp(Tessarin::App::IWindow* owner) : Tessarin::App::IWindow(owner) {}
    Tessarin::UI::IWindow* GetMainWindow() override { return main; }
    Tessarin::UI::IWindow* main = nullptr;
};

// Makes itself the current application for its lifetime and withdraws in the destructor, so that
// later tests run without one. It refuses to exit until canExit is set, and counts how often it
// was asked.
class TestApplication : public Tessarin::App::IWindow {
public:
    TestApplication()
    {
        SetBridge(imp = new TestApplicationImp(this), true);
        Tessarin::App::IApp::SetApplication(this);
    }
    ~TestApplication() override { Tessarin::App::IApp::SetApplication(nullptr); }
    bool CanExit() override
    {
        ++asked;
        return canExit;
    }
    TestApplicationImp* imp;
    bool canExit = false;
    int asked = 0;
};

}  // namespace

TEST_F(WindowProcedure, ClosingTheMainWindowAsksTheApplication)
{
    TestApplication application;
    RecordingWindow main, other;
    ASSERT_TRUE(MakeChild(main, 0, 0, 50, 50));
    ASSERT_TRUE(MakeChild(other, 60, 0, 50, 50));
    application.imp->main = &main;

    // A window that is not the main one closes without the application being asked.
    SendMessageA(other.GetHandle(), WM_CLOSE, 0, 0);
    EXPECT_EQ(application.asked, 0);
    EXPECT_EQ(other.GetHandle(), nullptr);

    HWND handle = main.GetHandle();
    EXPECT_EQ(SendMessageA(handle, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(application.asked, 1);
    EXPECT_TRUE(IsWindow(handle));
    // The application is asked before the window's own hook, so its refusal leaves OnClose
    // uncalled.
    EXPECT_EQ(main.Count("OnClose"), 0);
    EXPECT_FALSE(application.IsQuitting());

    application.canExit = true;
    SendMessageA(handle, WM_CLOSE, 0, 0);
    EXPECT_TRUE(application.IsQuitting());
    EXPECT_FALSE(IsWindow(handle));
    MSG quit{};
    // Taken out of the queue, as a WM_QUIT left there would end the message loop of a later test.
    EXPECT_TRUE(PeekMessageA(&quit, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(quit.wParam, 0u);
}
