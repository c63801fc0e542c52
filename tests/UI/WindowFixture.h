#pragma once

#include "MessagePump.h"
#include "Platform/Gdi.h"
#include "Platform/Testing.h"
#include "Platform/User.h"
#include "UI/Tessarin_Internal_WindowImpHelperSingleton.h"
#include "UI/Window.h"
#include "UI/BridgeToWin32/WindowImp.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace UITest {

using Tessarin::UI::BaseImp;
using Tessarin::UI::IWindow;
using Tessarin::UI::WindowImp;
using Registry = Tessarin::UI::Tessarin_Internal_WindowImpHelperSingleton;

// A plain window that writes down which of its hooks ran, and can refuse to close.
class RecordingWindow : public Tessarin::UI::Window {
public:
    std::vector<std::string> hooks;
    bool mayClose = true;

    void OnCreate() override { hooks.push_back("OnCreate"); }
    void OnDestroy() override { hooks.push_back("OnDestroy"); }
    bool OnClose() override
    {
        hooks.push_back("OnClose");
        return mayClose;
    }
    void OnShow() override { hooks.push_back("OnShow"); }
    void OnHide() override { hooks.push_back("OnHide"); }

    WindowImp* Imp() { return dynamic_cast<WindowImp*>(GetBridge()); }
    int Count(const std::string& hook) const
    {
        int count = 0;
        for (const std::string& entry : hooks)
            count += entry == hook ? 1 : 0;
        return count;
    }
};

// A plain window whose size hook throws once it is armed.
class ThrowingWindow : public RecordingWindow {
public:
    bool armed = false;
    void OnSize() override
    {
        if (armed)
            throw std::runtime_error("hook");
    }
};

// A plain window whose implementation paints its client area in one colour.
class ColourImp : public WindowImp {
public:
    explicit ColourImp(IWindow* owner) : WindowImp(owner) {}
    COLORREF colour = RGB(200, 30, 40);

    LRESULT DefWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override
    {
        if (message != WM_PAINT)
            return WindowImp::DefWindowProc(window, message, wParam, lParam);
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        RECT client;
        GetClientRect(window, &client);
        HBRUSH brush = CreateSolidBrush(colour);
        FillRect(dc, &client, brush);
        DeleteObject(brush);
        EndPaint(window, &paint);
        return 0;
    }
};

class ColourWindow : public RecordingWindow {
public:
    // The plain implementation made by the base class gives way to a painting one.
    ColourWindow()
    {
        delete GetBridge();
        SetBridge(m_colourImp = new ColourImp(this), true);
    }
    ColourImp* m_colourImp;
};

// A top-level window of the library's own class, as the dialogs make theirs: its implementation is passed with the
// creation, so the window procedure registers it and every message reaches its hooks.
inline bool MakeTopLevel(ColourWindow& window, const char* title, RECT rect)
{
    if (!WindowImp::RegisterWindowClass())
        return false;
    HWND handle = CreateWindowExA(0, WindowImp::kClassName, title, WS_POPUP | WS_VISIBLE, rect.left, rect.top,
                                  rect.right - rect.left, rect.bottom - rect.top, nullptr, nullptr, nullptr,
                                  static_cast<BaseImp*>(window.m_colourImp));
    return handle != nullptr && window.GetHandle() == handle;
}

// A shown top-level window of the platform's own making, as the parent of the windows under test.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Platform::Testing::ResetInput();
        WNDCLASSA hostClass{};
        hostClass.lpfnWndProc = &DefWindowProcA;
        hostClass.lpszClassName = "UITestHost";
        RegisterClassA(&hostClass);
        m_host = CreateWindowExA(0, "UITestHost", "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 50, 50, 400, 300,
                                 nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(m_host, nullptr);
        Platform::Testing::RunUntilIdle();
    }
    void TearDown() override
    {
        Registry::CleanupTemporaries();
        if (IsWindow(m_host))
            DestroyWindow(m_host);
        Platform::Testing::RunUntilIdle();
    }

    // A window of the given kind made as a child of the host (or of another window).
    bool MakeChild(IWindow& window, int x, int y, int width, int height, IWindow* parent = nullptr)
    {
        if (parent != nullptr)
            return window.Create(nullptr, parent, IWindow::Point(x, y), IWindow::Point(width, height));
        // The host is no window of ours: its temporary stands for it as the parent.
        return window.Create(nullptr, IWindow::FromHandle(m_host), IWindow::Point(x, y),
                             IWindow::Point(width, height));
    }

    HWND m_host = nullptr;
};

}  // namespace UITest
