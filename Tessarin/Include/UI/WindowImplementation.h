/*
 * Joins a portable window interface with the native-window code, so that one object serves as
 * both. A call through the interface lands in a short override here, which passes it on to the
 * BaseImp part of the same object. The calls name BaseImp explicitly because an unqualified call
 * of the same name would find the override itself and recurse without end. The qualification also
 * fixes the target at compile time: a State that redefines such a member is not reached from here,
 * so different behaviour belongs in a class derived from this template that overrides the method.
 */
#pragma once

#include "UI/BridgeToWin32/BaseImp.h"
#include "UI/IWindow.h"

namespace Tessarin::UI {

// A platform window implementation: the portable interface it implements (IWindow or one of its descendants),
// built around its owner, joined with the native-window state (BaseImp, or a kind of it that adds state of its
// own). Every window operation and event hook of the interface is carried out by the shared BaseImp members;
// window kinds override what they do differently.
template <typename Interface, typename State = BaseImp>
class WindowImplementation : public Interface, public State {
public:
    using Point = IWindow::Point;
    using Rectangle = IWindow::Rectangle;

    // Only the interface part receives the owner; the State part is default-constructed, so a
    // State needs a default constructor. It must also derive from BaseImp, or the qualified calls
    // below do not compile. The interface is built first and the state second, and they go in the
    // reverse order.
    explicit WindowImplementation(Interface* owner) : Interface(owner) {}
    // The native window is detached before the interface parts go.
    ~WindowImplementation() override { BaseImp::Destroy(); }

    // Does nothing and ignores both arguments; a kind that expects data by this route has to
    // override it.
    void PassToImplementation(void*, int32_t) override {}
    // The destructor runs the same BaseImp step, so after an explicit call it runs a second time
    // and has to cope with a window already gone. The destructor's qualified call does not reach
    // an override of this method in a derived kind; such a kind does its own cleanup in its own
    // destructor.
    void Destroy() override { BaseImp::Destroy(); }
    bool IsValid() override { return BaseImp::IsValid(); }
    void Show(bool show) override { BaseImp::Show(show); }
    void Close() override { BaseImp::Close(); }
    void Enable(bool enable) override { BaseImp::Enable(enable); }
    bool IsVisible() override { return BaseImp::IsVisible(); }
    bool IsEnabled() override { return BaseImp::IsEnabled(); }
    bool IsActive() override { return BaseImp::IsActive(); }
    void Activate() override { BaseImp::Activate(); }
    void SetFocus() override { BaseImp::SetFocus(); }
    IWindow* GetParent() override { return BaseImp::GetParent(); }
    void SetCapture() override { BaseImp::SetCapture(); }
    void ReleaseCapture() override { BaseImp::ReleaseCapture(); }
    void SetAutoCapture(bool autoCapture) override { BaseImp::SetAutoCapture(autoCapture); }
    bool GetAutoCapture() override { return BaseImp::GetAutoCapture(); }
    // Interfaces that have a redraw of another form (the GL surfaces) keep it.
    using Interface::RequestRedraw;
    // The pointer is dropped, since the BaseImp call takes no argument. Without the using
    // declaration above, this name would hide the interface's other overloads from callers holding
    // the implementation type.
    void RequestRedraw(void* = nullptr) override { BaseImp::RequestRedraw(); }
    void Invalidate(void* = nullptr) override { BaseImp::Invalidate(); }
    float GetFrameRate() override { return BaseImp::GetFrameRate(); }
    void SetPosition(const Rectangle& rectangle) override { BaseImp::SetPosition(rectangle); }
    Rectangle GetPosition() override { return BaseImp::GetPosition(); }
    void SetClientRectangle(const Rectangle& rectangle) override { BaseImp::SetClientRectangle(rectangle); }
    Rectangle GetClientRectangle() override { return BaseImp::GetClientRectangle(); }
    void SetMinimumSize(const Point& size) override { BaseImp::SetMinimumSize(size); }
    void SetMaximumSize(const Point& size) override { BaseImp::SetMaximumSize(size); }
    Point GetMinimumSize() override { return BaseImp::GetMinimumSize(); }
    Point GetMaximumSize() override { return BaseImp::GetMaximumSize(); }
    Rectangle ClientToScreen(const Rectangle& rectangle) override { return BaseImp::ClientToScreen(rectangle); }
    // The argument's type selects between this and the rectangle form. The opposite direction has
    // a separate name for points, ScreenToClientPoint, so a point must not be passed to
    // ScreenToClient.
    Point ClientToScreen(const Point& point) override { return BaseImp::ClientToScreen(point); }
    Rectangle ScreenToClient(const Rectangle& rectangle) override { return BaseImp::ScreenToClient(rectangle); }
    Point ScreenToClientPoint(const Point& point) override { return BaseImp::ScreenToClientPoint(point); }
    void CaptureImage(Tools::Image2DRgba& out) override { BaseImp::CaptureImage(out); }
    // An override of this or another hook in a derived kind replaces the BaseImp step; a kind that
    // only adds to it must call the base version itself.
    void OnCreate() override { BaseImp::OnCreate(); }
    void OnDestroy() override { BaseImp::OnDestroy(); }
    void OnSize() override { BaseImp::OnSize(); }
    // The answer of BaseImp goes back to the caller unchanged, so a kind that wants a say in
    // closing overrides this and returns its own.
    bool OnClose() override { return BaseImp::OnClose(); }
    void OnSetFocus() override { BaseImp::OnSetFocus(); }
    void OnKillFocus() override { BaseImp::OnKillFocus(); }
    bool IsKeyMaskSet(int32_t mask) override { return BaseImp::IsKeyMaskSet(mask); }
    int32_t GetKeyMask() override { return BaseImp::GetKeyMask(); }
    bool GetLastMousePosition(Point& out) override { return BaseImp::GetLastMousePosition(out); }
    void OnMouseEnter(const Point& position, int32_t flags) override { BaseImp::OnMouseEnter(position, flags); }
    void OnMouseLeave(const Point& position, int32_t flags) override { BaseImp::OnMouseLeave(position, flags); }
    void OnMouseMove(const Point& position, int32_t flags) override { BaseImp::OnMouseMove(position, flags); }
    void OnMouseWheel(const Point& position, int32_t flags, int32_t delta) override
    {
        BaseImp::OnMouseWheel(position, flags, delta);
    }
    void OnLeftButtonDown(const Point& position, int32_t flags) override
    {
        BaseImp::OnLeftButtonDown(position, flags);
    }
    void OnLeftButtonUp(const Point& position, int32_t flags) override { BaseImp::OnLeftButtonUp(position, flags); }
    void OnLeftButtonDoubleClick(const Point& position, int32_t flags) override
    {
        BaseImp::OnLeftButtonDoubleClick(position, flags);
    }
    void OnMiddleButtonDown(const Point& position, int32_t flags) override
    {
        BaseImp::OnMiddleButtonDown(position, flags);
    }
    void OnMiddleButtonUp(const Point& position, int32_t flags) override
    {
        BaseImp::OnMiddleButtonUp(position, flags);
    }
    void OnMiddleButtonDoubleClick(const Point& position, int32_t flags) override
    {
        BaseImp::OnMiddleButtonDoubleClick(position, flags);
    }
    void OnRightButtonDown(const Point& position, int32_t flags) override
    {
        BaseImp::OnRightButtonDown(position, flags);
    }
    void OnRightButtonUp(const Point& position, int32_t flags) override
    {
        BaseImp::OnRightButtonUp(position, flags);
    }
    void OnRightButtonDoubleClick(const Point& position, int32_t flags) override
    {
        BaseImp::OnRightButtonDoubleClick(position, flags);
    }
    // The speed is the length of the velocity vector, so the direction is lost: a velocity of (3,
    // 4) gives 5. Speed and velocity are each computed at the time of the call, so two successive
    // queries need not describe the same moment.
    float GetMouseSpeed() override { return BaseImp::ComputeMouseVelocity().Length(); }
    Tools::Vector2D<float> GetMouseVelocity() override { return BaseImp::ComputeMouseVelocity(); }
    void OnKeyDown(int32_t key) override { BaseImp::OnKeyDown(key); }
    void OnKeyUp(int32_t key) override { BaseImp::OnKeyUp(key); }
    void OnActivate() override { BaseImp::OnActivate(); }
    void OnDeactivate() override { BaseImp::OnDeactivate(); }
    void OnShow() override { BaseImp::OnShow(); }
    void OnHide() override { BaseImp::OnHide(); }
    // A frame's other form (of an IMenu) stays in view.
    using Interface::SetMenu;
    void SetMenu(Menu* menu) override { BaseImp::SetMenu(menu); }
    // The items carry their own toolbar position, icon size and data context, so SetPlacement
    // belongs before this call.
    void SetToolbar(ToolbarItems& items) override { BaseImp::SetToolbar(items); }
    // The first two points are ignored and only the line step reaches BaseImp. A kind that needs
    // the other two overrides this method; the scroll queries below answer from BaseImp, not from
    // those arguments.
    void SetScrollBars(const Point&, const Point&, const Point& lineStep) override
    {
        BaseImp::SetScrollLineStep(lineStep);
    }
    bool HasHorizontalScrollBar() override { return BaseImp::HasHorizontalScrollBar(); }
    bool HasVerticalScrollBar() override { return BaseImp::HasVerticalScrollBar(); }
    Point GetScrollPosition() override { return BaseImp::GetScrollPosition(); }
    Point GetScrollRanges() override { return BaseImp::GetScrollRanges(); }
    // Secondary behaviours are of another type and have their own entry point; RemoveBehavior
    // takes an IWindowBehavior, the type AddBehavior accepts.
    void AddSecondaryBehavior(ISimpleWindowBehavior* behavior) override { BaseImp::AddSecondaryBehavior(behavior); }
    void AddBehavior(IWindowBehavior* behavior) override { BaseImp::AddBehavior(behavior); }
    void RemoveBehavior(IWindowBehavior* behavior) override { BaseImp::RemoveBehavior(behavior); }
    void PopupMenu(IMenu* menu, const Point& position) override { BaseImp::PopupMenu(menu, position); }
    HWND GetHandle() override { return BaseImp::GetWindowHandle(); }
    // A new font scale rebuilds the window font.
    void OnFontScale(float) override { BaseImp::UpdateFont(); }
};

}  // namespace Tessarin::UI
