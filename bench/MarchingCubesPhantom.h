#pragma once

// The 256^3 int16 CT-like phantom of the isosurface benchmarks (soft tissue, a skull-like shell, dense spheres, a
// trabecular block, scanner noise) and VTK's vtkFlyingEdges3D over it at the same iso value, with normals,
// gradients and scalars off (python3-vtk9, the median of three Update() calls inside the Python process).
#include "PeerTools.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

namespace LumivaneBench {

inline constexpr int kPhantomSize = 256;
inline constexpr float kPhantomIso = 300;

inline const std::vector<int16_t>& Phantom()
{
    static const std::vector<int16_t> volume = [] {
        std::vector<int16_t> v(size_t(kPhantomSize) * kPhantomSize * kPhantomSize);
        uint32_t noise = 2463534242u;
        const double c = kPhantomSize / 2.0;
        for (int z = 0; z < kPhantomSize; ++z)
            for (int y = 0; y < kPhantomSize; ++y)
                for (int x = 0; x < kPhantomSize; ++x) {
                    const double dx = (x - c) / 110, dy = (y - c) / 95, dz = (z - c) / 118;
                    const double r = std::sqrt(dx * dx + dy * dy + dz * dz);
                    double value = -1000;
                    if (r < 1)
                        value = 40 + 15 * std::sin(x * 0.11) * std::cos(y * 0.07 + z * 0.05);
                    if (r > 0.86 && r < 0.95)
                        value = 1100 + 150 * std::sin(z * 0.21);
                    for (const auto& [sx, sy, sz, sr] : {std::array<double, 4>{100, 120, 90, 14},
                                                         std::array<double, 4>{150, 110, 160, 9},
                                                         std::array<double, 4>{128, 160, 128, 20}}) {
                        const double ex = x - sx, ey = y - sy, ez = z - sz;
                        if (ex * ex + ey * ey + ez * ez < sr * sr)
                            value = 800;
                    }
                    if (x > 140 && x < 190 && y > 80 && y < 130 && z > 100 && z < 150) {
                        const double t = std::sin(x * 0.9) + std::sin(y * 0.8 + 1) + std::sin(z * 0.7 + 2);
                        value = t > 0.6 ? 600 : 120;
                    }
                    noise ^= noise << 13;
                    noise ^= noise >> 17;
                    noise ^= noise << 5;
                    value += double(int(noise % 61) - 30);
                    v[(size_t(z) * kPhantomSize + y) * kPhantomSize + x] = int16_t(std::lround(value));
                }
        return v;
    }();
    return volume;
}

struct PeerRun {
    double seconds = 0;
    long points = 0;
    long cells = 0;
};

// The median of three Update() calls of vtkFlyingEdges3D over the same voxels; 0 s when VTK is missing.
inline const PeerRun& PeerFlyingEdges()
{
    static const PeerRun run = [] {
        PeerRun r;
        ScratchFolder folder;
        folder.Write("phantom.raw", Phantom().data(), Phantom().size() * sizeof(int16_t));
        const std::string script = R"(
import time
from vtkmodules.vtkFiltersCore import vtkFlyingEdges3D
from vtkmodules.vtkIOImage import vtkImageReader2
n = 256
reader = vtkImageReader2()
reader.SetFileName('phantom.raw')
reader.SetFileDimensionality(3)
reader.SetDataExtent(0, n - 1, 0, n - 1, 0, n - 1)
reader.SetDataByteOrderToLittleEndian()
reader.SetDataScalarTypeToShort()
reader.Update()
image = reader.GetOutput()
times = []
for i in range(3):
    edges = vtkFlyingEdges3D()
    edges.SetInputData(image)
    edges.SetValue(0, 300)
    edges.ComputeNormalsOff()
    edges.ComputeGradientsOff()
    edges.ComputeScalarsOff()
    start = time.perf_counter()
    edges.Update()
    times.append(time.perf_counter() - start)
out = edges.GetOutput()
open('times.txt', 'w').write('%f %d %d\n' % (sorted(times)[1], out.GetNumberOfPoints(), out.GetNumberOfCells()))
)";
        folder.Write("peer.py", script.data(), script.size());
        if (RunPeer(folder, "/usr/bin/python3 peer.py")) {
            std::ifstream in(folder.File("times.txt"));
            in >> r.seconds >> r.points >> r.cells;
        }
        return r;
    }();
    return run;
}

}  // namespace LumivaneBench
