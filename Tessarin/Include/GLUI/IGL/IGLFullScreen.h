#pragma once

#include "GLUI/IGL/IGLWindow.h"

namespace Tessarin::UI {

// A 3-D form seen from a little further away (2.5 units) that sets no projection of its own; its window covers
// the screen.
class IGLFullScreen : public IGLWindow {
public:
    IGLFullScreen() = default;
    explicit IGLFullScreen(IGLFullScreen* owner) : IGLWindow(owner) {}
    ~IGLFullScreen() override;

    void SetupModelView() override;
    void ApplyViewTransform() override;
};

}  // namespace Tessarin::UI
