/*
 * Creates and destroys the native tool window behind a palette. Create reads the parent's handle,
 * drops an earlier window, registers the class and makes the new window, then judges success by
 * the handle the object holds.
 */
#include "UI/BridgeToWin32/PaletteImp.h"

#include "UI/PlatformFactory.h"

#include <new>

namespace Tessarin::UI {

IPalette* CreatePaletteImp(IPalette* owner)
{
    return new (std::nothrow) PaletteImp(owner);
}

PaletteImp::PaletteImp(IPalette* owner) : WindowImplementation<IPalette>(owner) {}

PaletteImp::~PaletteImp()
{
    DestroyWithWindow();
}

void PaletteImp::Destroy()
{
    DestroyWithWindow();
}

bool PaletteImp::RegisterWindowClass()
{
    static std::atomic<int> state{0};
    static const WNDCLASSA windowClass = MakeWindowClass(kClassName, COLOR_BTNFACE);
    return RegisterClassOnce(windowClass, state);
}

bool PaletteImp::Create(Workflow::IWorkflow* workflow, IWindow* parent, const std::string& title,
                        const Point& position, const Point& size)
{
    const HWND parentHandle = HandleOf(parent);
    ReleaseWindowForReplacement();
    if (!RegisterWindowClass())
        return false;
    BaseImp::SetWorkflow(workflow);
    // The cast matters: the pointer travels as void*, and the BaseImp part of the object may lie
    // at another address than the object itself.
    CreateWindowChecked(kExtendedStyle, kClassName, title.c_str(), kStyle, position.x, position.y, size.x, size.y,
                        parentHandle, nullptr, GetModuleHandleA(nullptr), static_cast<BaseImp*>(this), nullptr);
    if (GetWindowHandle() != nullptr && position == Point(0, 0))
        CenterWindow(GetWindowHandle(), parentHandle);
    return GetWindowHandle() != nullptr;
}

}  // namespace Tessarin::UI
