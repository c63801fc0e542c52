#pragma once

#include "Platform/Testing.h"
#include "Platform/User.h"
#include "UI/IWindow.h"
#include "Tools/Box2D.h"
#include "UI/Tessarin_Internal_WindowImpHelperSingleton.h"

#include <string>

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

// The window's rectangle in the parent's client coordinates, as (x, y, width, height).
inline Tessarin::Tools::Box2D<int> PlaceInParent(HWND parent, HWND window)
{
    RECT rectangle{};
    GetWindowRect(window, &rectangle);
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rectangle), 2);
    return Tessarin::Tools::Box2D<int>(rectangle.left, rectangle.top, rectangle.right - rectangle.left,
                                       rectangle.bottom - rectangle.top);
}

// "x, y, width, height".
inline std::string DescribeBox(const Tessarin::Tools::Box2D<int>& box)
{
    return std::to_string(box.GetMinX()) + ", " + std::to_string(box.GetMinY()) + ", " +
           std::to_string(box.GetWidth()) + ", " + std::to_string(box.GetHeight());
}

}  // namespace KelvoraTest
