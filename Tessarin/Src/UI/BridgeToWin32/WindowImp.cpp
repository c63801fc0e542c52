#include "UI/WindowImp.h"

#include "MainThreadWindows.h"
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

namespace {

WNDCLASSA MakeWindowClass()
{
    WNDCLASSA windowClass{};
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &WindowProc;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = CreateSolidBrush(GetSysColor(COLOR_WINDOW));
    windowClass.lpszMenuName = "MainMenu";
    windowClass.lpszClassName = WindowImp::kClassName;
    return windowClass;
}

}  // namespace

bool WindowImp::RegisterWindowClass()
{
    static std::atomic<int> state{0};
    static const WNDCLASSA windowClass = MakeWindowClass();
    return RegisterClassOnce(windowClass, state);
}

bool WindowImp::Create(Workflow::IWorkflow*, IWindow* parent, const Point& position, const Point& size)
{
    auto* parentImplementation = dynamic_cast<BaseImp*>(parent);
    HWND parentHandle = parentImplementation != nullptr ? parentImplementation->GetWindowHandle() : nullptr;
    // A window still held is replaced: it is asked to close, and lets go of this implementation at once, so that
    // its closing (by default processing) cannot reach the window that replaces it.
    if (HWND old = GetWindowHandle()) {
        BaseImp::Close();
        Tessarin_Internal_WindowImpHelperSingleton::RemoveMapReference(old, this);
        SetWindowHandle(nullptr);
    }
    if (!RegisterWindowClass())
        return false;
    CreateWindowOnMainThread(kClassName, "Window", WS_CHILD, position.x, position.y, size.x, size.y, parentHandle,
                             nullptr, GetModuleHandleA(nullptr), static_cast<BaseImp*>(this), nullptr);
    if (GetWindowHandle() == nullptr)
        ShowLastError();
    return GetWindowHandle() != nullptr;
}

}  // namespace Tessarin::UI
