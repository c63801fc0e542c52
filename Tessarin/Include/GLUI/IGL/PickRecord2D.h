#pragma once

#include "Corlune/RenderingCompanion.h"
#include "Tools/Vector2D.h"

namespace Tessarin::UI {

// The question a pick asks of the overlay: where the mouse is and how the window's last overlay pass was drawn
// (a pixel is one world unit there).
struct PickRecord2D {
    // Client pixels, origin at the top left.
    Tools::Vector2D<int> position;
    Corlune::RenderingCompanion::RenderingParams parameters;
};

}  // namespace Tessarin::UI
