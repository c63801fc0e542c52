#pragma once

#include "Platform/CommCtrl.h"
#include "Platform/Testing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace PlatformTest {

// What a parent heard from its common controls, copied while the notification was being sent.
struct Heard {
    UINT message;
    UINT code;        // notification code, or the low word of a scroll message
    int value;        // up-down: the delta; scroll: the position word; tree: the new item
    WPARAM wParam;
    std::string text;  // toolbar and tool-tip texts asked for
};

// A popup parent at (100, 100) on the screen; its procedure records WM_NOTIFY, WM_COMMAND and scroll messages.
class CommonControlTest : public testing::Test {
protected:
    static std::vector<Heard>& Log()
    {
        static std::vector<Heard> log;
        return log;
    }
    // Non-zero answers to UDN_DELTAPOS refuse the step.
    static bool& RefuseSteps()
    {
        static bool refuse = false;
        return refuse;
    }
    // What the parent answers to TBN_GETINFOTIPA and to TTN_GETDISPINFOA.
public:
    static std::string& InfoTipText()
    {
        static std::string text;
        return text;
    }
    static std::string& DisplayTipText()
    {
        static std::string text;
        return text;
    }

protected:
    static LRESULT ParentProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    void SetUp() override
    {
        Platform::Testing::ResetInput();
        WNDCLASSA windowClass{};
        windowClass.lpfnWndProc = ParentProcedure;
        windowClass.lpszClassName = "PlatformCommonControlParent";
        RegisterClassA(&windowClass);
        m_parent = CreateWindowExA(0, "PlatformCommonControlParent", "", WS_POPUP | WS_VISIBLE, 100, 100, 400, 300,
                                   nullptr, nullptr, nullptr, nullptr);
        Platform::Testing::RunUntilIdle();
        Log().clear();
        RefuseSteps() = false;
        InfoTipText().clear();
        DisplayTipText().clear();
    }
    void TearDown() override
    {
        DestroyWindow(m_parent);
        Platform::Testing::RunUntilIdle();
    }

    HWND Control(const char* className, DWORD style, int id, RECT rect)
    {
        return CreateWindowExA(0, className, "", WS_CHILD | WS_VISIBLE | style, rect.left, rect.top,
                               rect.right - rect.left, rect.bottom - rect.top, m_parent,
                               reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
    }
    static POINT Screen(RECT rect, int dx, int dy) { return {100 + rect.left + dx, 100 + rect.top + dy}; }

    std::vector<Heard> Of(UINT message) const
    {
        std::vector<Heard> found;
        for (const Heard& entry : Log())
            if (entry.message == message)
                found.push_back(entry);
        return found;
    }
    std::vector<UINT> Codes(UINT message) const
    {
        std::vector<UINT> codes;
        for (const Heard& entry : Of(message))
            codes.push_back(entry.code);
        return codes;
    }

    HWND m_parent = nullptr;
};

}  // namespace PlatformTest
