// Arbitrary bytes as an OBJ file: no face may reach past the vertices read, and short lines must
// never make the reader take words from the next line.
#include "MemoryFuzzFile.h"

#include "Tools/MemoryFile.h"
#include "ToolsGL/ObjFile.h"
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
    ObjFile::Load(file, mesh, nullptr, &colours);
    MemoryFile out;
    if (out.OpenForReadWrite("out"))
        ObjFile::Save(out, mesh, nullptr);
    return 0;
}
