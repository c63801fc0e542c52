/*
 * Draws the main 3-D view and its overlays by turning the current tab and view options into
 * ordered layer lists and passing each layer to a drawing call of the source. OnRender supplies
 * the bounding box and the scene layers, OnRenderOverlay the layers on top. List order is drawing
 * order, so moving an entry changes what blends over what. ComputeDecorations works out the box
 * geometry from its arguments, and RenderBoundingBox does the drawing. The first view is turned to
 * face a region that is flat.
 */
#include "MainWindow/MainWindow.h"

#include "ScreenBases/MainWorkflowBase.h"
#include "Landmark/OrbelleLandmarkIdentifiers.h"
#include "Identifiers/MainWorkflowIdentifiers.h"
#include "OrbelleSource/OrbelleSource.h"
#include "OrbelleSource/OrbelleSourceIdentifiers.h"
#include "Scan/ScanIdentifiers.h"
#include "Identifiers/ViewOptionsIdentifiers.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/RenderingCompanion.h"
#include "Corlune/TextToken.h"
#include <GL/glew.h>
#include "GL/GLMeasurement.h"
#include "GL/GLSolids.h"
#include "Medical/Viewing/ISlicingAvatarBehavior.h"
#include "Medical/Viewing/Trackballs.h"
#include "Medical/Viewing/WindowWidthLevel.h"
#include "Tools/Frame3D.h"
#include "Tools/ReaderLock.h"
#include "Tools/UnitsOfMeasure.h"
#include "Workflow/IWorkflow.h"

#include <algorithm>
#include <set>

using Tessarin::Corlune::RenderingCompanion;
using Tessarin::Tools::Box2D;
using Tessarin::Tools::Box3D;
using Tessarin::Tools::ColorRgba;
using Tessarin::Tools::Point3D;
using Tessarin::Workflow::SelectionContextState;

namespace {

// One sixteenth: a region whose longest edge is 160 gets arrows of length 10.
constexpr float kArrowLengthOfLongestEdge = 0.0625f;
constexpr float kFrameMarginOfShortestEdge = 0.1f;
// A region's side shorter than this share of its longest is flat: the first view faces its plane.
constexpr float kFlatShareOfLongestEdge = 0.05f;
constexpr float kLetterInsetOfShortestEdge = 0.05f;
constexpr float kLetterPointSize = 24.0f;
constexpr int32_t kLetterMode = 4;

const ColorRgba<float> kFrameFaces(0.5f, 0.5f, 0.5f, 0.25f);
const ColorRgba<float> kFrameEdges(0.5f, 0.5f, 0.5f, 0.5f);
const ColorRgba<float> kDimensionColour(0.5f, 0.5f, 0.5f, 1.0f);

bool Selected(SelectionContextState& state, const Tessarin::Type::SelectionSet& set, int item)
{
    return state.IsSelected(set, item).IsTrue();
}

// What the drawing reads besides what every view of the source reads.
SourceView::Listening DrawnOnlyHere()
{
    // A selection or datum that the drawing code starts to read has to be listed here unless every
    // source view already listens to it; otherwise a change to it would not reach this view.
    return {{SelectionSet_OrbelleLandmarkManager::PrimitiveClass(), SelectionSet_OrbelleLandmarkManager::MissingData(),
             SelectionSet_ViewOptions::Opacity()},
            {Datum_OrbelleSource::LandmarkName()}};
}

}  // namespace

const ColorRgba<float> MainWindow::kTripodX(237.0f / 255.0f, 28.0f / 255.0f, 36.0f / 255.0f, 1.0f);
const ColorRgba<float> MainWindow::kTripodY(40.0f / 255.0f, 144.0f / 255.0f, 58.0f / 255.0f, 1.0f);
const ColorRgba<float> MainWindow::kTripodZ(0.0f, 143.0f / 255.0f, 212.0f / 255.0f, 1.0f);
const ColorRgba<float> MainWindow::kTripodOrigin(1.0f, 242.0f / 255.0f, 0.0f, 1.0f);

MainWindow::MainWindow()
    : SourceView(Command_MainWorkflow::Reset3DView(), -1, DrawnOnlyHere())
{
    AddOverlayArea("Histogram", m_rectHistogram);
}

MainWindow::~MainWindow()
{
    // Has to happen in this body: once it ends, this class's members are destroyed and virtual
    // calls no longer reach its overrides, which drawing on a GL thread would still need.
    LeaveGLThreads();
}

void MainWindow::OnShow()
{
    FitToData();
}

// ---- Camera and picking ----

int MainWindow::FacedAxis(const Box3D<float>& region)
{
    const Point3D<float>& size = region.GetSize();
    const float longest = std::max({size.x, size.y, size.z});
    // Written as a negation so that a NaN coming out as the longest edge is turned away together
    // with an empty region.
    if (!(longest > 0.0f))
        return -1;
    const float flat = longest * kFlatShareOfLongestEdge;
    // A region of 100 x 80 x 4 has a flat limit of 5, so its z side of 4 counts as flat and the
    // view faces the slice plane. On a tie with another side, z wins.
    if (size.z < flat && size.z <= size.x && size.z <= size.y)
        return 2;
    // No comparison with z is needed: if z were smaller than a flat x, it would be flat as well
    // and the test above would have returned.
    if (size.x < flat && size.x <= size.y)
        return 0;
    // A region flat in y lands here too, because the default view in SetupModelView already looks
    // along y.
    return -1;
}

void MainWindow::SetupModelView()
{
    Box3D<float> region;
    GetRegion(region);
    switch (FacedAxis(region)) {
    case 2:
        // Seen from below, with the rows of the slice running down the screen as the slice views show them.
        glRotatef(180.0f, 1.0f, 0.0f, 0.0f);
        break;
    case 0:
        // Seen from +X, +Y to the right and +Z up.
        glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
        // GL applies the rotation issued last to the points first. This one takes (x, y, z) to (y,
        // -x, z), and the one above then gives (y, z, x): +Y right, +Z up and +X towards the
        // viewer. Swapping the two calls gives another view.
        glRotatef(-90.0f, 0.0f, 0.0f, 1.0f);
        break;
    default:
        // Takes (x, y, z) to (x, z, -y), so +Z points up and the viewer looks along +Y.
        glRotatef(-90.0f, 1.0f, 0.0f, 0.0f);
        break;
    }
    // Called after the turns, so whatever the base multiplies onto the matrix acts on the points
    // before them.
    GL3D::SetupModelView();
}

Tessarin::UI::IGLTrackball* MainWindow::CreateTrackball()
{
    return new Tessarin::Medical::Trackball3D();
}

void MainWindow::OnPick(const Tessarin::UI::PickRecord3D& record, Tessarin::UI::PickResults& results)
{
    // Held to the end of the pick, so that m_source cannot be exchanged by a holder of the
    // exclusive lock between the null check and its use.
    std::shared_lock guard(m_sourceGuard);
    // The atomic pointer is loaded once, so the check and the pick see the same workflow.
    Tessarin::Workflow::IWorkflow* workflow = m_workflow.load();
    if (m_source == nullptr || workflow == nullptr || m_source->IsBusy())
        return;
    // Asked for only after the busy test, so a pick on a busy source returns with no results added
    // instead of going for the lock.
    Tessarin::Tools::ReaderLock lock(static_cast<Tessarin::Workflow::DataContext*>(m_source), "MainWindow::OnPick");
    m_source->Pick_Main(*workflow, record, results);
}

// ---- The frame ----

std::vector<MainWindow::SceneLayer> MainWindow::GetSceneLayers(SelectionContextState& workflow)
{
    // The fusion tab has a fixed list: the options for surface and volume do not count, and
    // landmarks are not drawn.
    if (Selected(workflow, SelectionSet_MainWorkflow::Tab(), kTabFusion))
        return {SceneLayer::FusedPlanes, SceneLayer::FusedVolume, SceneLayer::Avatars};
    // On the surface tab with both options on, the order is planes, surface slice, surfaces,
    // landmarks, volume, avatars.
    std::vector<SceneLayer> layers{SceneLayer::Planes};
    if (Selected(workflow, SelectionSet_MainWorkflow::Tab(), kTabSurface))
        layers.push_back(SceneLayer::SurfaceSlice);
    if (Selected(workflow, SelectionSet_ViewOptions::ViewOptions(), kOptionShowSurface))
        layers.push_back(SceneLayer::Surfaces);
    layers.push_back(SceneLayer::Landmarks);
    // The semi-transparent volume after everything opaque.
    if (Selected(workflow, SelectionSet_ViewOptions::ViewOptions(), kOptionShowVolume))
        layers.push_back(SceneLayer::Volume);
    layers.push_back(SceneLayer::Avatars);
    return layers;
}

void MainWindow::OnRender()
{
    RenderScene("MainWindow::OnRender", [this] { RenderBoundingBox(GetRenderingCompanion()); },
                [this](OrbelleSource& source, Tessarin::Workflow::IWorkflow& workflow) {
                    // The list is built afresh for each drawing from the workflow passed in, so a
                    // change of tab or option needs no cached state to be updated.
                    for (SceneLayer layer : GetSceneLayers(workflow))
                        DrawSceneLayer(layer, source, GetRenderingCompanion());
                });
}

void MainWindow::DrawSceneLayer(SceneLayer layer, OrbelleSource& source, RenderingCompanion& companion)
{
    // There is no default case, so a new layer needs its own case here as well as a place in
    // GetSceneLayers; without one it draws nothing.
    switch (layer) {
    case SceneLayer::FusedPlanes:
        source.RenderVolumeSliceFused(static_cast<Tessarin::UI::IGL*>(this), &companion);
        break;
    case SceneLayer::FusedVolume:
        source.RenderVolumeFused(this, &companion);
        break;
    case SceneLayer::Planes:
        source.RenderVolumeSlice(static_cast<Tessarin::UI::IGL*>(this), &companion);
        break;
    case SceneLayer::SurfaceSlice:
        source.RenderSurfaceSlice(this, &companion);
        break;
    case SceneLayer::Surfaces:
        source.RenderSurface(this, &companion);
        break;
    case SceneLayer::Landmarks:
        source.Render3D(&companion);
        break;
    case SceneLayer::Volume:
        source.RenderVolume(this, &companion);
        break;
    case SceneLayer::Avatars:
        source.RenderAvatarsIn3D(this, &companion);
        break;
    }
}

MainWindow::Decorations MainWindow::ComputeDecorations(const Box3D<float>& region, float unit,
                                                       const Tessarin::Medical::AnatomicalOrientation* orientation)
{
    Decorations out;
    const Point3D<float>& size = region.GetSize();
    // The tripod sits at the corner of the region itself, not at that of the wider frame.
    out.tripodOrigin = region.GetPosition();
    out.arrowLength = std::max({size.x, size.y, size.z}) * kArrowLengthOfLongestEdge;
    out.arrowThickness = 8.0f * unit;
    out.markerEdge = 10.0f * unit;
    // The shortest edge that is not flat: the frame of a flat region stands off its plane as well, so that the
    // frame's far wall does not lie in the plane of the data and hide it.
    const float longest = std::max({size.x, size.y, size.z});
    // Starting from the longest edge gives a usable value even if the other two are flat. For 100
    // x 80 x 4 the 4 is passed over, the shortest is 80 and the margin 8, so the frame measures
    // 116 x 96 x 20.
    float shortest = longest;
    for (const float edge : {size.x, size.y, size.z})
        if (edge >= longest * kFlatShareOfLongestEdge)
            shortest = std::min(shortest, edge);
    const float margin = shortest * kFrameMarginOfShortestEdge;
    out.frameBox = Box3D<float>(region.GetX() - margin, region.GetY() - margin, region.GetZ() - margin,
                                size.x + 2 * margin, size.y + 2 * margin, size.z + 2 * margin);
    // Without an orientation the letters stay empty, while tripod and frame are still complete.
    if (orientation == nullptr)
        return out;
    const Box3D<float>& frame = out.frameBox;
    const Point3D<float> centre = frame.GetCenter();
    // Taken from the frame's shortest edge, flat or not, so letters on opposite faces cannot cross
    // over: a frame of 116 x 96 x 20 gives an inset of 1.
    const float inset = std::min({frame.GetWidth(), frame.GetHeight(), frame.GetDepth()}) * kLetterInsetOfShortestEdge;
    // The record's codes in their stored order, one per face from the minimum X face to the maximum Z face.
    const int codes[6] = {orientation->GetPositiveX(), orientation->GetNegativeX(), orientation->GetPositiveY(),
                          orientation->GetNegativeY(), orientation->GetPositiveZ(), orientation->GetNegativeZ()};
    const float minimum[3] = {frame.GetX(), frame.GetY(), frame.GetZ()};
    const float maximum[3] = {frame.GetMaxX(), frame.GetMaxY(), frame.GetMaxZ()};
    for (int face = 0; face < 6; ++face) {
        // Faces come in pairs per axis, minimum first. Face 3 has axis 1 at its maximum, so its
        // letter sits at the centre in x and z and just inside the largest y.
        const int axis = face / 2;
        const bool atMaximum = face % 2 == 1;
        float coordinates[3] = {centre.x, centre.y, centre.z};
        coordinates[axis] = atMaximum ? maximum[axis] - inset : minimum[axis] + inset;
        out.letters.push_back(DirectionLetter{Point3D<float>(coordinates[0], coordinates[1], coordinates[2]),
                                              Tessarin::Medical::AnatomicalOrientation::GetLetter(codes[face])});
    }
    return out;
}

void MainWindow::RenderBoundingBox(RenderingCompanion& companion)
{
    Tessarin::Workflow::IWorkflow* workflow = m_workflow.load();
    if (workflow == nullptr ||
        !Selected(*workflow, SelectionSet_ViewOptions::ViewOptions(), kOptionShowBoundingBox))
        return;
    Box3D<float> region;
    GetRegion(region);
    Tessarin::Medical::AnatomicalOrientation orientation;
    // The source is tested first, so without one the box is still drawn, only without letters.
    const bool oriented = m_source != nullptr && m_source->GetOrientation(*workflow, orientation);
    const Decorations decorations = ComputeDecorations(region, companion.GetSceneScale(), oriented ? &orientation : nullptr);

    const Tessarin::Tools::Frame3D<float> axes(decorations.tripodOrigin, Point3D<float>(1, 0, 0),
                                               Point3D<float>(0, 1, 0), Point3D<float>(0, 0, 1));
    Tessarin::GL::DrawFrameAxes(axes, companion.GetSceneScale(), decorations.arrowLength, kTripodX, kTripodY,
                                kTripodZ, kTripodOrigin);
    // Given the region, not the frame box, so that the margin does not enter the dimensions.
    Tessarin::GL::DrawBoxDimensions(
        companion, Tessarin::Tools::LengthUnit(workflow->GetSelection(SelectionSet_Scan::LengthUnits())),
        Tessarin::Tools::LengthUnit(workflow->GetSelection(SelectionSet_ViewOptions::PreferredLengthUnits())), region,
        kDimensionColour, 1.0f);
    Tessarin::GL::RenderBox3D(decorations.frameBox, kFrameFaces, kFrameEdges, GetRenderScale(), true);
    // The letters are queued with the companion's transparent items, not drawn here, so each token
    // carries all its formatting with it.
    for (const DirectionLetter& letter : decorations.letters) {
        Tessarin::Corlune::TextToken token;
        token.text = letter.text;
        token.anchor = letter.anchor;
        token.format.pointSize = kLetterPointSize;
        token.format.alignment = Tessarin::Corlune::FontFormat::kCentre;
        token.mode = kLetterMode;
        companion.AddTransparentItem(token);
    }
}

// ---- The overlays ----

std::vector<MainWindow::OverlayLayer> MainWindow::GetOverlayLayers(SelectionContextState& workflow)
{
    const int configuration = workflow.GetSelection(SelectionSet_MainWorkflowBase::ActiveConfiguration());
    // Other configurations get an empty list, and so no overlay at all.
    if (configuration != 0 && configuration != 4)
        return {};
    std::vector<OverlayLayer> layers;
    // The primitive list goes first, so the logo, bottom line and histogram are drawn over it
    // where they overlap.
    if (IsOnVolumeOrSurfaceTab(workflow))
        layers.push_back(OverlayLayer::PrimitiveList);
    layers.insert(layers.end(), {OverlayLayer::Logo, OverlayLayer::BottomLine, OverlayLayer::Histogram});
    return layers;
}

void MainWindow::OnRenderOverlay()
{
    RenderOverlays([this](OrbelleSource& source, Tessarin::Workflow::IWorkflow& workflow) {
        for (OverlayLayer layer : GetOverlayLayers(workflow))
            DrawOverlayLayer(layer, source, GetRenderingCompanion());
    });
}

void MainWindow::DrawOverlayLayer(OverlayLayer layer, OrbelleSource& source, RenderingCompanion& companion)
{
    // The workflow is passed to the source as a pointer without a null check here; the layer list
    // itself was built from the workflow given to the callback.
    Tessarin::Workflow::IWorkflow* workflow = m_workflow.load();
    switch (layer) {
    case OverlayLayer::PrimitiveList:
        source.RenderOverlayPrimitives3D(this, companion);
        break;
    case OverlayLayer::Logo:
        source.RenderLogo(workflow, this, GetLogoArea());
        break;
    case OverlayLayer::BottomLine:
        source.RenderBottomLine(workflow, this, GetBottomLineArea());
        break;
    case OverlayLayer::Histogram:
        source.RenderHistogram(workflow, this, GetHistogramArea());
        break;
    }
}

Box2D<float> MainWindow::GetHistogramArea() const
{
    // Reads the rectangle that the constructor registered under "Histogram", so drawing follows
    // the registered area.
    return ReadArea(m_rectHistogram);
}
