/*
 * Keeps a crop box as six selection sets, one per face, and lets the user see it and drag its
 * faces in slice windows. Bounds are voxel indices; CropBounds turns them into region coordinates,
 * which clipping, drawing and picking share. Pick reports the face near the mouse as an item of
 * the crop line set, and Drag later moves the face that is that set's hover item, so the two meet
 * through the selection context and not through a member. Drawing a slice view also stores the
 * rendering parameters from which Pick takes its tolerance. The three slice behaviours forward
 * window events with their plane number.
 */
#include <GL/glew.h>

#include "Medical/Viewing/CroppingBehavior.h"

#include "GL/GLLines.h"
#include "GL/PushAttribGuard.h"
#include "GL/Texture3D.h"
#include "GL/ViewingState.h"
#include "Tools/Templates.h"
#include "Tools/Tolerance.h"
#include "GLUI/IGL/IGLWindow.h"
#include "UI/PickResults.h"
#include "Workflow/SelectionContext.h"

#include <cmath>
#include <vector>

namespace Tessarin::Medical {

namespace {

using Tools::Box3D;
using Tools::Point3D;
using CropColor = Tools::ColorRgba<float>;

namespace Crop = ::SelectionSet_CroppingBehavior;

// In face order: XMin, XMax, YMin, YMax, ZMin, ZMax. Face f lies on axis f / 2, its low side for even f.
const Type::SelectionSet kCropFaceSets[6] = {Crop::CropXMin(), Crop::CropXMax(), Crop::CropYMin(),
                                             Crop::CropYMax(), Crop::CropZMin(), Crop::CropZMax()};

// All sixteen bits set give an unbroken line, used for the handles; the other lines take the
// stipple of the style.
constexpr uint16_t kCropSolidStipple = 0xFFFF;

float CropAxisOf(const Point3D<float>& p, int axis)
{
    return axis == 0 ? p.x : axis == 1 ? p.y : p.z;
}

void SetCropAxis(Point3D<float>& p, int axis, float value)
{
    (axis == 0 ? p.x : axis == 1 ? p.y : p.z) = value;
}

// The six bounds and the range sizes n of the three axes (those of the minimum sets), as read from the owner.
struct CropBounds {
    // Voxel indices in face order; -1 means that nothing is selected in that set.
    int bound[6] = {-1, -1, -1, -1, -1, -1};
    // The upper end of the range minus the lower one, not the number of voxels: a range of 0 to
    // 100 gives 100, so the highest index lands exactly on the far side of the region.
    int count[3] = {0, 0, 0};

    explicit CropBounds(Workflow::SelectionContext& owner)
    {
        for (int f = 0; f < 6; ++f)
            bound[f] = owner.GetSelection(kCropFaceSets[f]);
        for (int a = 0; a < 3; ++a) {
            // Both ends start at 0, so a range query that leaves them alone gives a count of 0 and
            // HasEveryAxis turns the volume down.
            int low = 0;
            int high = 0;
            owner.GetSelectionSetRange(kCropFaceSets[2 * a], low, high).IsTrue();
            count[a] = Tools::Max(0, high - low);
        }
    }

    // Must hold before Coordinate is called, which divides by the count of the face's axis.
    bool HasEveryAxis() const { return count[0] != 0 && count[1] != 0 && count[2] != 0; }

    // Where the face lies in the region.
    float Coordinate(const Box3D<float>& region, int face) const
    {
        // With a region from -50 of size 200 and a count of 100, a bound of 25 lies at -50 + 200 *
        // 25 / 100 = 0. The product is formed in float, so there is no integer division to lose
        // the fraction.
        const int a = face / 2;
        return CropAxisOf(region.position, a) + CropAxisOf(region.size, a) * float(bound[face]) / float(count[a]);
    }
};

// A region of no extent along some axis maps every voxel there onto one position.
bool HasCropExtent(const Box3D<float>& region)
{
    // Drag divides by these sizes to find a voxel, so a flat region has to be refused before that.
    const float scale = Math::ToleranceScale<float>();
    return !Math::IsZero(region.size.x, scale) && !Math::IsZero(region.size.y, scale) &&
           !Math::IsZero(region.size.z, scale);
}

// The normal of the plane's slice in the avatar frame: Z for the XY plane (and any other value), Y, X.
const Point3D<float>& CropSliceNormal(const Tools::Frame3D<float>& frame, int32_t plane)
{
    // The result refers into the frame passed in and is valid only as long as that frame.
    return plane == 1 ? frame.yAxis : plane == 2 ? frame.xAxis : frame.zAxis;
}

// Where the ray meets the plane's slice through the avatar frame's origin; false when it runs along the slice,
// also when it runs within it.
bool CropSlicePoint(const Tools::Ray3D<float>& ray, const Tools::Frame3D<float>& frame, int32_t plane,
                    Point3D<float>& point)
{
    const Point3D<float>& normal = CropSliceNormal(frame, plane);
    float t = 0.0f;
    // The parallel case is tested first because there the ray has no single meeting point with the
    // plane; point is left unchanged on false.
    if (Math::IsZero(ray.direction.Dot(normal), Math::ToleranceScale<float>()) ||
        !ray.IntersectPlane(Tools::Ray3D<float>(frame.origin, normal), t))
        return false;
    point = ray.GetPoint(t);
    return true;
}

// The crop set of that name, or null.
const Type::SelectionSet* FindCropSet(const Type::BaseID& set)
{
    // Static, so that the returned pointer stays valid after the call, as those into kCropFaceSets
    // do.
    static const Type::SelectionSet line = Crop::CropLine();
    if (set == line)
        return &line;
    for (const Type::SelectionSet& face : kCropFaceSets) {
        if (set == face)
            return &face;
    }
    return nullptr;
}

// A button down and no key held.
bool IsCropDragEvent(const UI::MouseEvent& event)
{
    return (event.flags & UI::kButtonFlags) != 0 && (event.flags & 0x0F) == 0;
}

float CropLineWidth(const ISlicingAvatarBehavior::FrameStyle& style)
{
    // The painter gets this width plus 2 as well, so a style width of 10 is drawn with 4 and 6.
    return Tools::Clamp(style.lineWidth, 1.0f, 4.0f);
}

CropColor HalfAlpha(CropColor color)
{
    // Works on its own copy; the colour in the caller's style keeps its alpha.
    color.alpha *= 0.5f;
    return color;
}

Point3D<float> CropDirection(const Point3D<float>& from, const Point3D<float>& to)
{
    // Unit length matters: the callers multiply the result by distances in region units to place
    // handles and guides.
    Point3D<float> u = to - from;
    u.Normalize();
    return u;
}

// The region grown on every side by its mean edge times the scale.
Box3D<float> CropGuideRegion(const Box3D<float>& region, float scale)
{
    Box3D<float> grown = region;
    // A cube with edge 100 and a scale of 0.5 gives t = 50, which moves each side out by 50. A
    // negative scale moves the sides inwards.
    const float t = (region.GetWidth() + region.GetHeight() + region.GetDepth()) / 3.0f * scale;
    grown.Inflate(t, t, t);
    return grown;
}

// The crop drawing through the GL helpers.
ISlicingAvatarBehavior::FramePainter g_cropGLPainter;

}  // namespace

CroppingBehavior::CroppingBehavior()
{
    // The slice behaviours call back into this object and are its members, so it has to stay at
    // its address while a window uses them.
    for (int32_t plane = 0; plane < 3; ++plane)
        m_sliceBehaviors[size_t(plane)].Bind(this, plane);
}

Type::BaseID& CroppingBehavior::GetClassID(Type::BaseID& out)
{
    out = ClassID_CroppingBehavior();
    return out;
}

bool CroppingBehavior::Initialize()
{
    Workflow::SelectionContext* owner = GetOwner();
    if (owner == nullptr)
        return false;
    // Sets are created in face order with nothing selected (-1); the first failure ends the setup
    // and leaves the later sets uncreated. Their ranges come later, from SetVolumeDimensions.
    for (const Type::SelectionSet& set : kCropFaceSets) {
        if (!owner->CreateSelectionSet(set, true, -1, true, true).IsTrue())
            return false;
    }
    return owner->CreateSelectionSet(Crop::CropLine(), true, -1, true, true).IsTrue();
}

void CroppingBehavior::AppendCropItems(std::set<Type::BaseID>& ids)
{
    for (const Type::SelectionSet& set : kCropFaceSets)
        ids.insert(set);
    ids.insert(Crop::CropLine());
}

void CroppingBehavior::SetVolumeDimensions(int32_t nx, int32_t ny, int32_t nz)
{
    Workflow::SelectionContext* owner = GetOwner();
    if (owner == nullptr)
        return;
    // The last valid index per axis: 101 voxels give 100, while one voxel or none gives 0, which
    // marks the axis as one that cannot be cropped.
    const int32_t last[3] = {Tools::Max(nx - 1, 0), Tools::Max(ny - 1, 0), Tools::Max(nz - 1, 0)};
    // The minimum sets (side 0), then the maximum sets (side 1): each read before its range changes.
    for (int side = 0; side < 2; ++side) {
        int old[3];
        for (int a = 0; a < 3; ++a)
            old[a] = owner->GetSelection(kCropFaceSets[2 * a + side]);
        for (int a = 0; a < 3; ++a)
            owner->SetSelectionSetRange(kCropFaceSets[2 * a + side], 0, last[a]).IsTrue();
        for (int a = 0; a < 3; ++a) {
            // Only a missing bound or one beyond the new end is set anew, so a crop survives a
            // change of volume where it still fits. When the last index drops from 100 to 50, a
            // maximum of 100 becomes 50, while one of 30 is not reselected.
            if (last[a] > 0 && (old[a] == -1 || old[a] > last[a]))
                owner->Select(kCropFaceSets[2 * a + side], side == 0 ? 0 : last[a], true).IsTrue();
        }
    }
    // An axis of a single voxel has no room between two bounds, so both its sets are emptied. Its
    // range of 0 to 0 then makes GetCropBox return false for the whole volume.
    for (int a = 0; a < 3; ++a) {
        if (last[a] != 0)
            continue;
        owner->UnSelectAll(kCropFaceSets[2 * a], true, true).IsTrue();
        owner->UnSelectAll(kCropFaceSets[2 * a + 1], true, true).IsTrue();
    }
}

bool CroppingBehavior::GetCropBox(const Box3D<float>& region, Box3D<float>& out)
{
    Workflow::SelectionContext* owner = GetOwner();
    if (owner == nullptr)
        return false;
    // From here on a false return leaves a default box in out; without an owner, out is not
    // touched.
    out = Box3D<float>();
    const CropBounds bounds(*owner);
    if (!bounds.HasEveryAxis())
        return false;
    Point3D<float> low;
    Point3D<float> high;
    for (int a = 0; a < 3; ++a) {
        SetCropAxis(low, a, bounds.Coordinate(region, 2 * a));
        SetCropAxis(high, a, bounds.Coordinate(region, 2 * a + 1));
    }
    // The box is stored as position and size, hence the difference. A maximum below its minimum
    // would give a negative size.
    out = Box3D<float>(low, high - low);
    return true;
}

void CroppingBehavior::GetRegion(UI::IGLWindow* window, Box3D<float>& out)
{
    // Without a window the caller's box stays as it was.
    if (window != nullptr)
        window->GetRegion(out);
}

void CroppingBehavior::EnableClipPlanes(UI::IGLWindow* window, int32_t, int32_t)
{
    if (GetOwner() == nullptr)
        return;
    Box3D<float> region;
    GetRegion(window, region);
    Box3D<float> crop;
    // With an axis that has no range, no plane is enabled and the volume is drawn whole.
    if (!GetCropBox(region, crop))
        return;
    const Point3D<float> low = crop.GetPosition();
    const Point3D<float> high(crop.GetMaxX(), crop.GetMaxY(), crop.GetMaxZ());
    for (int plane = 0; plane < 6; ++plane) {
        const int a = plane / 2;
        // OpenGL keeps the points where the plane equation is not negative. The normal therefore
        // points into the box: +1 on a low side, -1 on a high side.
        const float sign = plane % 2 == 0 ? 1.0f : -1.0f;
        Point3D<float> normal;
        SetCropAxis(normal, a, sign);
        // Just the coordinate on axis a counts, since the normal is zero along the other two; the
        // centre merely fills them.
        Point3D<float> point = region.GetCenter();
        SetCropAxis(point, a, CropAxisOf(plane % 2 == 0 ? low : high, a));
        // For a high X side at 30 this gives (-1, 0, 0, 30), which keeps x up to 30.
        const double equation[4] = {normal.x, normal.y, normal.z, -double(normal.Dot(point))};
        glEnable(GLenum(GL_CLIP_PLANE0 + plane));
        // OpenGL transforms the equation by the modelview matrix current at this call, so that
        // matrix must already map region coordinates. The planes are still enabled on return.
        glClipPlane(GLenum(GL_CLIP_PLANE0 + plane), equation);
    }
}

ISlicingAvatarBehavior::FramePainter& CroppingBehavior::GetFramePainter()
{
    // A painter that has been set takes the place of the shared GL one for both the slice and the
    // 3D drawing.
    return m_framePainter != nullptr ? *m_framePainter : g_cropGLPainter;
}

void CroppingBehavior::SetHandleScale(float scale)
{
    m_handleScale = Tools::Clamp(scale, -1.0f, 2.0f);
}

void CroppingBehavior::DrawInSliceView(UI::IGLWindow* window, int32_t plane,
                                       const ISlicingAvatarBehavior::FrameStyle& style)
{
    Workflow::SelectionContext* owner = GetOwner();
    if (owner == nullptr || window == nullptr)
        return;
    Box3D<float> region;
    GetRegion(window, region);
    GL::PushAttribGuard attributes(0xFFFFF);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    Box3D<float> crop;
    if (!GetCropBox(region, crop))
        return;
    const Point3D<float> low = crop.GetPosition();
    const Point3D<float> high(crop.GetMaxX(), crop.GetMaxY(), crop.GetMaxZ());
    const Box3D<float> guides = CropGuideRegion(region, m_handleScale);
    const float reach = Tools::Max(guides.GetWidth(), guides.GetHeight(), guides.GetDepth());
    // Handle length and gap follow the longest guide edge: a reach of 200 gives handles 10 long
    // that start 1.5 beyond the corner.
    const float s0 = 0.05f * reach;
    const float s1 = 0.15f * s0;

    GL::SlicePolygon polygon;
    // Without a slicing avatar the polygon stays empty: no line is drawn, but the rendering
    // parameters are still stored at the end.
    if (GL::ISliceAvatar3D* avatar = GetSlicingAvatar(window)) {
        GL::Texture3D::SliceAvatarParams params;
        params.planeKind = plane;
        params.avatar = avatar;
        const Point3D<int> nominal(10, 10, 10);
        GL::Texture3D::ComputeSlicePolygon(params, crop, nominal, nominal, polygon).IsTrue();
    }

    // Each polygon edge goes to the first crop face both its ends lie on; a later edge on the same face replaces
    // the segment and lists the face again.
    std::vector<int> faces;
    faces.reserve(6);
    // Indexed by face; only the entries whose face is listed in faces hold a segment.
    Point3D<float> segments[6][2];
    const size_t n = polygon.size();
    for (size_t i = 0; n >= 2 && i < n; ++i) {
        const Point3D<float>& p = polygon[i].origin;
        // The modulo closes the outline: with four corners the last edge runs from corner 3 back
        // to corner 0.
        const Point3D<float>& q = polygon[(i + 1) % n].origin;
        for (int f = 0; f < 6; ++f) {
            const float at = CropAxisOf(f % 2 == 0 ? low : high, f / 2);
            const float scale = Math::ToleranceScale<float>();
            // Both ends must lie on the face, because a single corner also touches the
            // neighbouring face.
            if (Math::IsZero(CropAxisOf(p, f / 2) - at, scale) && Math::IsZero(CropAxisOf(q, f / 2) - at, scale)) {
                faces.push_back(f);
                segments[f][0] = p;
                segments[f][1] = q;
                break;
            }
        }
    }

    ISlicingAvatarBehavior::FramePainter& painter = GetFramePainter();
    const float w = CropLineWidth(style);
    // Items of the crop line set are face numbers, so the hover item can be compared with f
    // directly.
    const int hovered = owner->GetHoverSelection(Crop::CropLine());
    const CropColor outline = style.outlineColor;
    const CropColor guideOutline = HalfAlpha(outline);
    for (const int f : faces) {
        const Point3D<float>& p = segments[f][0];
        const Point3D<float>& q = segments[f][1];
        const CropColor& color = f == hovered ? style.highlightColor : style.normalColor;
        const CropColor guide = HalfAlpha(f == hovered ? style.highlightColor : CropColor(0.5f, 0.5f, 0.5f, 1.0f));
        // Points from q to p, so +u leads outwards at p and -u leads outwards at q.
        const Point3D<float> u = CropDirection(q, p);
        painter.Line(p, q, outline, color, w + 2, w, style.stipplePattern);
        // Beyond each corner come a gap of s1, a solid handle of length s0 and then a
        // half-transparent guide. With a reach of 200 the handle covers 1.5 to 11.5 and the guide
        // goes on to 200.
        painter.Line(p + u * (s0 + s1), p + u * s1, color, color, w + 2, w, kCropSolidStipple);
        painter.Line(q - u * s1, q - u * (s0 + s1), color, color, w + 2, w, kCropSolidStipple);
        painter.Line(p + u * reach, p + u * (s0 + s1), guideOutline, guide, w + 2, w, style.stipplePattern);
        painter.Line(q - u * (s0 + s1), q - u * reach, guideOutline, guide, w + 2, w, style.stipplePattern);
    }
    // Pick scales its pixel tolerance with these parameters, so it follows the last completed draw
    // of this view. The early returns above leave the older ones in place.
    if (plane >= 0 && plane <= 2)
        window->GetRenderingCompanion().GetRenderingParams(m_renderingParams[size_t(plane)]);
}

void CroppingBehavior::DrawIn3DView(UI::IGLWindow* window, const ISlicingAvatarBehavior::FrameStyle& style)
{
    Workflow::SelectionContext* owner = GetOwner();
    if (owner == nullptr || window == nullptr)
        return;
    const int face = owner->GetHoverSelection(Crop::CropLine());
    // The 3D view shows a rectangle only while the crop line has a focus item and a hover item;
    // the hover item names the face.
    if (owner->GetFocusSelection(Crop::CropLine()) == -1 || face == -1)
        return;
    Box3D<float> region;
    GetRegion(window, region);
    GL::PushAttribGuard attributes(0xFFFFF);
    glDisable(GL_LIGHTING);
    Box3D<float> crop;
    if (!GetCropBox(region, crop))
        return;
    const Box3D<float> guides = CropGuideRegion(region, m_handleScale);
    const Point3D<float> low = crop.GetPosition();
    const Point3D<float> high(crop.GetMaxX(), crop.GetMaxY(), crop.GetMaxZ());
    // A hover item outside 0 to 5 falls back to the low X face, which keeps the axis index valid.
    const int a = face >= 0 && face <= 5 ? face / 2 : 0;
    const float c = CropAxisOf(face >= 0 && face <= 5 && face % 2 == 1 ? high : low, a);
    // The rectangle's edges run along the face's other two axes: two along the first at the low and high end of
    // the second, two along the second at the low and high end of the first (a face across X lists Z first).
    const int along[2] = {a == 0 ? 2 : 0, a == 1 ? 2 : 1};
    const float w = CropLineWidth(style);
    const float reach = Tools::Max(guides.GetWidth(), guides.GetHeight(), guides.GetDepth());
    const float s0 = 0.05f * reach;
    const float s1 = 0.0075f * reach;
    const CropColor guide(0.5f, 0.5f, 0.5f, 0.5f);
    const Point3D<float> guideLow = guides.GetPosition();
    const Point3D<float> guideHigh(guides.GetMaxX(), guides.GetMaxY(), guides.GetMaxZ());
    ISlicingAvatarBehavior::FramePainter& painter = GetFramePainter();
    for (int k = 0; k < 4; ++k) {
        // For a Z face along is {0, 1}: k = 0 and 1 run along X at low and high Y, k = 2 and 3 run
        // along Y at low and high X.
        const int axis = along[k / 2];
        const int across = along[1 - k / 2];
        Point3D<float> start;
        SetCropAxis(start, a, c);
        SetCropAxis(start, axis, CropAxisOf(low, axis));
        SetCropAxis(start, across, CropAxisOf(k % 2 == 0 ? low : high, across));
        Point3D<float> end = start;
        SetCropAxis(end, axis, CropAxisOf(high, axis));
        Point3D<float> guideStart = start;
        // The guide ends differ from the edge ends in this one coordinate, so guide and edge lie
        // on the same line.
        SetCropAxis(guideStart, axis, CropAxisOf(guideLow, axis));
        Point3D<float> guideEnd = end;
        SetCropAxis(guideEnd, axis, CropAxisOf(guideHigh, axis));
        // Leads from start to end, so handles are added after end and subtracted before start,
        // unlike in the slice view, where the direction runs towards the first point.
        const Point3D<float> u = CropDirection(start, end);
        const CropColor& color = style.normalColor;
        painter.Line(start, end, style.outlineColor, color, w, w, style.stipplePattern);
        painter.Line(end + u * s1, end + u * (s0 + s1), color, color, w + 2, w, kCropSolidStipple);
        painter.Line(start - u * s1, start - u * (s0 + s1), color, color, w + 2, w, kCropSolidStipple);
        painter.Line(end + u * (s0 + s1), guideEnd, style.outlineColor, guide, w + 2, w, style.stipplePattern);
        painter.Line(start - u * (s0 + s1), guideStart, style.outlineColor, guide, w + 2, w, style.stipplePattern);
    }
}

bool CroppingBehavior::AttachToSliceWindow(UI::IWindow* window, int32_t plane)
{
    if (window == nullptr || plane < 0 || plane > 2)
        return false;
    // The window receives the address of a member of this object, so this object has to exist for
    // as long as the window uses it.
    window->AddBehavior(&m_sliceBehaviors[size_t(plane)]);
    return true;
}

GL::ISliceAvatar3D* CroppingBehavior::GetSlicingAvatar(UI::IWindow* window)
{
    // The avatar is looked up in the workflow of the window, not in the owner that holds the crop
    // sets. The single slicing behaviour is preferred over the multi-slicing one.
    Workflow::SelectionContext* workflow = GetWindowWorkflow(window);
    if (workflow == nullptr)
        return nullptr;
    if (auto* avatar = dynamic_cast<GL::ISliceAvatar3D*>(workflow->GetBehavior(ClassID_ISlicingAvatarBehavior())))
        return avatar;
    return dynamic_cast<GL::ISliceAvatar3D*>(workflow->GetBehavior(ClassID_MultiSlicingBehavior()));
}

void CroppingBehavior::ReadViewingState(GL::ViewingState& viewing)
{
    viewing.Update();
}

void CroppingBehavior::Pick(UI::IGLWindow* window, int32_t plane, const Tools::Vector2D<int>& position,
                            UI::PickResults& results)
{
    // The pick speaks for the crop line whatever it finds.
    results.InsertByFlags(Crop::CropLine(), 15);
    Workflow::SelectionContext* owner = GetOwner();
    if (window == nullptr || GetWindowWorkflow(window) == nullptr || owner == nullptr)
        return;
    const int32_t view = PlaneOrFirst(plane);
    // Five screen pixels in region units, so the grab distance looks the same at different zoom
    // levels.
    const float tolerance = m_renderingParams[size_t(view)].ScalePixels(5);
    GL::ViewingState viewing;
    ReadViewingState(viewing);
    Tools::Ray3D<float> ray;
    // Mouse positions count from the top and the viewport from the bottom: y = 100 in a height of
    // 600 becomes 500.
    GL::GetPickRay(viewing, position.x, viewing.GetViewportHeight() - position.y, ray);
    GL::ISliceAvatar3D* avatar = GetSlicingAvatar(window);
    Tools::Frame3D<float> frame;
    Point3D<float> spacing;
    if (avatar == nullptr || !avatar->GetAvatarFrame(frame, spacing))
        return;
    Point3D<float> mouse;
    if (!CropSlicePoint(ray, frame, plane, mouse))
        return;
    const CropBounds bounds(*owner);
    if (!bounds.HasEveryAxis())
        return;
    Box3D<float> region;
    GetRegion(window, region);
    if (!HasCropExtent(region))
        return;
    int chosen = -1;
    float nearest = 0.0f;
    for (int f = 0; f < 6; ++f) {
        // Distance is measured along the face's own axis alone, so a point beyond the corners but
        // in line with an edge hits too. This is what makes the handles and guides outside the box
        // usable.
        const float d = std::fabs(bounds.Coordinate(region, f) - CropAxisOf(mouse, f / 2));
        // The strict comparison lets the lower face number win a tie, so the minimum face is taken
        // when both faces of an axis are equally near.
        if (d <= tolerance && (chosen == -1 || d < nearest)) {
            chosen = f;
            nearest = d;
        }
    }
    if (chosen == -1)
        return;
    UI::PickInfo hit(false);
    hit.group = 0;
    hit.subgroup = 1;
    hit.point = mouse;
    hit.distance = (mouse - ray.origin).Length();
    // The chosen face number becomes the item of the crop line set, the same set whose hover item
    // Drag reads.
    hit.selection.emplace_back(Crop::CropLine(), chosen, 9);
    hit.eventMask = 13;
    // Naming the slice behaviour of this view ties the hit to its plane number, which that object
    // passes on with the events it forwards.
    hit.behavior = &m_sliceBehaviors[size_t(view)];
    results.GetHits().push_back(hit);
}

void CroppingBehavior::Drag(const Box3D<float>& region, int32_t plane, const Tools::Vector2D<float>& position,
                            const GL::ViewingState& viewing, GL::ISliceAvatar3D* avatar)
{
    Workflow::SelectionContext* owner = GetOwner();
    Tools::Frame3D<float> frame;
    Point3D<float> spacing;
    if (owner == nullptr || avatar == nullptr || !avatar->GetAvatarFrame(frame, spacing))
        return;
    const CropBounds bounds(*owner);
    if (!bounds.HasEveryAxis() || !HasCropExtent(region))
        return;
    Tools::Ray3D<float> ray;
    viewing.GetPickRay(position, ray);
    Point3D<float> mouse;
    if (!CropSlicePoint(ray, frame, plane, mouse))
        return;
    // The voxel under the mouse, clamped in float so that a far point cannot overflow the index.
    int voxel[3];
    for (int a = 0; a < 3; ++a) {
        const float n = float(bounds.count[a]);
        // With a count of 100 and a region from 0 of size 200, a mouse at 51 gives 25.5 and so
        // voxel 25. Positions before the region become 0 and those past its end become the count.
        const float v = std::trunc(n * (CropAxisOf(mouse, a) - CropAxisOf(region.position, a)) /
                                   CropAxisOf(region.size, a));
        voxel[a] = v >= 0.0f ? int(Tools::Min(v, n)) : 0;
    }
    // The face comes from the hover item and is not searched again, so the mouse may run far ahead
    // of the line without losing it or catching another.
    const int face = owner->GetHoverSelection(Crop::CropLine());
    if (face < 0 || face > 5)
        return;
    const int a = face / 2;
    // Flipping the lowest bit swaps the two faces of an axis: 2 (YMin) and 3 (YMax) are each
    // other's opposite.
    const int opposite = bounds.bound[face ^ 1];
    // The face stops one voxel short of its opposite: with a maximum of 40, a minimum dragged to
    // 45 becomes 39.
    int value = voxel[a];
    // Without the opposite bound the axis's range is the only limit, which the voxel already keeps.
    if (opposite != -1)
        value = face % 2 == 0 ? Tools::Min(value, opposite - 1) : Tools::Max(value, opposite + 1);
    owner->Select(kCropFaceSets[face], value, true).IsTrue();
}

void CroppingBehavior::OnMouseMove(const UI::MouseEvent& event, bool& handled, int32_t plane)
{
    auto* window = dynamic_cast<UI::IGLWindow*>(event.window);
    if (!IsCropDragEvent(event) || window == nullptr)
        return;
    GL::ViewingState viewing;
    ReadViewingState(viewing);
    // Needs the viewport height, so the viewing state has to be read first. The flip of y matches
    // the one in Pick.
    const Tools::Vector2D<float> position(float(event.position.x),
                                          float(viewing.GetViewportHeight() - event.position.y));
    Box3D<float> region;
    GetRegion(window, region);
    Drag(region, plane, position, viewing, GetSlicingAvatar(window));
    // Set even when Drag changed nothing, for example because no face is hovered: a move with a
    // button down counts as used here.
    handled = true;
}

bool CroppingBehavior::GetSelectionState(const Type::BaseID& set, int item, bool& selected, int32_t)
{
    Workflow::SelectionContext* owner = GetOwner();
    const Type::SelectionSet* crop = FindCropSet(set);
    // For a set that is not one of the crop sets the answer is false and selected is left alone.
    if (owner == nullptr || crop == nullptr)
        return false;
    selected = owner->IsSelected(*crop, item).IsTrue();
    return true;
}

bool CroppingBehavior::OnStartDrag(const UI::MouseEvent& event, bool&, int32_t)
{
    // No start position is kept, because Drag works from the absolute mouse position; for the same
    // reason OnEndDrag has nothing to finish.
    return IsCropDragEvent(event);
}

void CroppingBehavior::OnEndDrag(const UI::MouseEvent&, bool&, int32_t) {}

void CroppingBehavior::SliceBehavior::OnMouseMove(const UI::MouseEvent& event, bool& handled)
{
    if (m_owner != nullptr)
        m_owner->OnMouseMove(event, handled, m_plane);
}

bool CroppingBehavior::SliceBehavior::OnStartDrag(const UI::MouseEvent& event, bool& redraw)
{
    return m_owner != nullptr && m_owner->OnStartDrag(event, redraw, m_plane);
}

void CroppingBehavior::SliceBehavior::OnEndDrag(const UI::MouseEvent& event, bool& redraw)
{
    if (m_owner != nullptr)
        m_owner->OnEndDrag(event, redraw, m_plane);
}

void CroppingBehavior::SliceBehavior::OnPickScene(UI::IWindow* window, const Tools::Vector2D<int>& position,
                                                  UI::PickResults& results)
{
    // A window that is not a GL window arrives in Pick as null; Pick then still inserts the crop
    // line but adds no hit.
    if (m_owner != nullptr)
        m_owner->Pick(dynamic_cast<UI::IGLWindow*>(window), m_plane, position, results);
}

bool CroppingBehavior::SliceBehavior::GetSelectionState(const Type::BaseID& set, int item, bool& selected)
{
    return m_owner != nullptr && m_owner->GetSelectionState(set, item, selected, m_plane);
}

}  // namespace Tessarin::Medical
