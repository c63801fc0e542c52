#pragma once

#include "GL/ViewingMatrices.h"
#include "UI/IWindowBehavior.h"

namespace Tessarin::UI {

// The mouse-driven camera a GL window makes for itself. It moves the window's matrices relative to the ones
// captured when a drag starts, so that every move recomputes the camera from the drag start and the whole
// displacement. The handlers set handled to true when they changed the camera.
class IGLTrackball : public IWindowBehavior {
public:
    IGLTrackball() = default;
    ~IGLTrackball() override = default;

    // The window goes away: the hook runs, then its entry is dropped.
    void OnDestroy(IWindow* window) override;
    // The camera keeps no state of the workflow's own, and takes the input no other behaviour was chosen for.
    bool QueryState() override { return false; }
    bool IsDefaultBehavior() override { return true; }
    void OnMouseWheel(const MouseWheelEvent& event, bool& handled) override = 0;
    // Hands the displacement since the drag start to the drag of each button in the window's key mask.
    void OnMouseMove(const MouseEvent& event, bool& handled) override;
    // The first press of a drag captures the current GL matrices; the drag is taken.
    bool OnStartDrag(const MouseEvent& event, bool& handled) override;
    void OnEndDrag(const MouseEvent& event, bool& handled) override;

    virtual void OnLeftDrag(const MouseEvent& event, double dx, double dy, bool& handled) = 0;
    virtual void OnRightDrag(const MouseEvent& event, double dx, double dy, bool& handled) = 0;
    virtual void OnMiddleDrag(const MouseEvent& event, double dx, double dy, bool& handled) = 0;
    // Only a spinning trackball keeps these.
    virtual void SetSpinDecay(bool) {}
    virtual bool GetSpinDecay() { return false; }
    virtual void SetSpinEnabled(bool) {}
    virtual bool GetSpinEnabled() { return false; }
    // The window's view was reset.
    virtual void OnResetView() {}
    virtual void SetView(const Tools::Point3D<float>& point, const Tools::Vector3D<float>& a,
                         const Tools::Vector3D<float>& b);

    const GL::ViewingMatrices& GetDragStartMatrices() const { return m_dragStart; }

protected:
    // Called by OnDestroy before the window's entry goes.
    virtual void OnDestroyWindow(IWindow*) {}

    GL::ViewingMatrices m_dragStart;
};

}  // namespace Tessarin::UI
