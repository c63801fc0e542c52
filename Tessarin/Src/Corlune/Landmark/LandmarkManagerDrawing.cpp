/*
 * Draws a manager's landmarks and primitives with OpenGL and finds the landmarks that a pick ray
 * meets. A render call packs its companion, requests and option into one LandmarkRenderParams,
 * which the drawing calls then share, and brackets its drawing between BeginLandmarkRendering and
 * EndLandmarkRendering. The 2-D and 3-D views draw landmarks before primitives; a slice draws
 * primitives first and then the landmarks close to its plane. Picking tests the ray against a
 * sphere around each landmark's transformed position, the same position the markers are drawn at.
 * Small methods at the end supply colours, filters and scale to both halves.
 */
#include <GL/glew.h>

#include "Corlune/Landmark/LandmarkManager.h"

#include "Corlune/Landmark/Landmark2D.h"
#include "Corlune/Landmark/Landmark3D.h"
#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/RenderingCompanion.h"
#include "GL/GLSolids.h"
#include "GL/GLWrappers.h"
#include "GL/PushAttribGuard.h"
#include "GL/PushMatrixGuard.h"
#include "GL/ViewingState.h"
#include "Tools/Tolerance.h"
#include "GLUI/IGL/PickRecord3D.h"
#include "UI/PickResults.h"
#include "Workflow/SelectionContextState.h"

#include "../../GL/DrawingCommon.h"

#include <algorithm>
#include <cmath>

namespace Tessarin::Corlune {

namespace {

// Pick sets of a landmark pick (both buttons, the middle one and hovering) and the flags of its hits.
constexpr int kLandmarkPickSets = 15;
constexpr int kLandmarkHitMask = 13;
constexpr int kLandmarkHitGroup = 2;
constexpr int kSelectLandmarkMode = 9;
// Passes of a slice marker, outermost first: hovered, in focus, then normal.
constexpr int kMarkerPassStates[3] = {3, 2, 0};
constexpr int kSelectedState = 1;
// The halo: rings from the second band on, fading by 5 % each, thinner on screen when the marker is large. It
// reaches seven marker sizes out: a reach of fifty filled a slice view with the rings of one landmark.
constexpr int kFirstHaloRing = 2;
constexpr int kHaloRingLimit = 12;
constexpr float kHaloFade = 0.95f;
constexpr float kHaloFullPixels = 20.0f;
constexpr float kHaloFarAlpha = 0.1f;
const Tools::ColorRgba<float> kMarkerHaloGrey(0.5f, 0.5f, 0.5f, 0.75f);

// Ray and plane directions of no length, or not numbers, point nowhere.
bool PointsSomewhere(const Tools::Vector3D<float>& direction)
{
    const float length = direction.Length();
    return Math::IsFinite(length) && Math::IsNonZero(length, Math::ToleranceScale<float>());
}

// The disc drawing divides by these components, so a single one near zero is enough to leave its
// scaling out altogether.
bool AllNonZero(const Tools::Vector3D<float>& scale)
{
    const float tolerance = Math::ToleranceScale<float>();
    return Math::IsNonZero(scale.x, tolerance) && Math::IsNonZero(scale.y, tolerance) &&
           Math::IsNonZero(scale.z, tolerance);
}

// gluDisk draws in the z = 0 plane around the origin, so the current matrix decides where the disc
// lies and how it is turned. An inner radius of 0 gives a filled disc, a larger one a ring.
void DrawMarkerDisc(GLUquadric* quadric, float inner, float outer)
{
    gluDisk(quadric, inner, outer, GL::Drawing::kDiskSlices, GL::Drawing::kFilledDiskLoops);
}

// The on-screen length of the marker's extent fades its halo: full below none, a tenth from 20 pixels on.
float FadeBySize(float alpha, float size)
{
    GL::ViewingState viewing;
    viewing.Update();
    Tools::Point3D<float> origin, corner;
    viewing.Project(Tools::Point3D<float>(0, 0, 0), origin);
    viewing.Project(Tools::Point3D<float>(size, size, size), corner);
    const float pixels = std::hypot(corner.x - origin.x, corner.y - origin.y);
    // With t as the share of the 20 pixels, an alpha of 0.75 at 10 pixels gives 0.75 * 0.5 + 0.75
    // * 0.1 * 0.5 = 0.4125, and 0.075 from 20 pixels on.
    const float t = std::clamp(pixels, 0.0f, kHaloFullPixels) / kHaloFullPixels;
    return alpha * (1.0f - t) + alpha * kHaloFarAlpha * t;
}

}  // namespace

Workflow::SelectionContextSnapshot& LandmarkRenderParams::GetSelectionSnapshot() const
{
    if (m_companion != nullptr)
        return m_companion->GetSelectionSnapshot();
    // Params made without a companion see nothing selected.
    thread_local Workflow::SelectionContextSnapshot nothingSelected;
    // The object outlives the call and is handed out as a changeable reference, so it is reset
    // each time; otherwise what one caller put into it would show up for the next on this thread.
    // A reference kept from an earlier call sees the reset too.
    nothingSelected = Workflow::SelectionContextSnapshot();
    return nothingSelected;
}

// ---- Landmark size ----

void LandmarkManager::SetLandmarkSize(float scale)
{
    // The comparison is exact, so setting the size it already has does not report a change.
    if (scale == m_landmarkScale)
        return;
    m_landmarkScale = scale;
    SetChanged();
}

// Takes the middle one of the three extents, so one very long or very flat side does not decide
// the size. Extents of 200, 100 and 400 at 5 percent give 5 * 10 * (200 / 1000) = 10, which is 5
// percent of 200.
void LandmarkManager::SetLandmarkSizeFromBounds(const Tools::Box3D<float>& bounds, float percent)
{
    float extents[3] = {bounds.size.x, bounds.size.y, bounds.size.z};
    std::sort(extents, extents + 3);
    SetLandmarkSize(percent * 10.0f * (extents[1] / 1000.0f));
}

// Takes a size step from the selection state and turns it into a factor that is kept apart from
// the scale set by SetLandmarkSize. A step of -1 leaves the current factor alone, and an unchanged
// factor reports nothing.
void LandmarkManager::UpdateLandmarkSizeFromSelection(Workflow::SelectionContextState& state)
{
    const int step = state.GetSelection(SelectionSet_LandmarkManager::LandmarkSize());
    if (step == -1)
        return;
    const float factor = SizeFactorOfStep(step);
    if (factor == m_sizeFactor)
        return;
    m_sizeFactor = factor;
    SetChanged();
}

// ---- Drawing ----

bool LandmarkManager::GetRenderParamsFlag(Workflow::SelectionContextSnapshot&)
{
    return true;
}

Tools::Box3D<float> LandmarkManager::GetRenderBox(Workflow::SelectionContextSnapshot&, RenderingCompanion* companion)
{
    return companion != nullptr ? companion->GetRenderBox() : Tools::Box3D<float>();
}

// The companion is dereferenced without a test, so callers check it for null first, as RenderView
// and RenderSlice do. The params keep the pointer and must not be used after the companion is
// gone.
LandmarkRenderParams LandmarkManager::MakeRenderParams(RenderingCompanion* companion,
                                                        const std::vector<Workflow::SelectionRequest>& requests,
                                                        int option)
{
    Workflow::SelectionContextSnapshot& snapshot = companion->GetSelectionSnapshot();
    LandmarkRenderParams params;
    params.m_companion = companion;
    params.m_lengthUnits = GetLengthUnits();
    params.m_selectionRequests = requests;
    params.m_flag = GetRenderParamsFlag(snapshot) ? 1 : 0;
    params.m_option = option;
    params.m_renderBox = GetRenderBox(snapshot, companion);
    return params;
}

// Draws one point at z = 0. Point size and blending are not set here but come from the current GL
// state; the colour it leaves behind is undone by the attribute guard in RenderView.
void LandmarkManager::RenderLandmark2D(const Landmark2D& landmark, const LandmarkRenderParams&)
{
    Tools::Vector2D<float> position;
    GetTransformedPosition2D(position, landmark.GetIdentifier(), landmark);
    glBegin(GL_POINTS);
    glColor4f(0.0f, 0.0f, 0.0f, 0.5f);
    glVertex3f(position.x, position.y, 0.0f);
    glEnd();
}

void LandmarkManager::RenderLandmarkBox(const Landmark3D& landmark, const LandmarkRenderParams&)
{
    // Half the landmark size goes into each of the three directions: a size of 10 passes 5, 5 and
    // 5.
    const float edge = GetLandmarkSize() * 0.5f;
    Tools::Point3D<float> position;
    GetTransformedPosition3D(position, landmark.GetIdentifier(), landmark);
    GL::DrawBoxAroundPoint(position, edge, edge, edge, 1.0f);
}

// The common path of Render2D and Render3D; twoDimensional picks both the kind of landmark listed
// and the primitive method called. A null companion draws nothing and runs neither hook.
void LandmarkManager::RenderView(RenderingCompanion* companion,
                                 const std::vector<Workflow::SelectionRequest>& requests, int option,
                                 bool twoDimensional)
{
    if (companion == nullptr)
        return;
    Workflow::SelectionContextSnapshot& snapshot = companion->GetSelectionSnapshot();
    const LandmarkRenderParams params = MakeRenderParams(companion, requests, option);
    BeginLandmarkRendering(companion);
    {
        // Restores the GL attributes once the block ends, so colours and switches set by landmarks
        // or primitives do not leak into later drawing. EndLandmarkRendering still runs inside
        // this block, whereas RenderSlice calls it after its guard is gone.
        GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
        if (twoDimensional) {
            std::vector<Landmark2D*> landmarks;
            GetLandmarks2D(landmarks, kLeaveOutMissing);
            for (const Landmark2D* landmark : landmarks)
                RenderLandmark2D(*landmark, params);
        } else {
            std::vector<Landmark3D*> landmarks;
            GetLandmarks3D(landmarks, kLeaveOutMissing);
            for (const Landmark3D* landmark : landmarks)
                RenderLandmarkBox(*landmark, params);
        }
        ForEachPrimitive([&](LandmarkPrimitive& primitive) {
            // Either side can veto: the primitive through IsVisible, the manager through
            // ShouldRenderPrimitive. The return leaves the lambda and so skips this one primitive,
            // not the rest.
            if (!primitive.IsVisible(snapshot) || !ShouldRenderPrimitive(primitive, snapshot))
                return;
            if (twoDimensional)
                primitive.Render2D(*this, params);
            else
                primitive.Render3D(*this, params);
        });
        EndLandmarkRendering();
    }
}

void LandmarkManager::Render2D(RenderingCompanion* companion, const std::vector<Workflow::SelectionRequest>& requests,
                               int option)
{
    // A pending batch is applied here and now, so the view shows the primitives' current 2-D values. Only
    // disarmed: a batch under way on the timer thread may wait for a lock the caller holds.
    if (IsRunning()) {
        // Disarming comes first so that the timer does not fire again for the batch that OnTimer
        // now handles on this thread.
        DisarmUpdate();
        OnTimer();
    }
    RenderView(companion, requests, option, true);
}

// Unlike Render2D this applies no pending batch, so the primitives are drawn with the values they
// hold at the moment.
void LandmarkManager::Render3D(RenderingCompanion* companion, const std::vector<Workflow::SelectionRequest>& requests,
                               int option)
{
    RenderView(companion, requests, option, false);
}

void LandmarkManager::RenderSlice(RenderingCompanion* companion, const Tools::Ray3D<float>& plane, float distance,
                                  const std::vector<Workflow::SelectionRequest>& requests, int option)
{
    if (companion == nullptr)
        return;
    const LandmarkRenderParams params = MakeRenderParams(companion, requests, option);
    BeginLandmarkRendering(companion);
    // Primitives and discs get a copy with a normalized direction. GetLandmarksNearPlane is given
    // the original plane, since it divides by the direction's length itself.
    Tools::Ray3D<float> ray = plane;
    ray.direction.Normalize(Math::ToleranceScale<float>());
    // These calls run outside the guard below, so GL attributes changed by a primitive's
    // RenderOnSlice stay changed unless it restores them itself.
    ForEachPrimitive([&](LandmarkPrimitive& primitive) { primitive.RenderOnSlice(*this, params, ray, distance); });
    {
        GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
        // Without lighting the colours show as set, and blending makes their alpha count. With the
        // depth test off, whatever is drawn later covers what came before, which the order of the
        // marker passes relies on.
        glDisable(GL_LIGHTING);
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        std::vector<const Landmark3D*> near;
        GetLandmarksNearPlane(near, plane, distance);
        for (const Landmark3D* landmark : near)
            RenderLandmark3D(*landmark, params, ray, distance);
    }
    EndLandmarkRendering();
}

// Draws one marker in up to three passes, and a state without a colour skips its pass. With the
// GetStateColor of this file all three take place: a yellow halo, a red halo and last the white
// disc with its cross.
void LandmarkManager::RenderLandmark3D(const Landmark3D& landmark, const LandmarkRenderParams& params,
                                       const Tools::Ray3D<float>& plane, float)
{
    Workflow::SelectionContextSnapshot& snapshot = params.GetSelectionSnapshot();
    const float size = GetLandmarkSize();
    Tools::ColorRgba<float> color;
    // Only the answer matters here, as each pass fetches its own colour. It decides whether the
    // last pass draws the solid disc or one more halo.
    const bool selected = GetStateColor(landmark, snapshot, kSelectedState, color);
    for (int pass = 0; pass < 3; ++pass) {
        if (!GetStateColor(landmark, snapshot, kMarkerPassStates[pass], color))
            continue;
        // RenderLandmarkDisc fades the alpha of the colour it is handed, so it works on a copy.
        Tools::ColorRgba<float> passColor = color;
        RenderLandmarkDisc(*this, landmark, params, passColor, size, plane, selected && pass == 2,
                           GetLandmarkScale(snapshot));
    }
}

// Draws either the solid marker or its halo, facing along the plane's direction. The guards undo
// the matrix and attribute changes on both ways out, so the passes do not build upon each other.
void LandmarkManager::RenderLandmarkDisc(LandmarkManager& manager, const Landmark3D& landmark,
                                         const LandmarkRenderParams& params, Tools::ColorRgba<float>& color,
                                         float size, const Tools::Ray3D<float>& plane, bool selectedPass,
                                         const Tools::Vector3D<float>& scale)
{
    Tools::Point3D<float> position;
    manager.GetTransformedPosition3D(position, landmark.GetIdentifier(), landmark);
    GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    // The halo starts from double the size. For a landmark size of 10, size becomes 20 and band
    // 10, so ring 2 spans 40 to 50 and ring 11 spans 130 to 140.
    if (!selectedPass)
        size *= 2.0f;
    const float band = size * 0.5f;
    GL::PushMatrixGuard matrix;
    // OpenGL applies the latest matrix call to the vertices first: the disc is scaled, then
    // turned, then moved. Were the scaling called before the translation, it would shift the
    // landmark's position as well.
    glTranslatef(position.x, position.y, position.z);
    GL::RotateToDirection(plane.direction);
    // The normal of a gluDisk points along z; this quarter turn brings it onto the x axis of the
    // frame that RotateToDirection leaves.
    glRotatef(-90.0f, 0.0f, 1.0f, 0.0f);
    glEnable(GL_BLEND);
    GL::Drawing::Quadric quadric(gluNewQuadric());
    // Scales by the inverse, so a landmark scale of 2 along one axis draws the disc half as wide
    // there. The default scale of 1 changes nothing.
    if (AllNonZero(scale))
        glScalef(1.0f / scale.x, 1.0f / scale.y, 1.0f / scale.z);
    // The grey disc goes first and the coloured one on top of it, which leaves a grey rim: with a
    // size of 10 the colour reaches to 10 and the grey to 15. The cross, drawn last, takes the
    // marker's colour.
    if (selectedPass) {
        GL::Drawing::SetColor(kMarkerHaloGrey);
        DrawMarkerDisc(quadric.get(), 0.0f, size * 1.5f);
        GL::Drawing::SetColor(color);
        DrawMarkerDisc(quadric.get(), 0.0f, size);
        GL::Drawing::DrawCross(2.0f * size);
        return;
    }
    color.alpha = FadeBySize(color.alpha, size);
    // The render option is the stride through the rings, and at least 1, since a stride of 0 would
    // never end the loop. A stride of 3 draws rings 2, 5, 8 and 11; a stride of 2 meets even rings
    // only and so draws no grey ones.
    const int step = std::max(1, params.m_option);
    // The in-between rings contrast with the strongest channel: red, yellow and white all give 0,
    // which is black, while a dark colour with a maximum of 0.2 gives a light 0.8.
    const float grey = 1.0f - std::clamp(std::max({color.red, color.green, color.blue}), 0.0f, 1.0f);
    for (int k = kFirstHaloRing; k < kHaloRingLimit; k += step) {
        if (k % 2 == 0)
            glColor4f(color.red, color.green, color.blue, color.alpha);
        else
            glColor4f(grey, grey, grey, color.alpha);
        DrawMarkerDisc(quadric.get(), size + band * float(k), size + band * float(k + 1));
        // Fades once for each ring drawn, not for each k passed over. At a stride of 1 the tenth
        // and last ring keeps 0.95 to the ninth power, about 63 percent.
        color.alpha *= kHaloFade;
    }
}

void LandmarkManager::GetLandmarksNearPlane(std::vector<const Landmark3D*>& landmarks,
                                            const Tools::Ray3D<float>& plane, float distance) const
{
    std::vector<const Landmark3D*> all;
    GetLandmarks3D(all, kLeaveOutMissing);
    // Emptied before the direction is tested, so a plane that points nowhere yields an empty list
    // rather than the caller's old entries, and the division by its length is never reached.
    landmarks.clear();
    if (!PointsSomewhere(plane.direction))
        return;
    landmarks.reserve(all.size());
    const float normalLength = plane.direction.Length();
    for (const Landmark3D* landmark : all) {
        if (landmark == nullptr)
            continue;
        Tools::Point3D<float> position;
        GetTransformedPosition3D(position, landmark->GetIdentifier(), *landmark);
        // The perpendicular distance, the same on both sides of the plane and for any length of
        // the normal: a normal of (0, 0, 2) and an offset of 5 along z give 10 / 2 = 5.
        const float away = std::fabs((position - plane.origin).Dot(plane.direction)) / normalLength;
        // A landmark exactly at the limit counts as near; a distance that is not a number fails
        // the comparison and is left out.
        if (away <= distance)
            landmarks.push_back(landmark);
    }
}

void LandmarkManager::BeginLandmarkRendering(RenderingCompanion*) {}

void LandmarkManager::EndLandmarkRendering() {}

// ---- Picking ----

void LandmarkManager::Pick(Workflow::SelectionContextSnapshot&, const UI::PickRecord3D&, UI::PickResults& result)
{
    // Enters the landmark selection with its pick sets and tests no geometry; hits come from
    // Pick3D and PickOnSlice.
    result.InsertByFlags(SelectionSet_LandmarkManager::Landmark(), kLandmarkPickSets);
}

void LandmarkManager::Pick3D(Workflow::SelectionContextSnapshot& snapshot, const UI::PickRecord3D& record,
                             UI::PickResults& result, const std::vector<Workflow::SelectionRequest>& requests)
{
    std::vector<const Landmark3D*> landmarks;
    GetLandmarks3D(landmarks, kLeaveOutMissing);
    PickLandmarks(snapshot, record, result, landmarks, requests, false);
}

void LandmarkManager::PickOnSlice(Workflow::SelectionContextSnapshot& snapshot, const UI::PickRecord3D& record,
                                  UI::PickResults& result, const Tools::Ray3D<float>& plane,
                                  const std::vector<Workflow::SelectionRequest>& requests)
{
    std::vector<const Landmark3D*> landmarks;
    // The reach from the plane is the landmark size here, independent of the distance that
    // RenderSlice is given.
    GetLandmarksNearPlane(landmarks, plane, GetLandmarkSize());
    PickLandmarks(snapshot, record, result, landmarks, requests, true);
}

void LandmarkManager::PickLandmarks(Workflow::SelectionContextSnapshot& snapshot, const UI::PickRecord3D& record,
                                    UI::PickResults& result, const std::vector<const Landmark3D*>& landmarks,
                                    const std::vector<Workflow::SelectionRequest>& requests, bool onSlice)
{
    // Entered before any test, so the result carries the landmark set even when the ray is
    // unusable or nothing is hit.
    result.InsertByFlags(SelectionSet_LandmarkManager::Landmark(), kLandmarkPickSets);
    if (!PointsSomewhere(record.ray.direction))
        return;
    for (const Landmark3D* landmark : landmarks) {
        if (landmark == nullptr || !ShouldPickLandmark(*landmark, snapshot, onSlice))
            continue;
        Tools::Point3D<float> center;
        GetTransformedPosition3D(center, landmark->GetIdentifier(), *landmark);
        // A press within the drawn marker or a few pixels of it takes the landmark, however deep it lies.
        const float depth = std::max(0.0f, (center - record.ray.origin).Dot(record.ray.direction));
        // Half the tolerance is added to the landmark size and grows with depth. A size of 5, a
        // tolerance of 4 and a spread of 0.01 at depth 100 give 5 + 2 * (1 + 1) = 9. Depth is held
        // at 0 or more, so a centre behind the ray's origin does not shrink the radius.
        const float radius = GetLandmarkSize() + record.tolerance * 0.5f * (1.0f + record.toleranceSpread * depth);
        float t = 0.0f;
        // Written as a negated comparison so that a t that is not a number is refused along with
        // one behind the ray's origin.
        if (!record.ray.IntersectSphere(Tools::Sphere3D<float>(center, radius), t) || !(t >= 0.0f))
            continue;
        UI::PickInfo hit(false);
        hit.point = record.ray.GetPoint(t);
        // Measured between the two points rather than taken from t, so it is a true distance even
        // if the ray's direction is not of unit length.
        hit.distance = Tools::Point3D<float>::Distance(hit.point, record.ray.origin);
        hit.group = kLandmarkHitGroup;
        hit.normal = hit.point - center;
        hit.normal.Normalize(Math::ToleranceScale<float>());
        // Leaves room for the landmark's own entry, which is appended after the caller's requests
        // without growing the vector again.
        hit.selection.reserve(requests.size() + 1);
        hit.selection = requests;
        hit.selection.emplace_back(SelectionSet_LandmarkManager::Landmark(), landmark->GetIdentifier(),
                                   kSelectLandmarkMode);
        // Asked once the selection is complete, so the check sees the requests and the landmark's
        // entry together.
        if (!AcceptLandmarkHit(snapshot, landmark->GetIdentifier(), hit.selection))
            continue;
        hit.eventMask = kLandmarkHitMask;
        // Hits are added in the order of the list, not by distance, and overlapping landmarks each
        // add one.
        result.GetHits().push_back(std::move(hit));
    }
}

bool LandmarkManager::AcceptLandmarkHit(Workflow::SelectionContextSnapshot&, int32_t,
                                        const std::vector<Workflow::SelectionRequest>&)
{
    return true;
}

// ---- State colours and what is drawn and picked ----

bool LandmarkManager::GetStateColor(const Landmark&, Workflow::SelectionContextSnapshot&, int state,
                                    Tools::ColorRgba<float>& color)
{
    // States 0 and 1 share a translucent white, 2 is red and 3 is yellow. For any other state the
    // colour stays untouched and the false answer makes RenderLandmark3D skip the pass.
    switch (state) {
    case 0:
    case 1:
        color = Tools::ColorRgba<float>(1.0f, 1.0f, 1.0f, 0.75f);
        return true;
    case 2:
        color = Tools::ColorRgba<float>(1.0f, 0.0f, 0.0f, 0.75f);
        return true;
    case 3:
        color = Tools::ColorRgba<float>(1.0f, 1.0f, 0.0f, 0.75f);
        return true;
    default:
        return false;
    }
}

bool LandmarkManager::ShouldRenderPrimitive(const LandmarkPrimitive&, Workflow::SelectionContextSnapshot&)
{
    return true;
}

// Asked for each landmark before its sphere is tested; the last argument tells a slice pick from a
// 3-D one. Here every landmark may be picked.
bool LandmarkManager::ShouldPickLandmark(const Landmark&, Workflow::SelectionContextSnapshot&, bool)
{
    return true;
}

Tools::Vector3D<float> LandmarkManager::GetLandmarkScale(Workflow::SelectionContextSnapshot&)
{
    return Tools::Vector3D<float>(1.0f, 1.0f, 1.0f);
}

}  // namespace Tessarin::Corlune
