/*
 * Drives frame windows, and the document windows inside them, through window handles and messages,
 * and reads the results back with calls such as GetMenu and GetParent. A frame has to be created
 * before its documents, because a document's window becomes a child of the frame's client window.
 * The portable object, its bridge and the handle describe one window at three levels, and the
 * tests go from one to another to compare them. The hook singleton is shared between tests, so a
 * test looks up its own handle there. The fixture resets the input before a test and empties the
 * message queue after it.
 */
#include "DialogFixture.h"
#include "WindowFixture.h"

#include "Platform/Menus.h"
#include "UI/DocumentWindow.h"
#include "UI/BridgeToWin32/DocumentWindowImp.h"
#include "UI/Frame.h"
#include "UI/BridgeToWin32/FrameImp.h"
#include "UI/Menu.h"
#include "UI/BridgeToWin32/Tessarin_Internal_MDIClientHookSingleton.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Tessarin;

// The menu test reaches these as Command_FrameTest::Open() and so on, and finds their texts again
// in the submenu it reads back.
TESSARIN_COMMAND(FrameTest, Open, "Open", "Open")
TESSARIN_COMMAND(FrameTest, Save, "Save", "Save")
TESSARIN_COMMAND(FrameTest, Print, "Print", "Print")

namespace {

using UITest::ClassOf;
using UITest::StyleOf;
using UITest::TitleOf;

class FrameWindows : public testing::Test {
protected:
    void SetUp() override { Platform::Testing::ResetInput(); }
    void TearDown() override
    {
        // Cleaning up comes first, so that the idle run can still handle messages the cleanup
        // leaves in the queue.
        UITest::Registry::CleanupTemporaries();
        Platform::Testing::RunUntilIdle();
    }

    bool MakeFrame(UI::Frame& frame)
    {
        // The first test relies on this position of 50, 50 differing from the place the system
        // picks.
        return frame.Create(nullptr, nullptr, "Frame", UI::IWindow::Point(50, 50), UI::IWindow::Point(800, 800));
    }
    static HWND ClientOf(UI::Frame& frame)
    {
        // The client window belongs to the implementation, so the way to it leads through the
        // bridge. The cast result is used at once: the bridge must be a FrameImp.
        return dynamic_cast<UI::FrameImp*>(frame.GetBridge())->GetClientWindow();
    }
    // The texts of a window's menu bar, left to right, and of the first entry's submenu.
    static std::vector<std::string> MenuTexts(HWND window)
    {
        std::vector<std::string> texts;
        HMENU bar = GetMenu(window);
        // A window without a menu gives a null bar, and the list stays empty.
        for (int i = 0; bar != nullptr && i < GetMenuItemCount(bar); ++i) {
            char text[64] = {};
            // GetMenuStringA cuts a text to the buffer, here 63 characters and the terminating
            // zero.
            GetMenuStringA(bar, static_cast<UINT>(i), text, sizeof(text), MF_BYPOSITION);
            texts.emplace_back(text);
            HMENU sub = GetSubMenu(bar, i);
            for (int j = 0; sub != nullptr && j < GetMenuItemCount(sub); ++j) {
                GetMenuStringA(sub, static_cast<UINT>(j), text, sizeof(text), MF_BYPOSITION);
                // Two spaces mark a submenu entry, so "File" holding "Open" reads as "File", "
                // Open". Deeper levels are not followed.
                texts.push_back(std::string("  ") + text);
            }
        }
        return texts;
    }
};

// A document window whose workflow the test gives.
class ScreenDocument : public UI::DocumentWindow {
public:
    Workflow::IWorkflow* GetWorkflow() override { return workflow; }
    // Null stands for a document that has no workflow yet.
    Workflow::IWorkflow* workflow = nullptr;
};

// A workflow whose layout records the rectangles it gets.
class SizedScreen : public LumivaneTest::TestWorkflow {
public:
    // Appending keeps the number of layouts as well as their rectangles, so a test can tell one
    // layout from two.
    void OnSetRectangle(const Tools::Box2D<int>& rectangle) override { rectangles.push_back(rectangle); }
    std::vector<Tools::Box2D<int>> rectangles;
};

}  // namespace

TEST_F(FrameWindows, TheFrameTakesTheSystemsPlaceAndHoldsItsClient)
{
    UI::Frame frame;
    ASSERT_TRUE(MakeFrame(frame));
    HWND window = frame.GetHandle();
    EXPECT_EQ(ClassOf(window), "QuorvalenFrameWndClass");
    // This is WS_OVERLAPPEDWINDOW (0x00CF0000) with WS_CLIPSIBLINGS (0x04000000) and
    // WS_CLIPCHILDREN (0x02000000). WS_VISIBLE is absent, as the frame has not been shown.
    EXPECT_EQ(StyleOf(window), 0x06CF0000u);
    EXPECT_EQ(TitleOf(window), "Frame");
    // Where and how large a plain window made with the system's defaults is.
    HWND reference = CreateWindowExA(0, "STATIC", "", WS_OVERLAPPEDWINDOW, CW_USEDEFAULT, CW_USEDEFAULT,
                                     CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
    RECT expected = UITest::WindowRectOf(reference);
    DestroyWindow(reference);
    RECT rect = UITest::WindowRectOf(window);
    EXPECT_EQ(rect.left, expected.left);
    EXPECT_EQ(rect.top, expected.top);
    // Left, top and width are compared with the reference; the height is not.
    EXPECT_EQ(rect.right - rect.left, expected.right - expected.left);
    EXPECT_NE(rect.left, 50);

    HWND client = ClientOf(frame);
    ASSERT_NE(client, nullptr);
    EXPECT_EQ(GetParent(client), window);
    EXPECT_EQ(ClassOf(client), "MDICLIENT");
    EXPECT_EQ(TitleOf(client), "QuorvalenMDI");
    EXPECT_EQ(GetWindowLongA(client, GWL_ID), 3244);
    // The mask keeps the high word, where the general window styles are: WS_CHILD, WS_VISIBLE,
    // WS_CLIPSIBLINGS and WS_CLIPCHILDREN add up to 0x56000000. The low word depends on the window
    // class.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(client, GWL_STYLE)) & 0xFFFF0000u, 0x56000000u);
    EXPECT_EQ(UITest::ClientRectOf(client).right, UITest::ClientRectOf(window).right) << "the client fills the frame";

    // A nonzero answer tells the system that the background counts as erased, so no default fill
    // follows.
    EXPECT_EQ(SendMessageA(window, WM_ERASEBKGND, 0, 0), 1);
    EXPECT_EQ(SendMessageA(window, WM_MDIACTIVATE, 0, 0), 1);
    // The client's messages pass its hook.
    auto* hooks = UI::Tessarin_Internal_MDIClientHookSingleton::GetInstance();
    ASSERT_NE(hooks, nullptr);
    EXPECT_EQ(hooks->GetHooks().count(client), 1u);
    frame.Destroy();
    // From here on the handle serves as a value to look up; IsWindow accepts one whose window is
    // gone.
    EXPECT_FALSE(IsWindow(client));
    EXPECT_EQ(hooks->GetHooks().count(client), 0u) << "the client's WM_DESTROY removes its hook";
}

namespace {

// A window procedure is a plain function with no test object to reach, so it leaves its messages
// in a global.
std::vector<UINT> g_hookedMessages;

LRESULT HookedWindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    g_hookedMessages.push_back(message);
    // The default procedure must answer WM_NCCREATE, or CreateWindowExA would give no window.
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

TEST_F(FrameWindows, AHookedWindowGetsEveryMessageUpToItsLastOne)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = HookedWindowProcedure;
    windowClass.lpszClassName = "FrameTestsHooked";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "FrameTestsHooked", "", WS_OVERLAPPEDWINDOW, 0, 0, 50, 50, nullptr, nullptr,
                                  nullptr, nullptr);
    UI::FrameImp::MDIClientHook hook;
    ASSERT_TRUE(hook.HookWindow(window));
    // Drops the messages of the creation, so that the list holds those of the destruction.
    g_hookedMessages.clear();
    DestroyWindow(window);
    // The client's own procedure frees what it keeps on WM_NCDESTROY, which comes after the hook has gone.
    EXPECT_NE(std::find(g_hookedMessages.begin(), g_hookedMessages.end(), UINT{WM_DESTROY}), g_hookedMessages.end());
    // A window gets WM_NCDESTROY last. A hook that swallowed it would leave an earlier message at
    // the end of the list.
    EXPECT_EQ(g_hookedMessages.back(), UINT{WM_NCDESTROY});
    EXPECT_EQ(UI::Tessarin_Internal_MDIClientHookSingleton::GetInstance()->GetHooks().count(window), 0u);
}

TEST_F(FrameWindows, DocumentsAreMadeOnlyInAFramesClientAndTitledByTheirPath)
{
    UI::Frame frame;
    ASSERT_TRUE(MakeFrame(frame));
    frame.Show(true);
    UI::DocumentWindow document;
    ASSERT_TRUE(document.Create(nullptr, &frame, "Doc", UI::IWindow::Point(10, 10), UI::IWindow::Point(300, 300)));
    HWND window = document.GetHandle();
    EXPECT_EQ(ClassOf(window), "QuorvalenDocumentWndClass");
    // Compared with the frame's style, WS_CHILD (0x40000000) is added, and bit 0x0001 of the
    // class-specific low word is set.
    EXPECT_EQ(StyleOf(window), 0x46CF0001u);
    EXPECT_EQ(GetParent(window), ClientOf(frame));
    EXPECT_EQ(GetWindowLongA(window, GWL_ID), 1000) << "the client numbers its documents from 1000";
    EXPECT_EQ(UI::BaseImp::FromHandle(window), document.GetBridge());

    // The title is the file name without folder and extension: "/specimens/skull.qlmr" gives
    // "skull". A path that ends in a slash, or an empty one, has no file name and gives
    // "(unknown)". The stored path stays as it was set.
    const struct {
        const char* path;
        const char* title;
    } cases[] = {{"/specimens/skull.qlmr", "skull"}, {"/specimens/", "(unknown)"}, {"", "(unknown)"}};
    for (const auto& c : cases) {
        document.SetDocumentPath(Tools::FilePath(c.path));
        EXPECT_EQ(TitleOf(window), c.title) << c.path;
        EXPECT_EQ(document.GetDocumentPath().GetFullPath(), Tools::FilePath(c.path).GetFullPath());
    }

    // No frame, no document: a plain window, or nothing, as the parent.
    UI::Dialog plain;
    ASSERT_TRUE(plain.Create(nullptr, nullptr, "Plain", UI::IWindow::Point(0, 0), UI::IWindow::Point(50, 50)));
    UI::DocumentWindow orphan;
    // The parent is a valid window here, so the refusal comes from its not being a frame.
    EXPECT_FALSE(orphan.Create(nullptr, &plain, "Orphan", UI::IWindow::Point(0, 0), UI::IWindow::Point(0, 0)));
    EXPECT_FALSE(orphan.Create(nullptr, nullptr, "Orphan", UI::IWindow::Point(0, 0), UI::IWindow::Point(0, 0)));
    EXPECT_EQ(orphan.GetHandle(), nullptr);
    plain.Destroy();

    // Deleting the portable document takes its window out of the client.
    HWND client = ClientOf(frame);
    {
        UI::DocumentWindow second;
        ASSERT_TRUE(second.Create(nullptr, &frame, "Second", {}, {}));
        // A new document becomes the active one. The end of this block destroys it, and the client
        // then makes the first document active again.
        EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)), second.GetHandle());
    }
    EXPECT_EQ(reinterpret_cast<HWND>(SendMessageA(client, WM_MDIGETACTIVE, 0, 0)), window);
}

TEST_F(FrameWindows, ClosingTheFrameOutsideAMultipleDocumentApplicationLeavesItOpen)
{
    UITest::NamedApplication application;
    UI::Frame frame;
    ASSERT_TRUE(MakeFrame(frame));
    SendMessageA(frame.GetHandle(), WM_CLOSE, 0, 0);
    // A close may also be carried out by a later message, so the queue runs empty before the frame
    // is checked.
    Platform::Testing::RunUntilIdle();
    EXPECT_TRUE(IsWindow(frame.GetHandle()));
    EXPECT_TRUE(frame.IsValid());
}

TEST_F(FrameWindows, TheFrameBuildsItsMenuFromItsOwnCopyOfTheMenuBehindTheImplementation)
{
    UI::Frame frame;
    ASSERT_TRUE(MakeFrame(frame));
    UI::Menu menu;
    // Parent 0 puts the submenu on the bar itself; the returned id is the parent for the commands.
    const int32_t file = menu.AddSubmenu(0, "File");
    menu.AddCommand(file, Command_FrameTest::Open());
    // The implementation behind the menu is an IMenu of its own, distinct from the portable menu
    // object, and SetMenu treats the two differently below.
    auto* implementation = dynamic_cast<UI::IMenu*>(menu.GetBridge());
    frame.SetMenu(implementation);
    EXPECT_EQ(MenuTexts(frame.GetHandle()), (std::vector<std::string>{"File", "  Open"}));

    // The same menu again, changed meanwhile: a fresh copy.
    menu.AddCommand(file, Command_FrameTest::Save());
    frame.SetMenu(implementation);
    EXPECT_EQ(MenuTexts(frame.GetHandle()), (std::vector<std::string>{"File", "  Open", "  Save"}));
    // The frame keeps a copy, not the menu: a change alone shows nothing.
    menu.AddCommand(file, Command_FrameTest::Print());
    EXPECT_EQ(MenuTexts(frame.GetHandle()).size(), 3u);

    // The portable menu itself, through either operation: the copy kept is built again, unchanged.
    HMENU before = GetMenu(frame.GetHandle());
    // "Print" is in the menu by now but appears in none of the following results, because these
    // calls do not take a fresh copy.
    frame.SetMenu(static_cast<UI::IMenu*>(&menu));
    EXPECT_EQ(MenuTexts(frame.GetHandle()), (std::vector<std::string>{"File", "  Open", "  Save"}));
    frame.SetMenu(&menu);
    EXPECT_EQ(MenuTexts(frame.GetHandle()), (std::vector<std::string>{"File", "  Open", "  Save"}));
    // Null does not remove the menu: the copy kept is shown again, with its three texts.
    frame.SetMenu(static_cast<UI::IMenu*>(nullptr));
    EXPECT_EQ(MenuTexts(frame.GetHandle()).size(), 3u);
    EXPECT_NE(before, nullptr);
}

TEST_F(FrameWindows, ADocumentWindowLaysOutItsWorkflowAndClosesWhenItAgrees)
{
    UI::Frame frame;
    ASSERT_TRUE(MakeFrame(frame));
    frame.Show(true);
    ScreenDocument document;
    ASSERT_TRUE(document.Create(nullptr, &frame, "Doc", {}, {}));
    // Without a workflow: sizes are ignored, closing is agreed.
    document.OnSize();
    EXPECT_TRUE(document.OnClose());

    SizedScreen screen;
    document.workflow = &screen;
    document.SetPosition(UI::IWindow::Rectangle(0, 0, 240, 180));
    // SetPosition may have caused layouts already. Without this the count of one below would not
    // belong to OnSize alone.
    screen.rectangles.clear();
    document.OnSize();
    ASSERT_EQ(screen.rectangles.size(), 1u);
    // The workflow gets the client rectangle, not the 240 by 180 given to SetPosition.
    EXPECT_EQ(screen.rectangles[0], document.GetClientRectangle());
    EXPECT_GT(screen.rectangles[0].GetWidth(), 0);
    screen.canClose = false;
    // OnClose passes on the workflow's answer and leaves the document standing, so it can be asked
    // again.
    EXPECT_FALSE(document.OnClose());
    screen.canClose = true;
    EXPECT_TRUE(document.OnClose());

    // By the table in InputTests.cpp, 0 is Return, 2 is Tab, and 7 and 8 are Page Up and Page
    // Down. Code 6 does not occur there, and the document refuses it.
    const struct {
        int32_t code;
        bool accepted;
    } keys[] = {{6, false}, {7, true}, {8, true}, {0, true}, {2, true}};
    for (const auto& key : keys)
        EXPECT_EQ(document.AcceptsNavigationKey(key.code), key.accepted) << key.code;
}
