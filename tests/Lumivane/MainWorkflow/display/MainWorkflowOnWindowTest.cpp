// The main screen's menu bar and toolbar on a window of the library's own class on the X server, refreshed as the
// window refreshes them when the bar opens and the toolbar is told to: greyed, enabled, checked, pressed and relabelled by the
// workflow tree that holds the main workflow, and a chosen tool entry applying its toggle.
#include "CommandFixture.h"
#include "MainScreenFixture.h"

#include "MainWorkflow/MainWorkflow.h"

#include "Platform/CommCtrl.h"
#include "UI/Window.h"
#include "UI/BridgeToWin32/WindowImp.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Tessarin::UI::BaseImp;
using Tessarin::UI::WindowImp;

class MainScreenOnWindow : public LumivaneTest::MainScreenFixture {
protected:
    void SetUp() override
    {
        MainScreenFixture::SetUp();
        application.active = host.get();
        ASSERT_TRUE(WindowImp::RegisterWindowClass());
        m_handle = CreateWindowExA(0, WindowImp::kClassName, "Main screen", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 40,
                                   900, 600, nullptr, nullptr, nullptr, static_cast<BaseImp*>(Imp()));
        ASSERT_NE(m_handle, nullptr);
        static_cast<BaseImp*>(Imp())->SetWorkflow(host.get());
        // As the layout build makes them, then as the dialog attaches the active workflow's menu and toolbar.
        Main().BuildMenuBar();
        Main().BuildToolbar();
        window.SetMenu(Main().GetMenu());
        window.SetToolbar(*Main().GetToolbar());
    }
    void TearDown() override
    {
        if (m_handle != nullptr)
            DestroyWindow(m_handle);
        Platform::Testing::RunUntilIdle();
        MainScreenFixture::TearDown();
    }

    WindowImp* Imp() { return dynamic_cast<WindowImp*>(window.GetBridge()); }
    HMENU Bar() { return GetMenu(m_handle); }
    void OpenBar() { SendMessageA(m_handle, WM_INITMENU, reinterpret_cast<WPARAM>(Bar()), 0); }
    HMENU Edit() { return GetSubMenu(Bar(), 1); }
    UINT State(HMENU menu, int position) { return GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION); }
    bool Greyed(HMENU menu, int position) { return (State(menu, position) & MF_GRAYED) != 0; }
    bool Checked(HMENU menu, int position) { return (State(menu, position) & MF_CHECKED) != 0; }
    std::string Text(HMENU menu, int position)
    {
        char text[256] = "";
        GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
        return text;
    }
    HWND Toolbar() { return Imp()->GetCommandCenter().toolbarHooks[0].toolbarWindow; }
    // The number of the menu entry, or toolbar button, that toggles the tool.
    int ToolNumber(const Tessarin::UI::SelectionTable& table, int tool)
    {
        for (const auto& [number, requests] : table)
            if (requests.front().GetSet() == SelectionSet_MainWorkflow::LandmarkEditMode() &&
                requests.front().GetItem() == tool)
                return number;
        return -1;
    }

    UITest::RoutingApplication application;
    Tessarin::UI::Window window;

private:
    HWND m_handle = nullptr;
};

// The Edit menu's places: the four tools at 3 to 6, unpinning last.
constexpr int kFirstTool = 3;
constexpr int kUnpin = 14;

}  // namespace

TEST_F(MainScreenOnWindow, SaveAndTheToolsFollowTheSpecimenAndTheChosenToolIsChecked)
{
    OpenBar();
    HMENU file = GetSubMenu(Bar(), 0);
    EXPECT_EQ(Text(file, 0), "&Save");
    EXPECT_TRUE(Greyed(file, 0)) << "no specimen to save";
    for (int tool = 0; tool < 4; ++tool)
        EXPECT_TRUE(Greyed(Edit(), kFirstTool + tool)) << tool + 1;
    EXPECT_EQ(Text(Edit(), kFirstTool), "Add Single Landmark Point");
    EXPECT_EQ(Text(Edit(), kUnpin), "Unpin Patch Control Point");

    LoadVolume();
    OpenBar();
    EXPECT_TRUE(Greyed(file, 0)) << "a specimen just opened has nothing to save";
    AddLandmark();
    OpenBar();
    EXPECT_FALSE(Greyed(file, 0)) << "a change to save";
    for (int tool = 0; tool < 4; ++tool) {
        EXPECT_FALSE(Greyed(Edit(), kFirstTool + tool)) << tool + 1;
        EXPECT_EQ(Checked(Edit(), kFirstTool + tool), tool == 0) << tool + 1;
    }

    // The toolbar: the single-point button enabled and pressed, the curve button enabled only.
    HWND toolbar = Toolbar();
    ASSERT_NE(toolbar, nullptr);
    Imp()->UpdateToolbar(toolbar);
    const auto& buttons = Imp()->GetCommandCenter().toolbarSelections;
    const int single = ToolNumber(buttons, 1), curve = ToolNumber(buttons, 2);
    ASSERT_NE(single, -1);
    EXPECT_TRUE(SendMessageA(toolbar, TB_ISBUTTONENABLED, single, 0));
    EXPECT_TRUE(SendMessageA(toolbar, TB_ISBUTTONCHECKED, single, 0));
    EXPECT_TRUE(SendMessageA(toolbar, TB_ISBUTTONENABLED, curve, 0));
    EXPECT_FALSE(SendMessageA(toolbar, TB_ISBUTTONCHECKED, curve, 0));
}

TEST_F(MainScreenOnWindow, ChoosingAToolEntryAppliesItsToggle)
{
    LoadVolume();
    OpenBar();
    const int patch = ToolNumber(Imp()->GetCommandCenter().menuSelections, 3);
    ASSERT_NE(patch, -1);
    SendMessageA(window.GetHandle(), WM_COMMAND, MAKEWPARAM(patch, 0), 0);
    EXPECT_EQ(Main().GetSelection(SelectionSet_MainWorkflow::LandmarkEditMode()), 3);
    OpenBar();
    EXPECT_TRUE(Checked(Edit(), kFirstTool + 2));
    EXPECT_FALSE(Checked(Edit(), kFirstTool));
}
