#pragma once

// The 256^3 int16 CT-like phantom of the isosurface benchmarks (soft tissue, a skull-like shell, dense spheres, a
// trabecular block, scanner noise) and VTK's vtkFlyingEdges3D over it or another volume at the same iso value
// (python3-vtk9, the median of three Update() calls inside the Python process).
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

// vtkFlyingEdges3D at 300 over an int16 volume of nx x ny x nz voxels, each of the calls named (methods of the
// filter without arguments) made first, through vtkImageShrink3D averaging by shrink when it is above 1, and
// followed by vtkPolyDataNormals when polyNormals is set (splitting and consistency off: plain vertex normals of the
// triangles as they come, which is what our mesh makes): the median of three Update() calls of the last filter
// inside the Python process, the volume read before; 0 s when VTK is missing.
inline PeerRun RunVtkFlyingEdges(const std::vector<int16_t>& voxels, int nx, int ny, int nz,
                                 const std::vector<std::string>& calls, int shrink, bool polyNormals = false)
{
    PeerRun r;
    ScratchFolder folder;
    folder.Write("volume.raw", voxels.data(), voxels.size() * sizeof(int16_t));
    std::string settings;
    for (const std::string& call : calls)
        settings += "    edges." + call + "()\n";
    const std::string script = "nx, ny, nz, shrink, poly = " + std::to_string(nx) + ", " + std::to_string(ny) +
                               ", " + std::to_string(nz) + ", " + std::to_string(shrink) + ", " +
                               (polyNormals ? "True" : "False") + R"(
import time
from vtkmodules.vtkFiltersCore import vtkFlyingEdges3D, vtkPolyDataNormals
from vtkmodules.vtkImagingCore import vtkImageShrink3D
from vtkmodules.vtkIOImage import vtkImageReader2
reader = vtkImageReader2()
reader.SetFileName('volume.raw')
reader.SetFileDimensionality(3)
reader.SetDataExtent(0, nx - 1, 0, ny - 1, 0, nz - 1)
reader.SetDataByteOrderToLittleEndian()
reader.SetDataScalarTypeToShort()
reader.Update()
image = reader.GetOutput()
times = []
for i in range(3):
    edges = vtkFlyingEdges3D()
    if shrink > 1:
        reduce = vtkImageShrink3D()
        reduce.SetInputData(image)
        reduce.SetShrinkFactors(shrink, shrink, shrink)
        reduce.AveragingOn()
        edges.SetInputConnection(reduce.GetOutputPort())
    else:
        edges.SetInputData(image)
    edges.SetValue(0, 300)
)" + settings + R"(    last = edges
    if poly:
        last = vtkPolyDataNormals()
        last.SetInputConnection(edges.GetOutputPort())
        last.SplittingOff()
        last.ConsistencyOff()
    start = time.perf_counter()
    last.Update()
    times.append(time.perf_counter() - start)
out = last.GetOutput()
open('times.txt', 'w').write('%f %d %d\n' % (sorted(times)[1], out.GetNumberOfPoints(), out.GetNumberOfCells()))
)";
    folder.Write("peer.py", script.data(), script.size());
    if (RunPeer(folder, "/usr/bin/python3 peer.py")) {
        std::ifstream in(folder.File("times.txt"));
        in >> r.seconds >> r.points >> r.cells;
    }
    return r;
}

// The phantom with normals, gradients and scalars off, run once per program.
inline const PeerRun& PeerFlyingEdges()
{
    static const PeerRun run = RunVtkFlyingEdges(Phantom(), kPhantomSize, kPhantomSize, kPhantomSize,
                                                 {"ComputeNormalsOff", "ComputeGradientsOff", "ComputeScalarsOff"}, 1);
    return run;
}

}  // namespace LumivaneBench
