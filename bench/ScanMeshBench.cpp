// The scan mesh of one 640 x 480 Kinect frame (a sphere cap of radius 200 px rising 800 mm out of a plane at
// 1500 mm, 5 % of the pixels without depth, coloured), triangulated with the 40 mm edge cut, beside PCL's
// OrganizedFastMesh on the same organized cloud (the same points, holes as NaN) with a 40 mm maximum edge, in the
// same run. The goal is at most 0.8x PCL's time.
#include "RatioReporter.h"
#include "ToolsGL/TriangleMesh.h"
#include "VR/ScanMesh.h"

#include <benchmark/benchmark.h>
#include <pcl/point_cloud.h>
#include <pcl/point_types.h>
#include <pcl/surface/organized_fast_mesh.h>

#include <cmath>
#include <limits>

using namespace Tessarin;

namespace {

// Both benchmarks read the one frame made by Scene(): the scan mesh takes its colour and depth
// arrays directly, while the peer gets the same pixels as a point cloud from SceneCloud().
constexpr int kMeshWidth = 640;
constexpr int kMeshHeight = 480;
// Divisors that turn a pixel into millimetres: at depth 1500, column 639 gives (639.5 - 320) / 320
// * 1500 / 1.7994, about 832 mm. The negative y makes the upper rows positive. Neighbouring pixels
// at that depth lie about 2.6 mm apart in both directions, so the 40 mm cut acts on depth steps,
// not on pixel distance.
const Tools::Point3D<float> kMeshScale(1.7994f, -2.3992f, 0.0f);

struct MeshScene {
    Tools::Array2D<Tools::ColorRgb<unsigned char>> colour;
    Tools::Array2D<uint16_t> depth;
};

const MeshScene& Scene()
{
    static const MeshScene scene = [] {
        MeshScene s;
        s.colour.Allocate(kMeshWidth, kMeshHeight);
        s.depth.Allocate(kMeshWidth, kMeshHeight);
        uint32_t noise = 2024;
        for (int y = 0; y < kMeshHeight; ++y)
            for (int x = 0; x < kMeshWidth; ++x) {
                const double dx = x - 320.0, dy = y - 240.0, r2 = dx * dx + dy * dy;
                double d = 1500.0;
                // The centre pixel gets 1500 - 200 * 4 = 700. At 199 px from the centre the depth
                // is still about 1420 while the plane beside it is at 1500, a step of about 80 mm,
                // so the rim exceeds the 40 mm edge limit.
                if (r2 < 200.0 * 200.0)
                    d -= std::sqrt(200.0 * 200.0 - r2) * 4.0;
                // The fixed seed and the unsigned wrap-around give the same holes and colours in
                // each run of the program. The generator steps once per pixel, whether or not the
                // pixel becomes a hole.
                noise = noise * 1664525u + 1013904223u;
                s.depth.GetRow(y)[x] = (noise >> 16) % 100 < 5 ? 0 : uint16_t(d);
                s.colour.GetRow(y)[x] = {uint8_t(x), uint8_t(y), uint8_t(noise >> 24)};
            }
        return s;
    }();
    return scene;
}

// The organized cloud of the same points as the scan mesh's vertices.
pcl::PointCloud<pcl::PointXYZRGB>::Ptr SceneCloud()
{
    auto cloud = std::make_shared<pcl::PointCloud<pcl::PointXYZRGB>>(kMeshWidth, kMeshHeight);
    const float cx = kMeshWidth / 2.0f, cy = kMeshHeight / 2.0f;
    for (int i = 0; i < kMeshHeight; ++i)
        for (int j = 0; j < kMeshWidth; ++j) {
            pcl::PointXYZRGB& p = cloud->at(j, i);
            const uint16_t d = Scene().depth.GetRow(i)[j];
            const auto& c = Scene().colour.GetRow(i)[j];
            p.r = c.red;
            p.g = c.green;
            p.b = c.blue;
            if (d == 0) {
                p.x = p.y = p.z = std::numeric_limits<float>::quiet_NaN();
                continue;
            }
            p.x = ((j + 0.5f) - cx) / cx * d / kMeshScale.x;
            p.y = ((i + 0.5f) - cy) / cy * d / kMeshScale.y;
            p.z = d;
        }
    // Tells PCL that the cloud may hold NaN points.
    cloud->is_dense = false;
    return cloud;
}

void BM_ScanMesh(benchmark::State& state)
{
    int64_t triangles = 0;
    for (auto _ : state) {
        Tools::TriangleMesh mesh;
        VR::TriangulateDepthFrame(Scene().colour, Scene().depth, 300, 10000, kMeshScale, mesh);
        triangles = mesh.GetNumberOfTriangles();
    }
    state.counters["triangles"] = double(triangles);
    state.counters["triangles/s"] = benchmark::Counter(double(triangles) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}

void BM_PeerPclOrganizedFastMesh(benchmark::State& state)
{
    // Made before the loop so that converting the frame to a cloud is not part of PCL's time.
    const auto cloud = SceneCloud();
    size_t triangles = 0;
    for (auto _ : state) {
        pcl::OrganizedFastMesh<pcl::PointXYZRGB> mesher;
        mesher.setInputCloud(cloud);
        mesher.setTriangulationType(pcl::OrganizedFastMesh<pcl::PointXYZRGB>::TRIANGLE_ADAPTIVE_CUT);
        mesher.setMaxEdgeLength(40.0f);
        std::vector<pcl::Vertices> polygons;
        mesher.reconstruct(polygons);
        // The adaptive cut yields triangles only, so the polygon count can stand beside the scan
        // mesh's triangle count.
        triangles = polygons.size();
    }
    state.counters["triangles"] = double(triangles);
    state.counters["triangles/s"] = benchmark::Counter(double(triangles) * double(state.iterations()),
                                                       benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_ScanMesh)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PeerPclOrganizedFastMesh)->Unit(benchmark::kMillisecond)->Iterations(10);

int main(int argc, char** argv)
{
    // The names must match what the library prints for Iterations(10); a changed count has to be
    // changed here as well.
    return LumivaneBench::RunWithRatios(argc, argv,
                                        {{"scan mesh of one 640 x 480 frame", "BM_ScanMesh/iterations:10",
                                          "BM_PeerPclOrganizedFastMesh/iterations:10", "PCL OrganizedFastMesh",
                                          "at most 0.8x"}});
}
