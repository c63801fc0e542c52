// Arbitrary bytes as an STL file, binary or ASCII: the reader must fail cleanly on cut or hostile data and never
// reserve more than the bytes can fill.
#include "MemoryFuzzFile.h"

#include "Tools/MemoryFile.h"
#include "ToolsGL/StlFile.h"
#include "ToolsGL/TriangleMesh.h"

#include <cstddef>
#include <cstdint>

using namespace Tessarin::Tools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFile file;
    if (!FillMemoryFile(file, data, size))
        return 0;
    file.SetByteOrder(IFile::kLittleEndian);
    TriangleMesh mesh;
    bool colours = false;
    StlFile::Load(file, mesh, (size & 1) != 0, nullptr, &colours);
    MemoryFile out;
    if (out.OpenForReadWrite("out"))
        StlFile::Save(out, mesh, nullptr);
    return 0;
}
