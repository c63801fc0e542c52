/*
 * Answers two spatial questions about a loaded scan: how its voxel values change around a point,
 * and where a ray meets one of its surfaces. The gradient comes from the first section whose box
 * holds the point, the projection from the meshes stored under one surface id. A miss is reported
 * as a zero vector or as false.
 */
#include "Scan/Scan.h"

#include "Tools/Box3D.h"
#include "Tools/TriangleMesh.h"

#include <algorithm>
#include <cmath>

using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;
using Tessarin::Tools::Vector3D;

namespace {

// Step sizes of the gradient in world units, and their weights.
constexpr float kGradientSteps[3] = {0.1f, 0.25f, 0.5f};
constexpr float kGradientWeights[3] = {0.7f, 0.2f, 0.1f};
// Lower faces inclusive, upper faces exclusive.
constexpr int kHalfOpenBox = 21;

}  // namespace

Vector3D<float> Scan::ComputeGradient(const Point3D<float>& point) const
{
    const SectionList& sections = const_cast<Scan*>(this)->GetSectionList();
    for (const Tessarin::Medical::DicomSection* section : sections) {
        if (section == nullptr)
            continue;
        Tessarin::Tools::Box3D<float> box;
        section->GetBoundingBox(box);
        if (!box.Contains(point, kHalfOpenBox))
            continue;
        const Tessarin::Medical::DicomSection::Sampler sampler = MakeSectionSampler(*section, 0.0f);
        Vector3D<float> gradient(0, 0, 0);
        for (int k = 0; k < 3; ++k) {
            const float h = kGradientSteps[k];
            // Each central difference spans 2h, and the weights add up to 1, so a linear field
            // keeps its true slope. A field rising by 2 per unit along x gives differences of 0.4,
            // 1 and 2, times 3.5, 0.4 and 0.1, which adds up to 2.
            const float f = kGradientWeights[k] / (2.0f * h);
            gradient.x += (sampler.Sample(point + Point3D<float>(h, 0, 0)) -
                           sampler.Sample(point - Point3D<float>(h, 0, 0))) * f;
            gradient.y += (sampler.Sample(point + Point3D<float>(0, h, 0)) -
                           sampler.Sample(point - Point3D<float>(0, h, 0))) * f;
            gradient.z += (sampler.Sample(point + Point3D<float>(0, 0, h)) -
                           sampler.Sample(point - Point3D<float>(0, 0, h))) * f;
        }
        return gradient;
    }
    return Vector3D<float>(0, 0, 0);
}

bool Scan::ProjectToSurface(int32_t surfaceId, const Ray3D<float>& ray, Ray3D<float>& result, bool frontFacingOnly,
                            const Ray3D<float>* reference) const
{
    const auto found = m_surfaces.find(surfaceId);
    if (found == m_surfaces.end())
        return false;
    bool any = false;
    float best = 0.0f;
    auto consider = [&](Tessarin::Tools::TriangleMesh& mesh, int triangle, const Point3D<float>& point) {
        Vector3D<float> normal;
        if (!mesh.GetTriangleNormal(triangle, normal))
            return;
        // With a reference, hits are ranked by their distance from the plane through its origin at
        // right angles to its direction, not by their distance along the ray. The lower bound on
        // the length keeps a zero direction from dividing by zero.
        const float distance = reference != nullptr
                                   ? std::fabs((point - reference->origin).Dot(reference->direction)) /
                                         std::max(reference->direction.Length(), 1e-20f)
                                   : Tessarin::Tools::Distance(point, ray.origin);
        // Equal distances pass, so of two equally near hits the later one is kept.
        if (any && distance > best)
            return;
        any = true;
        best = distance;
        result = Ray3D<float>(point, normal);
    };
    for (Tessarin::Tools::TriangleMesh* mesh : found->second.meshes) {
        if (mesh == nullptr)
            continue;
        std::vector<int> triangles;
        std::vector<Point3D<float>> points;
        if (!mesh->PickAll(ray, triangles, points))
            continue;
        if (!frontFacingOnly) {
            // Without the facing test a mesh offers just the first hit of its list, even if a
            // later one lies nearer the reference.
            consider(*mesh, triangles.front(), points.front());
            continue;
        }
        for (size_t i = 0; i < triangles.size(); ++i) {
            Vector3D<float> normal;
            if (mesh->GetTriangleNormal(triangles[i], normal) && normal.Dot(ray.direction) >= 0.0f)
                consider(*mesh, triangles[i], points[i]);
        }
    }
    return any;
}
