#pragma once

#include "Tools/Image2DRgba.h"

#include <string>
#include <vector>

namespace SampleView {

// Whether windows reach an X server: $DISPLAY is set and LUMIVANE_HEADLESS is not.
bool HasDisplay();

// Shows the first picture in a window of its size on the X server, the next one after each click or key, and
// returns when the window is closed. The pictures are of one size.
void ShowFramesUntilClosed(const std::vector<const Tessarin::Tools::Image2DRgba*>& images, const std::string& title);

}  // namespace SampleView
