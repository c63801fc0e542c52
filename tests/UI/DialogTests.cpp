/*
 * Tests dialogs, panels and palettes against real native windows: their styles, titles, placement,
 * painting and focus, and how a modal run begins and ends. The modeless tests create or show a
 * window and read the result back through its handle. DoModal on a closed dialog blocks until the
 * dialog ends, so those tests build a ModalScript first, whose steps act from inside the run and
 * finally close the dialog. One test instead calls DoModal from a worker while the test's own
 * thread pumps messages. Tests that name a main thread set it back to 0 at the end, because that
 * setting outlives the test.
 */
#include "DialogFixture.h"

#include "App/IWindow.h"
#include "App/Tessarin_Internal_MainThreadIDSingleton.h"
#include "Tools/ThreadIdentity.h"
#include "UI/IPanel.h"
#include "UI/IPalette.h"
#include "UI/BridgeToWin32/PaletteImp.h"
#include "UI/BridgeToWin32/PanelImp.h"
#include "UI/PlatformFactory.h"

#include <future>

using namespace UITest;
using LumivaneTest::FocusScreen;
using Tessarin::Pivra::IWidget2D;

namespace {

// Serves as both reference sizes of the two-colour screen, so their midpoint is again 200 by 120
// and a dialog sized from the layout has exactly that client area.
const Vector2D<float> kScreenSize(200, 120);

std::unique_ptr<ColourScreen> TwoColourScreen()
{
    // Boxes are x, y, width, height: the first control covers x 10 to 69 and y 10 to 39, the
    // second x 100 to 179 and y 50 to 89. The pixel probes in the modeless test depend on these
    // numbers.
    return std::make_unique<ColourScreen>(
        std::vector<ColourScreen::Control>{{Box2D<float>(10, 10, 60, 30), RGB(200, 30, 40)},
                                           {Box2D<float>(100, 50, 80, 40), RGB(30, 160, 60)}},
        kScreenSize, kScreenSize);
}

class DialogWindows : public WindowTest {
protected:
    void TearDown() override
    {
        Platform::Testing::ClearAnswers();
        WindowTest::TearDown();
    }

    // A shown owner dialog with the keyboard focus.
    void ShowOwner(Dialog& owner)
    {
        // ASSERT_ macros need a function returning void, and a failure leaves this helper, not the
        // test that called it.
        ASSERT_TRUE(owner.ShowModeless(nullptr, "Owner", nullptr, IWindow::Point(400, 300), IWindow::Point(50, 40)));
        owner.SetFocus();
        ASSERT_EQ(GetFocus(), owner.GetHandle());
    }
};

}  // namespace

TEST_F(DialogWindows, StyleClassAndTitleFollowTheParentAndTheApplication)
{
    Dialog owner;
    ShowOwner(owner);
    struct Case {
        bool withParent;
        bool withApplication;
        const char* title;
        DWORD style;
        const char* shown;
    };
    // An empty title falls back to the application's name when there is an application, as in the
    // third row. Without one it stays empty, as in the last row.
    const Case cases[] = {
        {true, false, "Given", DialogImp::kOwnedStyle, "Given"},
        {false, false, "Given", DialogImp::kUnownedStyle, "Given"},
        {true, true, "", DialogImp::kOwnedStyle, "Dialog Test Application"},
        {false, false, "", DialogImp::kUnownedStyle, ""},
    };
    // The cases compare windows with these same constants, so a changed constant would pass
    // unnoticed there. The literals pin the actual bits.
    EXPECT_EQ(DialogImp::kOwnedStyle, 0xC2CC0000u);
    EXPECT_EQ(DialogImp::kUnownedStyle, 0x02CF0000u);
    for (const Case& c : cases) {
        // Declared before the dialog, so it is destroyed after it, and inside the loop, so that
        // one case's application cannot supply a title to the next.
        std::unique_ptr<NamedApplication> application;
        if (c.withApplication)
            application = std::make_unique<NamedApplication>();
        Dialog dialog;
        ASSERT_TRUE(dialog.Create(nullptr, c.withParent ? &owner : nullptr, c.title, IWindow::Point(5, 6),
                                  IWindow::Point(120, 90)));
        HWND window = dialog.GetHandle();
        EXPECT_EQ(StyleOf(window), c.style);
        EXPECT_EQ(ClassOf(window), DialogImp::kClassName);
        EXPECT_EQ(TitleOf(window), c.shown);
        // An owned dialog is a pop-up of its own, not a child clipped by its owner.
        EXPECT_EQ(GetAncestor(window, GA_ROOT), window);
        // For an owned pop-up GetParent answers the owner, while GA_ROOT follows parents and
        // ignores owners. The two checks together tell an owned window from a child window.
        EXPECT_EQ(GetParent(window), c.withParent ? owner.GetHandle() : nullptr);
        EXPECT_EQ(WindowRectOf(window).left, 5);
        EXPECT_EQ(WindowRectOf(window).top, 6);
    }
}

TEST_F(DialogWindows, PositionZeroCentresOverTheParent)
{
    Dialog owner;
    ShowOwner(owner);
    Dialog dialog;
    // Create takes the position first and the size second, the reverse of ShowModeless. Here the
    // position is zero and the size 100 by 80.
    ASSERT_TRUE(dialog.Create(nullptr, &owner, "Centred", IWindow::Point(0, 0), IWindow::Point(100, 80)));
    const RECT over = WindowRectOf(owner.GetHandle());
    const RECT own = WindowRectOf(dialog.GetHandle());
    // With the owner at 50,40 and 400 by 300 in size, the dialog lands at 50 + (400 - 100) / 2 =
    // 200 and 40 + (300 - 80) / 2 = 150.
    EXPECT_EQ(own.left, over.left + (over.right - over.left - 100) / 2);
    EXPECT_EQ(own.top, over.top + (over.bottom - over.top - 80) / 2);
}

TEST_F(DialogWindows, AModelessDialogShowsItsControlsWhereTheLayoutPutThem)
{
    std::unique_ptr<ColourScreen> screen = TwoColourScreen();
    Dialog dialog;
    // A zero size leaves the size to the layout, while the position 30,30 is given.
    ASSERT_TRUE(dialog.ShowModeless(screen.get(), "Colours", nullptr, IWindow::Point(0, 0), IWindow::Point(30, 30)));
    HWND window = dialog.GetHandle();
    const RECT client = ClientRectOf(window);
    EXPECT_EQ(client.right, 200) << "the client area takes the layout's reference size";
    EXPECT_EQ(client.bottom, 120);
    EXPECT_EQ(dialog.GetWorkflow(), screen.get());
    EXPECT_EQ(screen->builds, 1);

    Platform::Testing::Image image = Platform::Testing::CaptureWindow(window);
    // The captured image starts at the window's outer corner, frame included, but the layout
    // counts from the client area. The lambda adds the difference, so the probes below can use
    // layout coordinates.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    const RECT frame = WindowRectOf(window);
    auto at = [&](int x, int y) { return image.At(origin.x - frame.left + x, origin.y - frame.top + y); };
    // Each control is probed two pixels or less inside opposite corners, which checks its place
    // and its extent: 68,38 lies just within the first control's end at 70,40.
    EXPECT_EQ(at(12, 12), RGB(200, 30, 40));
    EXPECT_EQ(at(68, 38), RGB(200, 30, 40));
    EXPECT_EQ(at(102, 52), RGB(30, 160, 60));
    EXPECT_EQ(at(178, 88), RGB(30, 160, 60));
    // Both points lie outside the two controls, one above the second control and one below the
    // first, so the dialog's own background must show there.
    EXPECT_EQ(at(150, 20), GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);
    EXPECT_EQ(at(80, 100), GetSysColor(COLOR_BTNFACE) & 0xFFFFFF);

    EXPECT_FALSE(dialog.ShowModeless(screen.get(), "Again", nullptr, IWindow::Point(0, 0), IWindow::Point(0, 0)))
        << "a dialog that is open is only shown again";
    // The second call returned false without building the layout again.
    EXPECT_EQ(screen->builds, 1);
}

TEST_F(DialogWindows, AGivenSizeIsUsedAsItStands)
{
    std::unique_ptr<ColourScreen> screen = TwoColourScreen();
    Dialog dialog;
    ASSERT_TRUE(dialog.ShowModeless(screen.get(), "Sized", nullptr, IWindow::Point(320, 240), IWindow::Point(70, 80)));
    const RECT rect = WindowRectOf(dialog.GetHandle());
    EXPECT_EQ(rect.left, 70);
    // An explicit size is that of the whole window with its frame, unlike the layout's size, which
    // is that of the client area.
    EXPECT_EQ(rect.right - rect.left, 320);
    EXPECT_EQ(rect.bottom - rect.top, 240);
}

TEST_F(DialogWindows, TabWrapsAroundTheControlsAndEnterAndEscapeReachTheWorkflow)
{
    IWidget2D* focus = nullptr;
    std::vector<std::string> log;
    FocusScreen screen("screen", &focus, {1, 2, 3}, &log);
    // The fractions are chosen to tell truncation from rounding: (201.7 + 301.9) / 2 = 251.8 must
    // give 251, and (150.2 + 250.8) / 2 = 200.5 must give 200.
    screen.workflow.GetConfigurationAt(0)->SetReferenceSizes(Vector2D<float>(201.7f, 150.2f),
                                                            Vector2D<float>(301.9f, 250.8f));
    Dialog owner;
    ShowOwner(owner);
    Dialog dialog;
    std::vector<const IWidget2D*> seen;
    bool ownerEnabledWhileModal = true;
    RECT client{};
    // Each of the first four steps begins by recording the focus, which is the effect of the key
    // sent by the step before. The modal loop has to run between the two for the key to be
    // handled.
    auto note = [&] { seen.push_back(focus); };
    // Posted rather than sent, so the dialog's own loop takes the command after the step has
    // returned.
    auto command = [&](int id) {
        PostMessageA(dialog.GetHandle(), WM_COMMAND, static_cast<WPARAM>(id), 0);
    };
    ModalScript script({
        [&] {
            note();
            ownerEnabledWhileModal = IsWindowEnabled(owner.GetHandle()) != FALSE;
            client = ClientRectOf(dialog.GetHandle());
            // Shift is held only around this Tab. Left down, it would turn the later forward Tabs
            // into backward ones.
            Platform::Testing::InjectKey(VK_SHIFT, true);
            Platform::Testing::InjectKeyPress(VK_TAB);
            Platform::Testing::InjectKey(VK_SHIFT, false);
        },
        [&] {
            note();
            Platform::Testing::InjectKeyPress(VK_TAB);
        },
        [&] {
            note();
            Platform::Testing::InjectKeyPress(VK_TAB);
        },
        [&] {
            note();
            // Drops what the Tab keys may have logged, so the log starts with the two commands
            // below. They reach the workflow as keys 0 and 1 and do not close the dialog, since
            // one more step still runs.
            log.clear();
            command(IDOK);
            command(IDCANCEL);
        },
        [&] { screen.workflow.SubmitCommand(Command_Dialog::Ok()); },
    });
    const CommandID closing =
        dialog.DoModal(&screen.workflow, "Tabs", &owner, IWindow::Point(0, 0), IWindow::Point(0, 0));
    EXPECT_TRUE(script.Finished());
    EXPECT_EQ(closing.GetName(), "Command_Dialog::Ok");
    ASSERT_EQ(seen.size(), 4u);
    EXPECT_EQ(seen[0], &screen[0]) << "the first control has the focus when the dialog opens";
    EXPECT_EQ(seen[1], &screen[2]) << "Shift+Tab on the first control goes to the last";
    EXPECT_EQ(seen[2], &screen[0]) << "Tab on the last control goes to the first";
    EXPECT_EQ(seen[3], &screen[1]);
    EXPECT_EQ(client.right, 251) << "the midpoint of the reference sizes, truncated";
    EXPECT_EQ(client.bottom, 200);
    // Takes at most two entries: later ones do not matter, and a shorter log gives a failed
    // comparison instead of an iterator past the end.
    const std::vector<std::string> keys(log.begin(), log.begin() + std::min<size_t>(log.size(), 2));
    EXPECT_EQ(keys, (std::vector<std::string>{"screen key 0", "screen key 1"}));
    // The owner is disabled during the run and enabled again after it. The focus check that
    // follows relies on ShowOwner having given the owner the focus beforehand.
    EXPECT_FALSE(ownerEnabledWhileModal);
    EXPECT_TRUE(IsWindowEnabled(owner.GetHandle()));
    EXPECT_EQ(GetFocus(), owner.GetHandle()) << "the focus goes back where it was";
    EXPECT_FALSE(dialog.IsValid());
    EXPECT_EQ(dialog.GetWorkflow(), nullptr);
    EXPECT_EQ(screen.workflow.GetParentWorkflow(), nullptr) << "the modal workflow let go of the screen";
}

TEST_F(DialogWindows, TheCloseBoxEndsTheModalRunWithoutACommand)
{
    std::unique_ptr<ColourScreen> screen = TwoColourScreen();
    Dialog dialog;
    ModalScript script({[&] { PostMessageA(dialog.GetHandle(), WM_CLOSE, 0, 0); }});
    const CommandID closing = dialog.DoModal(screen.get(), "Closed", nullptr, IWindow::Point(0, 0),
                                             IWindow::Point(0, 0));
    EXPECT_TRUE(script.Finished());
    // An empty name together with line -1 is how DoModal reports that no command ended the run.
    EXPECT_TRUE(closing.GetName().empty());
    EXPECT_EQ(closing.GetLine(), -1);
}

TEST_F(DialogWindows, AQuitTakenWhileModalKeepsTheDialogAndIsPostedAgainAfterIt)
{
    std::unique_ptr<ColourScreen> screen = TwoColourScreen();
    Dialog dialog;
    bool aliveAfterQuit = false;
    // The first step puts a quit into the queue that the modal loop reads. That the second step
    // runs at all, and finds the dialog valid, shows that the loop went on.
    ModalScript script({
        [&] { PostQuitMessage(7); },
        [&] {
            aliveAfterQuit = dialog.IsValid();
            screen->SubmitCommand(Command_Dialog::Cancel());
        },
    });
    const CommandID closing =
        dialog.DoModal(screen.get(), "Quit", nullptr, IWindow::Point(300, 200), IWindow::Point(10, 10));
    EXPECT_TRUE(aliveAfterQuit);
    EXPECT_EQ(closing.GetName(), "Command_Dialog::Cancel");
    MSG message{};
    // The quit comes back with its exit code, so an outer loop can still end on it. PM_REMOVE also
    // takes it out of the queue, where it would otherwise end a later loop on this thread.
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);
}

TEST_F(DialogWindows, DoModalOnAnOpenDialogOnlyShowsItAgain)
{
    std::unique_ptr<ColourScreen> screen = TwoColourScreen();
    Dialog dialog;
    ASSERT_TRUE(dialog.ShowModeless(screen.get(), "Open", nullptr, IWindow::Point(0, 0), IWindow::Point(0, 0)));
    // Hidden but still valid, the dialog counts as open. DoModal therefore returns at once with an
    // empty command, and no script is needed to end a run.
    dialog.Hide();
    const CommandID closing = dialog.DoModal(screen.get(), "Open", nullptr, IWindow::Point(0, 0), IWindow::Point(0, 0));
    EXPECT_TRUE(closing.GetName().empty());
    EXPECT_TRUE(dialog.IsVisible());
    EXPECT_TRUE(dialog.IsValid());
}

// The test's thread is the main thread and runs a loop that releases the locks of windows made for workers.
TEST_F(DialogWindows, AModalDialogOfAWorkerRunsOnTheMainThreadAndTheWorkerWaitsForItsEnd)
{
    namespace App = Tessarin::App;
    App::IWindow::SetMainThread(Tessarin::Tools::GetCurrentThreadID());
    auto* mainThread = Tessarin::Tessarin_Internal_MainThreadIDSingleton::GetInstance();
    std::unique_ptr<ColourScreen> screen = TwoColourScreen();
    Dialog dialog;
    // The async policy forces a real second thread. A deferred call would run on this thread
    // inside result.get().
    auto result = std::async(std::launch::async, [&] {
        return dialog.DoModal(screen.get(), "Worker", nullptr, IWindow::Point(0, 0), IWindow::Point(0, 0));
    });
    // The lock is released before each look at the condition, as the worker cannot get on by
    // itself while this thread merely polls.
    auto pump = [&](const std::function<bool()>& until) {
        return LumivaneTest::PumpMessagesUntil([&] {
            mainThread->ReleaseFrontWindowLock();
            return until();
        });
    };
    EXPECT_TRUE(pump([&] { return dialog.IsVisible(); }));
    // Win32 ties a window to the thread that created it, so this shows that the dialog was made
    // here although the worker asked for it.
    EXPECT_EQ(GetWindowThreadProcessId(dialog.GetHandle(), nullptr), GetCurrentThreadId());
    EXPECT_EQ(result.wait_for(std::chrono::milliseconds(50)), std::future_status::timeout)
        << "the worker waits while the dialog is open";
    screen->SubmitCommand(Command_Dialog::Retry());
    // Polls with a zero wait while pumping, because the dialog closes on this thread. Calling
    // get() before the result is ready would stop the loop that the worker depends on.
    EXPECT_TRUE(pump([&] { return result.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
    EXPECT_EQ(result.get().GetName(), "Command_Dialog::Retry");
    EXPECT_FALSE(dialog.IsValid());
    App::IWindow::SetMainThread(0);
}

namespace {

class TestPanel : public Tessarin::UI::IPanel {
public:
    // The bridge is set in the constructor, so Create already works through the platform's own
    // panel window, as the class name check in the test confirms.
    TestPanel() { SetBridge(Tessarin::UI::CreatePanelImp(this), true); }
};

class TestPalette : public Tessarin::UI::IPalette {
public:
    TestPalette() { SetBridge(Tessarin::UI::CreatePaletteImp(this), true); }
};

}  // namespace

TEST_F(DialogWindows, PanelsAreChildrenAndPalettesOwnedToolWindows)
{
    Dialog owner;
    ShowOwner(owner);
    TestPanel panel;
    ASSERT_TRUE(panel.Create(nullptr, &owner, IWindow::Point(4, 5), IWindow::Point(60, 40)));
    HWND child = panel.GetHandle();
    EXPECT_EQ(ClassOf(child), Tessarin::UI::PanelImp::kClassName);
    // Create takes no title for a panel; the text is fixed.
    EXPECT_EQ(TitleOf(child), "Panel");
    EXPECT_EQ(StyleOf(child), static_cast<DWORD>(WS_CHILD | WS_CLIPCHILDREN));
    EXPECT_EQ(GetParent(child), owner.GetHandle());

    TestPalette palette;
    ASSERT_TRUE(palette.Create(nullptr, &owner, "Tools", IWindow::Point(0, 0), IWindow::Point(80, 60)));
    HWND tool = palette.GetHandle();
    EXPECT_EQ(ClassOf(tool), Tessarin::UI::PaletteImp::kClassName);
    EXPECT_EQ(TitleOf(tool), "Tools");
    EXPECT_EQ(StyleOf(tool), 0x86CC0000u);
    // Comparing the masked value with the mask itself requires both bits, not just one of them.
    EXPECT_EQ(static_cast<DWORD>(GetWindowLongA(tool, GWL_EXSTYLE)) & 0x180u, 0x180u);
    EXPECT_EQ(GetAncestor(tool, GA_ROOT), tool);
    const RECT over = WindowRectOf(owner.GetHandle());
    EXPECT_EQ(WindowRectOf(tool).left, over.left + (over.right - over.left - 80) / 2) << "centred over its owner";

    // A new creation replaces the window.
    ASSERT_TRUE(panel.Create(nullptr, &owner, IWindow::Point(1, 1), IWindow::Point(10, 10)));
    // Lets messages left over from the replacement be handled before the old handle is tested.
    Platform::Testing::RunUntilIdle();
    EXPECT_FALSE(IsWindow(child));
    EXPECT_NE(panel.GetHandle(), child);
}

TEST_F(DialogWindows, ADestroyedDialogTakesItsWindowAlong)
{
    // Kept outside the block, because the dialog object is gone when its handle is checked.
    HWND window = nullptr;
    {
        Dialog dialog;
        ASSERT_TRUE(dialog.Create(nullptr, nullptr, "Gone", IWindow::Point(5, 5), IWindow::Point(50, 50)));
        dialog.Show(true);
        window = dialog.GetHandle();
    }
    EXPECT_FALSE(IsWindow(window));
}

TEST_F(DialogWindows, OnAnUncountedMainThreadTheModalRunWaitsInItsOwnLoop)
{
    Tessarin::App::IWindow::SetMainThread(Tessarin::Tools::GetCurrentThreadID());
    // A precondition of the test: the thread is named as the main one but is not counted as
    // running a message loop, so DoModal cannot leave the waiting to a loop further out.
    ASSERT_FALSE(Tessarin::App::IWindow::IsMessageLoopThread());
    std::unique_ptr<ColourScreen> screen = TwoColourScreen();
    Dialog dialog;
    bool openWhileRunning = false;
    ModalScript script({[&] {
        openWhileRunning = dialog.IsVisible();
        screen->SubmitCommand(Command_Dialog::Yes());
    }});
    const CommandID closing =
        dialog.DoModal(screen.get(), "Main thread", nullptr, IWindow::Point(0, 0), IWindow::Point(0, 0));
    Tessarin::App::IWindow::SetMainThread(0);
    // Stays false if DoModal returns before the script's step has run, which is the failure this
    // test looks for.
    EXPECT_TRUE(openWhileRunning);
    EXPECT_EQ(closing.GetName(), "Command_Dialog::Yes") << "the run ended with the dialog, not before it";
    EXPECT_FALSE(dialog.IsValid());
}
