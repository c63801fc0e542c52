// Arbitrary bytes as a stored triangle mesh: reading must refuse what the bytes cannot hold, and a mesh that was
// read must survive its derived data, a plane cut, picking and being written again.
#include "Tools/MemoryFile.h"
#include "ToolsGL/Polygon.h"
#include "ToolsGL/TriangleMesh.h"

#include <cstddef>
#include <cstdint>

using namespace Tessarin::Tools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFile file;
    if (!file.OpenForReadWrite("fuzz") || (size > 0 && !file.WriteRaw(data, size)) || !file.Rewind())
        return 0;
    TriangleMesh mesh;
    if (!mesh.Read(&file))
        return 0;
    mesh.PerformWork(31, nullptr);
    Polygon cut;
    mesh.IntersectPlane(Ray3D<float>(Point3D<float>(0, 0, 0), Vector3D<float>(0, 0, 1)), &cut, nullptr);
    int triangle = 0;
    Point3D<float> point;
    mesh.Pick(Ray3D<float>(Point3D<float>(0, 0, 10), Vector3D<float>(0, 0, -1)), triangle, point, 0);
    MemoryFile out;
    if (out.OpenForReadWrite("out"))
        mesh.Write(&out);
    return 0;
}
