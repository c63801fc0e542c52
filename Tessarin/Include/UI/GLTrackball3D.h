#pragma once

#include "UI/IGLTrackball.h"

namespace Tessarin::UI {

// The trackball of a plain 3-D window.
class GLTrackball3D : public IGLTrackball {
public:
    GLTrackball3D() = default;
    ~GLTrackball3D() override = default;
};

}  // namespace Tessarin::UI
