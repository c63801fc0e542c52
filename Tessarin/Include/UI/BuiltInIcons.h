#pragma once

#include "Pivra/BuiltInImages.h"

namespace Tessarin::Tools {
class Image2DRgba;
}

namespace Tessarin::UI {

// The control layer's built-in icons, kept in the program like the layout's pictures: each loader gives the image
// the icon's size, decodes the icon into it and answers false when the stored icon does not decode to exactly
// that many pixels. The resize grip (12 x 12) is the layout's own picture.
using Pivra::LoadResizeGripIcon;
// The tab strip's close cross, 8 x 8: red (255, 0, 0), alpha 255 on the diagonals and 207 and 159 beside them,
// transparent elsewhere; the disabled one is the same cross in grey (140, 140, 140).
bool LoadTabCloseIcon(Tools::Image2DRgba& image);
bool LoadTabCloseIconDisabled(Tools::Image2DRgba& image);

}  // namespace Tessarin::UI
