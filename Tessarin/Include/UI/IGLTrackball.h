#pragma once

#include "GL/ViewingMatrices.h"
#include "UI/IWindowBehavior.h"

namespace Tessarin::UI {

// The mouse-driven camera a GL window makes for itself. It moves the window's matrices relative to the ones
// captured when a drag starts.
class IGLTrackball : public IWindowBehavior {
public:
    IGLTrackball() = default;
    ~IGLTrackball() override = default;

    // The first press of a drag captures the current GL matrices; the drag is taken.
    bool OnStartDrag(const MouseEvent& event, bool& redraw) override;
    // The window's view was reset.
    virtual void OnResetView() {}
    virtual void SetView(const Tools::Point3D<float>& point, const Tools::Vector3D<float>& a,
                         const Tools::Vector3D<float>& b);

    const GL::ViewingMatrices& GetDragStartMatrices() const { return m_dragStart; }

protected:
    GL::ViewingMatrices m_dragStart;
};

}  // namespace Tessarin::UI
