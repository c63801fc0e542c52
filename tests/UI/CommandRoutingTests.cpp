#include "CommandFixture.h"

#include <cstring>
#include <deque>

using namespace UITest;

namespace {

Menu FiveCommands()
{
    Menu menu;
    const int file = menu.AddSubmenu(0, "File");
    for (const CommandID& command : {Command_RoutingTest::Alpha(), Command_RoutingTest::Beta(),
                                     Command_RoutingTest::Gamma(), Command_RoutingTest::Delta(),
                                     Command_RoutingTest::Epsilon()})
        menu.AddCommand(file, command);
    return menu;
}

std::string ItemText(HMENU menu, int position)
{
    char text[256] = "";
    GetMenuStringA(menu, static_cast<UINT>(position), text, sizeof text, MF_BYPOSITION);
    return text;
}

UINT ItemState(HMENU menu, int position)
{
    return GetMenuState(menu, static_cast<UINT>(position), MF_BYPOSITION);
}

}  // namespace

TEST_F(CommandTest, MenuBarsNumberFrom1024AndResetStartsAgain)
{
    Menu menu = FiveCommands();
    window.SetMenu(&menu);
    EXPECT_EQ(MenuNumbers(), (std::vector<int>{1024, 1025, 1026, 1027, 1028}));
    HMENU bar = GetMenu(window.GetHandle());
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(ItemText(bar, 0), "File");

    // Setting the bar again replaces the tables and numbers on.
    window.SetMenu(&menu);
    EXPECT_EQ(MenuNumbers(), (std::vector<int>{1029, 1030, 1031, 1032, 1033}));
    {
        Tessarin::Tools::MutexLock lock(&Center(), "test");
        Center().Reset();
    }
    EXPECT_TRUE(Center().menuCommands.empty());
    window.SetMenu(&menu);
    EXPECT_EQ(MenuNumbers().front(), 1024);
}

TEST_F(CommandTest, ChosenNumbersReachTheWorkflowOrTheApplicationThatEnablesThem)
{
    RoutingApplication application;
    Center().menuCommands[1024] = Command_RoutingTest::Alpha();
    Center().menuCommands[1025] = Command_RoutingTest::Beta();
    Center().popupCommands[1026] = Command_RoutingTest::Gamma();
    Center().toolbarCommands[1027] = Command_RoutingTest::Delta();
    Center().menuSelections[1028] = {SelectionRequest(SelectionSet_RoutingTest::Mode(), 5, SelectionRequest::kToggle)};
    workflow.disabled = {"Command_RoutingTest::Beta", "Command_RoutingTest::Delta"};
    application.enabled = {"Command_RoutingTest::Delta"};

    struct Case {
        int number;
        std::vector<std::string> workflowLog;
        std::vector<std::string> applicationLog;
    };
    const std::vector<Case> cases = {
        {1024, {"window on Command_RoutingTest::Alpha"}, {}},
        // Disabled in the workflow and not enabled by the application: a greyed item runs nothing.
        {1025, {}, {}},
        {1026, {"window on Command_RoutingTest::Gamma"}, {}},
        // Only in the toolbar tables, disabled in the workflow, enabled by the application.
        {1027, {}, {"app Command_RoutingTest::Delta"}},
        {1028, {}, {}},
        {4000, {}, {}},
    };
    for (const Case& test : cases) {
        log.clear();
        application.log.clear();
        EXPECT_TRUE(Imp().OnCommand(0, MAKEWPARAM(test.number, 0), 0));
        std::vector<std::string> ran;
        for (const std::string& entry : log)
            if (entry.rfind("window on", 0) == 0 || entry.rfind("window apply", 0) == 0)
                ran.push_back(entry);
        EXPECT_EQ(ran, test.workflowLog) << test.number;
        EXPECT_EQ(application.log, test.applicationLog) << test.number;
    }
    EXPECT_EQ(workflow.Selected(), 5);

    // A refused selection goes to the application only when it enables the list.
    workflow.selectionAnswer = 2;
    workflow.UnSelectAll(SelectionSet_RoutingTest::Mode());
    application.log.clear();
    Choose(1028);
    EXPECT_TRUE(application.log.empty());
    application.enabledItems = {5};
    Choose(1028);
    EXPECT_EQ(application.log, std::vector<std::string>{"app select 5"});
    EXPECT_EQ(workflow.Selected(), -1);

    // Without a workflow of its own the window hands everything to the application.
    Imp().SetWorkflow(nullptr);
    application.log.clear();
    application.enabled.insert("Command_RoutingTest::Alpha");
    Choose(1024);
    EXPECT_EQ(application.log, std::vector<std::string>{"app Command_RoutingTest::Alpha"});
}

TEST_F(CommandTest, ToolTipRequestsGetTheHelpTextBounded)
{
    Center().toolbarCommands[1030] = Command_RoutingTest::Alpha();
    Center().menuSelections[1031] = {SelectionRequest(SelectionSet_RoutingTest::Mode(), 2, SelectionRequest::kToggle)};

    NMTTDISPINFOA display{};
    display.hdr.code = TTN_GETDISPINFOA;
    display.hdr.idFrom = 1030;
    display.hinst = reinterpret_cast<HINSTANCE>(&display);
    EXPECT_TRUE(Imp().OnNotify(&display.hdr));
    EXPECT_EQ(display.lpszText, BaseImp::GetToolTipBuffer());
    EXPECT_EQ(display.hinst, nullptr);
    EXPECT_STREQ(display.lpszText, "window help Command_RoutingTest::Alpha");

    display.hdr.idFrom = 9999;
    EXPECT_TRUE(Imp().OnNotify(&display.hdr));
    EXPECT_STREQ(display.lpszText, "");

    // A toolbar's own buffer: filled with the help text, cut to fit, terminated, never overrun.
    char buffer[16];
    std::memset(buffer, 'x', sizeof buffer);
    NMTBGETINFOTIPA tip{};
    tip.hdr.code = TBN_GETINFOTIPA;
    tip.pszText = buffer;
    tip.cchTextMax = 12;
    tip.iItem = 1031;
    EXPECT_TRUE(Imp().OnNotify(&tip.hdr));
    EXPECT_STREQ(buffer, "window choi");
    EXPECT_EQ(buffer[12], 'x');

    // Texts longer than the shared buffer are cut to it.
    RoutingWorkflow wordy(std::string(5000, 'w'));
    Imp().SetWorkflow(&wordy);
    display.hdr.idFrom = 1030;
    EXPECT_TRUE(Imp().OnNotify(&display.hdr));
    EXPECT_EQ(std::strlen(display.lpszText), static_cast<size_t>(BaseImp::kToolTipBufferSize - 1));
    Imp().SetWorkflow(&workflow);

    NMHDR other{};
    other.code = NM_CLICK;
    EXPECT_FALSE(Imp().OnNotify(&other));
    EXPECT_FALSE(Imp().OnNotify(nullptr));
}

TEST_F(CommandTest, MenuUpdatesWalkEveryLevelAndTakeTextsFromTheActiveWorkflow)
{
    RoutingApplication application;
    RoutingWorkflow active("active");
    application.active = &active;
    Menu menu;
    const int top = menu.AddSubmenu(0, "Top");
    menu.AddCommand(top, Command_RoutingTest::Alpha());
    const int middle = menu.AddSubmenu(top, "Middle");
    menu.AddSelectionItem(middle, 3, SelectionSet_RoutingTest::Mode(), "Three", "");
    const int bottom = menu.AddSubmenu(middle, "Bottom");
    menu.AddCommand(bottom, Command_RoutingTest::Beta());
    menu.AddSelectionItem(bottom, 4, SelectionSet_RoutingTest::Mode(), "Four", "");
    window.SetMenu(&menu);
    workflow.disabled = {"Command_RoutingTest::Beta"};
    workflow.checkedItems = {4};

    HMENU bar = GetMenu(window.GetHandle());
    SendMessageA(window.GetHandle(), WM_INITMENU, reinterpret_cast<WPARAM>(bar), 0);
    HMENU first = GetSubMenu(bar, 0);
    HMENU second = GetSubMenu(first, 1);
    HMENU third = GetSubMenu(second, 1);
    ASSERT_NE(third, nullptr);
    EXPECT_EQ(ItemText(first, 0), "active label Command_RoutingTest::Alpha");
    EXPECT_EQ(ItemState(first, 0) & (MF_GRAYED | MF_DISABLED | MF_CHECKED), 0u);
    EXPECT_EQ(ItemText(second, 0), "active choice 3");
    EXPECT_EQ(ItemState(second, 0) & MF_CHECKED, 0u);
    EXPECT_EQ(ItemText(third, 0), "active label Command_RoutingTest::Beta");
    EXPECT_EQ(ItemState(third, 0) & (MF_GRAYED | MF_DISABLED), MF_GRAYED | MF_DISABLED);
    EXPECT_EQ(ItemText(third, 1), "active choice 4");
    EXPECT_EQ(ItemState(third, 1) & MF_CHECKED, MF_CHECKED);
    // The submenu items keep their own texts and are never disabled.
    EXPECT_EQ(ItemText(first, 1), "Middle");
    EXPECT_EQ(ItemState(second, 1) & MF_GRAYED, 0u);

    // A label longer than any buffer is kept whole by the menu and cut by whoever reads it into a buffer.
    RoutingWorkflow wordy(std::string(5000, 'w'));
    application.active = &wordy;
    Imp().UpdateMenu(bar);
    char cut[64];
    EXPECT_EQ(GetMenuStringA(first, 0, cut, sizeof cut, MF_BYPOSITION), 63);
    EXPECT_EQ(std::string(cut), std::string(63, 'w'));
    application.active = &active;

    // Selections refused everywhere grey out; the application's checked answer counts.
    workflow.selectionAnswer = 2;
    application.checkedItems = {3};
    Imp().UpdateMenu(bar);
    EXPECT_EQ(ItemState(second, 0) & (MF_GRAYED | MF_CHECKED), MF_GRAYED | MF_CHECKED);
}

TEST_F(CommandTest, APopupKeepsTheMenuBarWorking)
{
    RoutingApplication application;
    RoutingWorkflow active("active");
    application.active = &active;
    Menu bar = FiveCommands();
    window.SetMenu(&bar);
    Menu popup;
    popup.AddCommand(0, Command_RoutingTest::Gamma());
    popup.AddSelectionItem(0, 8, SelectionSet_RoutingTest::Mode(), "Eight", "");
    workflow.disabled = {"Command_RoutingTest::Gamma"};

    Platform::Testing::QueueMenuAnswer(1030);
    window.PopupMenu(&popup, IWindow::Point(10, 10));
    Platform::Testing::RunUntilIdle();
    EXPECT_EQ(Center().popupSelections.count(1030), 1u);
    EXPECT_EQ(workflow.Selected(), 8);

    // The disabled command was greyed before the popup opened: a queued choice of it is refused.
    HMENU native = dynamic_cast<Tessarin::UI::MenuImp*>(popup.GetBridge())->GetHandle();
    EXPECT_EQ(ItemState(native, 0) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(ItemText(native, 0), "active label Command_RoutingTest::Gamma");

    log.clear();
    Choose(1024);
    EXPECT_EQ(log, (std::vector<std::string>{"window before Command_RoutingTest::Alpha",
                                             "window on Command_RoutingTest::Alpha",
                                             "window after Command_RoutingTest::Alpha"}));
    Platform::Testing::ClearAnswers();
}

TEST_F(CommandTest, ToolbarUpdatesSetEnabledAndCheckedStates)
{
    HWND toolbar = CreateWindowExA(0, "ToolbarWindow32", "", WS_CHILD | WS_VISIBLE | CCS_TOP, 0, 0, 0, 0,
                                   window.GetHandle(), nullptr, nullptr, nullptr);
    ASSERT_NE(toolbar, nullptr);
    std::vector<TBBUTTON> buttons(4);
    for (size_t i = 0; i < buttons.size(); ++i) {
        buttons[i].iBitmap = I_IMAGENONE;
        buttons[i].idCommand = 1024 + static_cast<int>(i);
        buttons[i].fsStyle = BTNS_AUTOSIZE;
    }
    SendMessageA(toolbar, TB_BUTTONSTRUCTSIZE, sizeof(TBBUTTON), 0);
    SendMessageA(toolbar, TB_ADDBUTTONS, buttons.size(), reinterpret_cast<LPARAM>(buttons.data()));
    Center().toolbarCommands[1024] = Command_RoutingTest::Alpha();
    Center().toolbarCommands[1025] = Command_RoutingTest::Beta();
    Center().toolbarSelections[1026] = {SelectionRequest(SelectionSet_RoutingTest::Mode(), 6, SelectionRequest::kToggle)};
    workflow.disabled = {"Command_RoutingTest::Beta"};
    workflow.checkedItems = {6};

    Imp().UpdateToolbar(toolbar);
    auto enabled = [&](int number) { return SendMessageA(toolbar, TB_ISBUTTONENABLED, number, 0) != 0; };
    EXPECT_TRUE(enabled(1024));
    EXPECT_FALSE(enabled(1025));
    EXPECT_TRUE(enabled(1026));
    EXPECT_TRUE(SendMessageA(toolbar, TB_ISBUTTONCHECKED, 1026, 0));
    // A button in no table keeps its state.
    EXPECT_FALSE(enabled(1027));

    DestroyWindow(toolbar);
    Imp().UpdateToolbar(toolbar);
    Imp().UpdateToolbar(nullptr);
    // Without workflow and application nothing is refreshed.
    Imp().SetWorkflow(nullptr);
    Imp().UpdateToolbar(toolbar);
}

TEST_F(CommandTest, TenThousandEntriesFiftyLevelsDeepRefresh)
{
    Menu menu;
    int parent = 0;
    for (int level = 0; level < 50; ++level) {
        parent = menu.AddSubmenu(parent, "Level");
        for (int i = 0; i < 199; ++i)
            menu.AddCommand(parent, i % 2 ? Command_RoutingTest::Alpha() : Command_RoutingTest::Beta());
    }
    window.SetMenu(&menu);
    workflow.disabled = {"Command_RoutingTest::Beta"};
    HMENU bar = GetMenu(window.GetHandle());
    Imp().UpdateMenu(bar);
    HMENU deepest = bar;
    for (int level = 0; level < 50; ++level)
        deepest = GetSubMenu(deepest, level == 0 ? 0 : 199);
    ASSERT_NE(deepest, nullptr);
    EXPECT_EQ(ItemState(deepest, 0) & MF_GRAYED, MF_GRAYED);
    EXPECT_EQ(ItemState(deepest, 1) & MF_GRAYED, 0u);
    EXPECT_EQ(Center().menuCommands.size(), 50u * 199u);
}

TEST_F(CommandTest, ACapturedMenuBarShowsTheActiveWorkflowsTexts)
{
    RoutingApplication application;
    RoutingWorkflow active("active");
    application.active = &active;
    Menu menu;
    menu.AddCommand(0, Command_RoutingTest::Alpha());
    window.SetMenu(&menu);
    HWND bar = window.GetHandle();
    SendMessageA(bar, WM_INITMENU, reinterpret_cast<WPARAM>(GetMenu(bar)), 0);

    // The same bar drawn from a menu that holds the expected text itself.
    RecordingWindow reference;
    ASSERT_TRUE(WindowImp::RegisterWindowClass());
    ASSERT_NE(CreateWindowExA(0, WindowImp::kClassName, "Commands", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 40, 360, 400,
                              300, nullptr, nullptr, nullptr, static_cast<BaseImp*>(reference.Imp())),
              nullptr);
    Menu expected;
    expected.AddSubmenu(0, "active label Command_RoutingTest::Alpha");
    reference.SetMenu(&expected);
    Menu plain;
    plain.AddSubmenu(0, "Alpha");
    RecordingWindow unchanged;
    ASSERT_NE(CreateWindowExA(0, WindowImp::kClassName, "Commands", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 460, 40, 400,
                              300, nullptr, nullptr, nullptr, static_cast<BaseImp*>(unchanged.Imp())),
              nullptr);
    unchanged.SetMenu(&plain);

    auto barRows = [](HWND window) {
        Platform::Testing::Image image = Platform::Testing::CaptureWindow(window);
        RECT outer{};
        GetWindowRect(window, &outer);
        POINT client{0, 0};
        ClientToScreen(window, &client);
        const int bottom = client.y - outer.top;
        std::vector<COLORREF> rows;
        for (int y = bottom - GetSystemMetrics(SM_CYMENU); y < bottom; ++y)
            for (int x = 0; x < image.width; ++x)
                rows.push_back(image.At(x, y));
        return rows;
    };
    const std::vector<COLORREF> shown = barRows(bar);
    EXPECT_EQ(shown, barRows(reference.GetHandle()));
    EXPECT_NE(shown, barRows(unchanged.GetHandle()));
    DestroyWindow(reference.GetHandle());
    DestroyWindow(unchanged.GetHandle());
}
