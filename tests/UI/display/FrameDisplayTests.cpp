// Xlib names an event type SelectionRequest, as a macro; the sources of this program are compiled together, so
// it may already be defined when the library headers come in.
#ifdef SelectionRequest
#undef SelectionRequest
#endif
#include "TestWorkflow.h"

#include "App/IMultipleDocuments.h"
#include "Platform/Mdi.h"
#include "Platform/Menus.h"
#include "UI/DocumentWindow.h"
#include "UI/BridgeToWin32/FrameImp.h"
#include "UI/Menu.h"
#include "X11Support.h"
#ifdef SelectionRequest
#undef SelectionRequest
#endif

using namespace PlatformDisplayTest;
using namespace Tessarin;

TESSARIN_COMMAND(FrameDisplay, Act, "Act", "Act")

namespace {

// A screen whose menu bar holds one submenu captioned with the screen's own name, so that the
// first text on the frame's bar tells whose menu is in place.
class MenuDocumentScreen : public LumivaneTest::TestWorkflow {
public:
    explicit MenuDocumentScreen(const std::string& name) : TestWorkflow(name)
    {
        // The inner call runs first and yields the submenu into which the command then goes.
        menu.AddCommand(menu.AddSubmenu(0, name), Command_FrameDisplay::Act());
    }
    UI::Menu* GetMenu() override { return &menu; }
    UI::Menu menu;
};

// Hands out a workflow that it is given and does not delete.
class ScreenDocumentWindow : public UI::DocumentWindow {
public:
    explicit ScreenDocumentWindow(Workflow::IWorkflow* workflow) : m_workflow(workflow) {}
    Workflow::IWorkflow* GetWorkflow() override { return m_workflow; }

private:
    Workflow::IWorkflow* m_workflow;
};

// An application whose whole run is the test: OnInitialize calls the hook and then quits.
// CreateDocumentWindow ignores the path and wraps whatever next points to, so next has to be set
// before each OpenDocument.
class DisplayDocuments : public App::MultipleDocuments {
public:
    Workflow::IWorkflow* CreateMainWorkflow() override { return new MenuDocumentScreen("Main"); }
    UI::IDocumentWindow* CreateDocumentWindow(const Tools::FilePath&) override
    {
        return new ScreenDocumentWindow(next);
    }
    bool OnInitialize() override
    {
        if (onInitialize)
            onInitialize();
        // A failed ASSERT inside the hook only returns from the hook, so this line is still
        // reached and Run comes to an end.
        Quit(0);
        return true;
    }
    std::string GetApplicationName() override { return "Display Documents"; }

    Workflow::IWorkflow* next = nullptr;
    std::function<void()> onInitialize;
};

// Empty when the window has no menu, which makes the function usable as a polling condition; a
// text over 63 characters is cut.
std::string FirstMenuText(HWND window)
{
    char text[64] = {};
    HMENU bar = GetMenu(window);
    if (bar != nullptr)
        GetMenuStringA(bar, 0, text, sizeof(text), MF_BYPOSITION);
    return text;
}

class X11Frames : public XServerFixture {
protected:
    void TearDown() override
    {
        // Static state set by running an application is put back here, also when a test stops
        // early.
        App::IWindow::SetMainThread(0);
        XServerFixture::TearDown();
    }
};

}  // namespace

TEST_F(X11Frames, AFrameWithTwoDocumentsAppearsAndAClickOnADocumentPutsItsMenuOnTheFrame)
{
    DisplayDocuments application;
    MenuDocumentScreen first("First");
    MenuDocumentScreen second("Second");
    application.onInitialize = [&] {
        HWND frame = application.GetMainWindow()->GetHandle();
        application.next = &first;
        ASSERT_TRUE(application.OpenDocument(Tools::FilePath("/specimens/first.qlmr")));
        application.next = &second;
        ASSERT_TRUE(application.OpenDocument(Tools::FilePath("/specimens/second.qlmr")));
        HWND client = dynamic_cast<UI::FrameImp*>(application.GetMainWindow()->GetBridge())->GetClientWindow();
        // Tiling lays the documents next to each other. Left overlapping, the second could cover
        // the middle of the first and take the click.
        SendMessageA(client, WM_MDITILE, 0, 0);
        // The frame is looked up by its window title, which is not the name that
        // GetApplicationName returns.
        Window shown = WaitForWindow("My Tessarin Application");
        ASSERT_NE(shown, 0u) << "the frame is on the X server";
        EXPECT_EQ(FirstMenuText(frame), "Second") << "the document added last is the active one";

        // A click in the first document's client area, through the X server.
        HWND document = application.GetDocuments().front()->GetHandle();
        RECT area{};
        GetClientRect(document, &area);
        POINT point{area.right / 2, area.bottom / 2};
        ClientToScreen(document, &point);
        RECT top{};
        GetWindowRect(frame, &top);
        const RECT onScreen = Geometry(shown);
        // The point is taken as an offset from the frame's Win32 rectangle and added to the
        // frame's place on the server, so the two origins need not agree.
        XTestFakeMotionEvent(m_x, -1, onScreen.left + point.x - top.left, onScreen.top + point.y - top.top,
                             CurrentTime);
        XTestFakeButtonEvent(m_x, 1, True, CurrentTime);
        XTestFakeButtonEvent(m_x, 1, False, CurrentTime);
        XFlush(m_x);
        // The click activates the document only when its messages are pumped, and the menu changes
        // as a result, so the bar is polled. The checks after it confirm that the workflow and the
        // MDI client agree on the active document.
        EXPECT_TRUE(PumpUntil([&] { return FirstMenuText(frame) == "First"; }));
        EXPECT_EQ(application.GetActiveWorkflow(), &first);
        EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)), document);
    };
    // The hook runs inside this call, so the screens and the application it captures by reference
    // are still alive.
    EXPECT_EQ(application.Run({"program"}), 0);
}
