#pragma once

#include "Tools/ProtectWithReaderWriter.h"
#include "Tools/ReaderLock.h"
#include "Tools/Ray3D.h"
#include "Tools/Vector2D.h"
#include "Type/BaseID.h"
#include "UI/MouseEvent.h"
#include "Workflow/SelectionContext.h"

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

// The chosen window behaviour of a workflow: the id of the chosen behaviour, -1 when none; its hover value is
// the behaviour whose handle is under the mouse.
TESSARIN_SELECTION_SET(IWindowBehavior, WindowBehavior)

namespace Tessarin::Workflow {
class IWorkflow;
}

namespace Tessarin::UI {

class IWindow;
class PickResults;
class WindowBehaviorList;

// Ids of primary and secondary behaviours come from one counter, from 1; copies take a new one. -1 is none.
int32_t TakeWindowBehaviorID();

// A pluggable input handler of windows. One behaviour may serve several windows and keeps per window where a drag
// started, how many presses are active, how far the mouse moved and which keys were held. Event handlers set
// redraw to true to ask the window for a redraw.
class IWindowBehavior {
public:
    struct WindowInfo {
        Tools::Vector2D<int> dragStart;
        int32_t dragStartCount = 0;
        int32_t movementCount = 0;
        int32_t keyMask = 0;
        IWindow* window = nullptr;
    };

    IWindowBehavior();
    // A copy is in no window's list; it keeps the records of the windows only.
    IWindowBehavior(const IWindowBehavior& other);
    IWindowBehavior& operator=(const IWindowBehavior& other);
    // Leaves every window that still holds it, so none keeps a pointer to it.
    virtual ~IWindowBehavior();

    // The window goes away: its entry is dropped.
    virtual void OnDestroy(IWindow* window);
    virtual bool WantsHoverMoves(IWindow* window);
    virtual bool QueryObject(void* object);
    virtual bool QueryState();
    virtual bool IsDefaultBehavior();
    virtual void OnMouseEnter(const MouseEvent& event, bool& redraw);
    virtual void OnMouseLeave(const MouseEvent& event, bool& redraw);
    virtual void OnMouseWheel(const MouseWheelEvent& event, bool& redraw);
    virtual void OnLeftButtonDoubleClick(const MouseEvent& event, bool& redraw);
    virtual void OnMiddleButtonDoubleClick(const MouseEvent& event, bool& redraw);
    virtual void OnRightButtonDoubleClick(const MouseEvent& event, bool& redraw);
    virtual void OnLeftButtonDown(const MouseEvent& event, bool& redraw);
    virtual void OnMiddleButtonDown(const MouseEvent& event, bool& redraw);
    virtual void OnRightButtonDown(const MouseEvent& event, bool& redraw);
    virtual void OnLeftButtonUp(const MouseEvent& event, bool& redraw);
    virtual void OnMiddleButtonUp(const MouseEvent& event, bool& redraw);
    virtual void OnRightButtonUp(const MouseEvent& event, bool& redraw);
    virtual void OnMouseMove(const MouseEvent& event, bool& redraw);
    virtual void OnKeyDown(const KeyEvent& event, bool& redraw);
    virtual void OnKeyUp(const KeyEvent& event, bool& redraw);
    virtual void IncrementMovementCounter(IWindow* window);
    virtual int32_t GetMovementCounter(IWindow* window);
    virtual void IncrementDragStartCounter(IWindow* window);
    virtual void DecrementDragStartCounter(IWindow* window);
    virtual int32_t GetDragStartCounter(IWindow* window);
    // Whether the behaviour takes the drag that a press starts; refused by default.
    virtual bool OnStartDrag(const MouseEvent& event, bool& redraw);
    virtual void OnEndDrag(const MouseEvent& event, bool& redraw);
    virtual void OnPickScene(IWindow* window, const Tools::Vector2D<int>& position, PickResults& result);

    // Attaches the window with a fresh record (replacing one it has).
    void SetWindow(IWindow* window);
    std::vector<IWindow*> GetWindow();
    bool IsAnyWindowShown();
    bool StartDrag(const MouseEvent& event, bool& redraw);
    void EndDrag(const MouseEvent& event, bool& redraw);
    bool IsDragging(IWindow* window);
    bool GetDragStart(IWindow* window, Tools::Vector2D<int>& point);
    int32_t GetCurrentKeyMask(IWindow* window);
    void SetCurrentKeyMask(IWindow* window, int32_t mask);
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    void Disable() { SetEnabled(false); }
    bool IsEnabled() const { return m_enabled; }
    int32_t GetID() const { return m_id; }

    // Kept by the windows: the behaviour lists that hold this behaviour, held weakly. Called by a window under
    // its list's lock.
    void JoinWindowList(const std::shared_ptr<WindowBehaviorList>& list);
    void LeaveWindowList(const WindowBehaviorList* list);

private:
    // Runs the work on the window's entry under the read side of the table; false when it is not attached.
    template <typename Work>
    bool WithEntry(IWindow* window, const char* label, Work work)
    {
        Tools::ReaderLock lock(&m_windows, label);
        auto found = m_windows.find(window);
        if (found == m_windows.end())
            return false;
        work(found->second);
        return true;
    }

    bool m_enabled = true;
    int32_t m_id;
    Tools::ProtectWithReaderWriter<std::map<IWindow*, WindowInfo>> m_windows;
    // Taken after a list's lock, never before it.
    std::mutex m_listsMutex;
    std::vector<std::weak_ptr<WindowBehaviorList>> m_lists;
};

// A behaviour for tools that act on 3-D picks; driven by the window's behaviour manager, not by the window.
class ISimpleWindowBehavior {
public:
    ISimpleWindowBehavior();
    ISimpleWindowBehavior(const ISimpleWindowBehavior& other);
    ISimpleWindowBehavior& operator=(const ISimpleWindowBehavior& other);
    virtual ~ISimpleWindowBehavior() = default;

    virtual void SetEnabled(bool enabled) { m_enabled = enabled; }
    virtual void Disable() { SetEnabled(false); }
    virtual bool IsEnabled() { return m_enabled; }
    virtual void OnDestroy(IWindow* window);
    virtual bool WantsDrag(Workflow::IWorkflow* workflow, int32_t flags);
    virtual bool WantsHover(Workflow::IWorkflow* workflow, int32_t flags);
    virtual Tools::Ray3D<float> GetDragStart() { return m_dragStart; }
    virtual void OnDrag(const MouseEvent& event, const Tools::Ray3D<float>& ray, bool& redraw);
    virtual void OnHover(const MouseEvent& event, const Tools::Ray3D<float>& ray, bool& redraw);
    virtual bool OnStartDrag(const MouseEvent& event, const Tools::Ray3D<float>& ray, bool& redraw);
    virtual void OnEndDrag(const MouseEvent& event, bool& redraw);

    bool StartDrag(const MouseEvent& event, const Tools::Ray3D<float>& ray, bool& redraw);
    void EndDrag(const MouseEvent& event, bool& redraw);
    bool IsDragging() const { return m_dragCount > 0; }
    int32_t GetID() const { return m_id; }

private:
    Tools::Ray3D<float> m_dragStart;
    int32_t m_dragCount = 0;
    bool m_enabled = true;
    int32_t m_id;
};

// The arbiter of a managed window's behaviours (GL windows have one): it sees presses and moves first, drives the
// secondary behaviours and decides which primary behaviour may take a press or a move, by the chosen behaviour of
// the window's workflow.
class WindowBehaviorManager {
public:
    WindowBehaviorManager() = default;
    virtual ~WindowBehaviorManager() = default;

    virtual bool IsDragging() { return m_buttonsDown > 0; }
    virtual void IncrementMovementCounter() { ++m_movementCount; }
    virtual int32_t GetMovementCounter() { return m_movementCount; }
    virtual void OnMouseEnter(const MouseEvent& event, std::vector<ISimpleWindowBehavior*>& behaviors);
    virtual void OnMouseLeave(const MouseEvent& event, std::vector<ISimpleWindowBehavior*>& behaviors);
    virtual void OnButtonDown(const MouseEvent& event, std::vector<ISimpleWindowBehavior*>& behaviors,
                              bool& redraw) = 0;
    virtual void OnButtonUp(const MouseEvent& event, std::vector<ISimpleWindowBehavior*>& behaviors,
                            bool& redraw) = 0;
    virtual void OnMouseMove(const MouseEvent& event, std::vector<ISimpleWindowBehavior*>& behaviors, bool& redraw);
    virtual bool MayHandleButton(const MouseEvent& event, IWindowBehavior* behavior);
    virtual bool MayHandleMove(const MouseEvent& event, IWindowBehavior* behavior);

    void MouseEnter(const MouseEvent& event, std::vector<ISimpleWindowBehavior*>& behaviors);
    void MouseLeave(const MouseEvent& event, std::vector<ISimpleWindowBehavior*>& behaviors);
    void ButtonDown(const MouseEvent& event, std::vector<ISimpleWindowBehavior*>& behaviors, bool& redraw);
    void ButtonUp(const MouseEvent& event, std::vector<ISimpleWindowBehavior*>& behaviors, bool& redraw);
    void MouseMove(const MouseEvent& event, std::vector<ISimpleWindowBehavior*>& behaviors, bool& redraw);
    bool FilterButton(const MouseEvent& event, IWindowBehavior* behavior);
    bool FilterMove(const MouseEvent& event, IWindowBehavior* behavior);

protected:
    void SetSecondaryDragging(bool dragging) { m_secondaryDrag = dragging; }
    bool IsSecondaryDragging() const { return m_secondaryDrag; }

private:
    // The chosen behaviour of the event window's workflow (-1 when none); false, with the answer, when the
    // choice does not matter: no window, workflow or behaviour (yes), a disabled behaviour (no), a default
    // behaviour while none is chosen (yes).
    bool ReadChoice(const MouseEvent& event, IWindowBehavior* behavior, int32_t& choice, bool& answer);

    int32_t m_buttonsDown = 0;
    int32_t m_movementCount = 0;
    // Written on the event thread and after the context release, read on either.
    std::atomic<bool> m_secondaryDrag{false};
};

// Gives the workflow of a window its behaviour selection set; an existing set stays as it is.
inline void CreateWindowBehaviorSelectionSet(Workflow::SelectionContext* workflow)
{
    if (workflow == nullptr)
        return;
    workflow->CreateSelectionSet(SelectionSet_IWindowBehavior::WindowBehavior(), true, Type::SelectionSet(), -1,
                                 true, true);
}

}  // namespace Tessarin::UI
