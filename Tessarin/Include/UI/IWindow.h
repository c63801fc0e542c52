#pragma once

#include "Platform/Types.h"
#include "Tools/Box2D.h"
#include "Tools/Vector2D.h"
#include "UI/IBase.h"

#include <cstdint>

namespace Tessarin::Tools {
class Image2DRgba;
}

namespace Tessarin::Workflow {
class IWorkflow;
class SelectionContext;
}  // namespace Tessarin::Workflow

namespace Tessarin::UI {

class IMenu;
class Menu;
class ToolbarItems;
class IWindowBehavior;
class ISimpleWindowBehavior;
class WindowBehaviorManager;

// The portable face of every window: dialogs, frames, panels, document windows, controls and GL views. A
// portable window forwards its operations to its platform implementation, itself an IWindow, which does the
// native work and calls the event hooks (OnCreate, OnMouseMove, ...) back on its portable owner. The hooks do
// nothing here; application classes override them. Every operation keeps its place in this order, which the
// portable classes and their implementations share.
//
// Positions and sizes are (x, y); rectangles (x, y, width, height). Key masks and event flags: 1 Control,
// 2 Shift, 0x10 left, 0x20 middle, 0x40 right button.
class IWindow : public IBase {
public:
    using Point = Tools::Vector2D<int>;
    using Rectangle = Tools::Box2D<int>;

    // A portable window: its concrete class's constructor gives it its implementation.
    IWindow() = default;
    // An implementation, around its portable owner.
    explicit IWindow(IWindow* owner) : IBase(owner) {}
    // Detaches the native window first (a portable window only), then the widget, the listeners and the bridge,
    // which deletes the implementation.
    ~IWindow() override;

    virtual bool Create(Workflow::IWorkflow* workflow, IWindow* parent, const Point& position, const Point& size);
    virtual void Destroy();
    virtual bool IsValid();
    virtual void Show(bool show);
    virtual void Hide();
    virtual void Close();
    virtual void Enable(bool enable);
    virtual void Disable();
    virtual bool IsVisible();
    virtual bool IsEnabled();
    virtual bool IsActive();
    virtual void Activate();
    virtual void SetFocus();
    virtual IWindow* GetParent();
    virtual void SetCapture();
    virtual void ReleaseCapture();
    virtual void SetAutoCapture(bool autoCapture);
    virtual bool GetAutoCapture();
    virtual void OnCaptureChanged() {}
    // Redraws are requested, never done at once: one timer tick invalidates the window for any number of
    // requests. RequestRedraw waits 100 ms, Invalidate 5 ms; the focused window half as long.
    virtual void RequestRedraw(void* ignored = nullptr);
    virtual void Invalidate(void* ignored = nullptr);
    // Paints per second over the last 5 paints.
    virtual float GetFrameRate();
    virtual void SetPosition(const Rectangle& rectangle);
    virtual Rectangle GetPosition();
    virtual void SetClientRectangle(const Rectangle& rectangle);
    // The client area less the docked toolbars: what a layout may fill.
    virtual Rectangle GetClientRectangle();
    virtual void SetMinimumSize(const Point& size);
    virtual void SetMaximumSize(const Point& size);
    virtual Point GetMinimumSize();
    virtual Point GetMaximumSize();
    virtual Rectangle ClientToScreen(const Rectangle& rectangle);
    virtual Point ClientToScreen(const Point& point);
    virtual Rectangle ScreenToClient(const Rectangle& rectangle);
    virtual Point ScreenToClientPoint(const Point& point);
    // Whether the screen point lies on the window's client area (its left and top edges in, the others out).
    bool IsOverClientArea(const Point& screenPoint);
    virtual void CaptureImage(Tools::Image2DRgba& out);
    // The client rectangle less its last row and column, shrunk by 2 pixels on every side.
    virtual Rectangle GetInsetClientRect();
    virtual void OnCreate() {}
    virtual void OnDestroy() {}
    virtual void OnSize() {}
    // Whether the window may close.
    virtual bool OnClose() { return true; }
    virtual void OnSetFocus() {}
    virtual void OnKillFocus() {}
    virtual bool IsKeyMaskSet(int32_t mask);
    virtual int32_t GetKeyMask();
    virtual bool GetLastMousePosition(Point& out);
    virtual void OnMouseEnter(const Point& position, int32_t flags);
    virtual void OnMouseLeave(const Point& position, int32_t flags);
    virtual void OnMouseMove(const Point& position, int32_t flags);
    virtual void OnMouseWheel(const Point& position, int32_t flags, int32_t delta);
    virtual void OnLeftButtonDown(const Point& position, int32_t flags);
    virtual void OnLeftButtonUp(const Point& position, int32_t flags);
    virtual void OnLeftButtonDoubleClick(const Point& position, int32_t flags);
    virtual void OnMiddleButtonDown(const Point& position, int32_t flags);
    virtual void OnMiddleButtonUp(const Point& position, int32_t flags);
    virtual void OnMiddleButtonDoubleClick(const Point& position, int32_t flags);
    virtual void OnRightButtonDown(const Point& position, int32_t flags);
    virtual void OnRightButtonUp(const Point& position, int32_t flags);
    virtual void OnRightButtonDoubleClick(const Point& position, int32_t flags);
    virtual float GetMouseSpeed();
    virtual Tools::Vector2D<float> GetMouseVelocity();
    virtual void OnKeyDown(int32_t key);
    virtual void OnKeyUp(int32_t key);
    virtual bool AcceptsKeyboardShortcut(int32_t keyMask, int32_t key);
    virtual void OnActivate() {}
    virtual void OnDeactivate() {}
    virtual void OnShow() {}
    virtual void OnHide() {}
    virtual void SetMenu(Menu* menu);
    virtual void SetToolbar(ToolbarItems& items);
    virtual void SetScrollBars(const Point& contentSize, const Point& pageSize, const Point& lineStep);
    virtual bool HasHorizontalScrollBar();
    virtual bool HasVerticalScrollBar();
    virtual Point GetScrollPosition();
    virtual Point GetScrollRanges();
    // Attaches the window to its workflow (null detaches it): its selection listener listens to that context,
    // which also gets the window-behaviour selection set.
    virtual void SetWorkflow(Workflow::SelectionContext* workflow);
    virtual void AddSecondaryBehavior(ISimpleWindowBehavior* behavior);
    virtual void AddBehavior(IWindowBehavior* behavior);
    // Takes the primary behaviour out of the window's input behaviours (every entry of it); it is told
    // (OnDestroy) as when the window goes. Behaviours destroyed before the window leave it on their own.
    virtual void RemoveBehavior(IWindowBehavior* behavior);
    virtual WindowBehaviorManager* GetBehaviorManager() { return nullptr; }
    // The menu goes to the implementation as its own implementation; a portable menu without one is reported.
    virtual void PopupMenu(IMenu* menu, const Point& position);
    // Navigation codes: 0 Enter, 1 Escape, 2 Tab, 3 Shift+Tab, 4 next, 5 previous, 6-8 font size (refused).
    virtual bool AcceptsNavigationKey(int32_t code) { return code < 6 || code > 8; }
    // True for a window that passes the pointer's moves on to the window under the pointer while it holds the
    // capture: the pointer's entering and leaving stay with that window.
    virtual bool PassesPointerMovesOn() { return false; }
    virtual HWND GetHandle();

    // The layout's view of a window.
    bool IsTabStop() override { return true; }
    using Pivra::IWidget2D::OnShow;
    bool OnShow(bool show) override;
    int32_t OnMoveFocus(int32_t direction) override;
    bool OnHasFocus() override;
    void OnFontScale(float scale) override;
    void OnSetRectangle(const Rectangle& rectangle) override;

    // The window layer over the registry. The windows answered are the portable ones where the native window
    // is one of ours; FromHandle wraps a foreign handle in a temporary window instead.
    static IWindow* GetFocusWindow();
    static IWindow* GetCaptureWindow();
    static IWindow* GetWindowFromPoint(const Point& screenPoint);
    // Where the pointer is on the screen.
    static Point GetPointerPosition();
    static IWindow* FromHandle(HWND handle);
    // Milliseconds since the last input: flag 1 keyboard, 2 mouse, 3 the later of both; 0 for no flag.
    static uint32_t GetTimeSinceLastInput(int32_t flags);
    static void PushOptimizeResizeForThread();
    static void PopOptimizeResizeForThread();

protected:
    // The implementation of a portable window (null once detached).
    IWindow* GetImplementation() const;
    // The portable window of an implementation (null for a portable window or once cleared).
    IWindow* GetOwner() const;
    // A window argument as the implementations take it: a portable window's implementation; an implementation
    // (as the registry answers them) stands for itself.
    static IWindow* ImplementationOf(IWindow* window);
};

}  // namespace Tessarin::UI
