#pragma once

#include "Tools/Box3D.h"
#include "Workflow/SelectionRequest.h"

#include <cstdint>
#include <vector>

namespace Tessarin::Workflow {
class SelectionContextSnapshot;
}

namespace Tessarin::Corlune {

class RenderingCompanion;

// What one drawing call of the landmark manager hands to every primitive it draws.
class LandmarkRenderParams {
public:
    RenderingCompanion* GetRenderingCompanion() const { return m_companion; }
    // The snapshot the frame's companion took at its outermost begin; defined with the rendering companion.
    Workflow::SelectionContextSnapshot& GetSelectionSnapshot() const;

    RenderingCompanion* m_companion = nullptr;
    int32_t m_lengthUnits = 2;
    std::vector<Workflow::SelectionRequest> m_selectionRequests;
    int m_flag = 0;
    // The spacing of the fading rings of landmark discs.
    int m_option = 0;
    Tools::Box3D<float> m_renderBox;
};

}  // namespace Tessarin::Corlune
