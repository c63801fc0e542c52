#include "UI/BridgeToWin32/WindowImp.h"

#include "UI/BridgeToWin32/MainThreadWindows.h"
#include "Platform/Gdi.h"
#include "UI/PlatformFactory.h"
#include "UI/Tessarin_Internal_WindowImpHelperSingleton.h"

namespace Tessarin::UI {

IWindow* CreateWindowImp(IWindow* owner)
{
    return new WindowImp(owner);
}

WindowImp::WindowImp(IWindow* owner) : WindowImplementation<IWindow>(owner) {}

WindowImp::~WindowImp() = default;

bool WindowImp::RegisterWindowClass()
{
    static std::atomic<int> state{0};
    static const WNDCLASSA windowClass = MakeWindowClass(kClassName, COLOR_WINDOW);
    return RegisterClassOnce(windowClass, state);
}

bool WindowImp::Create(Workflow::IWorkflow*, IWindow* parent, const Point& position, const Point& size)
{
    const HWND parentHandle = HandleOf(parent);
    ReleaseWindowForReplacement();
    if (!RegisterWindowClass())
        return false;
    CreateWindowOnMainThread(kClassName, "Window", WS_CHILD, position.x, position.y, size.x, size.y, parentHandle,
                             nullptr, GetModuleHandleA(nullptr), static_cast<BaseImp*>(this), nullptr);
    if (GetWindowHandle() == nullptr)
        ShowLastError();
    return GetWindowHandle() != nullptr;
}

}  // namespace Tessarin::UI
