#pragma once

#include "Platform/Testing.h"
#include "Platform/User.h"
#include "UI/IWindow.h"
#include "UI/Tessarin_Internal_WindowImpHelperSingleton.h"

namespace KelvoraTest {

// A visible top-level window of the platform's own making, at (0, 0), the parent of what a test makes; it goes
// with the object, and the window layer's stand-ins for it with it.
class HostWindow {
public:
    HostWindow(const char* className, int width, int height)
    {
        WNDCLASSA hostClass{};
        hostClass.lpfnWndProc = &DefWindowProcA;
        hostClass.lpszClassName = className;
        RegisterClassA(&hostClass);
        m_host = CreateWindowExA(0, className, "Host", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0, 0, width, height, nullptr,
                                 nullptr, nullptr, nullptr);
    }
    HostWindow(const HostWindow&) = delete;
    HostWindow& operator=(const HostWindow&) = delete;
    ~HostWindow()
    {
        Tessarin::UI::Tessarin_Internal_WindowImpHelperSingleton::CleanupTemporaries();
        if (IsWindow(m_host))
            DestroyWindow(m_host);
        Platform::Testing::RunUntilIdle();
    }

    HWND Handle() const { return m_host; }
    Tessarin::UI::IWindow* Window() const { return Tessarin::UI::IWindow::FromHandle(m_host); }

private:
    HWND m_host = nullptr;
};

}  // namespace KelvoraTest
