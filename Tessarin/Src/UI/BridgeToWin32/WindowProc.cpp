#include "Platform/User.h"
#include "UI/BridgeToWin32/BaseImp.h"
#include "UI/IWindow.h"
#include "UI/Tessarin_Internal_WindowImpHelperSingleton.h"
#include "UI/BridgeToWin32/WindowImp.h"

#include <vector>

namespace Tessarin::UI {

namespace {

using Registry = Tessarin_Internal_WindowImpHelperSingleton;

// The event flags of a mouse message's key state: 1 Control, 2 Shift, 0x10 left, 0x20 middle, 0x40 right.
int32_t EventFlags(WPARAM keyState)
{
    int32_t flags = 0;
    if (keyState & MK_CONTROL)
        flags |= 1;
    if (keyState & MK_SHIFT)
        flags |= 2;
    if (keyState & MK_LBUTTON)
        flags |= 0x10;
    if (keyState & MK_MBUTTON)
        flags |= 0x20;
    if (keyState & MK_RBUTTON)
        flags |= 0x40;
    return flags;
}

IWindow::Point PositionOf(LPARAM lParam)
{
    return IWindow::Point(GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam));
}

template <typename Call>
void Guarded(Call call)
{
    try {
        call();
    } catch (...) {
    }
}

void MouseMove(HWND handle, BaseImp* implementation, IWindow* window, WPARAM wParam, LPARAM lParam)
{
    const IWindow::Point position = PositionOf(lParam);
    const int32_t flags = EventFlags(wParam);
    HWND last = Registry::GetLastMouseWindow();
    IWindow* owner = implementation != nullptr ? implementation->GetOwnerWindow() : nullptr;
    if (handle != last && (owner == nullptr || !owner->PassesPointerMovesOn())) {
        if (IWindow* left = BaseImp::FromHandle(last))
            Guarded([&] { left->OnMouseLeave(position, flags); });
        if (window != nullptr)
            Guarded([&] { window->OnMouseEnter(position, flags); });
        Registry::SetLastMouseWindow(handle);
    }
    if (window != nullptr && implementation != nullptr && implementation->TakeMouseMove(position, flags)) {
        window->OnMouseMove(position, flags);
        Registry::RecordMouseInput();
    }
}

void MouseButton(UINT message, IWindow* window, WPARAM wParam, LPARAM lParam)
{
    if (window != nullptr) {
        const IWindow::Point position = PositionOf(lParam);
        const int32_t flags = EventFlags(wParam);
        switch (message) {
        case WM_LBUTTONDOWN:
            window->OnLeftButtonDown(position, flags);
            break;
        case WM_LBUTTONUP:
            window->OnLeftButtonUp(position, flags);
            break;
        case WM_LBUTTONDBLCLK:
            window->OnLeftButtonDoubleClick(position, flags);
            break;
        case WM_RBUTTONDOWN:
            window->OnRightButtonDown(position, flags);
            break;
        case WM_RBUTTONUP:
            window->OnRightButtonUp(position, flags);
            break;
        case WM_RBUTTONDBLCLK:
            window->OnRightButtonDoubleClick(position, flags);
            break;
        case WM_MBUTTONDOWN:
            window->OnMiddleButtonDown(position, flags);
            break;
        case WM_MBUTTONUP:
            window->OnMiddleButtonUp(position, flags);
            break;
        case WM_MBUTTONDBLCLK:
            window->OnMiddleButtonDoubleClick(position, flags);
            break;
        case WM_MOUSEWHEEL:
            // The wheel's position is passed as it comes.
            window->OnMouseWheel(position, EventFlags(GET_KEYSTATE_WPARAM(wParam)),
                                 GET_WHEEL_DELTA_WPARAM(wParam));
            break;
        default:
            break;
        }
    }
    Registry::RecordMouseInput();
}

void ShowTree(HWND handle, IWindow* window, WPARAM wParam)
{
    if (wParam != 0)
        window->OnShow();
    else
        window->OnHide();
    std::vector<HWND> children;
    for (HWND child = GetWindow(handle, GW_CHILD); child != nullptr; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    for (HWND child : children)
        SendMessageA(child, WM_SHOWWINDOW, wParam, 0);
}

void Notify(BaseImp* implementation, LPARAM lParam)
{
    auto* header = reinterpret_cast<NMHDR*>(lParam);
    if (header == nullptr)
        return;
    if (BaseImp* sender = Registry::FindBaseImp(header->hwndFrom)) {
        sender->OnNotify(header);
        return;
    }
    if (implementation != nullptr && implementation->HasToolbar(header->hwndFrom))
        implementation->OnNotify(header);
}

// The common tail: the implementation's default processing, with paints timed.
LRESULT Tail(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    BaseImp* implementation = Registry::FindBaseImp(handle);
    if (implementation == nullptr)
        return DefWindowProcA(handle, message, wParam, lParam);
    if (message != WM_PAINT)
        return implementation->DefWindowProc(handle, message, wParam, lParam);
    implementation->StartPaintStopwatch();
    LRESULT result = implementation->DefWindowProc(handle, message, wParam, lParam);
    implementation->AddPaintTime(implementation->StopPaintStopwatch());
    return result;
}

}  // namespace

LRESULT WindowProc(HWND handle, UINT message, WPARAM wParam, LPARAM lParam)
{
    BaseImp* implementation = Registry::FindBaseImp(handle);
    IWindow* window = implementation != nullptr ? implementation->AsWindow() : nullptr;
    switch (message) {
    case WM_CREATE: {
        const auto* creation = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        auto* created = creation != nullptr ? static_cast<BaseImp*>(creation->lpCreateParams) : nullptr;
        if (created != nullptr) {
            created->SetWindowHandle(handle);
            Registry::AddMapReference(handle, created);
            if (IWindow* createdWindow = created->AsWindow())
                createdWindow->OnCreate();
        }
        break;
    }
    case WM_DESTROY:
        if (window != nullptr)
            window->OnDestroy();
        if (implementation != nullptr) {
            implementation->StopRedrawTimers();
            Registry::RemoveMapReference(handle, implementation);
            implementation->SetWindowHandle(nullptr);
        }
        break;
    case WM_SIZE:
    case WM_WINDOWPOSCHANGED:
    case WM_NCCALCSIZE:
        if (window != nullptr)
            window->OnSize();
        break;
    case WM_SETFOCUS:
        if (window != nullptr)
            window->OnSetFocus();
        break;
    case WM_KILLFOCUS:
        if (window != nullptr)
            window->OnKillFocus();
        break;
    case WM_SETREDRAW:
        if (implementation != nullptr)
            implementation->SetRedrawEnabled(wParam == 1);
        break;
    case WM_CLOSE:
        if (window != nullptr) {
            window->OnClose();
            return 0;
        }
        break;
    case WM_SHOWWINDOW:
        if (window != nullptr)
            ShowTree(handle, window, wParam);
        break;
    case WM_NOTIFY:
        Notify(implementation, lParam);
        break;
    case WM_NCACTIVATE:
        if (window != nullptr) {
            if (wParam != 0)
                window->OnActivate();
            else
                window->OnDeactivate();
        }
        break;
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        if (window != nullptr)
            window->OnKeyDown(static_cast<int32_t>(wParam));
        Registry::RecordKeyboardInput();
        break;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        if (window != nullptr)
            window->OnKeyUp(static_cast<int32_t>(wParam));
        Registry::RecordKeyboardInput();
        break;
    case WM_COMMAND: {
        BaseImp* target = Registry::FindBaseImp(reinterpret_cast<HWND>(lParam));
        if (target == nullptr)
            target = implementation;
        if (target != nullptr)
            target->OnCommand(HIWORD(wParam), wParam, lParam);
        break;
    }
    case WM_HSCROLL:
    case WM_VSCROLL:
        if (BaseImp* bar = Registry::FindBaseImp(reinterpret_cast<HWND>(lParam))) {
            if (message == WM_HSCROLL)
                bar->OnHScroll(wParam);
            else
                bar->OnVScroll(wParam);
        }
        Registry::RecordMouseInput();
        break;
    case WM_INITMENU:
        if (implementation != nullptr)
            implementation->UpdateMenu(reinterpret_cast<HMENU>(wParam));
        break;
    case WM_MOUSEMOVE:
        MouseMove(handle, implementation, window, wParam, lParam);
        break;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_MOUSEWHEEL:
        MouseButton(message, window, wParam, lParam);
        break;
    case WM_CAPTURECHANGED:
        if (window != nullptr)
            if (auto* owner = dynamic_cast<IWindow*>(window->GetBridge()))
                owner->OnCaptureChanged();
        break;
    default:
        if (implementation != nullptr && message == BaseImp::ToolbarRefreshMessage()) {
            implementation->RunPostedToolbarRefreshes();
            return 0;
        }
        break;
    }
    return Tail(handle, message, wParam, lParam);
}

}  // namespace Tessarin::UI
