#pragma once

#include "Corlune/Text/FontFormat.h"
#include "Corlune/Text/FontStyle.h"
#include "Tools/Matrix4x4.h"
#include "Tools/Point3D.h"
#include "Tools/Vector2D.h"
#include "Tools/Vector3D.h"
#include "Workflow/SelectionRequest.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Tessarin::Corlune {

// One 3-D text label handed to the rendering companion, which draws it with the transparent items of the frame.
struct TextToken {
    TextToken() { style.SetTypeface(Typeface::kDefault); }

    // Kept with the label for its maker; drawing does not read them.
    std::vector<Workflow::SelectionRequest> requests;
    std::string text;
    FontStyle style;
    FontFormat format;
    // Where the label goes, in the model coordinates of the moment it is handed over.
    Tools::Point3D<float> anchor;
    // The reading direction of orientation modes 3 and 7.
    Tools::Vector3D<float> direction;
    // How the text plane is turned: 0 the XY plane, 1 the XZ plane, 2 the YZ plane, each turned to stay
    // readable; 3 to 7 along a direction facing the viewer (3 and 7 the label's direction, 4 the view's
    // horizontal, 5 its vertical, 6 its diagonal); any other mode leaves the plane unturned.
    int32_t mode = 3;
    // Applied after moving to the anchor.
    Math::Matrix4x4<double> transform{nullptr};
    // x: the width at which lines break, 0 for none; y is not read.
    Tools::Vector2D<float> wrap;
};

}  // namespace Tessarin::Corlune
