// Arbitrary bytes as a stored polygon: reading must fail cleanly or give a polygon whose derived data, picking
// and writing work, and no stored count may make it allocate more than the stream holds.
#include "Tools/Matrix4x4.h"
#include "Tools/MemoryFile.h"
#include "ToolsGL/Polygon.h"

#include <cstddef>
#include <cstdint>

using namespace Tessarin::Tools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFile file;
    if (!file.OpenForReadWrite("fuzz") || (size > 0 && !file.WriteRaw(data, size)) || !file.Rewind())
        return 0;
    Polygon polygon;
    polygon.Read(file, nullptr);
    polygon.PerformWork(Polygon::kAllWork, nullptr);
    int edge = 0;
    Point3D<float> point;
    float distance = 0;
    polygon.HitTest(Ray3D<float>(Point3D<float>(0, 0, 10), Vector3D<float>(0, 0, -1)), edge, point, 0.5f,
                    Tessarin::Math::Identity4x4<double>(), distance);
    MemoryFile out;
    if (out.OpenForReadWrite("out"))
        polygon.Write(out, nullptr);
    return 0;
}
