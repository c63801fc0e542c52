/*
 * Ends two blocking runs from outside, a modal dialog and a whole application, by acting from a
 * 100 ms timer while their message loops hold the test body. A timer callback gets no user data,
 * so it reaches the fixture through s_running, which must be set before SetTimer and is cleared
 * after KillTimer. ClickOk clicks a control whose command closes the dialog; CloseMain sends a
 * window manager close to the main window. Past 50 ticks both post WM_CLOSE instead, so a lost
 * event fails the test rather than hanging it.
 */
#include "WindowFixture.h"
#include "X11Support.h"

#include "App/Dialog.h"
#include "Pivra/Configuration2D.h"
#include "UI/Dialog.h"
#include "UI/BridgeToWin32/DialogImp.h"
#include "Workflow/IWorkflow.h"

#include <memory>

using namespace PlatformDisplayTest;
using namespace UITest;
using Tessarin::UI::DialogImp;

namespace {

// A control that submits Command_Dialog::Ok to its screen when it is clicked.
class OkControl : public ColourWindow {
public:
    explicit OkControl(Tessarin::Workflow::IWorkflow* screen) : m_screen(screen) {}
    void OnLeftButtonUp(const IWindow::Point&, int32_t) override { m_screen->SubmitCommand(Command_Dialog::Ok()); }

private:
    Tessarin::Workflow::IWorkflow* m_screen;
};

// One OK control at (20, 20) of a 200 x 100 screen.
class OkScreen : public Tessarin::Workflow::IWorkflow {
public:
    bool BuildLayout(IWindow* host) override
    {
        ok = std::make_unique<OkControl>(this);
        // The control is created 1 x 1 at the origin as a mere placeholder; its place comes from
        // the region that takes it as a widget below.
        ok->Create(nullptr, host, IWindow::Point(0, 0), IWindow::Point(1, 1));
        Tessarin::Pivra::Configuration2D* configuration =
            FindConfiguration(AddConfiguration(Tessarin::Pivra::Attributes()));
        configuration->SetReferenceSizes(Tessarin::Tools::Vector2D<float>(200, 100),
                                         Tessarin::Tools::Vector2D<float>(200, 100));
        const Tessarin::Tools::Box2D<float> place(20, 20, 80, 30);
        const Tessarin::Tools::Box2D<float> boxes[3] = {place, place, place};
        configuration->FindRegion(configuration->AddRegion(1, 1, boxes, Tessarin::Pivra::Attributes()))
            ->SetWidget(0, 0, ok.get());
        Finalize();
        // Index 0 is the one configuration added above.
        SetActiveConfiguration(0);
        return true;
    }

    // Null until BuildLayout has run, which ClickOk checks before it asks for the handle.
    std::unique_ptr<OkControl> ok;
};

// Clicks the OK control with the X server's pointer once the dialog is on screen; gives up by closing it.
class X11Dialogs : public XServerFixture {
protected:
    static inline X11Dialogs* s_running = nullptr;
    // ClickOk counts a tick only while the dialog exists; CloseMain counts each one.
    int m_ticks = 0;
    OkScreen* m_screen = nullptr;
    const char* m_title = "";

    static void ClickOk(HWND, UINT, UINT_PTR, DWORD)
    {
        X11Dialogs& test = *s_running;
        HWND dialog = FindWindowExA(nullptr, nullptr, DialogImp::kClassName, test.m_title);
        if (dialog == nullptr)
            return;
        // Ticks 1 to 50, about five seconds, may click. Tick 51 posts the close and leaves the
        // count above 50, which is how the test tells giving up from a click that worked.
        if (++test.m_ticks > 50) {
            PostMessageA(dialog, WM_CLOSE, 0, 0);
            return;
        }
        Window shown = test.FindByName(test.m_title);
        HWND ok = test.m_screen->ok != nullptr ? test.m_screen->ok->GetHandle() : nullptr;
        // A click sent before the dialog is mapped and the control visible would miss, so this
        // tick passes and the next one looks again. Nothing records a click already sent: it is
        // repeated on later ticks until the dialog is gone.
        if (shown == 0 || !test.IsMapped(shown) || ok == nullptr || !IsWindowVisible(ok))
            return;
        POINT point{30, 12};
        ClientToScreen(ok, &point);
        XTestFakeMotionEvent(test.m_x, DefaultScreen(test.m_x), point.x, point.y, CurrentTime);
        XTestFakeButtonEvent(test.m_x, Button1, True, CurrentTime);
        XTestFakeButtonEvent(test.m_x, Button1, False, CurrentTime);
        XFlush(test.m_x);
    }

    // Sends the window manager's close to the main window once it is on screen.
    static void CloseMain(HWND, UINT, UINT_PTR, DWORD)
    {
        X11Dialogs& test = *s_running;
        if (++test.m_ticks > 50) {
            // The main window is itself a Dialog, shown modeless by MainWindowApplication, hence
            // the lookup by the dialog class name.
            if (HWND main = FindWindowExA(nullptr, nullptr, DialogImp::kClassName, test.m_title))
                PostMessageA(main, WM_CLOSE, 0, 0);
            return;
        }
        Window shown = test.FindByName(test.m_title);
        if (shown != 0 && test.IsMapped(shown))
            test.SendWindowManagerClose(shown);
    }
};

class MainWindowApplication : public Tessarin::App::Dialog {
public:
    Tessarin::UI::IWindow* CreateMainWindow() override
    {
        using Point = Tessarin::UI::IWindow::Point;
        auto* window = new Tessarin::UI::Dialog();
        window->ShowModeless(nullptr, "Lumivane main", nullptr, Point(300, 200), Point(90, 90));
        return window;
    }
};

}  // namespace

TEST_F(X11Dialogs, AModalDialogClosesOnAClickOfOkWithTheOkCommand)
{
    OkScreen screen;
    m_screen = &screen;
    m_title = "Lumivane modal";
    s_running = this;
    // Without a window, the callback is run by whichever loop of this thread dispatches the timer
    // message, here the one inside DoModal. The returned id is the only way to stop the timer
    // later.
    UINT_PTR timer = SetTimer(nullptr, 0, 100, ClickOk);
    Tessarin::UI::Dialog dialog;
    const Tessarin::Type::CommandID closing =
        dialog.DoModal(&screen, m_title, nullptr, IWindow::Point(0, 0), IWindow::Point(0, 0));
    KillTimer(nullptr, timer);
    s_running = nullptr;
    EXPECT_LE(m_ticks, 50) << "the click never reached the dialog";
    EXPECT_EQ(closing.GetName(), "Command_Dialog::Ok");
    EXPECT_FALSE(dialog.IsValid());
    // The server learns of the destruction a little later than the Win32 side, so the name is
    // polled until it is gone.
    EXPECT_TRUE(PumpUntil([&] { return FindByName(m_title) == 0; }));
}

TEST_F(X11Dialogs, ClosingADialogProgramsMainWindowFromTheWindowManagerEndsTheRunWithZero)
{
    m_title = "Lumivane main";
    s_running = this;
    UINT_PTR timer = SetTimer(nullptr, 0, 100, CloseMain);
    int exitCode = -2;
    {
        // The inner scope destroys the application while the timer and s_running are still in
        // place, so a tick during its destruction still finds the fixture.
        MainWindowApplication application;
        exitCode = application.Run({"lumivane"});
    }
    KillTimer(nullptr, timer);
    s_running = nullptr;
    // This is static state; it is set back to 0 so that it does not carry over into the next test
    // of the process.
    Tessarin::App::IWindow::SetMainThread(0);
    EXPECT_LE(m_ticks, 50) << "the close never reached the main window";
    EXPECT_EQ(exitCode, 0);
    EXPECT_TRUE(PumpUntil([&] { return FindByName(m_title) == 0; }));
}
