#pragma once

// What the curve and patch tests share: rays and point comparisons, a scan whose surfaces and volume a test
// sets, a sphere mesh, a landmark manager of ScanLandmarks without deferred updates and the semi-landmark worker.
#include "Landmark/OrbelleLandmarkManager.h"
#include "Landmark/OrbelleThreadedSingleton.h"
#include "Landmark/ScanLandmark.h"
#include "Medical/Dicom/DicomSection.h"
#include "Scan/Scan.h"
#include "ToolsGL/TriangleMesh.h"
#include "WaitUntil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace SemiLandmarkFixtures {

using Tessarin::Tools::Point3D;
using Tessarin::Tools::Ray3D;
using Tessarin::Tools::TriangleMesh;
using Tessarin::Tools::Vector3D;

inline constexpr float kCurveTolerance = 1e-4f;

inline Ray3D<float> CurveRay(float x, float y, float z, float dx = 0, float dy = 0, float dz = 1)
{
    return Ray3D<float>(Point3D<float>(x, y, z), Vector3D<float>(dx, dy, dz));
}

inline ::testing::AssertionResult SamePoint(const Point3D<float>& a, const Point3D<float>& b,
                                           float tolerance = kCurveTolerance)
{
    if (Tessarin::Tools::Distance(a, b) <= tolerance)
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "(" << a.x << ", " << a.y << ", " << a.z << ") is not (" << b.x << ", "
                                         << b.y << ", " << b.z << ")";
}

inline void AddCurveTriangle(TriangleMesh& mesh, const Point3D<float>& a, const Point3D<float>& b,
                             const Point3D<float>& c, const Vector3D<float>& outwards)
{
    const bool flip = Tessarin::Tools::Cross(b - a, c - a).Dot(outwards) < 0;
    const int ia = mesh.AddVertex(a, true), ib = mesh.AddVertex(flip ? c : b, true),
              ic = mesh.AddVertex(flip ? b : c, true);
    mesh.AddTriangle(ia, ib, ic, false);
}

// A sphere about the origin, its triangles facing out.
inline std::unique_ptr<TriangleMesh> CurveSphere(float radius, int stacks, int slices)
{
    auto mesh = std::make_unique<TriangleMesh>();
    auto at = [&](int i, int j) {
        const float theta = float(M_PI) * float(i) / float(stacks);
        const float phi = 2.0f * float(M_PI) * float(j) / float(slices);
        return Point3D<float>(radius * std::sin(theta) * std::cos(phi), radius * std::sin(theta) * std::sin(phi),
                              radius * std::cos(theta));
    };
    for (int i = 0; i < stacks; ++i)
        for (int j = 0; j < slices; ++j) {
            const Point3D<float> a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
            const Point3D<float> centre = (a + b + c + d) / 4.0f;
            if (i != 0)
                AddCurveTriangle(*mesh, a, b, d, centre);
            if (i != stacks - 1)
                AddCurveTriangle(*mesh, b, c, d, centre);
        }
    return mesh;
}

// A bony shell: an outer sphere facing out and an inner one facing into the hollow, with a round hole through both
// around the +x axis (every triangle whose centre lies within the half angle of it is left out). A ray cast inwards
// through the hole meets only the far side's inner face, which faces the way the ray runs.
inline std::unique_ptr<TriangleMesh> ShellWithHole(float outer, float inner, float halfAngle)
{
    auto mesh = std::make_unique<TriangleMesh>();
    const int stacks = 60, slices = 120;
    for (float radius : {outer, inner}) {
        auto at = [&](int i, int j) {
            const float theta = float(M_PI) * float(i) / float(stacks);
            const float phi = 2.0f * float(M_PI) * float(j) / float(slices);
            return Point3D<float>(radius * std::sin(theta) * std::cos(phi), radius * std::sin(theta) * std::sin(phi),
                                  radius * std::cos(theta));
        };
        auto add = [&](const Point3D<float>& a, const Point3D<float>& b, const Point3D<float>& c) {
            const Point3D<float> centre = (a + b + c) / 3.0f;
            if (std::acos(std::clamp(centre.x / centre.Length(), -1.0f, 1.0f)) < halfAngle)
                return;
            AddCurveTriangle(*mesh, a, b, c, radius == outer ? centre : -centre);
        };
        for (int i = 0; i < stacks; ++i)
            for (int j = 0; j < slices; ++j) {
                const Point3D<float> a = at(i, j), b = at(i + 1, j), c = at(i + 1, j + 1), d = at(i, j + 1);
                if (i != 0)
                    add(a, b, d);
                if (i != stacks - 1)
                    add(b, c, d);
            }
    }
    return mesh;
}

// The square [x0, x1] x [y0, y1] in the plane z of cells x cells quads, facing +z.
inline std::unique_ptr<TriangleMesh> PlaneMesh(float x0, float y0, float x1, float y1, float z, int cells)
{
    auto mesh = std::make_unique<TriangleMesh>();
    auto at = [&](int i, int j) {
        return Point3D<float>(x0 + (x1 - x0) * float(i) / float(cells), y0 + (y1 - y0) * float(j) / float(cells), z);
    };
    const Vector3D<float> up(0, 0, 1);
    for (int i = 0; i < cells; ++i)
        for (int j = 0; j < cells; ++j) {
            AddCurveTriangle(*mesh, at(i, j), at(i + 1, j), at(i + 1, j + 1), up);
            AddCurveTriangle(*mesh, at(i, j), at(i + 1, j + 1), at(i, j + 1), up);
        }
    return mesh;
}

// A scan whose surfaces and volume the tests set; it owns the meshes it is given.
class CurveScan : public Scan {
public:
    ~CurveScan() override
    {
        for (auto& [id, surface] : m_surfaces)
            surface.FreeMeshes();
    }
    void AddMesh(int32_t id, std::unique_ptr<TriangleMesh> mesh)
    {
        Surface surface(-1, id);
        surface.meshes.push_back(mesh.release());
        AddSurface(surface);
        m_hasSurface = true;
    }
    // A section over [0, 10]^3 holding the ramp 3x + 2y.
    void AddRampVolume()
    {
        auto* section = new Tessarin::Medical::DicomSection();
        ASSERT_TRUE(section->Allocate(Tessarin::Tools::Box3D<float>(0, 0, 0, 10, 10, 10), Point3D<int>(11, 11, 11)));
        auto& voxels = section->GetVoxels();
        for (int z = 0; z < 11; ++z)
            for (int y = 0; y < 11; ++y)
                for (int x = 0; x < 11; ++x)
                    voxels.GetSlice(z).GetRow(y)[x] = short(3 * x + 2 * y);
        GetSectionList().push_back(section);
        m_hasVolume = true;
    }
};

// A manager of ScanLandmarks linked to a scan, without deferred updates.
class CurveManager : public OrbelleLandmarkManager {
public:
    explicit CurveManager(Scan* scan) { DisableProcessing(), SetScan(scan); }
    ~CurveManager() override { Stop(); }
    int32_t Add(const Ray3D<float>& ray, int32_t surface = 0)
    {
        ScanLandmark landmark;
        landmark.AssignRay(ray);
        landmark.SetSurfaceID(surface);
        return AddLandmark(landmark);
    }
    int32_t AddPlain(const Ray3D<float>& ray)
    {
        Tessarin::Corlune::Landmark3D landmark;
        landmark.AssignRay(ray);
        return AddLandmark(landmark);
    }
};

inline OrbelleThreadedSingleton::LandmarkWorkerThread& CurveWorker()
{
    return OrbelleThreadedSingleton::Get()->GetWorkerThread();
}

// Updates the curve or patch and waits until the worker has run its request.
inline void UpdateAndWait(Tessarin::Corlune::LandmarkPrimitive& primitive, OrbelleLandmarkManager& manager)
{
    const int64_t before = CurveWorker().GetNumberOfItemsRun();
    primitive.Update3D(manager, nullptr);
    ASSERT_TRUE(LumivaneTest::WaitUntil([&] { return CurveWorker().GetNumberOfItemsRun() > before; }));
}

}  // namespace SemiLandmarkFixtures
