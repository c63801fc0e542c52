/*
 * Relays window operations from portable windows to native implementations that share the same
 * interface. A portable window owns its bridge and passes calls to the implementation behind it;
 * an implementation does not own its bridge, which leads back to the portable window.
 * GetImplementation() is therefore null on an implementation, so the work must be done in its
 * overrides, and an operation it leaves alone ends in the neutral default here. The focus, capture
 * and pointer lookups go the other way, from a native handle to the portable window.
 */
#include "UI/IWindow.h"

#include "Platform/User.h"
#include "UI/BridgeToWin32/BaseImp.h"
#include "UI/IMenu.h"
#include "UI/IWindowBehavior.h"
#include "UI/Tessarin_Internal_WindowImpHelperSingleton.h"
#include "Tools/Image2DRgba.h"
#include "Workflow/SelectionContext.h"

namespace Tessarin::UI {

namespace {

// The portable window of a registered implementation; the implementation itself when it has no owner.
IWindow* PortableWindowOf(IWindow* implementation)
{
    if (implementation == nullptr)
        return nullptr;
    if (auto* owner = dynamic_cast<IWindow*>(implementation->GetBridge()))
        return owner;
    return implementation;
}

}  // namespace

IWindow::~IWindow()
{
    // Destructors of derived interfaces such as IPanel have already called Destroy(), so the
    // implementation must accept a second call. On an implementation object GetImplementation() is
    // null and nothing happens.
    if (IWindow* implementation = GetImplementation())
        implementation->Destroy();
}

IWindow* IWindow::GetImplementation() const
{
    // OwnsBridge() tells the two sides apart: an implementation's bridge leads back to its owner
    // and must not be taken for an implementation, or relayed calls would run in a circle.
    return OwnsBridge() ? dynamic_cast<IWindow*>(GetBridge()) : nullptr;
}

IWindow* IWindow::GetOwner() const
{
    // The counterpart of GetImplementation(): it answers on the implementation side and is null on
    // a portable window.
    return OwnsBridge() ? nullptr : dynamic_cast<IWindow*>(GetBridge());
}

bool IWindow::Create(Workflow::IWorkflow* workflow, IWindow* parent, const Point& position, const Point& size)
{
    // The parent is translated to its implementation on the way; a null parent stays null.
    if (IWindow* implementation = GetImplementation())
        return implementation->Create(workflow, ImplementationOf(parent), position, size);
    return false;
}

IWindow* IWindow::ImplementationOf(IWindow* window)
{
    if (window == nullptr)
        return nullptr;
    // An implementation is returned as it is, so callers may pass either kind. A portable window
    // whose bridge is not a window gives null.
    return window->OwnsBridge() ? window->GetImplementation() : window;
}

void IWindow::Destroy()
{
    // The bridge is not released here, so later calls such as IsValid() still reach the
    // implementation.
    if (IWindow* implementation = GetImplementation())
        implementation->Destroy();
}

bool IWindow::IsValid()
{
    IWindow* implementation = GetImplementation();
    // False covers both a missing implementation and one whose own IsValid() says no.
    return implementation != nullptr && implementation->IsValid();
}

void IWindow::Show(bool show)
{
    if (IWindow* implementation = GetImplementation())
        implementation->Show(show);
}

void IWindow::Hide()
{
    // Goes through Show() so that an override of it handles hiding as well.
    Show(false);
}

void IWindow::Close()
{
    if (IWindow* implementation = GetImplementation())
        implementation->Close();
}

void IWindow::Enable(bool enable)
{
    if (IWindow* implementation = GetImplementation())
        implementation->Enable(enable);
}

void IWindow::Disable()
{
    // Goes through Enable() for the same reason as Hide() goes through Show().
    Enable(false);
}

bool IWindow::IsVisible()
{
    IWindow* implementation = GetImplementation();
    return implementation != nullptr && implementation->IsVisible();
}

bool IWindow::IsEnabled()
{
    IWindow* implementation = GetImplementation();
    return implementation != nullptr && implementation->IsEnabled();
}

bool IWindow::IsActive()
{
    IWindow* implementation = GetImplementation();
    return implementation != nullptr && implementation->IsActive();
}

void IWindow::Activate()
{
    if (IWindow* implementation = GetImplementation())
        implementation->Activate();
}

void IWindow::SetFocus()
{
    if (IWindow* implementation = GetImplementation())
        implementation->SetFocus();
}

IWindow* IWindow::GetParent()
{
    IWindow* implementation = GetImplementation();
    // The implementation's answer is handed on as it is, without being translated to a portable
    // window here.
    return implementation != nullptr ? implementation->GetParent() : nullptr;
}

void IWindow::SetCapture()
{
    if (IWindow* implementation = GetImplementation())
        implementation->SetCapture();
}

void IWindow::ReleaseCapture()
{
    if (IWindow* implementation = GetImplementation())
        implementation->ReleaseCapture();
}

void IWindow::SetAutoCapture(bool autoCapture)
{
    if (IWindow* implementation = GetImplementation())
        implementation->SetAutoCapture(autoCapture);
}

bool IWindow::GetAutoCapture()
{
    IWindow* implementation = GetImplementation();
    return implementation != nullptr && implementation->GetAutoCapture();
}

void IWindow::RequestRedraw(void* ignored)
{
    if (IWindow* implementation = GetImplementation())
        implementation->RequestRedraw(ignored);
}

void IWindow::Invalidate(void* ignored)
{
    if (IWindow* implementation = GetImplementation())
        implementation->Invalidate(ignored);
}

float IWindow::GetFrameRate()
{
    IWindow* implementation = GetImplementation();
    return implementation != nullptr ? implementation->GetFrameRate() : 0.0f;
}

void IWindow::SetPosition(const Rectangle& rectangle)
{
    if (IWindow* implementation = GetImplementation())
        implementation->SetPosition(rectangle);
}

IWindow::Rectangle IWindow::GetPosition()
{
    IWindow* implementation = GetImplementation();
    // An empty rectangle at the origin stands in when there is no implementation to ask.
    return implementation != nullptr ? implementation->GetPosition() : Rectangle(0, 0, 0, 0);
}

void IWindow::SetClientRectangle(const Rectangle& rectangle)
{
    if (IWindow* implementation = GetImplementation())
        implementation->SetClientRectangle(rectangle);
}

IWindow::Rectangle IWindow::GetClientRectangle()
{
    IWindow* implementation = GetImplementation();
    return implementation != nullptr ? implementation->GetClientRectangle() : Rectangle(0, 0, 0, 0);
}

void IWindow::SetMinimumSize(const Point& size)
{
    if (IWindow* implementation = GetImplementation())
        implementation->SetMinimumSize(size);
}

void IWindow::SetMaximumSize(const Point& size)
{
    if (IWindow* implementation = GetImplementation())
        implementation->SetMaximumSize(size);
}

IWindow::Point IWindow::GetMinimumSize()
{
    IWindow* implementation = GetImplementation();
    return implementation != nullptr ? implementation->GetMinimumSize() : Point();
}

IWindow::Point IWindow::GetMaximumSize()
{
    IWindow* implementation = GetImplementation();
    return implementation != nullptr ? implementation->GetMaximumSize() : Point();
}

IWindow::Rectangle IWindow::ClientToScreen(const Rectangle& rectangle)
{
    IWindow* implementation = GetImplementation();
    // With no implementation the coordinates come back unconverted, so callers should check
    // IsValid() where the difference matters.
    return implementation != nullptr ? implementation->ClientToScreen(rectangle) : rectangle;
}

IWindow::Point IWindow::ClientToScreen(const Point& point)
{
    IWindow* implementation = GetImplementation();
    return implementation != nullptr ? implementation->ClientToScreen(point) : point;
}

IWindow::Rectangle IWindow::ScreenToClient(const Rectangle& rectangle)
{
    IWindow* implementation = GetImplementation();
    return implementation != nullptr ? implementation->ScreenToClient(rectangle) : rectangle;
}

IWindow::Point IWindow::ScreenToClientPoint(const Point& point)
{
    IWindow* implementation = GetImplementation();
    return implementation != nullptr ? implementation->ScreenToClientPoint(point) : point;
}

void IWindow::CaptureImage(Tools::Image2DRgba& out)
{
    // Without an implementation the image is left as it was.
    if (IWindow* implementation = GetImplementation())
        implementation->CaptureImage(out);
}

IWindow::Rectangle IWindow::GetInsetClientRect()
{
    const Rectangle client = GetClientRectangle();
    // Leaves 2 units free at the left and top and 3 at the right and bottom: a 100 by 50 client at
    // (0, 0) gives (2, 2, 95, 45).
    return Rectangle(client.GetX() + 2, client.GetY() + 2, client.GetWidth() - 5, client.GetHeight() - 5);
}

bool IWindow::IsKeyMaskSet(int32_t mask)
{
    IWindow* implementation = GetImplementation();
    return implementation != nullptr && implementation->IsKeyMaskSet(mask);
}

int32_t IWindow::GetKeyMask()
{
    IWindow* implementation = GetImplementation();
    return implementation != nullptr ? implementation->GetKeyMask() : 0;
}

bool IWindow::GetLastMousePosition(Point& out)
{
    IWindow* implementation = GetImplementation();
    // When there is no implementation, out is not written; use it only after a true result.
    return implementation != nullptr && implementation->GetLastMousePosition(out);
}

float IWindow::GetMouseSpeed()
{
    IWindow* implementation = GetImplementation();
    return implementation != nullptr ? implementation->GetMouseSpeed() : 0.0f;
}

Tools::Vector2D<float> IWindow::GetMouseVelocity()
{
    IWindow* implementation = GetImplementation();
    return implementation != nullptr ? implementation->GetMouseVelocity() : Tools::Vector2D<float>();
}

void IWindow::SetMenu(Menu* menu)
{
    if (IWindow* implementation = GetImplementation())
        implementation->SetMenu(menu);
}

void IWindow::SetToolbar(ToolbarItems& items)
{
    if (IWindow* implementation = GetImplementation())
        implementation->SetToolbar(items);
}

void IWindow::SetScrollBars(const Point& contentSize, const Point& pageSize, const Point& lineStep)
{
    if (IWindow* implementation = GetImplementation())
        implementation->SetScrollBars(contentSize, pageSize, lineStep);
}

bool IWindow::HasHorizontalScrollBar()
{
    IWindow* implementation = GetImplementation();
    return implementation != nullptr && implementation->HasHorizontalScrollBar();
}

bool IWindow::HasVerticalScrollBar()
{
    IWindow* implementation = GetImplementation();
    return implementation != nullptr && implementation->HasVerticalScrollBar();
}

IWindow::Point IWindow::GetScrollPosition()
{
    IWindow* implementation = GetImplementation();
    return implementation != nullptr ? implementation->GetScrollPosition() : Point();
}

IWindow::Point IWindow::GetScrollRanges()
{
    IWindow* implementation = GetImplementation();
    return implementation != nullptr ? implementation->GetScrollRanges() : Point();
}

void IWindow::SetWorkflow(Workflow::SelectionContext* workflow)
{
    // The call for the behaviour selection set comes before the change of context, so it is done
    // by the time this window listens to the workflow.
    CreateWindowBehaviorSelectionSet(workflow);
    // WindowBehaviorManager reads this context back to find out which behaviour is chosen.
    Workflow::SelectionContextListener::SetContext(workflow);
}

void IWindow::AddSecondaryBehavior(ISimpleWindowBehavior* behavior)
{
    if (IWindow* implementation = GetImplementation())
        implementation->AddSecondaryBehavior(behavior);
}

void IWindow::AddBehavior(IWindowBehavior* behavior)
{
    // Without an implementation the behaviour is not kept anywhere, so the bridge must be set
    // before behaviours are added.
    if (IWindow* implementation = GetImplementation())
        implementation->AddBehavior(behavior);
}

void IWindow::RemoveBehavior(IWindowBehavior* behavior)
{
    if (IWindow* implementation = GetImplementation())
        implementation->RemoveBehavior(behavior);
}

void IWindow::PopupMenu(IMenu* menu, const Point& position)
{
    // The implementation is given the menu's own implementation, not the portable menu. A null
    // menu stays null and does not go through the checked cast.
    IMenu* menuImplementation = nullptr;
    if (menu != nullptr)
        menuImplementation = Type::GetCheckedBridgeAs<IMenu>(menu, "IMenu", "UI/IWindow.h", 181);
    if (IWindow* implementation = GetImplementation())
        implementation->PopupMenu(menuImplementation, position);
}

HWND IWindow::GetHandle()
{
    IWindow* implementation = GetImplementation();
    // Null stands for a window without an implementation; OnHasFocus() tests for it.
    return implementation != nullptr ? implementation->GetHandle() : nullptr;
}

// The event hooks do nothing by default.
void IWindow::OnMouseEnter(const Point&, int32_t)
{
}

void IWindow::OnMouseLeave(const Point&, int32_t)
{
}

void IWindow::OnMouseMove(const Point&, int32_t)
{
}

void IWindow::OnMouseWheel(const Point&, int32_t, int32_t)
{
}

void IWindow::OnLeftButtonDown(const Point&, int32_t)
{
}

void IWindow::OnLeftButtonUp(const Point&, int32_t)
{
}

void IWindow::OnLeftButtonDoubleClick(const Point&, int32_t)
{
}

void IWindow::OnMiddleButtonDown(const Point&, int32_t)
{
}

void IWindow::OnMiddleButtonUp(const Point&, int32_t)
{
}

void IWindow::OnMiddleButtonDoubleClick(const Point&, int32_t)
{
}

void IWindow::OnRightButtonDown(const Point&, int32_t)
{
}

void IWindow::OnRightButtonUp(const Point&, int32_t)
{
}

void IWindow::OnRightButtonDoubleClick(const Point&, int32_t)
{
}

void IWindow::OnKeyDown(int32_t)
{
}

void IWindow::OnKeyUp(int32_t)
{
}

bool IWindow::AcceptsKeyboardShortcut(int32_t, int32_t)
{
    // A plain window keeps no key for itself; IControl narrows this for the types that do.
    return true;
}

bool IWindow::OnShow(bool show)
{
    if (!IsValid())
        return false;
    Show(show);
    // The result is the requested state, not a query of the window: hiding a valid window returns
    // false, just as an invalid window does.
    return show;
}

int32_t IWindow::OnMoveFocus(int32_t direction)
{
    // A window that cannot take the focus reports kNotInside and leaves the focus where it is.
    if (!IsValid() || !IsTabStop())
        return kNotInside;
    // A single window is both its own first and last stop, so either direction gives it the focus.
    if (direction == kFirst || direction == kLast) {
        SetFocus();
        return kMoved;
    }
    // For other directions there is no further stop inside: if the focus is here the move passes
    // the end, otherwise it does not concern this window.
    return OnHasFocus() ? kPassedEnd : kNotInside;
}

bool IWindow::OnHasFocus()
{
    // Compared by native window, so that the answer is the same on a portable window and on its implementation.
    IWindow* focus = GetFocusWindow();
    HWND handle = GetHandle();
    // The null test on handle keeps a window without a handle from matching a focus window that
    // has none either.
    return focus != nullptr && handle != nullptr && focus->GetHandle() == handle;
}

void IWindow::OnFontScale(float scale)
{
    // The hook becomes a SetFontScale() call on the implementation; without one the scale is not
    // remembered.
    if (IWindow* implementation = GetImplementation())
        implementation->SetFontScale(scale);
}

void IWindow::OnSetRectangle(const Rectangle& rectangle)
{
    // A rectangle that arrives before the native window is valid is dropped, not stored, so it has
    // to be sent again after creation.
    if (IsValid())
        SetPosition(rectangle);
}

IWindow* IWindow::GetFocusWindow()
{
    // GetFocus() knows only windows attached to the calling thread's message queue, so a window
    // focused on another thread is not found.
    return PortableWindowOf(BaseImp::FromHandle(::GetFocus()));
}

IWindow* IWindow::GetCaptureWindow()
{
    // Like GetFocus(), GetCapture() sees only the calling thread's windows.
    return PortableWindowOf(BaseImp::FromHandle(::GetCapture()));
}

IWindow* IWindow::GetWindowFromPoint(const Point& screenPoint)
{
    // The point is in screen coordinates; a client point must go through ClientToScreen() first.
    return PortableWindowOf(BaseImp::FromHandle(::WindowFromPoint(POINT{screenPoint.x, screenPoint.y})));
}

IWindow::Point IWindow::GetPointerPosition()
{
    // Zeroed first, so that a failing GetCursorPos() gives (0, 0) and not stray values.
    POINT pointer{};
    ::GetCursorPos(&pointer);
    return Point(pointer.x, pointer.y);
}

bool IWindow::IsOverClientArea(const Point& screenPoint)
{
    // Only the minimum edges are asked for: in a client 100 wide starting at 0, x = 0 is in and x
    // = 100 is out, so windows side by side do not both claim a shared edge.
    constexpr int kLeftAndTopEdgesIn = Tools::IncludeMinX | Tools::IncludeMinY | Tools::IncludeMinZ;
    return GetClientRectangle().Contains(ScreenToClientPoint(screenPoint), kLeftAndTopEdgesIn);
}

IWindow* IWindow::FromHandle(HWND handle)
{
    // The helper's answer is returned as it stands; unlike the lookups above, it is not passed
    // through PortableWindowOf() here.
    return Tessarin_Internal_WindowImpHelperSingleton::FromHandle(handle);
}

uint32_t IWindow::GetTimeSinceLastInput(int32_t flags)
{
    return Tessarin_Internal_WindowImpHelperSingleton::GetTimeSinceLastInput(flags);
}

void IWindow::PushOptimizeResizeForThread()
{
    Tessarin_Internal_WindowImpHelperSingleton::PushOptimizeResizeForThread();
}

void IWindow::PopOptimizeResizeForThread()
{
    Tessarin_Internal_WindowImpHelperSingleton::PopOptimizeResizeForThread();
}

}  // namespace Tessarin::UI
