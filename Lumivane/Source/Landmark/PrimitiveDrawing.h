#pragma once

#include "Corlune/TextToken.h"
#include "Tools/ColorRgba.h"
#include "Tools/Ray3D.h"

namespace Tessarin::Corlune {
class RenderingCompanion;
}
namespace Tessarin::Workflow {
class SelectionContextSnapshot;
}

// What curves and patches draw alike in the 3-D view.

// The line of a curve, and of each of a patch's curves, on the selected surface or the "Landmarks" tab.
inline const Tessarin::Tools::ColorRgba<float> kPrimitiveCurveColor(220.0f / 255.0f, 70.0f / 255.0f, 20.0f / 255.0f,
                                                                   0.25f);

// Semi-landmarks are yellow for the selected primitive and black otherwise, at a quarter of that alpha when the
// primitive is not on the selected surface.
Tessarin::Tools::ColorRgba<float> SemiLandmarkColor(bool selected, bool onSelectedSurface);

// The text label of a landmark or semi-landmark in the 3-D view, without its text and anchor: the default face
// hanging from its anchor, sized by the landmark size setting, white on a black background and black otherwise.
Tessarin::Corlune::TextToken MakeLandmarkLabel(Tessarin::Workflow::SelectionContextSnapshot& snapshot);

// Anchors the label at the ray's origin plus its normalised direction times the length, hands it to the
// companion's transparent pass and draws the line out to it in the current colour.
void AddSemiLandmarkLabel(Tessarin::Corlune::RenderingCompanion* companion, Tessarin::Corlune::TextToken& label,
                          const Tessarin::Tools::Ray3D<float>& ray, float length);
