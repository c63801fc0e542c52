#pragma once

#include "Corlune/TextToken.h"
#include "GL/StateSnapshot.h"
#include "GL/ViewingState.h"
#include "Tools/Box3D.h"
#include "Tools/ProtectWithMutex.h"

#include <vector>

namespace Tessarin::Corlune {

// The per-window collector of what a frame hands over to be drawn later. So far it keeps the text labels of the
// frame, each with the viewing state and GL state of the moment it was handed over.
class RenderingCompanion {
public:
    // The scales and region of one drawing pass, as the window answered them when the pass began.
    struct RenderingParams {
        // The mean extent of the window's region / 1000.
        float sceneScale = 1.0f;
        float renderScale = 1.0f;
        float sizeFactor = 1.0f;
        // The world length of a one-pixel step in x plus that of one in y at the near plane.
        float detailLevel = 1.0f;
        Tools::Box3D<float> region;

        // How far n pixels reach in the world.
        float ScalePixels(int n) const { return detailLevel * float(n); }
    };

    struct TransparentItem {
        TextToken label;
        GL::ViewingState viewing;
        GL::StateSnapshot state;
    };

    RenderingCompanion() = default;
    RenderingCompanion(const RenderingCompanion&) = delete;
    RenderingCompanion& operator=(const RenderingCompanion&) = delete;
    virtual ~RenderingCompanion() = default;

    // Needs the GL context the label is drawn for current: the matrices and state are read from it.
    void AddTransparentItem(const TextToken& label);
    std::vector<TransparentItem> GetTransparentItems();
    // Drops the items of the last frame.
    void FreeMemory();

private:
    Tools::ProtectWithMutex<std::vector<TransparentItem>> m_items;
};

}  // namespace Tessarin::Corlune
