/*
 * Checks the activity display first as a table of numbered entries that answers texts and listener
 * lines to a screen, then as a picture whose pixels, focus rectangle and pick regions are
 * measured. The fixture puts the display into a modeless dialog and links it to a context to watch
 * and to a screen whose ConnectionPoint selection names the picked entry. Frames are drawn on a
 * timer, so Redraw() has to follow each change before Capture() reads pixels.
 */
#include "MessagePump.h"
#include "RecordingListener.h"
#include "../TestWorkflow.h"

#include "Corlune/RenderingCompanion.h"
#include "Platform/Testing.h"
#include "Platform/User.h"
#include "Tools/HeldClock.h"
#include "Tools/ThreadEvent.h"
#include "GLUI/IGL/GLCallbackThreads.h"
#include "UI/Dialog.h"
#include "Monitors/ActivityWindow.h"
#include "Workflow/Context.h"
#include "Monitors/MonitorScreens.h"
#include "Workflow/SelectionRequest.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

using namespace Tessarin;
using Workflow::ActivityWindow;
using Workflow::Context;
using LumivaneTest::TestWorkflow;

TESSARIN_DATUM(Activity, A)
TESSARIN_DATUM(Activity, B)

namespace {

// The activity display, counting its frames.
class CountedActivityWindow : public ActivityWindow {
public:
    // No frame may reach the count once it starts to go: the display's own destructor comes too late for it.
    ~CountedActivityWindow() override
    {
        if (UI::IGLWindow* implementation = GetGLImplementation())
            UI::ForgetGLCallbackWindow(implementation);
    }
    void OnRender() override
    {
        ActivityWindow::OnRender();
        // Counted after the base has drawn, so a count that Redraw() sees stands for finished
        // calls.
        ++frames;
    }
    std::atomic<int> frames{0};
};

// A screen with the display's picking set, as the context monitor makes it.
class ActivityScreen : public TestWorkflow {
public:
    ActivityScreen() : TestWorkflow("activity")
    {
        CreateSelectionSet(SelectionSet_ActivityWindow::ConnectionPoint(), true, -1, true, true).IsTrue();
        CreateSelectionSet(SelectionSet_ActivityWindow::Listeners(), true, 0, true, true).IsTrue();
    }
    void Pick(int number) { Select(SelectionSet_ActivityWindow::ConnectionPoint(), number, false).IsTrue(); }
};

// A context with two points whose history holds announcements made while its monitor was shown.
class WatchedContext : public Context {
public:
    WatchedContext()
    {
        Workflow::InstallMonitorScreens();
        CreateConnectionPoint(Datum_Activity::A());
        CreateConnectionPoint(Datum_Activity::B());
    }
    // The announcements have to run between the two ShowMonitor() calls to enter the history. The
    // entries outlast the hiding: the pixel test draws them afterwards.
    void Announce(const std::function<void()>& announcements)
    {
        ShowMonitor(true);
        announcements();
        ShowMonitor(false);
    }
};

bool IsRed(COLORREF pixel)
{
    return GetRValue(pixel) > 200 && GetGValue(pixel) < 60 && GetBValue(pixel) < 60;
}

bool IsYellowish(COLORREF pixel)
{
    // Green above 120 lets a yellow line blended with the red cell pass, such as 255, 128, 0,
    // while plain red with green near 0 fails. No pixel passes both this and IsRed(), which wants
    // green below 60.
    return GetRValue(pixel) > 200 && GetGValue(pixel) > 120 && GetBValue(pixel) < 80;
}

// Hands a callback to the shared rendering thread and blocks until it has run. The event lives on
// this stack frame, so returning before the wait is over would leave the callback a dead pointer.
void WaitForRenderingThread()
{
    Tools::ThreadEvent done(false);
    UI::RunOnSharedRenderingThread(
        nullptr, nullptr, nullptr, &done, 99,
        [](void* event, int32_t, bool) { static_cast<Tools::ThreadEvent*>(event)->Set(); }, false, false);
    done.Wait();
}

class ActivityDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(
            parent.ShowModeless(nullptr, "Activity", nullptr, UI::IWindow::Point(420, 220), UI::IWindow::Point(20, 20)));
        // Context and screen are set before the window is created, so its first frame already
        // finds both.
        window.SetContext(&context);
        window.SetWorkflow(&screen);
        ASSERT_TRUE(window.CreateWindowImp(&screen, &parent, UI::IGLWindow::kClientEdge));
        window.SetPosition(UI::IWindow::Rectangle(0, 0, 400, 200));
        window.Show(true);
    }
    void TearDown() override
    {
        // Takes the screen away from the display while both still exist, then lets pending work
        // run out before the members go.
        window.SetWorkflow(nullptr);
        Platform::Testing::RunUntilIdle();
    }

    // Waits for the timer's next copy and two more frames drawn from it.
    void Redraw()
    {
        const int seen = window.frames.load();
        // Having seen 10 frames, it waits for 13, since a frame already under way may still show
        // the old state.
        ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] { return window.frames.load() >= seen + 3; }));
        Platform::Testing::RunUntilIdle();
        WaitForRenderingThread();
    }
    Platform::Testing::Image Capture() { return Platform::Testing::CaptureWindow(window.GetHandle()); }

    // Members are destroyed from the last up: the display goes first, while the context, the
    // screen and the parent dialog it refers to still exist.
    UI::Dialog parent;
    ActivityScreen screen;
    WatchedContext context;
    CountedActivityWindow window;
};

}  // namespace

TEST_F(ActivityDisplay, EntriesKeepTheirNumbersAndAnswerTheirTexts)
{
    Context::UpdateHistory b(Datum_Activity::B(), 4, 10);
    EXPECT_EQ(window.AddUpdate(Context::UpdateHistory(Datum_Activity::A(), 4, 5)), 1);
    EXPECT_EQ(window.AddUpdate(b), 2);
    // An entry is known by datum and number together: A with 4 again keeps entry 1 and takes the
    // new time 99, while A with 1 below gets entry 3.
    EXPECT_EQ(window.AddUpdate(Context::UpdateHistory(Datum_Activity::A(), 4, 99)), 1) << "kept by its pair";
    EXPECT_EQ(window.AddUpdate(Context::UpdateHistory(Datum_Activity::A(), 1, 5)), 3);
    EXPECT_EQ(window.AddUpdate(Context::UpdateHistory(Type::BaseID(), 4, 7)), 4);

    // Nothing picked.
    std::string text = "stale";
    Context::UpdateHistory entry;
    ActivityWindow::Items items;
    // A refusal for its own datum empties the text; one for a foreign datum further down leaves it
    // as it was.
    EXPECT_FALSE(window.Get(screen, Datum_ActivityWindow::ConnectionPoint(), text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(window.GetConnectionPoint(screen, entry));
    EXPECT_FALSE(window.GetSelectionItems(screen, SelectionSet_ActivityWindow::Listeners(), items));

    screen.Pick(1);
    EXPECT_TRUE(window.Get(screen, Datum_ActivityWindow::ConnectionPoint(), text));
    EXPECT_EQ(text, "Datum_Activity::A [4]");
    ASSERT_TRUE(window.GetConnectionPoint(screen, entry));
    EXPECT_EQ(entry.time, 99) << "the latest copy of the entry";
    text = "other";
    EXPECT_FALSE(window.Get(screen, Datum_Activity::A(), text)) << "another datum is not served";
    EXPECT_EQ(text, "other");
    EXPECT_FALSE(window.Set(screen, Datum_ActivityWindow::ConnectionPoint(), "x"));

    screen.Pick(4);
    EXPECT_TRUE(window.Get(screen, Datum_ActivityWindow::ConnectionPoint(), text));
    EXPECT_EQ(text, "(all) [4]");

    // Listener lines are the items, from 0, of the picked entry's pair.
    LumivaneTest::RecordingListener first;
    LumivaneTest::RecordingListener second;
    first.SetContext(&context);
    second.SetContext(&context);
    // Both listen with 0, yet they are listed for entry 2, whose pair is B with 4.
    ASSERT_TRUE(first.ListenTo(Datum_Activity::B(), 0, false, false).IsTrue());
    ASSERT_TRUE(second.ListenTo(Datum_Activity::B(), 0, true, false).IsTrue());
    screen.Pick(2);
    ASSERT_TRUE(window.GetSelectionItems(screen, SelectionSet_ActivityWindow::Listeners(), items));
    std::vector<std::string> lines;
    context.GetUpdateListenersText(Datum_Activity::B(), 4, lines);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(items, (ActivityWindow::Items{{0, lines[0]}, {1, lines[1]}}));
    EXPECT_FALSE(window.GetSelectionItems(screen, SelectionSet_ActivityWindow::ConnectionPoint(), items));
    window.SetContext(nullptr);
    EXPECT_FALSE(window.GetSelectionItems(screen, SelectionSet_ActivityWindow::Listeners(), items))
        << "without a watched context";
}

TEST_F(ActivityDisplay, AnUpdateIsARedCellAndThePickedCellIsFramedInYellow)
{
    // The clock stands still from the announcements on, however long a loaded machine takes to draw them.
    Tools::HeldClock clock;
    context.Announce([&] {
        context.UpdateListeners(Datum_Activity::A(), 4);
        context.UpdateListeners(Datum_Activity::B(), 0);
    });
    Redraw();
    // The client area inside the sunken edge makes 4 x 2 cells: A is the first cell, B the second.
    const UI::IWindow::Rectangle client = window.GetClientRectangle();
    // The entries fill a grid of 4 by 2. A client area of 396 by 196, for example, gives cells of
    // 99 by 98.
    const float cw = static_cast<float>(client.GetWidth()) / 4;
    const float ch = static_cast<float>(client.GetHeight()) / 2;
    Platform::Testing::Image image = Capture();
    // The capture includes the window's edge, so half the difference in width shifts client
    // coordinates to image ones: 400 against 396 gives 2. The lambda holds image by reference and
    // so reads the second capture after the assignment below.
    const int edge = (image.width - client.GetWidth()) / 2;
    auto at = [&](float x, float y) { return image.At(edge + static_cast<int>(x), edge + static_cast<int>(y)); };
    EXPECT_TRUE(IsRed(at(cw / 2, ch - 10))) << "A is fresh";
    EXPECT_TRUE(IsRed(at(cw * 1.5f, ch - 10))) << "B is fresh";
    EXPECT_EQ(at(cw * 2.5f, ch - 10), RGB(255, 255, 255)) << "no third entry";
    EXPECT_LT(GetRValue(at(0, ch / 2)), 80) << "the cell's black outline";
    EXPECT_FALSE(IsYellowish(at(3, ch / 2)));

    screen.Pick(2);
    Redraw();
    image = Capture();
    // The frame's 2-pixel line runs along the rectangle 2 pixels inside the cell, straddling it.
    EXPECT_TRUE(IsYellowish(at(cw + 1, ch / 2)));
    EXPECT_TRUE(IsYellowish(at(cw + 2, ch / 2)));
    EXPECT_TRUE(IsRed(at(cw + 3, ch / 2)));
    EXPECT_FALSE(IsYellowish(at(3, ch / 2)));
    const UI::IWindow::Rectangle focus = window.GetInsetClientRect();
    // With cells of 99 by 98 the focus rectangle of cell 2 is at 102, 3 and measures 93 by 92, 3
    // pixels in on each side.
    EXPECT_EQ(focus.GetX(), static_cast<int>(cw + 3));
    EXPECT_EQ(focus.GetY(), 3);
    EXPECT_EQ(focus.GetWidth(), static_cast<int>(cw - 6));
    EXPECT_EQ(focus.GetHeight(), static_cast<int>(ch - 6));
    // Each cell picks its own number. The timer keeps drawing frames: the regions are those of a whole one.
    std::vector<Corlune::RenderingCompanion::PickRegion> regions;
    ASSERT_TRUE(LumivaneTest::PumpMessagesUntil([&] {
        regions = window.GetRenderingCompanion().CopyPickRegions();
        return regions.size() == 2;
    })) << regions.size() << " regions";
    EXPECT_EQ(regions[1].requests.at(0).GetItem(), 2);
    EXPECT_EQ(regions[1].requests.at(0).GetMode(), 9);
    EXPECT_EQ(regions[1].flags, 15);
}
