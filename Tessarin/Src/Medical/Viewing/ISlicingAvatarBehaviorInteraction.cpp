/*
 * Turns mouse input on a slice view into moves and turns of the avatar. Pick tests the mouse ray
 * against the handles of BuildPlaneHandles and reports hits as items of the SelectedPlane set,
 * whose bits name planes and grips. OnStartDrag selects the hover items, and each OnMouseMove
 * during a drag calls Drag, which reads the focus item to decide what to do. A move is applied at
 * once through SetAvatarPoint, while a turn only builds up m_dragFrame, which OnEndDrag hands
 * over.
 */
#include <GL/glew.h>

#include "Medical/Viewing/ISlicingAvatarBehavior.h"

#include "GL/ViewingState.h"
#include "Tools/Geometry.h"
#include "Tools/Matrix4x4.h"
#include "Tools/MutexLock.h"
#include "Tools/Sphere3D.h"
#include "Tools/Tolerance.h"
#include "GLUI/IGL/IGLWindow.h"
#include "UI/PickResults.h"
#include "Workflow/SelectionContext.h"
#include "Workflow/SelectionContextListener.h"

#include <algorithm>

namespace Tessarin::Medical {

namespace {

using Tools::Point3D;

// The in-plane lines of each plane: the axis (0 X, 1 Y, 2 Z) of lines 0 and 1, the axis of the normal, and the
// flags of the planes meeting it along the lines with the part bits of the lines' two ends.
struct PlaneLayout {
    int normalAxis;
    int lineAxes[2];
    int32_t lineFlags[2];
    int32_t endFlags[4];
};

// Plane bits are 1 XY, 2 XZ and 4 ZY, and each owns a pair of grip bits: 8 and 16, 32 and 64, 128
// and 256. In the XY view, for example, the line along X is where XZ meets it, so it carries flag
// 2 and grips 32 and 64. GripTurn relies on the same pairing.
constexpr PlaneLayout kPlaneLayouts[3] = {{2, {0, 1}, {2, 4}, {32, 64, 128, 256}},
                                          {1, {0, 2}, {1, 4}, {8, 16, 128, 256}},
                                          {0, {2, 1}, {2, 1}, {32, 64, 8, 16}}};

const Point3D<float>& FrameAxis(const Tools::Frame3D<float>& frame, int axis)
{
    return axis == 0 ? frame.xAxis : axis == 1 ? frame.yAxis : frame.zAxis;
}

// An index outside 0 to 2 falls back to XY, so the result can index the arrays of three.
int32_t PlaneOrFirst(int32_t planeIndex)
{
    return planeIndex < 0 || planeIndex > 2 ? 0 : planeIndex;
}

const Type::SelectionSet& WheelSet(int32_t planeIndex)
{
    static const Type::SelectionSet sets[3] = {SelectionSet_ISlicingAvatarBehavior::XYSlicePlane(),
                                               SelectionSet_ISlicingAvatarBehavior::XZSlicePlane(),
                                               SelectionSet_ISlicingAvatarBehavior::ZYSlicePlane()};
    return sets[size_t(PlaneOrFirst(planeIndex))];
}

// Zero counts as positive; a sign of 0 would wipe out the turn it is multiplied with.
float SignOf(float v)
{
    return v < 0.0f ? -1.0f : 1.0f;
}

// The turn of a grip drag: the first handle bit of the item chooses the grip's direction h (from the origin) and
// the sign; false when the view does not show that grip's axis or the mouse is on the origin.
bool GripTurn(int32_t planeIndex, int32_t item, const Tools::Frame3D<float>& frame, const Point3D<float>& mouse,
              float& angle)
{
    const Point3D<float> local = frame.ToLocalPoint(mouse);
    const Point3D<float> none;
    // Axes for the handles 8/16, 32/64 and 128/256 and their sign factors, by view.
    Point3D<float> axes[3];
    // The angle between two directions has no sign, so the side of the grip's axis on which the
    // mouse lies supplies it. Each view therefore looks at the local coordinate across the axis:
    // for a grip on X in the XY view that is local y.
    float signs[3] = {1.0f, 1.0f, 1.0f};
    bool shown[3] = {true, true, true};
    switch (planeIndex) {
    case 1:
        axes[0] = frame.xAxis;
        axes[2] = frame.zAxis;
        shown[1] = false;
        signs[0] = SignOf(local.z);
        signs[2] = SignOf(local.x);
        break;
    case 2:
        axes[0] = frame.yAxis;
        axes[1] = frame.zAxis;
        shown[2] = false;
        signs[0] = -SignOf(local.z);
        signs[1] = SignOf(local.y);
        break;
    default:
        axes[1] = frame.xAxis;
        axes[2] = frame.yAxis;
        shown[0] = false;
        signs[1] = -SignOf(local.y);
        signs[2] = -SignOf(local.x);
        break;
    }
    const Point3D<float> toMouse = mouse - frame.origin;
    // On the origin the mouse has no direction to measure an angle from.
    if (Math::IsZero(toMouse.Length(), Math::ToleranceScale<float>()))
        return false;
    for (int bit = 0; bit < 6; ++bit) {
        if ((item & (8 << bit)) == 0)
            continue;
        // Bits 0 and 1 belong to pair 0, 2 and 3 to pair 1, 4 and 5 to pair 2; the odd one is the
        // plus grip. Item 66 holds 64, so bit 3: the plus grip of pair 1.
        const int pair = bit / 2;
        if (!shown[pair])
            return false;
        const bool plus = (bit % 2) == 1;
        const Point3D<float> h = plus ? axes[pair] : none - axes[pair];
        // Example: in the XY view item 66 is dragged to local (1, 1). The direction h is the x
        // axis, phi is 45 degrees and the sign is -1, so the turn is +45 degrees.
        const float phi = Math::ArcCos(Tools::CosAngle(h, toMouse));
        // The minus grip turns by +phi, the plus grip by -phi; the pair of ZY grips the other way round.
        const float turn = (plus ? -phi : phi) * signs[pair];
        angle = pair == 2 ? -turn : turn;
        return true;
    }
    return false;
}

}  // namespace

// Passes null through for a null window, so callers need one test to cover a window that is
// missing and one without a context.
Workflow::SelectionContext* GetWindowWorkflow(UI::IWindow* window)
{
    return window != nullptr ? static_cast<Workflow::SelectionContextListener*>(window)->GetContext() : nullptr;
}

// The flags start at -1, which matches any bit test, so BuildPlaneHandles has to fill them before
// they are compared with a hover item.
ISlicingAvatarBehavior::PlaneHandles::PlaneHandles()
{
    std::fill(std::begin(lineFlags), std::end(lineFlags), -1);
    std::fill(std::begin(endFlags), std::end(endFlags), -1);
}

// This form takes the viewing state of the moment. Pick uses the other one, so that its ray and
// its handles come from the same state.
void ISlicingAvatarBehavior::BuildPlaneHandles(PlaneHandles& handles, int32_t planeIndex,
                                               const Tools::Frame3D<float>& frame, const Tools::Box3D<float>& box,
                                               const Tools::Vector2D<int>& size)
{
    GL::ViewingState viewing;
    viewing.Update();
    BuildPlaneHandles(handles, planeIndex, frame, box, size, viewing);
}

void ISlicingAvatarBehavior::BuildPlaneHandles(PlaneHandles& handles, int32_t planeIndex,
                                               const Tools::Frame3D<float>& frame, const Tools::Box3D<float>& box,
                                               const Tools::Vector2D<int>& size, const GL::ViewingState& viewing)
{
    const PlaneLayout& layout = kPlaneLayouts[PlaneOrFirst(planeIndex)];
    const float halfLength = (box.GetWidth() + box.GetHeight() + box.GetDepth()) / 3.0f * 0.5f;
    const Point3D<float>& o = frame.origin;
    handles.normalRay.direction = FrameAxis(frame, layout.normalAxis);

    const Tools::Vector2D<float> centre = viewing.GetViewportCenter();
    Point3D<float> near0;
    Point3D<float> near1;
    viewing.Unproject(Point3D<float>(centre.x, centre.y, 0.0f), near0);
    viewing.Unproject(Point3D<float>(centre.x + 1.0f, centre.y, 0.0f), near1);
    // World length of one pixel times a third of the shorter window side, which keeps the grips at
    // a steady distance on screen: at 0.5 per pixel, a 900 by 600 window gives 0.5 * 200 = 100.
    const float guideLength = (near1 - near0).Length() * float(std::min(size.x, size.y) / 3);

    for (int k = 0; k < 2; ++k) {
        const Point3D<float>& axis = FrameAxis(frame, layout.lineAxes[k]);
        handles.lineStart[k] = o - axis * halfLength;
        handles.lineEnd[k] = o + axis * halfLength;
        handles.lineFlags[k] = layout.lineFlags[k];
        handles.endFlags[2 * k] = layout.endFlags[2 * k];
        handles.endFlags[2 * k + 1] = layout.endFlags[2 * k + 1];
        const Point3D<float> v = handles.lineEnd[k] - handles.lineStart[k];
        // The extensions reach three line lengths beyond either end: a line of 200 gets 600 more
        // on each side.
        handles.extensionStart[k] = handles.lineStart[k] - v * 3.0f;
        handles.extensionEnd[k] = handles.lineEnd[k] + v * 3.0f;
        // Only the direction survives Normalize. It points towards lineStart, so guideStart is the
        // minus grip and guideEnd the plus grip, in the order of endFlags.
        Point3D<float> d = handles.lineStart[k] * 0.875f + handles.lineEnd[k] * 0.125f - o;
        d.Normalize();
        handles.guideStart[k] = o + d * guideLength;
        handles.guideEnd[k] = o - d * guideLength;
    }
}

// The outline goes first, two pixels larger, and the fill on top leaves a rim of one pixel. The
// point size has to be set outside glBegin and glEnd.
void ISlicingAvatarBehavior::DrawPointMarker(const Point3D<float>& point, const void*, const float fill[4],
                                             const float outline[4], float size)
{
    glPointSize(size + 2.0f);
    glColor4fv(outline);
    glBegin(GL_POINTS);
    glVertex3f(point.x, point.y, point.z);
    glEnd();
    glPointSize(size);
    glColor4fv(fill);
    glBegin(GL_POINTS);
    glVertex3f(point.x, point.y, point.z);
    glEnd();
}

void ISlicingAvatarBehavior::Pick(UI::IGLWindow* window, int32_t planeIndex, const Tools::Vector2D<int>& position,
                                  UI::PickResults& results)
{
    // The pick speaks for the plane selection whatever it finds.
    results.InsertByFlags(SelectionSet_ISlicingAvatarBehavior::SelectedPlane(), 15);
    if (window == nullptr || GetWindowWorkflow(window) == nullptr || !m_visible)
        return;
    Tools::Frame3D<float> frame;
    Point3D<float> spacing;
    if (!GetAvatarFrame(frame, spacing))
        return;
    const int32_t plane = PlaneOrFirst(planeIndex);
    // The detail level comes from the last drawing of this plane, so the tolerance follows the
    // scale of that view.
    const float tolerance = 5.0f * m_renderingParams[size_t(plane)].detailLevel;
    GL::ViewingState viewing;
    viewing.Update();
    Tools::Ray3D<float> ray;
    // Window positions count from the top and the viewport from the bottom: y 100 in a height of
    // 600 becomes 500.
    viewing.GetPickRay(Tools::Vector2D<float>(float(position.x), float(viewing.GetViewportHeight() - position.y)),
                       ray);
    Tools::Box3D<float> box;
    window->GetRegion(box);
    // The same growth as in the slice drawing, so that the tested handles are sized by the same
    // rule as the drawn ones.
    const float grow = (box.GetWidth() + box.GetHeight() + box.GetDepth()) / 3.0f * m_handleScale;
    box.Inflate(grow, grow, grow);
    const UI::IWindow::Rectangle client = window->GetClientRectangle();
    PlaneHandles handles;
    BuildPlaneHandles(handles, planeIndex, frame, box, Tools::Vector2D<int>(client.GetWidth(), client.GetHeight()),
                      viewing);

    WindowBehavior2D* producer = m_windowBehaviors[size_t(plane)];
    const int32_t behaviorID = producer != nullptr ? producer->GetID() : -1;
    auto addHit = [&](float t, int32_t item) {
        UI::PickInfo hit(false);
        hit.group = 0;
        hit.point = ray.GetPoint(t);
        hit.distance = (hit.point - ray.origin).Length();
        hit.selection.emplace_back(SelectionSet_ISlicingAvatarBehavior::SelectedPlane(), item, 9);
        hit.selection.emplace_back(SelectionSet_IWindowBehavior::WindowBehavior(), behaviorID, 9);
        hit.eventMask = 13;
        hit.behavior = producer;
        results.GetHits().push_back(hit);
    };
    float t = 0.0f;
    const Point3D<float> centre = (handles.lineStart[0] + handles.lineEnd[0]) * 0.5f;
    if (ray.IntersectSphere(Tools::Sphere3D<float>(centre, tolerance), t)) {
        // Item 7 joins all three plane bits, which lets Drag move along both axes of the view. The
        // centre is tested first and hides everything else.
        addHit(t, 7);
        return;
    }
    bool gripHit = false;
    for (int k = 0; k < 2; ++k) {
        if (ray.IntersectSphere(Tools::Sphere3D<float>(handles.guideStart[k], tolerance), t)) {
            // A grip reports its line's plane bit together with its own, such as 2 | 32 = 34 in
            // the XY view. All four grips are tested before returning, so overlapping grips each
            // give a hit.
            addHit(t, handles.lineFlags[k] | handles.endFlags[2 * k]);
            gripHit = true;
        }
        if (ray.IntersectSphere(Tools::Sphere3D<float>(handles.guideEnd[k], tolerance), t)) {
            addHit(t, handles.lineFlags[k] | handles.endFlags[2 * k + 1]);
            gripHit = true;
        }
    }
    if (gripHit)
        return;
    // Reached only if no grip was hit, since the grips lie on these lines and would otherwise
    // always compete with them.
    for (int k = 0; k < 2; ++k) {
        float u = 0.0f;
        if (ray.IntersectCylinder(handles.extensionStart[k], handles.extensionEnd[k], tolerance, t, u, true))
            addHit(t, handles.lineFlags[k]);
    }
}

void ISlicingAvatarBehavior::Drag(int32_t planeIndex, const Tools::Vector2D<float>& point,
                                  const GL::ViewingState& viewing)
{
    Tools::Frame3D<float> frame;
    Point3D<float> spacing;
    if (!GetAvatarFrame(frame, spacing))
        return;
    Workflow::SelectionContext* owner = GetOwner();
    if (owner == nullptr || GetActiveVolume() == nullptr)
        return;
    const int32_t item = owner->GetFocusSelection(SelectionSet_ISlicingAvatarBehavior::SelectedPlane());
    if (item == -1)
        return;
    const Point3D<float> before = frame.origin;
    Tools::Ray3D<float> ray;
    viewing.GetPickRay(point, ray);
    const Point3D<float> normal = planeIndex == 1 ? frame.yAxis : planeIndex == 2 ? frame.xAxis : frame.zAxis;
    // A ray parallel to the view plane gives no mouse point, also when it runs within the plane.
    float t = 0.0f;
    if (Math::IsZero(ray.direction.Dot(normal), Math::ToleranceScale<float>()) ||
        !ray.IntersectPlane(Tools::Ray3D<float>(frame.origin, normal), t))
        return;
    const Point3D<float> mouse = ray.GetPoint(t);

    if ((item & 0x1F8) != 0) {
        // Only the turned frame is the avatar's own; the move below goes through the selections, which may ask
        // the volume and the owner, so no lock of the avatar is held there.
        Tools::MutexLock lock(&GetMutex(), "ISlicingAvatarBehavior::Drag");
        // Each step starts again from the unturned frame, and GripTurn measures the whole angle
        // from it, so steps do not add up. If no angle is found, the drag frame is simply the
        // avatar's present frame.
        m_dragFrame = frame;
        float angle = 0.0f;
        if (!GripTurn(planeIndex, item, frame, mouse, angle))
            return;
        // All three axes turn by the same angle about the view's normal, which keeps the angles
        // between them.
        Math::RotateAboutAxis(normal, angle, m_dragFrame.xAxis);
        Math::RotateAboutAxis(normal, angle, m_dragFrame.yAxis);
        Math::RotateAboutAxis(normal, angle, m_dragFrame.zAxis);
        return;
    }
    Point3D<float> d = frame.ToLocalPoint(mouse);
    // Moving a plane shifts the avatar along that plane's normal. In the XY view item 4 (ZY) keeps
    // only x, so a mouse at local (3, 5, 0) moves it by (3, 0, 0), while item 7 keeps both.
    const bool keepX = (planeIndex == 0 || planeIndex == 1) && (item & 4) != 0;
    const bool keepY = (planeIndex == 0 || planeIndex == 2) && (item & 2) != 0;
    const bool keepZ = (planeIndex == 1 || planeIndex == 2) && (item & 1) != 0;
    d.Set(keepX ? d.x : 0.0f, keepY ? d.y : 0.0f, keepZ ? d.z : 0.0f);
    const Point3D<float> moved = frame.origin + frame.ToWorldVector(d.x, d.y, d.z);
    if (!IsValidDragPoint(moved) || Point3D<float>::IsEqual(moved, before))
        return;
    SetAvatarPoint(moved);
}

void ISlicingAvatarBehavior::Hover(int32_t, const Tools::Vector2D<float>&, const GL::ViewingState&) {}

// Accepts every point, so Drag drops a move only when the point has not changed.
bool ISlicingAvatarBehavior::IsValidDragPoint(const Point3D<float>&)
{
    return true;
}

bool ISlicingAvatarBehavior::AttachToSliceWindow(UI::IWindow* window, int32_t planeIndex)
{
    if (window == nullptr || planeIndex < 0 || planeIndex >= 3)
        return false;
    window->AddBehavior(m_windowBehaviors[size_t(planeIndex)]);
    return true;
}

// Clears the hover item, which the drawing highlights, and the focus item, which the drag steps
// read.
void ISlicingAvatarBehavior::SlicingBehavior::OnMouseLeave(const UI::MouseEvent& event, bool&)
{
    Workflow::SelectionContext* workflow = GetWindowWorkflow(event.window);
    if (workflow == nullptr)
        return;
    workflow->UnSelectAllHover(SelectionSet_ISlicingAvatarBehavior::SelectedPlane()).IsTrue();
    workflow->UnSelectAllFocus(SelectionSet_ISlicingAvatarBehavior::SelectedPlane()).IsTrue();
}

bool ISlicingAvatarBehavior::WindowBehavior2D::WantsHoverMoves(UI::IWindow*)
{
    return true;
}

// Moves one slice per event, whatever the size of the delta. The set carries no caller tag of the
// avatar, so OnChange does not skip the new slice as the avatar's own selection.
void ISlicingAvatarBehavior::WindowBehavior2D::OnMouseWheel(const UI::MouseWheelEvent& event, bool&)
{
    Workflow::SelectionContext* workflow = GetWindowWorkflow(event.window);
    if (workflow == nullptr || (event.flags & 0xF) != 0)
        return;
    const Type::SelectionSet& set = WheelSet(m_planeIndex);
    int lo = -1;
    int hi = -1;
    if (!workflow->GetSelectionSetRange(set, lo, hi).IsTrue())
        return;
    int current = workflow->GetSelection(set);
    if (current == -1)
        return;
    current += event.delta < 0 ? -1 : 1;
    // At either end of the range the step is dropped rather than wrapped: with 0 to 19, going up
    // from 19 changes nothing.
    if (current >= lo && current <= hi)
        workflow->Select(set, current, false).IsTrue();
}

void ISlicingAvatarBehavior::WindowBehavior2D::OnMouseMove(const UI::MouseEvent& event, bool& redraw)
{
    if (GetWindowWorkflow(event.window) == nullptr || dynamic_cast<UI::IGLWindow*>(event.window) == nullptr)
        return;
    GL::ViewingState viewing;
    viewing.Update();
    const Tools::Vector2D<float> point(float(event.position.x),
                                       float(viewing.GetViewportHeight() - event.position.y));
    if (m_slicingAvatar != nullptr) {
        if (IsDragging(event.window))
            m_slicingAvatar->Drag(m_planeIndex, point, viewing);
        else
            m_slicingAvatar->Hover(m_planeIndex, point, viewing);
    }
    // Asked for on every move, so that the highlight and the ghost can follow the mouse.
    redraw = true;
}

// Fills the drag frame with the current frame first, so that a grip released before any move hands
// back the present frame and not one from an earlier drag. False refuses the drag.
bool ISlicingAvatarBehavior::WindowBehavior2D::OnStartDrag(const UI::MouseEvent& event, bool&)
{
    if (m_slicingAvatar != nullptr) {
        Point3D<float> spacing;
        if (!m_slicingAvatar->GetAvatarFrame(m_slicingAvatar->m_dragFrame, spacing))
            return false;
    }
    if (Workflow::SelectionContext* workflow = GetWindowWorkflow(event.window))
        workflow->SelectHoverItems(SelectionSet_ISlicingAvatarBehavior::SelectedPlane(), true).IsTrue();
    return true;
}

void ISlicingAvatarBehavior::WindowBehavior2D::OnEndDrag(const UI::MouseEvent& event, bool&)
{
    Workflow::SelectionContext* workflow = GetWindowWorkflow(event.window);
    if (workflow == nullptr || m_slicingAvatar == nullptr)
        return;
    const int32_t item = workflow->GetFocusSelection(SelectionSet_ISlicingAvatarBehavior::SelectedPlane());
    // Only a grip drag has something left to apply, as Drag has already carried out a move. The
    // test for -1 comes first because -1 contains the grip bits.
    if (item != -1 && (item & 0x1F8) != 0)
        m_slicingAvatar->SetAvatarFrame(m_slicingAvatar->m_dragFrame);
}

void ISlicingAvatarBehavior::WindowBehavior2D::OnPickScene(UI::IWindow* window, const Tools::Vector2D<int>& position,
                                                           UI::PickResults& results)
{
    // A window of another kind becomes null in the cast; Pick still registers the plane selection
    // in the results and then returns.
    if (m_slicingAvatar != nullptr && m_slicingAvatar->IsVisible())
        m_slicingAvatar->Pick(dynamic_cast<UI::IGLWindow*>(window), m_planeIndex, position, results);
}

}  // namespace Tessarin::Medical
