/*
 * Draws one slice plane of the volume with what lies in it, frames it with orientation letters,
 * and passes keys and picks to the OrbelleSource. The plane kind given at construction (0 for XY,
 * 1 for XZ, 2 for ZY) steers the matrices, the layers, the letters and the input calls alike.
 * SetupModelView turns the plane towards the viewer and fits it to the region. OnRender and
 * OnRenderOverlay each first ask a selection method which layers apply, from the current tab or
 * the active configuration, then draw them in the listed order.
 */
#include "SliceWindow/SliceWindow.h"

#include "ScreenBases/MainWorkflowBase.h"
#include "Identifiers/MainWorkflowIdentifiers.h"
#include "OrbelleSource/OrbelleSource.h"
#include "OrbelleSource/OrbelleSourceIdentifiers.h"
#include "Identifiers/ViewOptionsIdentifiers.h"

#include "Corlune/Text/FontStyle.h"
#include "Corlune/RenderingCompanion.h"
#include "Corlune/Text/TextureFont.h"
#include <GL/glew.h>
#include "GL/GLShapes.h"
#include "GL/ISliceAvatar3D.h"
#include "Medical/Viewing/ISlicingAvatarBehavior.h"
#include "Medical/Viewing/Trackballs.h"
#include "Tools/ReaderLock.h"
#include "Workflow/IWorkflow.h"

#include <algorithm>
#include <cmath>

using Tessarin::Tools::Box2D;
using Tessarin::Tools::Box3D;
using Tessarin::Tools::Frame3D;
using Tessarin::Tools::Point3D;
using Tessarin::Workflow::SelectionContextState;

namespace {

// The full turn the frame alignment measures against, as a float holds it.
constexpr double kFullTurn = 6.2831855;
// Wider than any letter: no letter is broken.
constexpr float kNoWrapWidth = 8192.0f;

bool Selected(SelectionContextState& state, const Tessarin::Type::SelectionSet& set, int item)
{
    return state.IsSelected(set, item).IsTrue();
}

// Kinds other than 1 and 2 fall back to the XY command.
Tessarin::Type::CommandID ResetCommand(int planeKind)
{
    if (planeKind == 1)
        return Command_MainWorkflow::ResetXZView();
    if (planeKind == 2)
        return Command_MainWorkflow::ResetZYView();
    return Command_MainWorkflow::ResetXYView();
}

// Right-handed turns about the coordinate axes of column vectors, in double precision; row-major.
using Matrix3 = std::array<std::array<double, 3>, 3>;

// The product acts on a column vector as b first, then a, so chains of turns below read from right
// to left.
Matrix3 Multiply(const Matrix3& a, const Matrix3& b)
{
    // Must start at zero, since the loops only add to it.
    Matrix3 out{};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            for (int k = 0; k < 3; ++k)
                out[r][c] += a[r][k] * b[k][c];
    return out;
}

Matrix3 TurnX(double t)
{
    const double c = std::cos(t), s = std::sin(t);
    return {{{1, 0, 0}, {0, c, -s}, {0, s, c}}};
}

// A positive quarter turn takes +Z to +X, while TurnX takes +Y to +Z and TurnZ takes +X to +Y. The
// signs chosen in ComputeFrameAlignment depend on these directions.
Matrix3 TurnY(double t)
{
    const double c = std::cos(t), s = std::sin(t);
    return {{{c, 0, s}, {0, 1, 0}, {-s, 0, c}}};
}

Matrix3 TurnZ(double t)
{
    const double c = std::cos(t), s = std::sin(t);
    return {{{c, -s, 0}, {s, c, 0}, {0, 0, 1}}};
}

}  // namespace

const Tessarin::Tools::ColorRgba<float> SliceWindow::kBandColour(0.75f, 0.75f, 0.75f, 0.5f);

// The base is constructed before m_planeKind, so it must be given the parameter and not the
// member.
SliceWindow::SliceWindow(int32_t planeKind)
    : SourceView(ResetCommand(planeKind), planeKind, Listening()),
      m_planeKind(planeKind)
{
}

SliceWindow::~SliceWindow()
{
    // Done in this destructor because, once its body has ended, virtual calls no longer reach this
    // class's overrides and its members are destroyed.
    LeaveGLThreads();
}

// False when there is no slicing avatar or it delivers no frame; callers must then not rely on the
// frame. The spacing is asked for only because the call requires it.
bool SliceWindow::GetSliceFrame(Frame3D<float>& frame)
{
    Tessarin::GL::ISliceAvatar3D* avatar = GetSlicingBehavior();
    Point3D<float> spacing;
    return avatar != nullptr && avatar->GetAvatarFrame(frame, spacing);
}

Tessarin::UI::IGLTrackball* SliceWindow::CreateTrackball()
{
    return new Tessarin::Medical::Trackball2D();
}

// ---- Matrices ----

void SliceWindow::SetProjection(double aspect)
{
    SetOrthographic(m_planeKind, aspect, kNearPlane, kFarPlane);
}

void SliceWindow::SetupModelView()
{
    // OpenGL applies the last issued transform to the vertices first. The region is therefore
    // centred and scaled before it is turned, so the turns pivot about its centre.
    RotateToAxis(m_planeKind);
    FitToSection();
}

void SliceWindow::RotateToAxis(int axis)
{
    // Read from the bottom up, the turns take (x, y, z) to (x, z, -y) for axis 1, to (-y, z, -x)
    // for axis 2 and to (x, -y, -z) otherwise. X thus runs to the right in XZ and XY, and Z runs
    // upwards in XZ and ZY.
    if (axis == 1) {
        glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
        glRotatef(180.0f, 0.0f, 0.0f, 1.0f);
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    } else if (axis == 2) {
        glRotatef(180.0f, 0.0f, 0.0f, 1.0f);
        glRotatef(90.0f, 0.0f, 1.0f, 0.0f);
        glRotatef(90.0f, 1.0f, 0.0f, 0.0f);
    } else {
        glRotatef(180.0f, 0.0f, 0.0f, 1.0f);
        glRotatef(180.0f, 0.0f, 1.0f, 0.0f);
    }
    // Multiplied in last, the alignment reaches the vertices before the fixed turns, which can
    // then assume a slice lying along the coordinate axes. Without a frame the fixed turns stand
    // alone.
    Frame3D<float> frame;
    if (GetSliceFrame(frame))
        glMultMatrixd(ComputeFrameAlignment(frame).data());
}

// Builds the rotation that brings the frame's X axis onto +X and, for perpendicular axes, its Y
// axis onto +Y. Only directions matter, not lengths. An unrotated frame gives the identity.
std::array<double, 16> SliceWindow::ComputeFrameAlignment(const Frame3D<float>& frame)
{
    const double x[3] = {frame.xAxis.x, frame.xAxis.y, frame.xAxis.z};
    const double y[3] = {frame.yAxis.x, frame.yAxis.y, frame.yAxis.z};
    const double inPlane = std::sqrt(x[0] * x[0] + x[2] * x[2]);

    // X's turn about Y undone first, then its rise out of the XZ plane: X lands on +X whatever its direction.
    const double a = std::atan2(x[2], x[0]);
    // For an X axis of (0, 1, 0) inPlane is 0, a is 0 and c is a quarter turn, so TurnZ(-c) alone
    // brings it to +X. atan2 accepts these zeros, where a division would not.
    const double c = std::atan2(x[1], inPlane);
    Matrix3 m = Multiply(TurnZ(-c), TurnY(a));

    // How far Y, so carried, is turned from +Y about the X axis.
    double turned[3] = {0, 0, 0};
    for (int r = 0; r < 3; ++r)
        for (int k = 0; k < 3; ++k)
            turned[r] += m[r][k] * y[k];
    const double length = std::sqrt(turned[0] * turned[0] + turned[1] * turned[1] + turned[2] * turned[2]);
    // Rounding can push the quotient just past 1, for which acos would return NaN. A Y axis of
    // zero length counts as not turned.
    const double cosine = length > 0 ? std::clamp(turned[1] / length, -1.0, 1.0) : 1.0;
    // acos covers only half a turn, so the sign of Z picks the other half: a carried Y of (0, 0,
    // 1) gives 90 degrees, (0, 0, -1) gives 270.
    double phi = std::acos(cosine);
    if (turned[2] < 0)
        phi = kFullTurn - phi;

    // That turn undone about the frame's X axis.
    const double a2 = std::atan2(x[0], x[2]);
    // TurnY(-a2) and then TurnX(c2) carry the frame's X axis onto +Z, where TurnZ(-phi) can turn
    // about it; the two outer factors carry it back. Multiplied on the right, this whole turn acts
    // before the alignment found above and leaves X where that puts it.
    const double c2 = std::atan2(x[1], inPlane);
    for (const Matrix3& factor : {TurnY(a2), TurnX(-c2), TurnZ(-phi), TurnX(c2), TurnY(-a2)})
        m = Multiply(m, factor);

    // Column by column, as glMultMatrixd reads it; stored by rows, the rotation would act as its
    // inverse.
    std::array<double, 16> columns{};
    for (int r = 0; r < 3; ++r)
        for (int col = 0; col < 3; ++col)
            columns[size_t(col * 4 + r)] = m[r][col];
    columns[15] = 1.0;
    return columns;
}

// Scales the longer side of the region in this plane to length 1 and moves its centre to the
// origin. A region 200 wide, 100 high and 300 deep is scaled by 1/200 for kind 0, but by 1/300 for
// kinds 1 and 2.
void SliceWindow::FitToSection()
{
    Box3D<float> region;
    GetRegion(region);
    float side = 0;
    if (m_planeKind == 0)
        side = std::max(region.GetWidth(), region.GetHeight());
    else if (m_planeKind == 1)
        side = std::max(region.GetWidth(), region.GetDepth());
    else if (m_planeKind == 2)
        side = std::max(region.GetHeight(), region.GetDepth());
    else
        side = std::max({region.GetWidth(), region.GetHeight(), region.GetDepth()});
    // The negated test also catches NaN, and the second one a side so small that its reciprocal
    // overflows. Either way the matrix keeps neither scale nor shift.
    if (!(side > 0) || !std::isfinite(1.0f / side))
        return;
    glScalef(1.0f / side, 1.0f / side, 1.0f / side);
    const Point3D<float> centre = region.GetCenter();
    glTranslatef(-centre.x, -centre.y, -centre.z);
}

// ---- The frame ----

std::vector<SliceWindow::SceneLayer> SliceWindow::GetSceneLayers(SelectionContextState& workflow)
{
    // The first matching tab decides, and the list order is the drawing order. On other tabs the
    // scene stays empty.
    if (Selected(workflow, SelectionSet_MainWorkflow::Tab(), kTabSurface))
        return {SceneLayer::Slice, SceneLayer::Landmarks, SceneLayer::Avatars, SceneLayer::SurfaceCut};
    if (Selected(workflow, SelectionSet_MainWorkflow::Tab(), kTabVolume))
        return {SceneLayer::Slice, SceneLayer::Landmarks, SceneLayer::Avatars};
    if (Selected(workflow, SelectionSet_MainWorkflow::Tab(), kTabFusion))
        return {SceneLayer::FusedSlice, SceneLayer::Avatars};
    return {};
}

void SliceWindow::OnRender()
{
    RenderScene("SliceWindow::OnRender", nullptr,
                [this](OrbelleSource& source, Tessarin::Workflow::IWorkflow& workflow) {
                    for (SceneLayer layer : GetSceneLayers(workflow))
                        DrawSceneLayer(layer, source, workflow);
                });
}

void SliceWindow::DrawSceneLayer(SceneLayer layer, OrbelleSource& source, Tessarin::Workflow::IWorkflow& workflow)
{
    // There is no default, so a new layer needs its own case here or it is listed but never drawn.
    switch (layer) {
    case SceneLayer::Slice:
        source.RenderVolumeSlice(static_cast<Tessarin::UI::IGLWindow*>(this), m_planeKind);
        break;
    case SceneLayer::Landmarks:
        source.RenderLandmarksSlice(this, m_planeKind);
        break;
    case SceneLayer::Avatars:
        source.RenderAvatarsInSlice(this, m_planeKind);
        break;
    case SceneLayer::SurfaceCut:
        source.RenderSurface(workflow, this, m_planeKind);
        break;
    case SceneLayer::FusedSlice:
        source.RenderVolumeSliceFused(static_cast<Tessarin::UI::IGLWindow*>(this), m_planeKind);
        break;
    }
}

// ---- The overlays ----

std::vector<SliceWindow::OverlayLayer> SliceWindow::GetOverlayLayers(SelectionContextState& workflow, int planeKind)
{
    // The configurations that enlarge the view: the horizontal one, then the vertical one.
    const int configuration = workflow.GetSelection(SelectionSet_MainWorkflowBase::ActiveConfiguration());
    // Kind 2 matches configurations 3 and 7. The fusion configurations, 14 to 21, match no kind
    // and so get no overlays.
    if (planeKind < 0 || planeKind > 2 || (configuration != planeKind + 1 && configuration != planeKind + 5))
        return {};
    std::vector<OverlayLayer> layers;
    if (IsOnVolumeOrSurfaceTab(workflow))
        layers.push_back(OverlayLayer::PrimitiveIndex);
    layers.insert(layers.end(), {OverlayLayer::OrientationLetters, OverlayLayer::Logo, OverlayLayer::BottomLine});
    return layers;
}

void SliceWindow::OnRenderOverlay()
{
    RenderOverlays([this](OrbelleSource& source, Tessarin::Workflow::IWorkflow& workflow) {
        for (OverlayLayer layer : GetOverlayLayers(workflow, m_planeKind))
            DrawOverlayLayer(layer, source, workflow);
    });
}

void SliceWindow::DrawOverlayLayer(OverlayLayer layer, OrbelleSource& source, Tessarin::Workflow::IWorkflow& workflow)
{
    switch (layer) {
    case OverlayLayer::PrimitiveIndex:
        source.RenderOverlayPrimitivesSlice(this, GetRenderingCompanion());
        break;
    case OverlayLayer::OrientationLetters:
        RenderOrientationLetters(source, workflow);
        break;
    case OverlayLayer::Logo:
        source.RenderLogo(&workflow, this, GetLogoArea());
        break;
    case OverlayLayer::BottomLine:
        source.RenderBottomLine(&workflow, this, GetBottomLineArea());
        break;
    }
}

float SliceWindow::GetLetterSize(int width, int height)
{
    // A twentieth of the shorter side, held between 8 and 20: 300 by 500 gives 15, a shorter side
    // up to 160 gives 8, and from 400 on it gives 20.
    return std::clamp(10.0f * float(std::min(width, height)) / 200.0f, 8.0f, 20.0f);
}

std::array<std::string, 4> SliceWindow::GetOrientationLetters(
    int planeKind, const Tessarin::Medical::AnatomicalOrientation& orientation)
{
    // The first and second code of each axis pair, for the left, right, top and bottom bands.
    const int px = orientation.GetPositiveX(), nx = orientation.GetNegativeX();
    const int py = orientation.GetPositiveY(), ny = orientation.GetNegativeY();
    const int pz = orientation.GetPositiveZ(), nz = orientation.GetNegativeZ();
    // The order must match that of ComputeBands, because letters and bands are paired by index.
    // This default serves kind 0.
    std::array<int, 4> codes = {px, nx, py, ny};
    if (planeKind == 1)
        codes = {px, nx, nz, pz};
    else if (planeKind == 2)
        codes = {ny, py, nz, pz};
    std::array<std::string, 4> letters;
    for (size_t i = 0; i < 4; ++i)
        letters[i] = Tessarin::Medical::AnatomicalOrientation::GetLetter(codes[i]);
    return letters;
}

std::array<Box2D<float>, 4> SliceWindow::ComputeBands(int width, int height, float thickness)
{
    const float w = float(width), h = float(height), t = thickness;
    // The side bands stop short of the top and bottom ones, so the half-transparent colour does
    // not overlap in the corners. For 400 by 300 and thickness 20, the left band starts at (0, 20)
    // and is 20 wide and 260 high.
    return {Box2D<float>(0, t, t, h - 2 * t), Box2D<float>(w - t, t, t, h - 2 * t), Box2D<float>(0, 0, w, t),
            Box2D<float>(0, h - t, w, t)};
}

void SliceWindow::RenderOrientationLetters(OrbelleSource& source, Tessarin::Workflow::IWorkflow& workflow)
{
    Tessarin::Medical::AnatomicalOrientation orientation;
    // Without an orientation neither letters nor bands are drawn.
    if (!source.GetOrientation(workflow, orientation))
        return;
    const Rectangle client = GetClientRectangle();
    const int width = client.GetWidth(), height = client.GetHeight();
    const float size = GetLetterSize(width, height);
    Tessarin::Corlune::TextureFont font;
    font.Create(this, Tessarin::Corlune::FontStyle(), size);
    const std::array<std::string, 4> letters = GetOrientationLetters(m_planeKind, orientation);
    // One thickness serves all four bands: the largest width or height among the letters, so each
    // letter fits whether its band lies or stands.
    float thickness = 0;
    for (const std::string& letter : letters) {
        const Point3D<float> extent = font.GetExtent(letter, size, 1.0f);
        thickness = std::max({thickness, extent.x, extent.y});
    }
    const std::array<Box2D<float>, 4> bands = ComputeBands(width, height, thickness);

    Tessarin::Corlune::FontFormat format;
    format.pointSize = size;
    format.alignment = Tessarin::Corlune::FontFormat::kCentre | Tessarin::Corlune::FontFormat::kMiddle;
    // White ink on the black background option, black ink otherwise.
    const float ink = Selected(workflow, SelectionSet_ViewOptions::ViewOptions(), kOptionBlackBackground) ? 1.0f : 0.0f;
    format.textColor = Tessarin::Tools::ColorRgba<float>(ink, ink, ink, 1.0f);
    format.backgroundColor = Tessarin::Tools::ColorRgba<float>(0.0f, 0.0f, 0.0f, 0.0f);

    // The bands top, bottom, left, right; the letters left, right, top, bottom.
    for (size_t band : {2u, 3u, 0u, 1u})
        Tessarin::GL::FillRectangle(bands[band], kBandColour);
    for (size_t i = 0; i < 4; ++i) {
        // Saved and restored for each letter, or the shifts to the band centres would add up.
        glPushMatrix();
        glTranslatef(bands[i].GetX() + bands[i].GetWidth() / 2, bands[i].GetY() + bands[i].GetHeight() / 2, 0.0f);
        font.RenderText(letters[i], 1.0f, format, kNoWrapWidth);
        glPopMatrix();
    }
}

// ---- Listening ----

void SliceWindow::OnDataChange(const Tessarin::Type::BaseID& identifier)
{
    // The avatar's frame enters the model view through RotateToAxis, so a change of it resets the
    // context. The base is still told of every change, this one included.
    if (identifier == Datum_ISliceAvatar3D::AvatarFrame())
        ResetContext(true);
    SourceView::OnDataChange(identifier);
}

// ---- Input ----

void SliceWindow::SendKeyDown(OrbelleSource& source, Tessarin::Workflow::IWorkflow& workflow, int32_t key)
{
    source.OnKeyDownSlice(&workflow, key, GetKeyMask(), m_planeKind);
}

void SliceWindow::OnMouseMove(const Point&, int32_t flags)
{
    // Only moves with a button held count, and only while a workflow is attached.
    if (m_workflow.load() != nullptr && (flags & kAnyButton) != 0)
        ++m_moveCount;
}

void SliceWindow::OnPick(const Tessarin::UI::PickRecord3D& record, Tessarin::UI::PickResults& results)
{
    // Held until the pick is finished, so m_source is tested and used under the same guard. The
    // data lock is taken second; code needing both must keep this order to avoid a deadlock.
    std::shared_lock guard(m_sourceGuard);
    Tessarin::Workflow::IWorkflow* workflow = m_workflow.load();
    // A hidden window, a missing source or workflow, or a busy source leaves the results
    // untouched. The busy test comes before the reader lock is requested.
    if (!IsVisible() || m_source == nullptr || workflow == nullptr || m_source->IsBusy())
        return;
    Tessarin::Tools::ReaderLock lock(static_cast<Tessarin::Workflow::DataContext*>(m_source), "SliceWindow::OnPick");
    m_source->Pick_Slice(*workflow, m_planeKind, GetSlicingBehavior(), record, results);
}
