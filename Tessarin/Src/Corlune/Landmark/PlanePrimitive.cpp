/*
 * Fits a plane to the 3-D landmarks of its marks and shows it as faint rings, with a filled disk
 * inside them when selected. Update3D computes the frame and bounds, which rendering and saving
 * then use. Both values are guarded by m_derivedMutex, which is held just long enough to copy them
 * in or out, never during the fit, the drawing or file access.
 */
#include <GL/glew.h>

#include "Corlune/Landmark/PlanePrimitive.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/Landmark/LandmarkManager.h"
#include "Corlune/Landmark/LandmarkRenderParams.h"
#include "GL/GLSolids.h"
#include "GL/PushAttribGuard.h"
#include "Tools/IFile.h"
#include "Workflow/SelectionContextSnapshot.h"

namespace Tessarin::Corlune {

using Tools::Point3D;

namespace {

// The disk reaches 0.6 of the marks' box diagonal; three rings of a tenth of that each fade outwards.
constexpr float kPlaneDiskReach = 0.6f;
constexpr int kPlaneRings = 3;
constexpr float kPlaneRingFade = 1.618034f;
const Tools::ColorRgba<float> kPlaneColor(0.5f, 0.5f, 0.5f, 0.5f);

}  // namespace

PlanePrimitive::PlanePrimitive(const PlanePrimitive& other) : LandmarkPrimitiveWithNMarks(other)
{
    // The other plane may be refitted at the same moment, so its values are read under its lock.
    // This object needs no lock, as no one else can reach it yet.
    std::lock_guard<std::mutex> lock(other.m_derivedMutex);
    m_frame = other.m_frame;
    m_bounds = other.m_bounds;
}

PlanePrimitive& PlanePrimitive::operator=(const PlanePrimitive& other)
{
    if (this == &other)
        return *this;
    LandmarkPrimitiveWithNMarks::operator=(other);
    // The other plane's values are copied out before this object's lock is taken, so the two locks
    // are never held together. Otherwise a = b and b = a on two threads could wait for each other
    // for ever.
    const Tools::Frame3D<float> frame = other.GetFrame();
    const Tools::Box3D<float> bounds = other.GetBounds();
    std::lock_guard<std::mutex> lock(m_derivedMutex);
    m_frame = frame;
    m_bounds = bounds;
    return *this;
}

Tools::Frame3D<float> PlanePrimitive::GetFrame() const
{
    std::lock_guard<std::mutex> lock(m_derivedMutex);
    return m_frame;
}

Tools::Ray3D<float> PlanePrimitive::GetPlane() const
{
    // Origin and normal are read under one lock, so they come from the same fit.
    std::lock_guard<std::mutex> lock(m_derivedMutex);
    return Tools::Ray3D<float>(m_frame.origin, m_frame.zAxis);
}

Tools::Box3D<float> PlanePrimitive::GetBounds() const
{
    std::lock_guard<std::mutex> lock(m_derivedMutex);
    return m_bounds;
}

void PlanePrimitive::Update3D(LandmarkManager& manager, Workflow::SelectionContextState*)
{
    FitPlane(manager);
}

void PlanePrimitive::FitPlane(const LandmarkMap& map)
{
    std::vector<Point3D<float>> points;
    Tools::Box3D<float> bounds;
    Point3D<float> origin;
    for (int i = 0; i < GetNumberOfMarks(); ++i) {
        int32_t mark = -1;
        if (!GetMark(i, mark))
            continue;
        const Landmark3D* landmark = map.GetLandmark3D(mark);
        if (landmark == nullptr)
            continue;
        // The box starts from the first landmark found, so that it does not take in the coordinate
        // origin as well.
        if (points.empty())
            bounds = Tools::Box3D<float>(landmark->origin, Point3D<float>());
        else
            bounds.Include(landmark->origin);
        points.push_back(landmark->origin);
        origin += landmark->origin;
    }
    // Marks without a 3-D landmark are left out altogether: counted as points at the origin they would pull the
    // plane there.
    const size_t n = points.size();
    // Fewer than three points fix no plane; the previous frame and bounds then stay as they were.
    if (n < 3)
        return;
    origin /= float(n);
    Point3D<float> normal;
    int count = 0;
    // Averages the unit normals of the planes through three points at a time. Three points give
    // the single case i = 0, j = 1, k = 2, so count is at least 1 at the division below. The work
    // grows with the cube of the number of points.
    for (size_t i = 0; i < n; ++i) {
        for (size_t j = 1; j < n; ++j) {
            if (j == i)
                continue;
            for (size_t k = j + 1; k < n; ++k) {
                if (k == i)
                    continue;
                Point3D<float> q = Tools::Cross(points[j] - points[i], points[k] - points[i]);
                q.Normalize();
                // The first normal decides the side. A later one facing the other way is turned
                // round, because q and -q describe the same plane: (0, 0, 1) and (0, 0, -1) would
                // otherwise cancel to zero.
                if (count == 0)
                    normal = q;
                else
                    normal += q.Dot(normal) < 0 ? -q : q;
                ++count;
            }
        }
    }
    normal /= float(count);
    normal.Normalize();
    // Turns the frame by the first point used: y points from the centre towards it, within the
    // plane. With r = (1, 0, 0) and normal (0, 0, 1), y is (1, 0, 0) and x is (0, -1, 0), which
    // makes x, y and normal right-handed.
    Point3D<float> r = points[0] - origin;
    r.Normalize();
    Point3D<float> x = Tools::Cross(r, normal);
    Point3D<float> y = Tools::Cross(normal, x);
    x = Tools::Cross(y, normal);
    x.Normalize();
    y.Normalize();
    // All the work above is on local values, so other threads wait only for these two assignments.
    std::lock_guard<std::mutex> lock(m_derivedMutex);
    m_frame = Tools::Frame3D<float>(origin, x, y, normal);
    m_bounds = bounds;
}

void PlanePrimitive::Render3D(LandmarkManager&, const LandmarkRenderParams& params)
{
    if (GetNumberOfMarks() < 3)
        return;
    const Tools::Ray3D<float> plane = GetPlane();
    const Tools::Box3D<float> bounds = GetBounds();
    // Bounds of 30 by 40 by 0 have a diagonal of 50 and give a reach of 30. The rings then run
    // from 30 to 33, 33 to 36 and 36 to 39.
    const float reach = Point3D<float>(bounds.GetWidth(), bounds.GetHeight(), bounds.GetDepth()).Length() *
                        kPlaneDiskReach;
    const bool selected = params.GetSelectionSnapshot()
                              .IsSelected(SelectionSet_LandmarkManager::LandmarkPrimitive(), GetIdentifier())
                              .IsTrue();
    GL::PushAttribGuard attributes(GL_ALL_ATTRIB_BITS);
    glDisable(GL_LIGHTING);
    glNormal3f(plane.direction.x, plane.direction.y, plane.direction.z);
    Tools::ColorRgba<float> color = kPlaneColor;
    if (selected)
        GL::DrawDisk(plane, color, 0.0f, reach);
    const float step = reach / 10.0f;
    for (int i = 0; i < kPlaneRings; ++i) {
        // Dividing before the drawing makes even the first ring fainter than the disk: alpha goes
        // from 0.5 to about 0.31, 0.19 and 0.12.
        color.alpha /= kPlaneRingFade;
        GL::DrawDisk(plane, color, reach + step * float(i), reach + step * float(i + 1));
    }
}

bool PlanePrimitive::RenderOnSlice(LandmarkManager&, const LandmarkRenderParams&, const Tools::Ray3D<float>&, float)
{
    return true;
}

bool PlanePrimitive::Write(Tools::IFile& file)
{
    const Tools::Frame3D<float> frame = GetFrame();
    const Tools::Box3D<float> bounds = GetBounds();
    int32_t object = 0;
    file.BeginObject("PlanePrimitive", &object);
    // The frame and bounds are saved too, so a plane that was read can be drawn before its next
    // fit. The base part comes last, and Read relies on that order.
    const bool ok = file.WriteInt(kVersion, "Version") && file.WriteFrame3D(frame, "framePlane") &&
                    file.WriteBox3D(bounds, "boxBounds") && LandmarkPrimitiveWithNMarks::Write(file);
    file.EndObject(object);
    return ok;
}

bool PlanePrimitive::Read(Tools::IFile& file)
{
    int32_t version = 0;
    if (!file.ReadInt(version) || version > kVersion)
        return false;
    // Read into locals first, so a failure in either value leaves the current plane as it was.
    Tools::Frame3D<float> frame;
    Tools::Box3D<float> bounds;
    if (!file.ReadFrame3D(frame) || !file.ReadBox3D(bounds))
        return false;
    {
        std::lock_guard<std::mutex> lock(m_derivedMutex);
        m_frame = frame;
        m_bounds = bounds;
    }
    return LandmarkPrimitiveWithNMarks::Read(file);
}

}  // namespace Tessarin::Corlune
