#pragma once

#include "Tools/Box3D.h"
#include "Tools/ColorRgba.h"
#include "Tools/UnitsOfMeasure.h"

namespace Tessarin::Corlune {
class RenderingCompanion;
}

namespace Tessarin::GL {

// A dimension line between a and b, moved by the offset away from the point c (a and b are moved with it), with
// extension lines from the measured edge and a label of the length in the display unit, which goes to the
// companion's transparent items.
void DrawRuler(Tools::Point3D<float>& a, Tools::Point3D<float>& b, const Tools::Point3D<float>& awayFrom,
               Corlune::RenderingCompanion& companion, Tools::LengthUnit sourceUnit, Tools::LengthUnit displayUnit,
               float offset);
// One ruler per axis on an edge that touches neither the corner nearest to the eye nor the farthest one. The
// colour is not used by the drawing.
void DrawBoxDimensions(Corlune::RenderingCompanion& companion, Tools::LengthUnit sourceUnit,
                       Tools::LengthUnit displayUnit, const Tools::Box3D<float>& box,
                       const Tools::ColorRgba<float>& color, float scale);

}  // namespace Tessarin::GL
