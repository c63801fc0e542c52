#pragma once

#include "GLUI/IGL/IGL2D.h"

namespace Tessarin::UI {

// The resize grip of a layout screen: a small GL window that fills its client area with the button face and
// draws the built-in 12 x 12 grip in its bottom-right corner, at its own size and clipped to the client area. A
// generated layout puts one into its bottom-right region and makes its window with Create; the layout moves and
// sizes it. It takes no input and never the keyboard focus. Every grip of the process draws one shared texture
// (Tessarin_Internal_PivraResizeSingleton).
class PivraResize : public GL2D {
public:
    using GL2D::Create;

    PivraResize();
    // No frame runs any more and the window is gone before anything else is torn down.
    ~PivraResize() override;

    // Called by the frame with the window's context current.
    void OnRender() override;
    // An ordinary window (flags 0), a child of the parent when one is given; whether the platform window exists.
    virtual bool Create(Workflow::IWorkflow* workflow, IWindow* parent);

    bool IsTabStop() override { return false; }
};

}  // namespace Tessarin::UI
