/*
 * Checks the window functions of the platform layer: class registration, creation and destruction,
 * the window tree, window data, subclassing and invalid handles. Most windows use a recording
 * class whose messages land in one shared recorder, which is emptied before each test and can be
 * emptied again within one. Tests that need a special answer register a class with one of the
 * small procedures here. Those procedures pass values through globals, because a window procedure
 * has no other way to reach the test's variables.
 */
#include "MessageRecorder.h"

#include "Platform/Testing.h"

#include <gtest/gtest.h>

#include <string>

using namespace PlatformTest;

namespace {

class PlatformWindows : public testing::Test {
protected:
    void SetUp() override
    {
        Platform::Testing::ResetInput();
        MessageRecorder::Instance().Clear();
    }
    // Lets messages still waiting in the queue run out, so they do not reach the next test.
    void TearDown() override { Platform::Testing::RunUntilIdle(); }

    // The id travels in the menu argument, which is how CreateWindowExA takes the id of a child
    // window. The caption "text" is what the search by title relies on.
    static HWND Create(DWORD style, HWND parent = nullptr, int id = 0, void* parameter = nullptr)
    {
        return CreateWindowExA(0, RecordingClass(), "text", style, 10, 20, 200, 100, parent,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, parameter);
    }
};

// Filled while CreateWindowExA is still running, since WM_CREATE arrives before the call returns.
LPVOID g_createParameter = nullptr;

LRESULT CreateParameterProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_CREATE)
        g_createParameter = reinterpret_cast<CREATESTRUCTA*>(lParam)->lpCreateParams;
    return DefWindowProcA(window, message, wParam, lParam);
}

// Must be set before SubclassProcedure handles a message. The test assigns it from the very call
// that installs the new procedure, and sends nothing before that.
WNDPROC g_previousProcedure = nullptr;

// Adds 10 to the old answer, so the sum shows that both procedures ran; other messages go through
// unchanged.
LRESULT SubclassProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER)
        return 10 + CallWindowProcA(g_previousProcedure, window, message, wParam, lParam);
    return CallWindowProcA(g_previousProcedure, window, message, wParam, lParam);
}

// The fixed answer 5 differs from the 0 that DefWindowProcA gives for WM_USER, so it can be
// recognised in the subclass test.
LRESULT AnswerProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_USER)
        return 5;
    return DefWindowProcA(window, message, wParam, lParam);
}

}  // namespace

TEST_F(PlatformWindows, SecondRegistrationOfAClassFailsWithClassAlreadyExists)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.lpszClassName = "PlatformTestTwice";
    ATOM first = RegisterClassA(&windowClass);
    EXPECT_NE(first, 0);
    windowClass.lpszClassName = "platformtesttwice";  // class names ignore case
    EXPECT_EQ(RegisterClassA(&windowClass), 0);
    EXPECT_EQ(GetLastError(), ERROR_CLASS_ALREADY_EXISTS);
    // An unknown class fails in its own way, and the error code has to tell the two cases apart.
    EXPECT_EQ(CreateWindowExA(0, "NoSuchClass", "", 0, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_CANNOT_FIND_WND_CLASS);
}

TEST_F(PlatformWindows, CreationPassesTheParameterAndSendsCreateThenSize)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = CreateParameterProcedure;
    windowClass.lpszClassName = "PlatformTestCreateParameter";
    RegisterClassA(&windowClass);
    int marker = 0;
    HWND window = CreateWindowExA(0, "PlatformTestCreateParameter", "title", WS_OVERLAPPED, 0, 0, 50, 40, nullptr,
                                  nullptr, nullptr, &marker);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(g_createParameter, &marker);
    char text[16];
    // The result counts the characters without the terminating null, so "title" gives 5.
    EXPECT_EQ(GetWindowTextA(window, text, sizeof text), 5);
    EXPECT_STREQ(text, "title");
    DestroyWindow(window);

    // The first window's class records nothing, so the order of messages is checked on a second
    // window of the recording class. Of filters by kind, so other messages in between do not
    // matter.
    HWND recorded = Create(WS_OVERLAPPED);
    auto messages = MessageRecorder::Instance().Of({WM_NCCREATE, WM_CREATE, WM_SIZE});
    ASSERT_EQ(messages.size(), 3u);
    EXPECT_EQ(messages[0].message, static_cast<UINT>(WM_NCCREATE));
    EXPECT_EQ(messages[1].message, static_cast<UINT>(WM_CREATE));
    EXPECT_EQ(messages[2].message, static_cast<UINT>(WM_SIZE));
    DestroyWindow(recorded);
}

TEST_F(PlatformWindows, ChildWithoutParentIsRefused)
{
    // A child style without a parent must give no window at all, and an error code that names the
    // reason.
    EXPECT_EQ(Create(WS_CHILD), nullptr);
    EXPECT_EQ(GetLastError(), ERROR_TLW_WITH_WSCHILD);
}

TEST_F(PlatformWindows, DestroyingSendsDestroyToChildrenBeforeTheirParent)
{
    HWND parent = Create(WS_OVERLAPPED);
    HWND child = Create(WS_CHILD, parent, 1);
    HWND grandChild = Create(WS_CHILD, child, 2);
    // Drops what the creation of the three windows recorded, so that the list below starts with
    // the destruction.
    MessageRecorder::Instance().Clear();
    EXPECT_TRUE(DestroyWindow(parent));
    auto destroyed = MessageRecorder::Instance().Of({WM_DESTROY});
    ASSERT_EQ(destroyed.size(), 3u);
    EXPECT_EQ(destroyed[0].window, grandChild);
    EXPECT_EQ(destroyed[1].window, child);
    EXPECT_EQ(destroyed[2].window, parent);
    // Destroying the parent has to invalidate the handles of its descendants as well.
    for (HWND window : {parent, child, grandChild})
        EXPECT_FALSE(IsWindow(window));
}

TEST_F(PlatformWindows, TreeQueriesFollowCreationOrder)
{
    HWND parent = Create(WS_OVERLAPPED);
    HWND first = Create(WS_CHILD, parent, 11);
    HWND second = Create(WS_CHILD, parent, 12);
    EXPECT_EQ(GetParent(first), parent);
    EXPECT_EQ(GetWindow(parent, GW_CHILD), first);
    EXPECT_EQ(GetWindow(first, GW_HWNDNEXT), second);
    EXPECT_EQ(GetWindow(second, GW_HWNDNEXT), nullptr);
    EXPECT_EQ(GetDlgItem(parent, 12), second);
    // Both children have this class and title, so the search returns the one created first. With
    // first as the starting point the search goes on behind it, and a null title accepts any.
    EXPECT_EQ(FindWindowExA(parent, nullptr, RecordingClass(), "text"), first);
    EXPECT_EQ(FindWindowExA(parent, first, RecordingClass(), nullptr), second);
    EXPECT_EQ(GetAncestor(second, GA_ROOT), parent);
    EXPECT_TRUE(IsChild(parent, second));
    DestroyWindow(parent);
}

TEST_F(PlatformWindows, MessageOnlyWindowsAreNeitherTopLevelNorVisible)
{
    HWND window = CreateWindowExA(0, "STATIC", "Timer Window", 0, 0, 0, 10, 10, HWND_MESSAGE, nullptr, nullptr,
                                  nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(FindWindowExA(HWND_MESSAGE, nullptr, "STATIC", "Timer Window"), window);
    EXPECT_EQ(FindWindowA("STATIC", "Timer Window"), nullptr);
    // Showing it must have no effect, as a message-only window is never visible.
    ShowWindow(window, SW_SHOW);
    EXPECT_FALSE(IsWindowVisible(window));
    // It still has a working message queue, even though a search among the top-level windows does
    // not find it.
    EXPECT_TRUE(PostMessageA(window, WM_USER, 0, 0));
    DestroyWindow(window);
}

TEST_F(PlatformWindows, WindowLongSlotsReadBackWhatWasSet)
{
    HWND parent = Create(WS_OVERLAPPED);
    HWND child = Create(WS_CHILD | WS_TABSTOP, parent, 42);
    EXPECT_EQ(GetWindowLongPtrA(child, GWL_ID), 42);
    // The mask leaves out style bits that the system may have added by itself.
    EXPECT_EQ(GetWindowLongA(child, GWL_STYLE) & (WS_CHILD | WS_TABSTOP), static_cast<LONG>(WS_CHILD | WS_TABSTOP));
    // The call returns the former value, which is 0 for a slot not yet set.
    EXPECT_EQ(SetWindowLongPtrA(child, GWLP_USERDATA, 1234), 0);
    EXPECT_EQ(GetWindowLongPtrA(child, GWLP_USERDATA), 1234);
    // The id slot and GetDlgCtrlID must read the same value, so a change through one shows in the
    // other.
    SetWindowLongPtrA(child, GWL_ID, 7);
    EXPECT_EQ(GetDlgCtrlID(child), 7);
    EXPECT_EQ(GetWindowLongPtrA(child, GWLP_WNDPROC), reinterpret_cast<LONG_PTR>(&RecordingProcedure));
    DestroyWindow(parent);
}

TEST_F(PlatformWindows, SubclassingChainsThroughTheOldProcedure)
{
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = AnswerProcedure;
    windowClass.lpszClassName = "PlatformTestAnswer";
    RegisterClassA(&windowClass);
    HWND window = CreateWindowExA(0, "PlatformTestAnswer", "", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
    g_previousProcedure = reinterpret_cast<WNDPROC>(
        SetWindowLongPtrA(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(&SubclassProcedure)));
    EXPECT_EQ(g_previousProcedure, &AnswerProcedure);
    // SubclassProcedure adds 10 to the 5 from AnswerProcedure.
    EXPECT_EQ(SendMessageA(window, WM_USER, 0, 0), 15);
    // Setting and reading the title passes through both procedures down to DefWindowProcA, so the
    // text survives just if each hands the message on.
    SetWindowTextA(window, "through the chain");
    char text[32];
    GetWindowTextA(window, text, sizeof text);
    EXPECT_STREQ(text, "through the chain");
    DestroyWindow(window);
}

TEST_F(PlatformWindows, DestroyedAndForgedHandlesAnswerZeroEverywhere)
{
    HWND destroyed = Create(WS_OVERLAPPED);
    DestroyWindow(destroyed);
    // Created right after the other was destroyed, so it could take over its place. The old handle
    // must not lead to the new window.
    HWND reused = Create(WS_OVERLAPPED);
    // Besides the destroyed window these are numbers that were never given out, small, large and
    // negative, and HWND_MESSAGE, which is valid as a parent but is no window itself.
    const HWND handles[] = {destroyed, reinterpret_cast<HWND>(static_cast<intptr_t>(1)),
                            reinterpret_cast<HWND>(static_cast<intptr_t>(0x7FFF0001)), HWND_MESSAGE,
                            reinterpret_cast<HWND>(static_cast<intptr_t>(-12345))};
    for (HWND handle : handles) {
        // Names the handle in the message of a failing check, since the same checks run for each
        // of them.
        SCOPED_TRACE(reinterpret_cast<intptr_t>(handle));
        RECT rect{1, 2, 3, 4};
        POINT point{5, 6};
        char text[8] = "x";
        EXPECT_FALSE(IsWindow(handle));
        EXPECT_EQ(SendMessageA(handle, WM_USER, 1, 2), 0);
        EXPECT_FALSE(PostMessageA(handle, WM_USER, 1, 2));
        EXPECT_FALSE(DestroyWindow(handle));
        EXPECT_EQ(GetWindowLongPtrA(handle, GWLP_USERDATA), 0);
        EXPECT_EQ(SetWindowLongPtrA(handle, GWLP_WNDPROC, 99), 0);
        EXPECT_FALSE(GetWindowRect(handle, &rect));
        EXPECT_FALSE(GetClientRect(handle, &rect));
        EXPECT_FALSE(ClientToScreen(handle, &point));
        EXPECT_FALSE(SetWindowPos(handle, nullptr, 0, 0, 1, 1, 0));
        EXPECT_FALSE(ShowWindow(handle, SW_SHOW));
        EXPECT_FALSE(InvalidateRect(handle, nullptr, TRUE));
        EXPECT_EQ(SetTimer(handle, 1, 10, nullptr), 0u);
        EXPECT_EQ(GetWindowTextA(handle, text, sizeof text), 0);
        EXPECT_EQ(GetParent(handle), nullptr);
        EXPECT_EQ(GetWindow(handle, GW_CHILD), nullptr);
        EXPECT_EQ(SetFocus(handle), nullptr);
        EXPECT_EQ(SetCapture(handle), nullptr);
        MSG msg;
        // For an invalid window GetMessageA returns -1 at once. A 0 would mean WM_QUIT, and
        // waiting would hang the test.
        EXPECT_EQ(GetMessageA(&msg, handle, 0, 0), -1);
    }
    // None of the calls above, DestroyWindow among them, may have reached the live window through
    // the old handle.
    EXPECT_TRUE(IsWindow(reused));
    DestroyWindow(reused);
}
