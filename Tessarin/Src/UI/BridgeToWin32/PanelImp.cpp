/*
 * Creates the native child window behind a panel, replacing an earlier one. The value returned by
 * the creation call is not used; success is read from the handle the object holds afterwards.
 */
#include "UI/BridgeToWin32/PanelImp.h"

#include "UI/BridgeToWin32/MainThreadWindows.h"
#include "UI/PlatformFactory.h"

#include <new>

namespace Tessarin::UI {

IPanel* CreatePanelImp(IPanel* owner)
{
    return new (std::nothrow) PanelImp(owner);
}

PanelImp::PanelImp(IPanel* owner) : WindowImplementation<IPanel>(owner) {}

PanelImp::~PanelImp() = default;

bool PanelImp::RegisterWindowClass()
{
    static std::atomic<int> state{0};
    static const WNDCLASSA windowClass = MakeWindowClass(kClassName, COLOR_BTNFACE);
    return RegisterClassOnce(windowClass, state);
}

bool PanelImp::Create(Workflow::IWorkflow*, IWindow* parent, const Point& position, const Point& size)
{
    const HWND parentHandle = HandleOf(parent);
    ReleaseWindowForReplacement();
    if (!RegisterWindowClass())
        return false;
    // The style lacks WS_VISIBLE, so the panel stays hidden until it is shown. The parameter must
    // be the BaseImp pointer, since void* loses the type.
    CreateWindowOnMainThread(kClassName, "Panel", WS_CHILD | WS_CLIPCHILDREN, position.x, position.y, size.x,
                             size.y, parentHandle, nullptr, GetModuleHandleA(nullptr), static_cast<BaseImp*>(this),
                             nullptr);
    return GetWindowHandle() != nullptr;
}

}  // namespace Tessarin::UI
