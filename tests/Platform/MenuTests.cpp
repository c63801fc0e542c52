/*
 * Checks menus as a data model, as the bar of a window and as popups that yield a command. The
 * fixture builds one small menu tree for each test, and the derived fixture adds a hidden owner
 * window for popups. No user is there to choose, so a test queues the choice first, and opening a
 * menu then takes it. MessageRecorder shows which messages the window got, and posted ones appear
 * there only after RunUntilIdle has dispatched them.
 */
#include "MessageRecorder.h"

#include "Platform/Testing.h"

#include <gtest/gtest.h>

#include <string>

using namespace PlatformTest;

namespace {

// File (New 100, Open 101, separator, Recent > (Last 110)), View (Grid 200)
class PlatformMenus : public testing::Test {
protected:
    void SetUp() override
    {
        // Choices left in the queue by an earlier test would otherwise answer the first menu
        // opened here.
        Platform::Testing::ClearAnswers();
        m_bar = CreateMenu();
        m_file = CreatePopupMenu();
        m_recent = CreatePopupMenu();
        m_view = CreatePopupMenu();
        AppendMenuA(m_file, MF_STRING, 100, "&New");
        AppendMenuA(m_file, MF_STRING, 101, "&Open");
        AppendMenuA(m_file, MF_SEPARATOR, 0, nullptr);
        AppendMenuA(m_recent, MF_STRING, 110, "Last");
        // The order of these calls fixes the positions the tests use: in the file menu New is 0,
        // Open 1, the separator 2 and Recent 3. A popup appended this way belongs to its parent
        // from then on.
        AppendMenuA(m_file, MF_POPUP, reinterpret_cast<UINT_PTR>(m_recent), "Recent");
        AppendMenuA(m_view, MF_STRING, 200, "Grid");
        AppendMenuA(m_bar, MF_POPUP, reinterpret_cast<UINT_PTR>(m_file), "&File");
        AppendMenuA(m_bar, MF_POPUP, reinterpret_cast<UINT_PTR>(m_view), "&View");
    }
    void TearDown() override
    {
        // Takes the file, recent and view menus with it, so they must not be destroyed separately.
        DestroyMenu(m_bar);
        Platform::Testing::ClearAnswers();
    }

    HMENU m_bar = nullptr;
    HMENU m_file = nullptr;
    HMENU m_recent = nullptr;
    HMENU m_view = nullptr;
};

TEST_F(PlatformMenus, ModelAnswersCountsIdsAndSubmenus)
{
    EXPECT_EQ(GetMenuItemCount(m_bar), 2);
    EXPECT_EQ(GetMenuItemCount(m_file), 4);
    EXPECT_EQ(GetSubMenu(m_bar, 0), m_file);
    EXPECT_EQ(GetMenuItemID(m_file, 1), 101u);
    EXPECT_EQ(GetMenuItemID(m_file, 3), static_cast<UINT>(-1)) << "a submenu item has no id";
    EXPECT_EQ(GetMenuItemID(m_file, 9), static_cast<UINT>(-1));
    EXPECT_EQ(GetSubMenu(m_file, 3), m_recent);
    EXPECT_EQ(GetMenuState(m_file, 2, MF_BYPOSITION) & MF_SEPARATOR, MF_SEPARATOR);

    // Removing the separator moves Recent from position 3 to 2. That is why position 3 fails next
    // and position 2 then deletes Recent.
    EXPECT_TRUE(DeleteMenu(m_file, 2, MF_BYPOSITION));
    EXPECT_EQ(GetMenuItemCount(m_file), 3);
    EXPECT_TRUE(DeleteMenu(m_file, 3, MF_BYPOSITION) == FALSE);
    EXPECT_TRUE(DeleteMenu(m_file, 2, MF_BYPOSITION));
    EXPECT_FALSE(IsMenu(m_recent)) << "deleting a submenu item destroys the submenu";
}

TEST_F(PlatformMenus, EnableAndCheckByPositionAndByCommandAnswerThePreviousState)
{
    EXPECT_EQ(EnableMenuItem(m_file, 1, MF_BYPOSITION | MF_GRAYED | MF_DISABLED), MF_ENABLED);
    EXPECT_EQ(GetMenuState(m_file, 101, MF_BYCOMMAND) & MF_GRAYED, MF_GRAYED);
    // A search by command goes down into submenus, so the bar finds 101 in the file menu. A
    // position, in contrast, counts within the given menu alone.
    EXPECT_EQ(EnableMenuItem(m_bar, 101, MF_BYCOMMAND | MF_ENABLED), MFS_GRAYED) << "found in the submenu";
    EXPECT_EQ(GetMenuState(m_file, 1, MF_BYPOSITION) & MF_GRAYED, 0u);

    EXPECT_EQ(CheckMenuItem(m_bar, 110, MF_BYCOMMAND | MF_CHECKED), MF_UNCHECKED) << "two levels down";
    EXPECT_EQ(GetMenuState(m_recent, 0, MF_BYPOSITION) & MF_CHECKED, MF_CHECKED);
    EXPECT_EQ(CheckMenuItem(m_recent, 0, MF_BYPOSITION | MF_UNCHECKED), MF_CHECKED);

    // An id found nowhere and a position past the end both answer -1, which no previous state can
    // be mistaken for.
    EXPECT_EQ(EnableMenuItem(m_bar, 999, MF_BYCOMMAND), static_cast<DWORD>(-1));
    EXPECT_EQ(CheckMenuItem(m_view, 5, MF_BYPOSITION | MF_CHECKED), static_cast<DWORD>(-1));
}

TEST_F(PlatformMenus, ItemInfoReadsAndReplacesTexts)
{
    MENUITEMINFOA info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    ASSERT_TRUE(GetMenuItemInfoA(m_file, 1, TRUE, &info));
    // The length of "&Open" counts the ampersand but not the NUL.
    EXPECT_EQ(info.cch, 5u) << "without a buffer: the length";

    char small[4];
    info.dwTypeData = small;
    // The call before overwrote cch with 5, so the buffer size has to be set again. Four bytes
    // hold three characters and the NUL.
    info.cch = sizeof small;
    ASSERT_TRUE(GetMenuItemInfoA(m_file, 101, FALSE, &info));
    EXPECT_STREQ(small, "&Op") << "cut to the buffer with its NUL";

    char text[] = "Open...";
    MENUITEMINFOA change{};
    change.cbSize = sizeof change;
    change.fMask = MIIM_STRING;
    change.dwTypeData = text;
    // The mask names the text alone, so the item keeps its id and is still found as 101 below.
    ASSERT_TRUE(SetMenuItemInfoA(m_file, 1, TRUE, &change));
    char read[32];
    EXPECT_EQ(GetMenuStringA(m_file, 101, read, sizeof read, MF_BYCOMMAND), 7);
    EXPECT_STREQ(read, "Open...");
    EXPECT_FALSE(SetMenuItemInfoA(m_file, 42, TRUE, &change));
}

TEST_F(PlatformMenus, DestroyedAndMadeUpHandlesAnswerFailure)
{
    HMENU gone = CreatePopupMenu();
    ASSERT_TRUE(DestroyMenu(gone));
    HMENU madeUp = reinterpret_cast<HMENU>(static_cast<uintptr_t>(0x7777777));
    // A handle that was once real, one that never was and null must all fail in the same way.
    for (HMENU menu : {gone, madeUp, static_cast<HMENU>(nullptr)}) {
        EXPECT_FALSE(IsMenu(menu));
        EXPECT_EQ(GetMenuItemCount(menu), -1);
        EXPECT_FALSE(AppendMenuA(menu, MF_STRING, 1, "x"));
        EXPECT_FALSE(DestroyMenu(menu));
    }
    // The bar itself is valid here, so it is the destroyed submenu that makes the call fail.
    EXPECT_FALSE(AppendMenuA(m_bar, MF_POPUP, reinterpret_cast<UINT_PTR>(gone), "dead submenu"));
}

TEST_F(PlatformMenus, MenuBarBelongsToItsWindowUntilTheWindowGoes)
{
    HWND window = CreateWindowExA(0, RecordingClass(), "", WS_OVERLAPPEDWINDOW, 0, 0, 200, 100, nullptr, nullptr,
                                  nullptr, nullptr);
    EXPECT_TRUE(SetMenu(window, m_bar));
    EXPECT_EQ(GetMenu(window), m_bar);
    EXPECT_TRUE(DrawMenuBar(window));
    // The window does not take its menu along, which leaves m_bar for TearDown to destroy.
    DestroyWindow(window);
    EXPECT_EQ(GetMenu(window), nullptr);
    EXPECT_TRUE(IsMenu(m_bar)) << "the menu outlives the window";
}

TEST_F(PlatformMenus, MenuBarTakesItsStripAndOpensOnAClick)
{
    Platform::Testing::ResetInput();
    HWND window = CreateWindowExA(0, RecordingClass(), "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200,
                                  nullptr, nullptr, nullptr, nullptr);
    RECT before, with, after;
    GetClientRect(window, &before);
    ASSERT_TRUE(SetMenu(window, m_bar));
    GetClientRect(window, &with);
    EXPECT_EQ(with.bottom, before.bottom - 20) << "the bar takes a strip above the client area";

    // Read after SetMenu, so the origin lies below the bar. Ten pixels above it is then the middle
    // of the 20 pixel strip.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    // Handles what creating the window left in the queue before the recorder is cleared, so the
    // count of three below holds.
    Platform::Testing::RunUntilIdle();
    MessageRecorder::Instance().Clear();
    // Has to be queued before the click is handled, because the menu opens and takes its answer
    // inside RunUntilIdle.
    Platform::Testing::QueueMenuAnswer(101);
    Platform::Testing::InjectClick({origin.x + 10, origin.y - 10});  // on "File"
    Platform::Testing::RunUntilIdle();
    auto opened = MessageRecorder::Instance().Of({WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND});
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].message, static_cast<UINT>(WM_INITMENU));
    EXPECT_EQ(opened[0].wParam, reinterpret_cast<WPARAM>(m_bar));
    EXPECT_EQ(opened[1].wParam, reinterpret_cast<WPARAM>(m_file));
    // The low word is the item id, and a high word of 0 marks a command that came from a menu.
    EXPECT_EQ(opened[2].wParam, MAKEWPARAM(101, 0));

    ASSERT_TRUE(SetMenu(window, nullptr));
    GetClientRect(window, &after);
    EXPECT_EQ(after.bottom, before.bottom);
    DestroyWindow(window);
}

TEST_F(PlatformMenus, AltAndAnAccessKeyOpenThatMenuOfTheBar)
{
    Platform::Testing::ResetInput();
    HWND window = CreateWindowExA(0, RecordingClass(), "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 20, 20, 300, 200,
                                  nullptr, nullptr, nullptr, nullptr);
    HWND child = CreateWindowExA(0, RecordingClass(), "", WS_CHILD | WS_VISIBLE, 0, 0, 50, 50, window, nullptr,
                                 nullptr, nullptr);
    ASSERT_TRUE(SetMenu(window, m_bar));
    SetActiveWindow(window);
    // The key goes to the child, which has no menu of its own, so the bar must be looked for in
    // the window above it.
    SetFocus(child);
    Platform::Testing::RunUntilIdle();
    MessageRecorder::Instance().Clear();
    Platform::Testing::QueueMenuAnswer(200);
    // Alt must still be down when V arrives, or V would be an ordinary key for the child.
    Platform::Testing::InjectKey(VK_MENU, true);
    Platform::Testing::InjectKeyPress('V');  // "&View"
    Platform::Testing::InjectKey(VK_MENU, false);
    Platform::Testing::RunUntilIdle();
    auto opened = MessageRecorder::Instance().Of({WM_INITMENU, WM_INITMENUPOPUP, WM_COMMAND});
    ASSERT_EQ(opened.size(), 3u);
    EXPECT_EQ(opened[0].window, window) << "the bar's window, not the focused child";
    EXPECT_EQ(opened[1].wParam, reinterpret_cast<WPARAM>(m_view));
    EXPECT_EQ(opened[2].wParam, MAKEWPARAM(200, 0));
    DestroyWindow(window);
}

class PlatformPopupMenus : public PlatformMenus {
protected:
    void SetUp() override
    {
        PlatformMenus::SetUp();
        m_owner = CreateWindowExA(0, RecordingClass(), "", WS_POPUP, 0, 0, 100, 100, nullptr, nullptr, nullptr,
                                  nullptr);
        // Comes after the window is created, so that its creation messages are not counted.
        MessageRecorder::Instance().Clear();
    }
    void TearDown() override
    {
        DestroyWindow(m_owner);
        PlatformMenus::TearDown();
    }

    // Runs the loop first, as a posted command is recorded only once it is dispatched. The
    // recorder is not cleared, so commands from earlier calls in the same test are returned again.
    std::vector<WPARAM> CommandsPosted()
    {
        Platform::Testing::RunUntilIdle();
        std::vector<WPARAM> found;
        for (const Recorded& entry : MessageRecorder::Instance().Of({WM_COMMAND}))
            if (entry.window == m_owner)
                found.push_back(entry.wParam);
        return found;
    }

    HWND m_owner = nullptr;
};

TEST_F(PlatformPopupMenus, QueuedChoiceArrivesAsPostedCommand)
{
    Platform::Testing::QueueMenuAnswer(110);
    // 110 lies in the Recent submenu, yet it is a valid choice for the file menu that is opened
    // here.
    ASSERT_TRUE(TrackPopupMenu(m_file, TPM_RIGHTBUTTON, 10, 10, 0, m_owner, nullptr));
    EXPECT_EQ(MessageRecorder::Instance().Count(m_owner, WM_INITMENUPOPUP), 1u);
    EXPECT_TRUE(MessageRecorder::Instance().Of({WM_COMMAND}).empty()) << "posted, not sent";
    EXPECT_EQ(CommandsPosted(), std::vector<WPARAM>{MAKEWPARAM(110, 0)});

    Platform::Testing::QueueMenuAnswer(101);
    // With this flag the return value is the chosen id itself instead of plain success.
    EXPECT_EQ(TrackPopupMenu(m_file, TPM_RETURNCMD, 0, 0, 0, m_owner, nullptr), 101);
    // The one command is still the 110 from before, since the list keeps growing within a test.
    EXPECT_TRUE(CommandsPosted().size() == 1u) << "TPM_RETURNCMD posts nothing";
}

TEST_F(PlatformPopupMenus, NothingOrAnUnusableChoiceDismissesTheMenu)
{
    EnableMenuItem(m_file, 100, MF_GRAYED);
    Platform::Testing::QueueMenuAnswer(100);  // disabled
    Platform::Testing::QueueMenuAnswer(200);  // not in this menu
    Platform::Testing::QueueCancelAnswer();
    // Three answers for four rounds: a grayed item, an item of the view menu, a cancel and, in the
    // last round, an empty queue. Each must return 0 and not wait for a choice.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(TrackPopupMenu(m_file, TPM_RETURNCMD, 0, 0, 0, m_owner, nullptr), 0) << i;
    EXPECT_TRUE(CommandsPosted().empty());
    EXPECT_FALSE(TrackPopupMenu(nullptr, 0, 0, 0, 0, m_owner, nullptr));
}

}  // namespace
