#pragma once

#include "GL/StateSnapshot.h"
#include "GL/ViewingState.h"
#include "Tools/Point3D.h"

#include <cstdint>

namespace Tessarin::Corlune {

class ITransparentRenderingPass;

// One transparent item queued for the end of the frame: who draws it, which of its items it is, where it is, and
// the complete drawing state of the moment it was queued.
struct TransparentToken {
    // Not owned; a token without a pass is skipped.
    ITransparentRenderingPass* pass = nullptr;
    // Handed back to the pass, which gives it its meaning.
    int32_t index = -1;
    // The point whose distance from the eye orders the tokens.
    Tools::Point3D<float> anchor;
    GL::ViewingState viewing;
    GL::StateSnapshot state;
    // Set just before the tokens are sorted.
    float depth = 0;
};

}  // namespace Tessarin::Corlune
