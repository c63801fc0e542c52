#pragma once

#include "Tools/ColorRgba.h"

#include <cstdint>

namespace Tessarin::UI {

// One of the twelve system colours the library draws with, as opaque floating-point RGBA: 0 desktop,
// 1 application workspace, 2 window, 3 window text, 4 highlight, 5 highlighted text, 6 button face, 7 button
// highlight, 8 button shadow, 9 button text, 10 tooltip background, 11 tooltip text. Any other index is opaque
// black. Callable on any thread.
Tools::ColorRgba<float> GetSystemColor(uint32_t index);

}  // namespace Tessarin::UI
