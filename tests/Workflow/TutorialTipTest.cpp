/*
 * Tests when a workflow's tutorial tips appear, where, how often and when they go away again. The
 * fixture opens two real overlapping windows under the pointer and installs a maker of recording
 * tip windows, so a test reads what was shown instead of looking at the screen. Tips are driven in
 * three ways: through real timer ticks, through OnTimer called by hand with the clock held, or
 * through ShowTutorialTipsInTree and IsTutorialTipDue directly. Activation, pointer, application
 * and tip window maker are shared by the whole process, so what a test changes there has to be put
 * back.
 */
#include "TestWorkflow.h"

#include "App/IWindow.h"
#include "Platform/Testing.h"
#include "Platform/User.h"
#include "Tools/Clock.h"
#include "Tools/HeldClock.h"
#include "UI/Window.h"
#include "Workflow/IWorkflow.h"

#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

using namespace Tessarin;
using LumivaneTest::TestWorkflow;
using Workflow::IWorkflow;
using Tip = Workflow::IWorkflow::TutorialTip;

// The macros supply the identifiers used below, such as Datum_TutorialTipTest::Name() and
// Command_TutorialTipTest::Go().
TESSARIN_DATUM(TutorialTipTest, Name)
TESSARIN_SELECTION_SET(TutorialTipTest, Picked)
TESSARIN_SELECTION_SET(TutorialTipTest, Listed)
TESSARIN_COMMAND(TutorialTipTest, Go, "Go", "Go somewhere")

namespace {

// What one ShowTip call was given.
struct ShownTip {
    std::string text;
    Tools::Vector2D<int> position;
    float pointSize = 0.0f;
    UI::IWindow* owner = nullptr;
    int32_t margin = 0;
    Tools::Vector2D<int> textOffset;
    Tools::Box2D<int> hotRectangle;
};

// A tip window that writes down what it is asked to show, into its own list and into one list of the test.
class RecordingTipWindow : public Workflow::ITutorialTipWindow {
public:
    // Keeps a reference, so the list has to outlive every window made with it; the fixture's list
    // serves all windows of one test.
    explicit RecordingTipWindow(std::vector<std::string>& order) : m_order(order) {}
    bool IsTipVisible() override { return visible; }
    void ShowTip(const std::string& text, const Tools::Vector2D<int>& position, float pointSize, UI::IWindow* owner,
                 int32_t margin, const Tools::Vector2D<int>& textOffset, const Tools::Box2D<int>& hotRectangle) override
    {
        shown.push_back(ShownTip{text, position, pointSize, owner, margin, textOffset, hotRectangle});
        m_order.push_back(text);
        // Stays set until HideTip is called or a test clears the field, which is how the tests
        // dismiss a tip by hand.
        visible = true;
    }
    void HideTip() override { visible = false; }

    bool visible = false;
    std::vector<ShownTip> shown;

private:
    std::vector<std::string>& m_order;
};

RecordingTipWindow* RecordedTips(IWorkflow& workflow)
{
    // The cast gives null when the workflow has no tip window yet, so a test has to make sure a
    // tip was shown before it uses the result.
    return dynamic_cast<RecordingTipWindow*>(workflow.GetTutorialTipWindow());
}

size_t ShownCount(IWorkflow& workflow)
{
    RecordingTipWindow* window = RecordedTips(workflow);
    // No tip window counts as nothing shown, so this can be asked before the first tip.
    return window != nullptr ? window->shown.size() : 0;
}

// An application with windows whose main window is the test's host window.
class TipApplication : public App::IWindow {
public:
    UI::IWindow* GetMainWindow() override { return mainWindow; }
    UI::IWindow* mainWindow = nullptr;
};

// A workflow that writes down when its tips are asked to show.
class TickingWorkflow : public TestWorkflow {
public:
    void ShowTutorialTips() override
    {
        // Taken before the base class shows anything, so the time that showing takes does not blur
        // the moment of the tick.
        ticks.push_back(Tools::GetClockMilliseconds());
        TestWorkflow::ShowTutorialTips();
    }
    std::vector<int32_t> ticks;
};

class TutorialTips : public testing::Test {
protected:
    void SetUp() override
    {
        // The previous maker is kept for TearDown, because the setting belongs to the class and
        // not to one workflow. It has to be in place before a test's workflow needs its first tip
        // window.
        m_previousMaker =
            IWorkflow::SetTutorialTipWindowMaker([this]() -> std::unique_ptr<Workflow::ITutorialTipWindow> {
                // Reaches the list through the captured fixture, so this maker must not stay
                // installed once the fixture is gone.
                return std::make_unique<RecordingTipWindow>(order);
            });
        // A plain popup has no frame, so the client area starts at 200, 100. The windows placed in
        // it at 17, 23 with size 101 by 53 then cover 200 + 17 = 217 to 318 across and 100 + 23 =
        // 123 to 176 down.
        host = CreateWindowExA(0, "STATIC", "Host", WS_POPUP | WS_VISIBLE, 200, 100, 400, 300, nullptr, nullptr,
                               nullptr, nullptr);
        ASSERT_NE(host, nullptr);
        for (UI::Window* window : {&first, &second})
            ASSERT_TRUE(window->Create(nullptr, UI::IWindow::FromHandle(host), UI::IWindow::Point(17, 23),
                                       UI::IWindow::Point(101, 53)));
        first.Show(true);
        second.Show(true);
        // Timer ticks show nothing while the application's main window is inactive, and the host
        // plays that window in the tests that set an application.
        SetActiveWindow(host);
        // A tip is due only while the pointer is over its window: the pointer rests on both windows.
        SetCursorPos(kPointerX, kPointerY);
    }
    void TearDown() override
    {
        // Taken back first, so the maker that points to this fixture cannot be used any more while
        // the windows go.
        IWorkflow::SetTutorialTipWindowMaker(m_previousMaker);
        first.Destroy();
        second.Destroy();
        DestroyWindow(host);
        // Messages left over from destroying the windows are handled here and do not run into the
        // next test.
        Platform::Testing::RunUntilIdle();
        Platform::Testing::ResetInput();
    }

    // On the screen the two windows span 217..318 x 123..176, one over the other.
    static constexpr int kPointerX = 250;
    static constexpr int kPointerY = 140;

    // A tip on the window that is due at once, whatever the input.
    Tip QuickTip(const std::string& text, UI::IWindow* window)
    {
        Tip tip;
        tip.m_window = window;
        tip.m_text = text;
        // Replaces the default of two idle seconds, which would otherwise hold the tip back.
        tip.m_idleSeconds = 0;
        return tip;
    }
    // A mouse move over the first window, as a person's.
    void MoveMouse()
    {
        RECT rectangle{};
        GetWindowRect(first.GetHandle(), &rectangle);
        static int offset = 0;
        // Steps through 0 to 6, so each call aims at another point than the one before; a move to
        // the same spot might not count as input. The variable is static and goes on counting from
        // test to test.
        offset = (offset + 1) % 7;
        Platform::Testing::InjectMouseMove(POINT{rectangle.left + 5 + offset, rectangle.top + 5});
        Platform::Testing::RunUntilIdle();
        // Makes sure the injected move was noticed as recent input; without that, a test of the
        // quiet time could pass or fail for the wrong reason.
        ASSERT_LT(UI::IWindow::GetTimeSinceLastInput(3), IWorkflow::TutorialTipTimer::kQuietMilliseconds);
    }
    // A key pressed in the first window, as a person's.
    void PressKey()
    {
        // Keyboard input goes to the window with the focus, so the focus is set before the key is
        // injected.
        first.SetFocus();
        Platform::Testing::InjectKeyPress('A');
        Platform::Testing::RunUntilIdle();
        ASSERT_LT(UI::IWindow::GetTimeSinceLastInput(3), IWorkflow::TutorialTipTimer::kQuietMilliseconds);
    }
    // Sleeps past the quiet time, for the tests that need the timer's real ticks.
    static void WaitForQuiet() { Tools::SleepMilliseconds(IWorkflow::TutorialTipTimer::kQuietMilliseconds + 100); }

    std::vector<std::string> order;
    HWND host = nullptr;
    UI::Window first;
    UI::Window second;

private:
    IWorkflow::TutorialTipWindowMaker m_previousMaker;
};

}  // namespace

TEST_F(TutorialTips, ANewTipHasItsDefaultsAndIdsCountOnAcrossWorkflows)
{
    const Tip fresh;
    EXPECT_EQ(fresh.m_window, nullptr);
    EXPECT_FLOAT_EQ(fresh.m_anchor.x, 0.33f);
    EXPECT_FLOAT_EQ(fresh.m_anchor.y, 0.66f);
    EXPECT_EQ(fresh.m_idleSeconds, 2);
    EXPECT_EQ(fresh.m_maxShowCount, 10);
    EXPECT_EQ(fresh.m_dataAccess, nullptr);
    EXPECT_EQ(fresh.m_selectionAccess, nullptr);
    EXPECT_TRUE(fresh.m_enabledCommand.IsEmpty());

    TestWorkflow a("a");
    TestWorkflow b("b");
    const int one = a.AddTutorialTip(QuickTip("one", &first));
    const int two = b.AddTutorialTip(QuickTip("two", &first));
    const int three = a.AddTutorialTip(QuickTip("three", &first));
    // All workflows draw from one counter: if the first id is 5, the next two are 6 and 7,
    // although they go to different workflows.
    EXPECT_GE(one, 1);
    EXPECT_EQ(two, one + 1);
    EXPECT_EQ(three, one + 2);
    EXPECT_EQ(a.GetTutorialTipCount(), 2);
    EXPECT_EQ(b.GetTutorialTipCount(), 1);

    Tip read;
    // A marker text, to show that a failed lookup leaves the caller's tip as it was.
    read.m_text = "untouched";
    EXPECT_FALSE(a.GetTutorialTip(two, read)) << "each workflow keeps its own tips";
    EXPECT_EQ(read.m_text, "untouched");
    ASSERT_TRUE(a.GetTutorialTip(three, read));
    EXPECT_EQ(read.m_text, "three");

    // This id belongs to the other workflow, so removing or resetting it here must be harmless and
    // leave both own tips in place.
    a.RemoveTutorialTip(two);
    a.ResetTutorialTip(two);
    EXPECT_EQ(a.GetTutorialTipCount(), 2);
    a.RemoveTutorialTip(one);
    EXPECT_EQ(a.GetTutorialTipCount(), 1);
    EXPECT_FALSE(a.GetTutorialTip(one, read));
    // Removing a tip does not free its number, so an id kept by a caller can never come to mean
    // another tip.
    EXPECT_GT(b.AddTutorialTip(QuickTip("four", &first)), three) << "ids are never reused";
}

TEST_F(TutorialTips, ATipStartsTheRootsTimerOnceForTheWholeTree)
{
    TestWorkflow root("root");
    TestWorkflow child("child");
    TestWorkflow other("other");
    ASSERT_TRUE(root.Embed(&child).IsTrue());
    ASSERT_TRUE(root.Embed(&other).IsTrue());

    // The embedding comes first on purpose: the root is looked up when the tip is added, and a
    // workflow that still stands alone would start its own timer.
    child.AddTutorialTip(QuickTip("child", &first));
    EXPECT_TRUE(root.GetTutorialTipTimer().IsRunning());
    EXPECT_FALSE(child.GetTutorialTipTimer().IsRunning());
    EXPECT_EQ(root.GetTutorialTipTimer().GetDeliveryMode(), 2);

    other.AddTutorialTip(QuickTip("other", &first));
    EXPECT_FALSE(other.GetTutorialTipTimer().IsRunning());
    EXPECT_FALSE(child.GetTutorialTipTimer().IsRunning());

    // A workflow that is not embedded is its own root.
    TestWorkflow alone("alone");
    alone.AddTutorialTip(QuickTip("alone", &first));
    EXPECT_TRUE(alone.GetTutorialTipTimer().IsRunning());
    EXPECT_EQ(root.GetTutorialTipCount(), 0) << "the tips stay where they were added";
}

TEST_F(TutorialTips, TheRootsTimerTicksEveryHalfSecondAndKeepsTicking)
{
    TickingWorkflow root;
    root.AddTutorialTip(QuickTip("tick", &first));
    // Setting up the windows may count as input, and ticks within the quiet time do not get as far
    // as ShowTutorialTips.
    WaitForQuiet();
    // Ends at the third tick or after about five seconds, so a timer that stopped makes the test
    // fail instead of hang.
    for (int waited = 0; root.ticks.size() < 3 && waited < 5000; waited += 100)
        Platform::Testing::RunFor(100);
    ASSERT_GE(root.ticks.size(), 3u);
    // Only a lower bound is checked, with 50 milliseconds of slack below the half second, since a
    // busy machine can stretch a gap but should not shorten it much.
    for (size_t i = 1; i < root.ticks.size(); ++i)
        EXPECT_GE(static_cast<uint32_t>(root.ticks[i] - root.ticks[i - 1]), 450u);
    EXPECT_TRUE(root.GetTutorialTipTimer().IsRunning());
}

TEST_F(TutorialTips, NothingShowsWithinASecondOfInputNorWhileTheMainWindowIsInactive)
{
    // The input's age comes from the held clock, whatever a busy machine does between the input and the tick.
    Tools::HeldClock clock;
    TipApplication application;
    application.mainWindow = UI::IWindow::FromHandle(host);
    // The application is registered for the whole process but lives on this test's stack, so it is
    // taken out again at the end.
    App::IApp::SetApplication(&application);
    // A second top-level window, there only to take the activation away from the host.
    HWND elsewhere = CreateWindowExA(0, "STATIC", "Elsewhere", WS_POPUP | WS_VISIBLE, 700, 100, 50, 50, nullptr,
                                     nullptr, nullptr, nullptr);
    TestWorkflow root("root");
    root.AddTutorialTip(QuickTip("idle zero", &first));
    SetActiveWindow(host);

    MoveMouse();
    // Called by hand, so the test decides when a tick happens and need not wait for a real one.
    root.GetTutorialTipTimer().OnTimer();
    EXPECT_EQ(ShownCount(root), 0u) << "a tip of no idle seconds waits for the quiet second too";

    clock.Advance(IWorkflow::TutorialTipTimer::kQuietMilliseconds);
    // The input is now old enough, which leaves the inactive main window as the only reason not to
    // show the tip.
    SetActiveWindow(elsewhere);
    root.GetTutorialTipTimer().OnTimer();
    EXPECT_EQ(ShownCount(root), 0u) << "the main window is not active";

    SetActiveWindow(host);
    root.GetTutorialTipTimer().OnTimer();
    EXPECT_EQ(ShownCount(root), 1u);
    EXPECT_TRUE(root.GetTutorialTipTimer().IsRunning());

    DestroyWindow(elsewhere);
    App::IApp::SetApplication(nullptr);
}

TEST_F(TutorialTips, ATimerStartedAtAFormerRootHandsOverOnItsFirstQuietActiveTick)
{
    Tools::HeldClock clock;
    TipApplication application;
    application.mainWindow = UI::IWindow::FromHandle(host);
    App::IApp::SetApplication(&application);
    TestWorkflow former("former");
    // At this point the workflow is its own root, so its own timer starts. Embedding it afterwards
    // moves the root but leaves that timer running, which is the situation under test.
    former.AddTutorialTip(QuickTip("former", &first));
    ASSERT_TRUE(former.GetTutorialTipTimer().IsRunning());
    TestWorkflow root("root");
    ASSERT_TRUE(root.Embed(&former).IsTrue());

    // Fresh input puts the next tick inside the quiet time, where even the hand-over has to wait.
    PressKey();
    former.GetTutorialTipTimer().OnTimer();
    EXPECT_TRUE(former.GetTutorialTipTimer().IsRunning()) << "no hand-over within the quiet second";
    EXPECT_FALSE(root.GetTutorialTipTimer().IsRunning());

    clock.Advance(IWorkflow::TutorialTipTimer::kQuietMilliseconds);
    former.GetTutorialTipTimer().OnTimer();
    // A single tick stops the old timer, starts the new root's and shows nothing; the tip has to
    // wait for a tick of the new timer.
    EXPECT_FALSE(former.GetTutorialTipTimer().IsRunning());
    EXPECT_TRUE(root.GetTutorialTipTimer().IsRunning());
    EXPECT_EQ(ShownCount(former), 0u) << "nothing is shown on the hand-over tick";

    root.GetTutorialTipTimer().OnTimer();
    EXPECT_EQ(ShownCount(former), 1u) << "the new root shows the embedded workflow's tip";
    App::IApp::SetApplication(nullptr);
}

TEST_F(TutorialTips, ATipWithLimitTwoShowsThreeTimesUntilItIsReset)
{
    TestWorkflow root("root");
    Tip limited = QuickTip("limited", &first);
    // The limit is passed only when the count is greater than it: the tip shows at counts 0, 1 and
    // 2 and is refused at 3. Six rounds therefore give three showings.
    limited.m_maxShowCount = 2;
    const int id = root.AddTutorialTip(limited);
    for (int tick = 0; tick < 6; ++tick) {
        root.ShowTutorialTipsInTree();
        ASSERT_NE(RecordedTips(root), nullptr);
        // Dismisses the tip by hand; while one is visible the next round would show nothing,
        // whatever the count.
        RecordedTips(root)->visible = false;
    }
    EXPECT_EQ(ShownCount(root), 3u);
    // Sets the count back, so the same tip under the same id may show again.
    root.ResetTutorialTip(id);
    root.ShowTutorialTipsInTree();
    EXPECT_EQ(ShownCount(root), 4u);
}

TEST_F(TutorialTips, AHiddenOrDisabledWindowsTipGivesWayToTheNextAndAShownTipIsNotReplaced)
{
    for (bool hide : {true, false}) {
        SCOPED_TRACE(hide ? "hidden" : "disabled");
        TestWorkflow root("root");
        // The order of adding matters: the tip on the first window is preferred whenever both are
        // due.
        root.AddTutorialTip(QuickTip("on the first", &first));
        root.AddTutorialTip(QuickTip("on the second", &second));
        if (hide)
            first.Show(false);
        else
            first.Enable(false);
        root.ShowTutorialTipsInTree();
        ASSERT_EQ(ShownCount(root), 1u);
        EXPECT_EQ(RecordedTips(root)->shown[0].text, "on the second");

        // Undoes both changes whichever was made, so the second round starts with the window
        // visible and enabled again.
        first.Show(true);
        first.Enable(true);
        root.ShowTutorialTipsInTree();
        EXPECT_EQ(ShownCount(root), 1u) << "no second tip while the tooltip shows one";
        // With the tooltip free, both tips are due again and the earlier added one wins, although
        // it was passed over before.
        RecordedTips(root)->visible = false;
        root.ShowTutorialTipsInTree();
        ASSERT_EQ(ShownCount(root), 2u);
        EXPECT_EQ(RecordedTips(root)->shown[1].text, "on the first");
    }
}

TEST_F(TutorialTips, AShownTipGoesOnTheNextTickOnceItsWindowIsHiddenOrThePointerIsOffItInputOrNot)
{
    TestWorkflow root("root");
    TestWorkflow child("child");
    ASSERT_TRUE(root.Embed(&child).IsTrue());
    root.AddTutorialTip(QuickTip("on the first", &first));
    child.AddTutorialTip(QuickTip("on the second", &second));
    root.ShowTutorialTipsInTree();
    ASSERT_TRUE(RecordedTips(root)->visible);
    ASSERT_TRUE(RecordedTips(child)->visible);

    // Puts the following ticks inside the quiet time. No new tip may appear then, but one that has
    // lost its window must still be hidden.
    MoveMouse();
    root.GetTutorialTipTimer().OnTimer();
    EXPECT_TRUE(RecordedTips(root)->visible) << "a tip whose window is shown stays";
    // Only the embedded workflow's tip sits on this window, so the root's tip has to stay.
    second.Show(false);
    root.GetTutorialTipTimer().OnTimer();
    EXPECT_TRUE(RecordedTips(root)->visible);
    EXPECT_FALSE(RecordedTips(child)->visible) << "the embedded workflow's tip went with its window";
    first.Show(false);
    root.GetTutorialTipTimer().OnTimer();
    EXPECT_FALSE(RecordedTips(root)->visible);

    // The pointer gone from the window, where no move of it reached the program.
    first.Show(true);
    root.ShowTutorialTipsInTree();
    ASSERT_TRUE(RecordedTips(root)->visible);
    // Moves the pointer directly, without an injected mouse move. At 400 it is well below the
    // window's lower edge at 176.
    SetCursorPos(kPointerX, 400);
    root.GetTutorialTipTimer().OnTimer();
    EXPECT_FALSE(RecordedTips(root)->visible) << "the tip stays after the pointer left its window";
}

TEST_F(TutorialTips, EachWorkflowOfATreeShowsOneTipInItsOwnTooltipTheDeepestFirst)
{
    TestWorkflow root("root");
    TestWorkflow child("child");
    ASSERT_TRUE(root.Embed(&child).IsTrue());
    root.AddTutorialTip(QuickTip("root's", &first));
    root.AddTutorialTip(QuickTip("root's second", &second));
    child.AddTutorialTip(QuickTip("child's", &second));
    root.ShowTutorialTipsInTree();
    // The list is shared by the tip windows of both workflows, so it gives the order across the
    // tree. The text "root's second" is missing because a workflow shows one tip at a time, though
    // that tip was due as well.
    EXPECT_EQ(order, (std::vector<std::string>{"child's", "root's"}));
    ASSERT_NE(RecordedTips(child), nullptr);
    // Each workflow owns a separate tip window, which is why both tips can be visible together.
    EXPECT_NE(RecordedTips(child), RecordedTips(root));
}

// Just below the pointer's arrow, and only while the pointer is over the tip's window.
TEST_F(TutorialTips, AShownTipShowsBelowThePointerWhileThePointerIsOverItsWindow)
{
    TestWorkflow root("root");
    root.AddTutorialTip(QuickTip("Please wait while your data loads.", &first));
    // This point is below the tip's window, which ends at 176, but still inside the host, which
    // reaches down to 400. Being over the parent is not enough.
    SetCursorPos(kPointerX, 200);
    root.ShowTutorialTipsInTree();
    EXPECT_EQ(ShownCount(root), 0u) << "the pointer is below the window";
    SetCursorPos(kPointerX, kPointerY);
    root.ShowTutorialTipsInTree();
    ASSERT_EQ(ShownCount(root), 1u);
    const ShownTip& shown = RecordedTips(root)->shown[0];
    EXPECT_EQ(shown.text, "Please wait while your data loads.");
    EXPECT_EQ(shown.position.x, kPointerX);
    // With the pointer at 140 the tip starts at 160, clear of the arrow.
    EXPECT_EQ(shown.position.y, kPointerY + 20);
    EXPECT_EQ(shown.pointSize, 9.0f);
    EXPECT_EQ(shown.owner, &first);
    EXPECT_EQ(shown.margin, 3);
    EXPECT_EQ(shown.textOffset.x, 2);
    EXPECT_EQ(shown.textOffset.y, 1);
    EXPECT_EQ(shown.hotRectangle, Tools::Box2D<int>(0, 0, 0, 0));
}

namespace {

// Texts of data items by name.
class TipTexts : public Workflow::IDataAccess<std::string> {
public:
    bool Get(Workflow::SelectionContextState&, const Type::BaseID& id, std::string& value) override
    {
        auto found = texts.find(id.GetName());
        // An unknown name gives false and leaves the caller's value alone.
        if (found == texts.end())
            return false;
        value = found->second;
        return true;
    }
    bool Set(Workflow::SelectionContextState&, const Type::BaseID&, const std::string&) override { return false; }
    std::map<std::string, std::string> texts;
};

// Lists a number of items for every set.
class TipItems : public Workflow::IDataSelectionAccess<std::string> {
public:
    bool GetSelectionItems(Workflow::SelectionContextState&, const Type::SelectionSet&,
                           std::vector<std::pair<int, std::string>>& items) override
    {
        items.clear();
        // The set asked for plays no part: a count of 3 gives items 0, 1 and 2 for any of them,
        // even one with nothing selected.
        for (int i = 0; i < count; ++i)
            items.emplace_back(i, "item");
        return count > 0;
    }
    int count = 3;
};

struct TipCondition {
    const char* name;
    // Gets the entry as well as the tip, because the number of showings is kept in the entry and
    // not in the tip.
    std::function<void(Tip&, IWorkflow::TutorialTipEntry&)> set;
    bool due;
};

}  // namespace

TEST_F(TutorialTips, EachConditionIsTestedOnlyWithItsIdentifierAndItsDataSource)
{
    TestWorkflow workflow("conditions");
    ASSERT_TRUE(workflow.CreateSelectionSet(SelectionSet_TutorialTipTest::Picked(), true, -1, true, true).IsTrue());
    ASSERT_TRUE(workflow.CreateSelectionSet(SelectionSet_TutorialTipTest::Listed(), true, -1, true, true).IsTrue());
    // Gives the rows below their two cases: Listed has just item 4 selected, while Picked stays
    // empty.
    ASSERT_TRUE(workflow.Select(SelectionSet_TutorialTipTest::Listed(), 4, false).IsTrue());
    TipTexts texts;
    texts.texts[Datum_TutorialTipTest::Name().GetName()] = "skull";
    TipItems items;
    const auto picked = SelectionSet_TutorialTipTest::Picked();
    const auto listed = SelectionSet_TutorialTipTest::Listed();

    // Each row changes a tip that is otherwise due, as the first row confirms, so its result
    // depends on the one condition it sets.
    const std::vector<TipCondition> conditions = {
        {"none", [](Tip&, auto&) {}, true},
        {"idle seconds not passed", [](Tip& tip, auto&) { tip.m_idleSeconds = 3600; }, false},
        {"no window", [](Tip& tip, auto&) { tip.m_window = nullptr; }, false},
        {"count at the limit", [](Tip& tip, auto& entry) { tip.m_maxShowCount = entry.showCount = 2; }, true},
        {"count over the limit",
         [](Tip& tip, auto& entry) {
             tip.m_maxShowCount = 2;
             // One above the limit of 2 refuses the tip, while the row before shows that reaching
             // the limit does not.
             entry.showCount = 3;
         },
         false},
        {"text equal",
         [&](Tip& tip, auto&) {
             tip.m_textEqualDatum = Datum_TutorialTipTest::Name(), tip.m_textEqualValue = "skull",
             tip.m_dataAccess = &texts;
         },
         true},
        {"text not equal",
         [&](Tip& tip, auto&) {
             // The stored text is "skull", so "jaw" refuses the tip. The next row asks for "jaw"
             // as well but sets no data source, and then the condition is skipped and the tip is
             // due.
             tip.m_textEqualDatum = Datum_TutorialTipTest::Name(), tip.m_textEqualValue = "jaw",
             tip.m_dataAccess = &texts;
         },
         false},
        {"text equal without source",
         [](Tip& tip, auto&) { tip.m_textEqualDatum = Datum_TutorialTipTest::Name(), tip.m_textEqualValue = "jaw"; },
         true},
        {"text differs",
         [&](Tip& tip, auto&) {
             tip.m_textDifferDatum = Datum_TutorialTipTest::Name(), tip.m_textDifferValue = "",
             tip.m_dataAccess = &texts;
         },
         true},
        {"text does not differ",
         [&](Tip& tip, auto&) {
             tip.m_textDifferDatum = Datum_TutorialTipTest::Name(), tip.m_textDifferValue = "skull",
             tip.m_dataAccess = &texts;
         },
         false},
        {"nothing selected is -1",
         [&](Tip& tip, auto&) { tip.m_selectionInSet = picked, tip.m_selectionInItems = {-1}; }, true},
        {"selection not among the items",
         [&](Tip& tip, auto&) {
             // The selected item is 4, so 3 does not match, and -1 matches only when nothing is
             // selected.
             tip.m_selectionInSet = listed, tip.m_selectionInItems = {-1, 3};
         },
         false},
        {"selection among the items",
         [&](Tip& tip, auto&) { tip.m_selectionInSet = listed, tip.m_selectionInItems = {4}; }, true},
        {"selection among the refused",
         [&](Tip& tip, auto&) { tip.m_selectionNotInSet = listed, tip.m_selectionNotInItems = {4}; }, false},
        {"selection not among the refused",
         [&](Tip& tip, auto&) { tip.m_selectionNotInSet = picked, tip.m_selectionNotInItems = {0}; }, true},
        {"more selected", [&](Tip& tip, auto&) { tip.m_moreSelectedSet = listed, tip.m_moreSelectedThan = 0; }, true},
        {"not more selected", [&](Tip& tip, auto&) { tip.m_moreSelectedSet = picked, tip.m_moreSelectedThan = 0; },
         false},
        {"fewer selected", [&](Tip& tip, auto&) { tip.m_fewerSelectedSet = picked, tip.m_fewerSelectedThan = 1; },
         true},
        {"not fewer selected", [&](Tip& tip, auto&) { tip.m_fewerSelectedSet = listed, tip.m_fewerSelectedThan = 1; },
         false},
        {"more items",
         [&](Tip& tip, auto&) { tip.m_moreItemsSet = picked, tip.m_moreItemsThan = 2, tip.m_selectionAccess = &items; },
         true},
        {"not more items",
         [&](Tip& tip, auto&) { tip.m_moreItemsSet = picked, tip.m_moreItemsThan = 3, tip.m_selectionAccess = &items; },
         false},
        {"items without source",
         [](Tip& tip, auto&) { tip.m_moreItemsSet = SelectionSet_TutorialTipTest::Picked(), tip.m_moreItemsThan = 3; },
         true},
        {"fewer items",
         [&](Tip& tip, auto&) {
             // The source lists three items whatever is selected: 3 is fewer than 4, so the tip is
             // due.
             tip.m_fewerItemsSet = picked, tip.m_fewerItemsThan = 4, tip.m_selectionAccess = &items;
         },
         true},
        {"not fewer items",
         [&](Tip& tip, auto&) {
             // The comparison is strict, so 3 is not fewer than 3; the "more items" rows treat
             // their limit in the same way.
             tip.m_fewerItemsSet = picked, tip.m_fewerItemsThan = 3, tip.m_selectionAccess = &items;
         },
         false},
    };
    for (const TipCondition& condition : conditions) {
        // A fresh entry for each row, so no setting or count carries over from the row before.
        IWorkflow::TutorialTipEntry entry;
        entry.tip = QuickTip("condition", &first);
        // The tip is part of the entry, so the function changes it in place and the check below
        // sees the result.
        condition.set(entry.tip, entry);
        EXPECT_EQ(workflow.IsTutorialTipDue(entry, &workflow), condition.due) << condition.name;
    }

    // The command condition refuses only a disabled command.
    for (int vote : {0, 1, 2}) {
        // The workflow returns this as its vote on the state of any command it is asked about, so
        // no real command handling is needed.
        workflow.commandVote = vote;
        IWorkflow::TutorialTipEntry entry;
        entry.tip = QuickTip("command", &first);
        entry.tip.m_enabledCommand = Command_TutorialTipTest::Go();
        // Votes 0 and 1 leave the tip due, and 2 holds it back.
        EXPECT_EQ(workflow.IsTutorialTipDue(entry, &workflow), vote != 2) << "vote " << vote;
    }
}
