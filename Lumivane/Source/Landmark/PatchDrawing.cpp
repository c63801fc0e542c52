/*
 * Draws a patch in a frame with fixed-function OpenGL, reading the results the worker left behind
 * and computing none of them. Render3D decides from the frame's selection snapshot how much of the
 * patch to show, hands the semi-landmarks to RenderSemis, then draws the curves and the direction
 * arrow itself. The grid's lock is released before the curves' lock is taken, so the two are not
 * held together here. RenderSemis draws labels, boxes and grid lines, each drawing pass inside its
 * own attribute guard.
 */
#include <GL/glew.h>

#include "Landmark/Patch.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/Landmark/LandmarkManager.h"
#include "Corlune/Landmark/LandmarkRenderParams.h"
#include "GL/GLMaterials.h"
#include "GL/GLSolids.h"
#include "GL/PushAttribGuard.h"
#include "Landmark/LandmarkDisplayItems.h"
#include "Landmark/OrbelleDirectionArrowsSingleton.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Landmark/PrimitiveDrawing.h"
#include "Identifiers/MainWorkflowIdentifiers.h"
#include "Scan/ScanIdentifiers.h"
#include "Tools/ReaderLock.h"
#include "Tools/StringUtilities.h"
#include "Identifiers/ViewOptionsIdentifiers.h"
#include "Workflow/SelectionContextSnapshot.h"

using Tessarin::Corlune::LandmarkManager;
using Tessarin::Corlune::LandmarkRenderParams;
using Tessarin::Tools::ColorRgba;
using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;
using Tessarin::Tools::ReaderLock;
using Tessarin::Workflow::SelectionContextSnapshot;

namespace {

constexpr float kPatchHalfSquareRoot = 0.707107f;
constexpr float kPatchBoxSpecular = 0.2f;
constexpr float kPatchBoxShininess = 50.0f;
// A fraction of the box edge, not a length: grid lines run this far along each cell's direction,
// just inside a box's half edge of 0.5.
constexpr float kPatchGridLift = 0.45f;
constexpr GLushort kPatchMiddleLineStipple = 0xF0F0;

bool PatchOption(SelectionContextSnapshot& snapshot, int option)
{
    return snapshot.IsSelected(SelectionSet_ViewOptions::ViewOptions(), option).IsTrue();
}

// One grid line through the cells the position function gives, lifted along their directions; the middle line
// of its kind is stippled.
template <typename CellAt>
void DrawPatchGridLine(int count, bool middle, const ColorRgba<float>& color, float lift, CellAt cellAt)
{
    // Pulls the far end of the depth range in slightly, so a line tends to win over geometry at
    // the same depth. Neither this nor the width and colour is put back here; the caller's
    // attribute guard has to enclose the call.
    glDepthRange(0.0, 0.99999);
    glLineWidth(1.0f);
    glColor4f(color.red, color.green, color.blue, color.alpha);
    if (middle) {
        glLineStipple(1, kPatchMiddleLineStipple);
        glEnable(GL_LINE_STIPPLE);
    }
    glBegin(GL_LINE_STRIP);
    for (int i = 0; i < count; ++i) {
        const Ray3D<float>& cell = cellAt(i);
        const Point3D<float> p = cell.origin + cell.direction * lift;
        glVertex3f(p.x, p.y, p.z);
    }
    glEnd();
    if (middle)
        glDisable(GL_LINE_STIPPLE);
}

}  // namespace

void Patch::Render3D(LandmarkManager& manager, const LandmarkRenderParams& params)
{
    SelectionContextSnapshot& snapshot = params.GetSelectionSnapshot();
    const bool selected =
        snapshot.IsSelected(SelectionSet_LandmarkManager::LandmarkPrimitive(), GetIdentifier()).IsTrue();
    const bool onTab =
        snapshot.IsSelected(SelectionSet_MainWorkflow::Tab(), LandmarkDisplayItems::kLandmarksTab).IsTrue();
    // Off the landmarks tab, a patch counts as full only when its surface is the selected one.
    const bool full = onTab || snapshot.IsSelected(SelectionSet_Scan::SelectedSurface(), GetSurfaceID(manager)).IsTrue();
    if (onTab &&
        !snapshot.IsSelected(SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), LandmarkDisplayItems::kPatchClass)
             .IsTrue())
        return;
    // A patch on another surface needs its own option, and even then gets no more than its
    // semi-landmarks.
    if (!full && !PatchOption(snapshot, LandmarkDisplayItems::kShowOtherSurfaces))
        return;
    // Either option is enough to enter; RenderSemis tests them again one by one.
    if (PatchOption(snapshot, LandmarkDisplayItems::kShowSemiLandmarkPoints) ||
        PatchOption(snapshot, LandmarkDisplayItems::kShowSemiLandmarkLabels))
        RenderSemis(manager, params, SemiLandmarkColor(selected, full));
    if (!full)
        return;
    {
        // Held over all six curves, so a refit cannot come between two of them; the block ends it
        // before the arrow is drawn.
        ReaderLock lock(&m_curvesLock, "Patch::Render3D");
        for (BezierCurve& curve : m_curves)
            curve.RenderCurve(snapshot, kPrimitiveCurveColor, 1.0f, 0xFFFF);
    }
    if (!PatchOption(snapshot, LandmarkDisplayItems::kShowDirectionArrows))
        return;
    if (OrbelleDirectionArrowsSingleton* arrows = OrbelleDirectionArrowsSingleton::Get())
        OrbelleDirectionArrowsSingleton::RenderArrow(arrows->GetPatchArrow(selected), params.GetRenderingCompanion(),
                                                     m_arrowCorners.Get());
}

void Patch::RenderSemis(LandmarkManager& manager, const LandmarkRenderParams& params, const ColorRgba<float>& color)
{
    ReaderLock lock(&m_semiLandmarks, "Patch::RenderSemis");
    // A reference into the protected grid, not a copy, so it may be used only while the lock above
    // is held.
    const Grid& grid = m_semiLandmarks;
    const int rows = grid.GetHeight(), columns = grid.GetWidth();
    if (rows <= 0 || columns <= 0)
        return;
    SelectionContextSnapshot& snapshot = params.GetSelectionSnapshot();
    // The two factors of 0.707107 multiply to about one half, so the edge is 0.75 of the radius: a
    // radius of 2 gives 1.5, and a lift of 0.675 below.
    const float edge = 2.0f * (0.75f * manager.GetLandmarkRadius()) * kPatchHalfSquareRoot * kPatchHalfSquareRoot;
    ColorRgba<float> boxColor = Color_OrbelleLandmarkManager::LandmarkNormal().Get();
    boxColor.alpha = color.alpha;

    if (PatchOption(snapshot, LandmarkDisplayItems::kShowSemiLandmarkLabels)) {
        const float length = 2.0f * manager.GetLandmarkSize();
        Tessarin::Corlune::TextToken label = MakeLandmarkLabel(snapshot);
        Tessarin::GL::PushAttribGuard attributes(0xFFFFF);
        glLineWidth(1.0f);
        glColor4f(color.red, color.green, color.blue, color.alpha);
        for (int i = 0; i < rows; ++i)
            for (int j = 0; j < columns; ++j) {
                // Counted from 1 and not padded: patch 4 with 9 rows and 13 columns runs from
                // P4.1.1 to P4.9.13.
                label.text = Tessarin::Tools::FormatToString("P%i.%i.%i", GetIdentifier(), i + 1, j + 1);
                AddSemiLandmarkLabel(params.GetRenderingCompanion(), label, grid.GetRow(i)[j], length);
            }
    }

    // The labels may be shown alone: the points' boxes and the grid through them follow their own option.
    if (!PatchOption(snapshot, LandmarkDisplayItems::kShowSemiLandmarkPoints))
        return;
    Tessarin::GL::PushAttribGuard attributes(0xFFFFF);
    glEnable(GL_LIGHTING);
    Tessarin::GL::SetMaterialColor(boxColor, kPatchBoxSpecular, kPatchBoxShininess);
    for (int i = 0; i < rows; ++i)
        for (int j = 0; j < columns; ++j)
            Tessarin::GL::DrawBoxAroundPoint(grid.GetRow(i)[j].origin, edge, edge, edge, 1.0f);
    // With lighting on, the lines would be shaded by the boxes' material instead of taking their
    // glColor4f colour.
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glDisable(GL_LINE_STIPPLE);
    glEnable(GL_LINE_SMOOTH);
    const float lift = kPatchGridLift * edge;
    // With 9 rows the stippled line is k = 4, the exact middle; with 4 rows it is k = 1, the lower
    // of the two middle ones.
    for (int k = 0; k < rows; ++k)
        DrawPatchGridLine(columns, k == (rows - 1) >> 1, color, lift,
                          [&](int j) -> const Ray3D<float>& { return grid.GetRow(k)[j]; });
    for (int c = 0; c < columns; ++c)
        DrawPatchGridLine(rows, c == (columns - 1) >> 1, color, lift,
                          [&](int i) -> const Ray3D<float>& { return grid.GetRow(i)[c]; });
}
