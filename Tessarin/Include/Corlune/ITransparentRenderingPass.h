#pragma once

namespace Tessarin::GL {
class ViewingState;
}

namespace Tessarin::UI {
class IGLWindow;
}

namespace Tessarin::Corlune {

// An object that draws items in the depth-sorted transparent pass of a frame. It hands the rendering companion a
// transparent token per item and is called back, farthest token first, once the frame's opaque drawing is done.
class ITransparentRenderingPass {
public:
    ITransparentRenderingPass() = default;
    ITransparentRenderingPass(const ITransparentRenderingPass&) = default;
    ITransparentRenderingPass& operator=(const ITransparentRenderingPass&) = default;
    virtual ~ITransparentRenderingPass() = default;

    // Draws item index with the token's matrices and GL state already loaded; viewing is the token's own state.
    virtual void RenderTransparent(UI::IGLWindow* window, int index, GL::ViewingState* viewing) = 0;
};

}  // namespace Tessarin::Corlune
