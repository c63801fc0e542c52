/*
 * Holds the drawing that curves and patches share: the semi-landmark colour, the preset label
 * style and the leader line with its label. A caller gets a label from MakeLandmarkLabel, sets its
 * text, and passes it to AddSemiLandmarkLabel, which fills in the anchor.
 */
#include <GL/glew.h>

#include "Landmark/PrimitiveDrawing.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/RenderingCompanion.h"
#include "Corlune/Text/Typeface.h"
#include "Landmark/LandmarkDisplayItems.h"
#include "Identifiers/ViewOptionsIdentifiers.h"
#include "Workflow/SelectionContextSnapshot.h"

using Tessarin::Tools::ColorRgba;

namespace {

constexpr int kLandmarkLabelMode = 3;
constexpr int32_t kLandmarkLabelAlignment = 9;
constexpr float kOtherSurfaceSemiLandmarkAlpha = 0.25f;

}  // namespace

ColorRgba<float> SemiLandmarkColor(bool selected, bool onSelectedSurface)
{
    ColorRgba<float> color = selected ? ColorRgba<float>(1, 1, 0, 1) : ColorRgba<float>(0, 0, 0, 1);
    if (!onSelectedSurface)
        color.alpha *= kOtherSurfaceSemiLandmarkAlpha;
    return color;
}

Tessarin::Corlune::TextToken MakeLandmarkLabel(Tessarin::Workflow::SelectionContextSnapshot& snapshot)
{
    Tessarin::Corlune::TextToken label;
    label.style.SetTypeface(Tessarin::Corlune::Typeface::kDefault);
    label.style.SetStyle(0);
    label.mode = kLandmarkLabelMode;
    label.format.alignment = kLandmarkLabelAlignment;
    const int sizeStep = snapshot.GetSelection(SelectionSet_LandmarkManager::LandmarkSize());
    // The size runs linearly with the setting: step 0 gives 4 points, step 5 gives 10 and step 10
    // gives 16.
    label.format.pointSize = 4.0f + 12.0f * float(sizeStep) / 10.0f;
    const bool blackBackground =
        snapshot.IsSelected(SelectionSet_ViewOptions::ViewOptions(), LandmarkDisplayItems::kUseBlackBackground)
            .IsTrue();
    label.format.textColor = blackBackground ? ColorRgba<float>(1, 1, 1, 1) : ColorRgba<float>(0, 0, 0, 1);
    // Both backgrounds have alpha 0; only their colour components differ.
    label.format.backgroundColor = blackBackground ? ColorRgba<float>(0, 0, 0, 0) : ColorRgba<float>(1, 1, 1, 0);
    return label;
}

void AddSemiLandmarkLabel(Tessarin::Corlune::RenderingCompanion* companion, Tessarin::Corlune::TextToken& label,
                          const Tessarin::Tools::Ray3D<float>& ray, float length)
{
    // Normalising a copy leaves the caller's ray as it was and makes the line's length independent
    // of the direction's: direction (0, 0, 2) with length 3 ends 3 above the origin.
    Tessarin::Tools::Vector3D<float> direction = ray.direction;
    direction.Normalize();
    const Tessarin::Tools::Point3D<float> tip = ray.origin + direction * length;
    // The caller's label is changed, so one label can serve a row of points as long as its text is
    // set before each call.
    label.anchor = tip;
    // Without a companion the text is left out, but the line is still drawn.
    if (companion != nullptr)
        companion->AddTransparentItem(label);
    glBegin(GL_LINES);
    glVertex3f(ray.origin.x, ray.origin.y, ray.origin.z);
    glVertex3f(tip.x, tip.y, tip.z);
    glEnd();
}
