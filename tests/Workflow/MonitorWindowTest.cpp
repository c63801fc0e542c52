#include "TestWorkflow.h"

#include "App/BridgeToWin32/EmbeddedImp.h"
#include "App/IEmbedded.h"
#include "App/PlatformFactory.h"
#include "Platform/Testing.h"
#include "Platform/User.h"
#include "UI/Dialog.h"
#include "Workflow/Context.h"
#include "Workflow/DataContext.h"
#include "Monitors/MonitorScreens.h"
#include "Workflow/MonitorWindow.h"

#include <gtest/gtest.h>

using namespace Tessarin;
using LumivaneTest::TestWorkflow;

namespace {

const char* const kContextMonitorTitle = "Tessarin::Workflow::Context : Quorvalen Tessarin Context Monitor";

// An application whose main window is a shown dialog, so that the monitors have an owner.
class MonitorApplication : public App::IEmbedded {
public:
    MonitorApplication()
    {
        SetBridge(App::CreateEmbeddedImp(this), true);
        main.ShowModeless(nullptr, "Main", nullptr, UI::IWindow::Point(200, 100), UI::IWindow::Point(500, 300));
        SetMainWindow(&main);
        SetApplication(this);
    }
    ~MonitorApplication() override { SetApplication(nullptr); }
    bool OnInitialize() override { return true; }
    Workflow::IWorkflow* CreateMainWorkflow() override { return nullptr; }

    UI::Dialog main;
};

// A data context of a class of its own, which the script monitor's title names.
class DiagnosedData : public Workflow::DataContext {};

// The monitor windows with the title: each one is destroyed on the way, so that the next search finds another.
int CountAndDestroyWindows(const char* title)
{
    int count = 0;
    while (HWND window = FindWindowA(nullptr, title)) {
        DestroyWindow(window);
        ++count;
    }
    return count;
}

class MonitorWindows : public ::testing::Test {
protected:
    void SetUp() override { Workflow::InstallMonitorScreens(); }
    void TearDown() override { Platform::Testing::RunUntilIdle(); }
};

}  // namespace

TEST_F(MonitorWindows, TheContextMonitorIsOneOwnedDialogAtTheOrigin)
{
    MonitorApplication application;
    Workflow::Context context;
    context.ShowMonitor(false);
    EXPECT_EQ(FindWindowA(nullptr, kContextMonitorTitle), nullptr) << "hiding a monitor never shown makes none";

    context.ShowMonitor(true);
    context.ShowMonitor(true);
    HWND window = FindWindowA(nullptr, kContextMonitorTitle);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(IsWindowVisible(window));
    EXPECT_EQ(GetWindow(window, GW_OWNER), application.main.GetHandle());
    // Made at position (0, 0), which the dialog layer takes as centred over the owner (500, 300, 200 x 100).
    RECT place{};
    GetWindowRect(window, &place);
    EXPECT_EQ(place.left, 450);
    EXPECT_EQ(place.top, 150);
    EXPECT_EQ(place.right - place.left, 300);
    EXPECT_EQ(place.bottom - place.top, 400);

    context.ShowMonitor(false);
    EXPECT_FALSE(IsWindowVisible(window));
    EXPECT_FALSE(context.IsMonitorShown());
    context.ShowMonitor(true);
    EXPECT_EQ(FindWindowA(nullptr, kContextMonitorTitle), window) << "shown again, not made again";
    EXPECT_EQ(CountAndDestroyWindows(kContextMonitorTitle), 1);
    // Once its window is gone the monitor makes a new one.
    EXPECT_FALSE(context.IsMonitorShown());
    context.ShowMonitor(true);
    EXPECT_TRUE(context.IsMonitorShown());
}

// The monitors' screens come from the GL module: until it has registered them, asking for a monitor opens nothing.
TEST_F(MonitorWindows, NoMonitorOpensBeforeTheScreensAreRegistered)
{
    MonitorApplication application;
    Workflow::SetMonitorScreenMakers({});
    DiagnosedData data;
    data.ShowMonitor(true);
    data.ShowScriptMonitor(true);
    EXPECT_FALSE(data.IsMonitorShown());
    EXPECT_FALSE(data.IsScriptMonitorShown());

    Workflow::InstallMonitorScreens();
    data.ShowMonitor(true);
    data.ShowScriptMonitor(true);
    EXPECT_TRUE(data.IsMonitorShown());
    EXPECT_TRUE(data.IsScriptMonitorShown());
    data.ShowMonitor(false);
    data.ShowScriptMonitor(false);
}

TEST_F(MonitorWindows, TheScriptMonitorBelongsToTheOutermostDataContext)
{
    MonitorApplication application;
    DiagnosedData outer;
    Workflow::DataContext inner;
    inner.SetContainer(&outer);
    const char* const title = "(anonymous namespace)::DiagnosedData : Quorvalen Tessarin Script Monitor";
    inner.ShowScriptMonitor(false);
    EXPECT_EQ(FindWindowA(nullptr, title), nullptr);

    inner.ShowScriptMonitor(true);
    inner.ShowScriptMonitor(true);
    EXPECT_TRUE(outer.IsScriptMonitorShown());
    EXPECT_FALSE(outer.IsMonitorShown()) << "the script monitor is a window of its own";
    HWND window = FindWindowA(nullptr, title);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(GetWindow(window, GW_OWNER), application.main.GetHandle());
    outer.ShowScriptMonitor(false);
    EXPECT_FALSE(inner.IsScriptMonitorShown());
    EXPECT_EQ(CountAndDestroyWindows(title), 1);
}

TEST_F(MonitorWindows, ControlShiftLettersToggleTheMonitorsOfTheWorkflow)
{
    TestWorkflow root("R");
    const int controlShift = 3;
    EXPECT_EQ(root.OfferKeyboardShortcut(controlShift, 'S'), 1);
    EXPECT_TRUE(root.Workflow::SelectionContext::IsMonitorShown());
    EXPECT_EQ(root.OfferKeyboardShortcut(controlShift | 0x10, 'S'), 1) << "bits above the modifiers are not looked at";
    EXPECT_FALSE(root.Workflow::SelectionContext::IsMonitorShown());

    // Without a data context to listen to, D and F are nobody's.
    EXPECT_EQ(root.OfferKeyboardShortcut(controlShift, 'D'), 0);
    EXPECT_EQ(root.OfferKeyboardShortcut(controlShift, 'F'), 0);

    DiagnosedData data;
    root.Workflow::DataContextListener::SetContext(&data);
    EXPECT_EQ(root.OfferKeyboardShortcut(controlShift, 'D'), 1);
    EXPECT_TRUE(data.IsMonitorShown());
    EXPECT_EQ(root.OfferKeyboardShortcut(controlShift, 'F'), 1);
    EXPECT_TRUE(data.IsScriptMonitorShown());
    EXPECT_EQ(root.OfferKeyboardShortcut(controlShift, 'F'), 1);
    EXPECT_FALSE(data.IsScriptMonitorShown());

    // G is the layout's monitor, a window apart from the workflow's own.
    EXPECT_EQ(root.OfferKeyboardShortcut(controlShift, 'G'), 1);
    EXPECT_TRUE(static_cast<Pivra::Specification2D&>(root).IsMonitorShown());
    EXPECT_FALSE(root.Workflow::SelectionContext::IsMonitorShown());
    root.Workflow::DataContextListener::SetContext(nullptr);
}
