#pragma once

// Labels of the measuring primitives that read on screen at the size of the view's 2-D labels, whatever the zoom:
// drawn in the scene, they are scaled so that one point of their format spans one window pixel at their anchor.

#include "Corlune/TextToken.h"
#include "Tools/Point3D.h"

namespace Tessarin::Corlune::ScreenLabel {

// The scene units one window pixel spans at the point, under the current GL matrices and viewport; 0 when the
// point does not map to the window (a degenerate view, or the point behind the eye).
float UnitsPerPixel(const Tools::Point3D<float>& point);

// The scale at which the label's text is measured and drawn: the units of a pixel at the point, or the companion's
// text scale when the point does not map to the window.
float TextScaleAt(const Tools::Point3D<float>& point, float textScale);

// Gives the label the transform that turns the companion's text scale into the scale wanted.
void DrawAtScale(TextToken& label, float wanted, float textScale);

}  // namespace Tessarin::Corlune::ScreenLabel
