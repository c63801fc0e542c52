// Arbitrary bytes as a PLY file in any of its encodings: the reader must fail cleanly on cut or hostile data,
// and no element count may make it allocate more than the bytes can hold.
#include "MemoryFuzzFile.h"

#include "Tools/MemoryFile.h"
#include "ToolsGL/PlyFile.h"
#include "ToolsGL/TriangleMesh.h"

#include <cstddef>
#include <cstdint>

using namespace Tessarin::Tools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFile file;
    if (!FillMemoryFile(file, data, size))
        return 0;
    TriangleMesh mesh;
    bool colours = false;
    PlyFile::ReadData(file, mesh, (size & 1) != 0, nullptr, &colours);
    mesh.PerformWork(TriangleMesh::kAllWork, nullptr);
    MemoryFile out;
    if (out.OpenForReadWrite("out"))
        PlyFile::WriteData(out, mesh, false, nullptr);
    return 0;
}
