// The scan's spatial queries: what lies under the mouse in the 3-D view and in a slice view, the specimen's
// bounds, the volume gradient at a point, rays projected onto a surface, and the slice planes moved to a landmark.
#include "Scan/Scan.h"

#include "Corlune/Landmark/LandmarkIdentifiers.h"
#include "Corlune/Landmark/LandmarkManager3D.h"
#include "GL/ISliceAvatar3D.h"
#include "GL/ViewingMatrices.h"
#include "Landmark/ScanLandmark.h"
#include "Tools/Frame3D.h"
#include "Tools/ReaderLock.h"
#include "GLUI/IGL/PickRecord3D.h"
#include "UI/PickResults.h"
#include "Workflow/SelectionContext.h"

#include <cmath>

using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;
using Tessarin::Tools::TriangleMesh;
using Tessarin::Tools::Vector3D;

namespace {

// The interactions a hit serves: a surface in the 3-D view, a slice plane in a slice view.
constexpr int32_t kSurfaceHitMask = 29;
constexpr int32_t kSlicePlaneHitMask = 23;

// The distance is the straight length from the ray's origin to the point, so it is never negative
// and hits built with the same ray can be compared by it.
Tessarin::UI::PickInfo MakeScanHit(const Point3D<float>& point, const Vector3D<float>& normal,
                                   const Ray3D<float>& ray, int32_t mask)
{
    Tessarin::UI::PickInfo hit(false);
    hit.point = point;
    hit.normal = normal;
    hit.distance = Tessarin::Tools::Distance(ray.origin, point);
    hit.eventMask = mask;
    return hit;
}

// The nearest point that pick finds over the meshes, each narrowing the reach of the next, with its triangle's
// normal turned the way the ray points.
template <typename PickNearest>
bool NearestOverMeshes(const std::vector<TriangleMesh*>& meshes, const Ray3D<float>& ray, float reach,
                       Ray3D<float>& result, PickNearest pick)
{
    bool hit = false;
    for (TriangleMesh* mesh : meshes) {
        int triangle = -1;
        Point3D<float> point;
        if (mesh == nullptr || !pick(*mesh, reach, triangle, point))
            continue;
        // Shrinking the reach is what makes later meshes compete with this hit: with a reach of 10
        // and a first hit at 4, the next mesh is searched within 4. That is why result is
        // overwritten below without comparing distances, and it relies on pick honouring the reach
        // it is given.
        reach = Tessarin::Tools::Distance(point, ray.origin);
        Vector3D<float> normal;
        mesh->GetTriangleNormal(triangle, normal);
        // A normal of (0,0,1) met by a ray along (0,0,-1) gives a dot product of -1 and is stored
        // as (0,0,-1). Pick_Main turns its normals the other way, against the view.
        result = Ray3D<float>(point, normal.Dot(ray.direction) < 0.0f ? -normal : normal);
        hit = true;
    }
    // When no mesh has a point within reach, result keeps what the caller put there.
    return hit;
}

}  // namespace

// ---- Picks ----

Vector3D<float> Scan::GetViewDirection() const
{
    Tessarin::GL::ViewingMatrices matrices;
    matrices.Update();
    // Taken through the viewport's centre, the direction does not depend on where the mouse is,
    // whereas in a perspective view the ray under the mouse changes with it.
    return matrices.UnprojectToRay(matrices.GetViewportCenter());
}

void Scan::Pick_Main(Tessarin::Workflow::SelectionContext& selection, const Tessarin::UI::PickRecord3D& record,
                     Tessarin::UI::PickResults& results)
{
    Tessarin::Corlune::LandmarkManager3D* manager = GetLandmarkManager();
    // Held until the method returns, so the lock spans the surface loop as well as the landmark
    // pick at the end.
    Tessarin::Tools::ReaderLock lock(manager, "Scan::Pick_Main");
    auto found = m_surfaces.find(selection.GetSelection(SelectionSet_Scan::SelectedSurface()));
    if (found != m_surfaces.end()) {
        const Vector3D<float> view = GetViewDirection();
        // What is remembered is the direction of the ray under the mouse, not the central view
        // direction used for the normals below. It is stored as soon as the selected surface
        // exists, even if the ray then misses its meshes.
        SetPickViewDirection(record.ray.direction);
        for (TriangleMesh* mesh : found->second.meshes) {
            int triangle = -1;
            Point3D<float> point;
            // Only what lies beyond the near plane can be seen, whichever side of a triangle faces the viewer.
            if (mesh == nullptr || !mesh->Pick(record.ray, triangle, point, 1))
                continue;
            Vector3D<float> normal;
            mesh->GetTriangleNormal(triangle, normal);
            // Hit normals are made to face the viewer: looking along (0,0,-1), a normal of
            // (0,0,-1) has a dot product of 1 and becomes (0,0,1).
            if (normal.Dot(view) > 0.0f)
                normal = Vector3D<float>(-normal);
            // A surface of several meshes can add one hit per mesh. They are appended in mesh
            // order, not by distance, so whoever needs the nearest must compare the distances.
            results.GetHits().push_back(MakeScanHit(point, normal, record.ray, kSurfaceHitMask));
        }
    }
    // Landmarks are picked whether or not a surface was selected or hit, and their results follow
    // the surface hits.
    if (manager != nullptr) {
        Tessarin::Workflow::SelectionContextSnapshot snapshot(&selection);
        manager->Pick3D(snapshot, record, results, {});
    }
}

void Scan::Pick_Slice(Tessarin::Workflow::SelectionContext& selection, int view, Tessarin::GL::ISliceAvatar3D* avatar,
                      const Tessarin::UI::PickRecord3D& record, Tessarin::UI::PickResults& results,
                      const std::vector<Tessarin::Workflow::SelectionRequest>& requests)
{
    // The avatar's frame supplies the slice plane, so without one nothing is picked, landmarks
    // included.
    Tessarin::Tools::Frame3D<float> frame;
    Point3D<float> spacing;
    if (avatar == nullptr || !avatar->GetAvatarFrame(frame, spacing))
        return;
    Tessarin::Corlune::LandmarkManager3D* manager = GetLandmarkManager();
    Tessarin::Tools::ReaderLock lock(manager, "Scan::Pick_Slice");
    // View 1 looks at the plane across the y axis and view 2 at the one across the x axis; any
    // other number falls to the z axis.
    const Point3D<float>& normal = view == 1 ? frame.yAxis : view == 2 ? frame.xAxis : frame.zAxis;
    // The plane is carried as a ray: its origin is a point on the plane and its direction is the
    // plane's normal.
    const Ray3D<float> plane(frame.origin, normal);
    if (manager != nullptr) {
        Tessarin::Workflow::SelectionContextSnapshot snapshot(&selection);
        manager->PickOnSlice(snapshot, record, results, plane, requests);
    }
    float t = 0.0f;
    // A negative t would put the crossing behind the ray's origin, and a ray that does not cross
    // the plane adds no hit.
    if (record.ray.IntersectPlane(plane, t) && t >= 0.0f)
        results.GetHits().push_back(MakeScanHit(record.ray.GetPoint(t), normal, record.ray, kSlicePlaneHitMask));
}

// ---- Bounds ----

bool Scan::GetSurfaceBounds(const Surface& surface, Tessarin::Tools::Box3D<float>& box)
{
    // The caller's box is replaced even when the answer is false, so no earlier contents survive a
    // failed call.
    box = Tessarin::Tools::Box3D<float>();
    if (surface.meshes.empty())
        return false;
    for (TriangleMesh* mesh : surface.meshes) {
        if (mesh == nullptr)
            continue;
        Tessarin::Tools::Box3D<float> meshBox;
        mesh->GetBoundingBox(meshBox);
        box = box.Union(meshBox);
    }
    // A flat mesh (a square, one triangle) has bounds all the same: only one without any extent has none.
    return !box.HasNoRegion();
}

bool Scan::GetDataBounds(Tessarin::Tools::Box3D<float>& box)
{
    // A busy scan is refused before the box is touched.
    if (IsBusy())
        return false;
    // The volume takes precedence: when there is one, its box is used and the surfaces are not
    // added to it.
    if (HasVolume()) {
        GetBoundingBox(box);
    } else if (HasSurface()) {
        box = Tessarin::Tools::Box3D<float>();
        for (const auto& [id, surface] : m_surfaces) {
            // A surface without bounds is left out of the union instead of failing the whole
            // query.
            Tessarin::Tools::Box3D<float> surfaceBox;
            if (GetSurfaceBounds(surface, surfaceBox))
                box = box.Union(surfaceBox);
        }
    }
    // Landmarks widen the box after the volume or surfaces have set it, so one placed outside them
    // still lies within the result. Landmarks that are not a ScanLandmark are passed over.
    if (Tessarin::Corlune::LandmarkManager3D* manager = GetLandmarkManager()) {
        std::vector<Tessarin::Corlune::Landmark*> landmarks;
        manager->GetLandmarks(landmarks, 0);
        for (Tessarin::Corlune::Landmark* landmark : landmarks)
            if (const auto* placed = dynamic_cast<const ScanLandmark*>(landmark))
                box.Include(placed->origin);
    }
    // A volume of one slice and a flat mesh are framed by their flat box.
    return !box.HasNoRegion();
}

// ---- Gradient ----

Vector3D<float> Scan::ComputeGradient(const Point3D<float>& point) const
{
    // Three central differences of growing step are blended, the smallest counting most. The
    // weights must add up to 1 (0.7 + 0.2 + 0.1), or the gradient of a plain linear ramp would
    // come out scaled.
    static constexpr float kSteps[3] = {0.1f, 0.25f, 0.5f};
    static constexpr float kWeights[3] = {0.7f, 0.2f, 0.1f};
    const Tessarin::Medical::DicomSection* holder = nullptr;
    // The first section whose box holds the point is used, even if a later one holds it too. The
    // loop stops at the first null section, so sections must be numbered from 0 without gaps.
    for (int32_t i = 0; holder == nullptr && GetSection(i) != nullptr; ++i) {
        Tessarin::Tools::Box3D<float> box;
        GetSection(i)->GetBoundingBox(box);
        if (box.Contains(point, 21))
            holder = GetSection(i);
    }
    // A zero vector also comes from a region of constant values, so callers cannot tell that case
    // from a point outside the sections.
    if (holder == nullptr)
        return Vector3D<float>(0, 0, 0);
    // The eighteen samples below come from this one section, even where a step reaches past its
    // box into a neighbour.
    const Tessarin::Medical::DicomSection::Sampler sampler = MakeSectionSampler(*holder, 0.0f);
    Vector3D<float> gradient(0, 0, 0);
    for (int k = 0; k < 3; ++k) {
        const float h = kSteps[k];
        // For values rising by 2 per unit along x, the differences are 0.4, 1 and 2 and the scales
        // 3.5, 0.4 and 0.1. The parts 1.4, 0.4 and 0.2 add up to the true slope of 2.
        const float scale = kWeights[k] / (2.0f * h);
        gradient.x += (sampler.Sample(point + Point3D<float>(h, 0, 0)) - sampler.Sample(point - Point3D<float>(h, 0, 0))) * scale;
        gradient.y += (sampler.Sample(point + Point3D<float>(0, h, 0)) - sampler.Sample(point - Point3D<float>(0, h, 0))) * scale;
        gradient.z += (sampler.Sample(point + Point3D<float>(0, 0, h)) - sampler.Sample(point - Point3D<float>(0, 0, h))) * scale;
    }
    return gradient;
}

// ---- Projection ----

bool Scan::ProjectToSurface(int32_t id, const Ray3D<float>& ray, Ray3D<float>& result, bool frontFacingOnly,
                            const Ray3D<float>* reference)
{
    auto found = m_surfaces.find(id);
    if (found == m_surfaces.end())
        return false;
    // Without a reference, candidates are ranked by distance from the ray's origin. With one, they
    // are ranked by distance from the plane it describes, on either side: for a reference at the
    // origin with direction (0,0,2), the point (5,0,6) gives 12 / 2 = 6.
    auto distanceOf = [&](const Point3D<float>& point) {
        if (reference == nullptr)
            return Tessarin::Tools::Distance(point, ray.origin);
        // A direction of zero length makes the dot product 0 as well, and the length test below
        // keeps that from becoming 0 / 0.
        const float length = reference->direction.Length();
        const float along = (point - reference->origin).Dot(reference->direction);
        return std::fabs(length > 0.0f ? along / length : along);
    };
    bool hit = false;
    float best = 0.0f;
    std::vector<int> triangles;
    std::vector<Point3D<float>> points;
    for (TriangleMesh* mesh : found->second.meshes) {
        if (mesh == nullptr || !mesh->PickAll(ray, triangles, points) || points.empty())
            continue;
        // Without the facing test, the first point that PickAll lists for a mesh stands for that
        // mesh. With it, the whole list is walked, as the first point may be on a triangle that is
        // rejected.
        const size_t candidates = frontFacingOnly ? points.size() : 1;
        for (size_t i = 0; i < candidates; ++i) {
            Vector3D<float> normal;
            mesh->GetTriangleNormal(triangles[i], normal);
            // Kept are triangles whose normal points along the ray or lies square to it: a ray
            // along (0,0,1) keeps the normal (0,0,1) and skips (0,0,-1).
            if (frontFacingOnly && normal.Dot(ray.direction) < 0.0f)
                continue;
            const float distance = distanceOf(points[i]);
            // Among equal distances the one found last wins.
            if (!hit || distance <= best) {
                hit = true;
                best = distance;
                // The normal is stored as the mesh gives it, not turned to the ray as in the
                // nearest-point searches.
                result = Ray3D<float>(points[i], normal);
            }
        }
    }
    return hit;
}

// The search is around the ray's origin in all directions; the ray's direction serves to turn the
// resulting normal.
bool Scan::NearestSurfacePoint(int32_t id, const Ray3D<float>& ray, float reach, Ray3D<float>& result)
{
    auto found = m_surfaces.find(id);
    if (found == m_surfaces.end())
        return false;
    return NearestOverMeshes(found->second.meshes, ray, reach, result,
                             [&](TriangleMesh& mesh, float within, int& triangle, Point3D<float>& point) {
                                 return mesh.PickNearestPoint(ray.origin, within, triangle, point);
                             });
}

// With no ray to orient it, the normal is returned as the mesh has it. It is left unchanged when
// the answer is false.
bool Scan::NearestFaceNormal(int32_t id, const Point3D<float>& point, float reach, Vector3D<float>& normal)
{
    auto found = m_surfaces.find(id);
    if (found == m_surfaces.end())
        return false;
    bool hit = false;
    for (TriangleMesh* mesh : found->second.meshes) {
        int triangle = -1;
        Point3D<float> at;
        if (mesh == nullptr || !mesh->PickNearestPoint(point, reach, triangle, at))
            continue;
        // Later meshes must now beat this distance, so the last normal written belongs to the
        // nearest point.
        reach = Tessarin::Tools::Distance(at, point);
        mesh->GetTriangleNormal(triangle, normal);
        hit = true;
    }
    return hit;
}

bool Scan::NearestSurfacePointInPlane(int32_t id, const Ray3D<float>& ray, const Ray3D<float>& plane, float reach,
                                      const TriangleMesh::SectionBand& band, Ray3D<float>& result)
{
    auto found = m_surfaces.find(id);
    if (found == m_surfaces.end())
        return false;
    return NearestOverMeshes(found->second.meshes, ray, reach, result,
                             [&](TriangleMesh& mesh, float within, int& triangle, Point3D<float>& point) {
                                 // The distance is still measured from the ray's origin, while
                                 // plane and band limit which points may be found.
                                 return mesh.PickNearestPointInPlane(plane, ray.origin, within, band, triangle, point);
                             });
}

bool Scan::FirstHitFromViewer(int32_t id, const Ray3D<float>& ray, float reach, Ray3D<float>& result)
{
    auto found = m_surfaces.find(id);
    if (found == m_surfaces.end())
        return false;
    bool hit = false;
    float best = 0.0f;
    std::vector<int> triangles;
    std::vector<Point3D<float>> points;
    for (TriangleMesh* mesh : found->second.meshes) {
        if (mesh == nullptr || !mesh->PickAll(ray, triangles, points))
            continue;
        for (size_t i = 0; i < points.size(); ++i) {
            // The point furthest along the ray wins, which is the first one seen by a viewer
            // towards whom the ray runs. With a unit direction and points at 3 and 8, a reach of
            // 10 takes the one at 8 and a reach of 5 the one at 3. On a tie the earlier point
            // stays.
            const float along = (points[i] - ray.origin).Dot(ray.direction);
            if ((hit && along <= best) || Tessarin::Tools::Distance(points[i], ray.origin) > reach)
                continue;
            Vector3D<float> normal;
            mesh->GetTriangleNormal(triangles[i], normal);
            result = Ray3D<float>(points[i], normal.Dot(ray.direction) < 0.0f ? -normal : normal);
            best = along;
            hit = true;
        }
    }
    return hit;
}

// The direction is returned by copy, so the caller keeps nothing that depends on the mutex after
// the return.
std::optional<Vector3D<float>> Scan::GetPickViewDirection() const
{
    std::lock_guard<std::mutex> lock(m_pickViewMutex);
    return m_pickView;
}

void Scan::SetPickViewDirection(const Vector3D<float>& direction)
{
    std::lock_guard<std::mutex> lock(m_pickViewMutex);
    m_pickView = direction;
}

bool Scan::ProjectToSelectedSurface(Tessarin::Workflow::SelectionContextState& selection, const Ray3D<float>& ray,
                                    Ray3D<float>& result, bool frontFacingOnly, const Ray3D<float>* reference)
{
    return ProjectToSurface(selection.GetSelection(SelectionSet_Scan::SelectedSurface()), ray, result,
                            frontFacingOnly, reference);
}

// ---- Slice planes ----

std::optional<Point3D<float>> Scan::GetSelectedLandmarkPoint(Tessarin::Workflow::SelectionContextState& selection)
{
    Tessarin::Corlune::LandmarkManager3D* manager = GetLandmarkManager();
    const int id = selection.GetSelection(SelectionSet_LandmarkManager::Landmark());
    // An id of -1 means that no landmark is selected.
    if (manager == nullptr || id == -1)
        return std::nullopt;
    // The cast of a null pointer is null, so an id the manager does not know and a landmark of
    // another type end in the same test below.
    const auto* landmark = dynamic_cast<const Tessarin::Corlune::Landmark3D*>(manager->GetLandmark(id));
    if (landmark == nullptr)
        return std::nullopt;
    return landmark->origin;
}

bool Scan::CenterSlicesOnSelectedLandmark(Tessarin::Workflow::SelectionContextState& selection,
                                          Tessarin::GL::ISliceAvatar3D* avatar)
{
    const std::optional<Point3D<float>> point = GetSelectedLandmarkPoint(selection);
    // False means that there was no landmark point to move to; a missing avatar does not make it
    // false.
    return point && SetSlicePoint(*point, avatar);
}

bool Scan::SetSlicePoint(const Point3D<float>& point, Tessarin::GL::ISliceAvatar3D* avatar)
{
    if (avatar != nullptr)
        avatar->SetAvatarPoint(point);
    return true;
}
