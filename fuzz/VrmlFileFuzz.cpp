// Arbitrary bytes as a VRML 2.0 file: the reader must answer without a crash or a hang, however deep the nesting
// or however often USE repeats a node, and every placed mesh it hands out must be whole and written again.
#include "MemoryFuzzFile.h"

#include "Tools/MemoryFile.h"
#include "ToolsGL/TriangleMesh.h"
#include "ToolsGL/VRMLFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace Tessarin::Tools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Most inputs should get past the header.
    MemoryFile file;
    if (!FillMemoryFile(file, data, size, "#VRML V2.0 utf8\n"))
        return 0;
    VRMLFile::PlacedMeshes shapes;
    VRMLFile().Load(file, shapes, nullptr);
    MemoryFile out;
    if (out.OpenForReadWrite("out"))
        VRMLFile::Save(out, shapes, {"fuzz"}, nullptr);
    return 0;
}
