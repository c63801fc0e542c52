// Trilinear sampling of a 256^3 volume of shorts through VolumeSampler over Array3DLarge<short> (1 M random
// world points inside the box, samples per second), and Matrix4x4<float>::TransformPoint of 1 M points with the
// division by w. Peers on the same data in the same run: the textbook trilinear loop over one flat block of
// shorts (what a caller writes without the sampler), and Eigen 3's Matrix4f times a homogeneous Vector4f with the
// same division.

#include "Tools/Array3DLarge.h"
#include "Tools/Matrix4x4.h"
#include "Tools/VolumeSampler.h"

#include "RatioReporter.h"

#include <benchmark/benchmark.h>
#include <eigen3/Eigen/Dense>

#include <cstdint>
#include <random>
#include <vector>

using namespace Tessarin::Tools;
using Tessarin::Math::Identity4x4;

namespace {

// Builds one volume and one list of random points on first use, which four benchmarks then read:
// two of ours, each with a peer on the same data. Each benchmark fetches the shared data ahead of
// its timed loop, so the building is not measured, and hands its result to DoNotOptimize, so the
// compiler can't drop the work. main passes the registered names to RunWithRatios in pairs; a
// benchmark renamed here must be renamed there too.
constexpr int kSide = 256;
constexpr int kPoints = 1 << 20;
// 256 voxels have 255 intervals between them, here 0.5 wide, so the box runs from 0 to 127.5 on
// each axis and a world coordinate has to be scaled before it can serve as a voxel index.
constexpr float kExtent = 255.0f * 0.5f;

// The remainder keeps every value in 0..4095, well inside a short. Voxel (1, 2, 3) gets 7 + 26 +
// 87 = 120; voxel (255, 255, 255) gets 12495 % 4096 = 207.
short VoxelValue(int i, int j, int k)
{
    return short((i * 7 + j * 13 + k * 29) % 4096);
}

struct Volumes {
    Array3DLarge<short> large;
    std::vector<short> flat;
    std::vector<Point3D<float>> points;

    Volumes() : flat(size_t(kSide) * kSide * kSide)
    {
        large.Allocate(kSide, kSide, kSide);
        for (int k = 0; k < kSide; ++k)
            for (int j = 0; j < kSide; ++j)
                for (int i = 0; i < kSide; ++i) {
                    large.GetSlice(k).GetRow(j)[i] = VoxelValue(i, j, k);
                    // i runs fastest, then j, then k. FlatTrilinear relies on this order for its
                    // steps of 1, 256 and 65536.
                    flat[(size_t(k) * kSide + j) * kSide + i] = VoxelValue(i, j, k);
                }
        std::mt19937 random(12345);
        // The factor keeps points below about 127.37, voxel coordinate 254.75. The lower corner is
        // then at most 254 and its neighbour 255 still exists, which FlatTrilinear needs.
        std::uniform_real_distribution<float> coordinate(0.0f, kExtent * 0.999f);
        points.reserve(kPoints);
        for (int n = 0; n < kPoints; ++n)
            points.emplace_back(coordinate(random), coordinate(random), coordinate(random));
    }
};

Volumes& SharedVolumes()
{
    static Volumes volumes;
    return volumes;
}

void BM_VolumeSamplerTrilinear(benchmark::State& state)
{
    Volumes& v = SharedVolumes();
    const VolumeSampler<Array3DLarge<short>> sampler(&v.large, Box3D<float>(0, 0, 0, kExtent, kExtent, kExtent), 0);
    for (auto _ : state) {
        float sum = 0;
        for (const Point3D<float>& p : v.points)
            sum += sampler.Sample(p);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_VolumeSamplerTrilinear)->Unit(benchmark::kMillisecond);

// Tests no bounds: each coordinate must be at least 0, where int() rounds down, and below 255
// voxels, so that the neighbours one step up exist.
float FlatTrilinear(const short* volume, const Point3D<float>& p, float spacing)
{
    const float x = p.x / spacing;
    const float y = p.y / spacing;
    const float z = p.z / spacing;
    const int i = int(x);
    const int j = int(y);
    const int k = int(z);
    const float fx = x - float(i);
    const float fy = y - float(j);
    const float fz = z - float(k);
    const size_t base = (size_t(k) * kSide + j) * kSide + i;
    const size_t row = kSide;
    const size_t slice = size_t(kSide) * kSide;
    // Four blends along x come first, then two along y and one along z. For p = (0.6, 0, 0) and
    // spacing 0.5, x is 1.2, so i = 1 and fx = 0.2; voxels 7 and 14 give a = 7 * 0.8 + 14 * 0.2 =
    // 8.4, which is also the result.
    const float a = volume[base] * (1 - fx) + volume[base + 1] * fx;
    const float b = volume[base + row] * (1 - fx) + volume[base + row + 1] * fx;
    const float c = volume[base + slice] * (1 - fx) + volume[base + slice + 1] * fx;
    const float d = volume[base + slice + row] * (1 - fx) + volume[base + slice + row + 1] * fx;
    return (a * (1 - fy) + b * fy) * (1 - fz) + (c * (1 - fy) + d * fy) * fz;
}

void BM_PeerFlatTrilinear(benchmark::State& state)
{
    Volumes& v = SharedVolumes();
    const float spacing = kExtent / float(kSide - 1);
    for (auto _ : state) {
        float sum = 0;
        for (const Point3D<float>& p : v.points)
            sum += FlatTrilinear(v.flat.data(), p, spacing);
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PeerFlatTrilinear)->Unit(benchmark::kMillisecond);

Identity4x4<float> TestTransform()
{
    Identity4x4<float> m;
    m.RotateAboutAxis({1, 2, 3}, 0.7f);
    m.Translate({4, 5, 6});
    m.GetElement(3, 2) = 0.001f;  // a little perspective, so the division by w is real work
    return m;
}

void BM_Matrix4x4TransformPoint(benchmark::State& state)
{
    const std::vector<Point3D<float>>& points = SharedVolumes().points;
    const Identity4x4<float> m = TestTransform();
    // Allocated once, ahead of the loop, so that only the transforms are timed.
    std::vector<Point3D<float>> out(points.size());
    for (auto _ : state) {
        for (size_t n = 0; n < points.size(); ++n)
            out[n] = m.TransformPoint(points[n]);
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_Matrix4x4TransformPoint)->Unit(benchmark::kMillisecond);

void BM_PeerEigenTransform(benchmark::State& state)
{
    const std::vector<Point3D<float>>& points = SharedVolumes().points;
    const Identity4x4<float> m = TestTransform();
    // Copied by row and column, not as a block of memory, because Eigen stores a matrix by columns
    // unless told otherwise.
    Eigen::Matrix4f e;
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            e(i, j) = m.GetValue(i, j);
    std::vector<Point3D<float>> out(points.size());
    for (auto _ : state) {
        for (size_t n = 0; n < points.size(); ++n) {
            // The named type Vector4f makes Eigen evaluate the product once, here; with auto it
            // would stay an unevaluated expression.
            const Eigen::Vector4f r = e * Eigen::Vector4f(points[n].x, points[n].y, points[n].z, 1.0f);
            const float f = 1.0f / r.w();
            out[n].Set(r.x() * f, r.y() * f, r.z() * f);
        }
        benchmark::DoNotOptimize(out.data());
    }
    state.SetItemsProcessed(state.iterations() * kPoints);
}
BENCHMARK(BM_PeerEigenTransform)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv)
{
    return LumivaneBench::RunWithRatios(
        argc, argv,
        {{"VolumeSampler / flat trilinear loop", "BM_VolumeSamplerTrilinear", "BM_PeerFlatTrilinear"},
         {"Matrix4x4 / Eigen Matrix4f", "BM_Matrix4x4TransformPoint", "BM_PeerEigenTransform"}});
}
