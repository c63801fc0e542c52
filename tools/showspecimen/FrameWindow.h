#pragma once

#include "Tools/Image2DRgba.h"

#include <string>

namespace ShowSpecimen {

// Whether windows reach an X server: $DISPLAY is set and LUMIVANE_HEADLESS is not.
bool HasDisplay();

// Shows the picture in a window of its size on the X server and returns when the window is closed.
void ShowFrameUntilClosed(const Tessarin::Tools::Image2DRgba& image, const std::string& title);

}  // namespace ShowSpecimen
