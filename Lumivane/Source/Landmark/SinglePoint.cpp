/*
 * Draws a single landmark as a point in 2-D and as a sphere in 3-D, and hands it out as one
 * semi-landmark. Both drawing methods look the landmark up by identifier on each call, draw
 * nothing when it is not found, and take their colour from GetColor, which checks hover, focus and
 * selection in turn. Only the 3-D path also filters by tab and by surface.
 */
#include <GL/glew.h>

#include "Landmark/SinglePoint.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/Landmark/LandmarkManager.h"
#include "Corlune/Landmark/LandmarkRenderParams.h"
#include "GL/GLMaterials.h"
#include "GL/PushMatrixGuard.h"
#include "Landmark/LandmarkDisplayItems.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/ScanLandmark.h"
#include "Identifiers/MainWorkflowIdentifiers.h"
#include "Scan/ScanIdentifiers.h"
#include "Identifiers/ViewOptionsIdentifiers.h"
#include "Workflow/SelectionContextSnapshot.h"

#include <GL/glu.h>

#include <memory>

using Tessarin::Corlune::LandmarkManager;
using Tessarin::Corlune::LandmarkRenderParams;
using Tessarin::Tools::ColorRgba;
using Tessarin::Workflow::SelectionContextState;

namespace {

constexpr float kPointSpecular = 0.2f;
constexpr float kPointShininess = 50.0f;
constexpr int kPointSphereDivisions = 10;
// A point of another surface is drawn faint; the ring of a selected point fainter still.
constexpr float kOtherSurfaceAlpha = 0.25f;
constexpr float kSelectionSphereAlpha = 0.4f;

// Lets a unique_ptr own the GLU quadric, so it is released on leaving DrawPointSphere.
struct QuadricDeleter {
    void operator()(GLUquadric* quadric) const { gluDeleteQuadric(quadric); }
};

// Draws around the current model-view origin, so the caller translates to the point first.
void DrawPointSphere(const ColorRgba<float>& color, float radius)
{
    Tessarin::GL::SetMaterialColor(color, kPointSpecular, kPointShininess);
    std::unique_ptr<GLUquadric, QuadricDeleter> quadric(gluNewQuadric());
    gluSphere(quadric.get(), radius, kPointSphereDivisions, kPointSphereDivisions);
}

// The five landmark sets in the order a landmark's hover, focus and selection are looked for.
const Tessarin::Type::SelectionSet* PointLandmarkSets()
{
    // Built once, on the first call. GetColor takes the first set that matches, so this order
    // decides nothing about the colour's source, only how soon the search ends.
    static const Tessarin::Type::SelectionSet sets[5] = {
        SelectionSet_OrbelleLandmarkManager::LandmarkRed(),   SelectionSet_OrbelleLandmarkManager::LandmarkWhite(),
        SelectionSet_OrbelleLandmarkManager::LandmarkBlue(),  SelectionSet_OrbelleLandmarkManager::LandmarkGreen(),
        SelectionSet_LandmarkManager::Landmark(),
    };
    return sets;
}

}  // namespace

const ColorRgba<float> SinglePoint::kNormalColor(246.0f / 255.0f, 173.0f / 255.0f, 70.0f / 255.0f, 1.0f);

SinglePoint::SinglePoint()
{
    // Slot 0 is the colour GetColor falls back to when nothing is hovered, in focus or selected.
    Theme().colors[0] = kNormalColor;
}

std::unique_ptr<Tessarin::Corlune::LandmarkPrimitive> SinglePoint::Clone() const
{
    return std::make_unique<SinglePoint>(*this);
}

Tessarin::Type::ClassID SinglePoint::GetClassID() const
{
    return ClassID_SinglePoint();
}

bool SinglePoint::IsShown(SelectionContextState& snapshot) const
{
    const bool onLandmarksTab = snapshot.IsSelected(SelectionSet_MainWorkflow::Tab(), LandmarkDisplayItems::kLandmarksTab).IsTrue();
    // The class choice matters only on the landmarks tab; on other tabs the first operand already
    // settles the answer.
    return !onLandmarksTab ||
           snapshot.IsSelected(SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), LandmarkDisplayItems::kSinglePointClass).IsTrue();
}

void SinglePoint::SetLandmarkIfValid(int32_t landmark)
{
    // Only -1 counts as no landmark; any other value is passed on to mark 0.
    if (landmark != -1)
        SetMark(0, landmark);
}

int32_t SinglePoint::GetSurfaceID(const Tessarin::Corlune::LandmarkMap& landmarks) const
{
    // The cast gives null both for a missing landmark and for one of another class, so both end in
    // -1.
    const auto* landmark = dynamic_cast<const ScanLandmark*>(landmarks.GetLandmark(GetLandmarkIdentifier()));
    return landmark != nullptr ? landmark->GetSurfaceID() : -1;
}

ColorRgba<float> SinglePoint::GetColor(SelectionContextState& snapshot) const
{
    const int32_t landmark = GetLandmarkIdentifier();
    const int32_t self = GetIdentifier();
    const Tessarin::Type::SelectionSet* landmarkSets = PointLandmarkSets();
    const Tessarin::Type::SelectionSet primitives = SelectionSet_LandmarkManager::LandmarkPrimitive();
    using Test = Tessarin::Type::Result (SelectionContextState::*)(const Tessarin::Type::SelectionSet&, int);
    // Pointers to members let one loop run the three tests; this order has to match ownStates
    // below, as both are indexed by kind.
    const Test tests[3] = {&SelectionContextState::IsHovering, &SelectionContextState::IsInFocus,
                           &SelectionContextState::IsSelected};
    // Hovered, in focus, selected: the primitive's own state colours 3, 2 and 1.
    const int ownStates[3] = {3, 2, 1};
    // The kind is the outer loop, so a stronger state wins whoever holds it. If the landmark is
    // selected and the primitive is hovered, round 0 finds no hovered landmark but does find the
    // primitive, and the result is theme colour 3, not the landmark's colour.
    for (int kind = 0; kind < 3; ++kind) {
        for (int set = 0; set < 5; ++set) {
            if ((snapshot.*tests[kind])(landmarkSets[set], landmark).IsTrue()) {
                ColorRgba<float> color;
                OrbelleLandmarkManager::GetLandmarkColor(snapshot, landmark, color, false, nullptr);
                return color;
            }
        }
        if ((snapshot.*tests[kind])(primitives, self).IsTrue())
            return GetTheme().colors[ownStates[kind]];
    }
    return GetTheme().colors[0];
}

// Neither IsShown nor the surface is checked here, so the point appears in 2-D whatever the tab.
void SinglePoint::Render2D(LandmarkManager& manager, const LandmarkRenderParams& params)
{
    const Tessarin::Corlune::Landmark2D* landmark = manager.GetLandmark2D(GetLandmarkIdentifier());
    if (landmark == nullptr)
        return;
    Tessarin::Tools::Vector2D<float> position;
    manager.GetTransformedPosition2D(position, GetLandmarkIdentifier(), *landmark);
    const ColorRgba<float> color = GetColor(params.GetSelectionSnapshot());
    glColor4f(color.red, color.green, color.blue, color.alpha);
    glBegin(GL_POINTS);
    glVertex3f(position.x, position.y, 0.0f);
    glEnd();
}

void SinglePoint::Render3D(LandmarkManager& manager, const LandmarkRenderParams& params)
{
    SelectionContextState& snapshot = params.GetSelectionSnapshot();
    if (!IsShown(snapshot))
        return;
    // Only a ScanLandmark carries a surface id, so a landmark of another class is not drawn in
    // 3-D.
    const auto* landmark = dynamic_cast<const ScanLandmark*>(manager.GetLandmark3D(GetLandmarkIdentifier()));
    if (landmark == nullptr)
        return;
    const bool onSelectedSurface =
        snapshot.IsSelected(SelectionSet_Scan::SelectedSurface(), landmark->GetSurfaceID()).IsTrue();
    // Points of other surfaces need the view option as well; they are then drawn with reduced
    // alpha.
    if (!onSelectedSurface &&
        !snapshot.IsSelected(SelectionSet_ViewOptions::ViewOptions(), LandmarkDisplayItems::kShowOtherSurfaces).IsTrue())
        return;
    Tessarin::Tools::Point3D<float> position;
    manager.GetTransformedPosition3D(position, GetLandmarkIdentifier(), *landmark);
    const float radius = manager.GetLandmarkRadius();
    // The caller's pass saves and restores these.
    glEnable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    ColorRgba<float> color = GetColor(snapshot);
    if (!onSelectedSurface)
        color.alpha *= kOtherSurfaceAlpha;
    // The guard keeps the translation from reaching whatever is drawn after this point; both
    // spheres lie inside its scope.
    Tessarin::GL::PushMatrixGuard matrix;
    glTranslatef(position.x, position.y, position.z);
    DrawPointSphere(color, radius);
    if (snapshot.IsSelected(SelectionSet_LandmarkManager::LandmarkPrimitive(), GetIdentifier()).IsTrue()) {
        // This factor comes on top of the one for other surfaces: from alpha 1, the outer sphere
        // has 0.4 on the selected surface and 0.25 * 0.4 = 0.1 elsewhere.
        color.alpha *= kSelectionSphereAlpha;
        // The larger sphere encloses the first and is drawn after it, so that it blends over the
        // point; drawn first with depth writes on, it would hide the point.
        DrawPointSphere(color, 2.0f * radius);
    }
}

bool SinglePoint::GetSemiLandmarks(const Tessarin::Corlune::LandmarkMap& landmarks, const std::string& baseName,
                                   std::vector<SemiLandmark>& semiLandmarks) const
{
    // Any 3-D landmark will do here, not just a ScanLandmark, since only the ray is taken.
    const Tessarin::Corlune::Landmark3D* landmark = landmarks.GetLandmark3D(GetLandmarkIdentifier());
    if (landmark == nullptr)
        return false;
    // The list is cleared only once the landmark is found, and its old contents are replaced, not
    // added to.
    semiLandmarks.clear();
    semiLandmarks.push_back(SemiLandmark{*landmark, baseName});
    return true;
}
