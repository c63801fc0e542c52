// Arbitrary bytes as the stored form of a 3-D landmark manager, as project files, DICOM light forms and undo
// records hand it over: reading must fail cleanly, without a crash, a leak, a hang or an allocation the bytes do not
// account for, and whatever was read must write again.
#include "Corlune/LandmarkManager3D.h"
#include "Tools/MemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using Tessarin::Tools::MemoryFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFile file;
    file.OpenForReadWrite("fuzz");
    if (size > 0)
        file.WriteRaw(data, size);
    file.Rewind();
    Tessarin::Corlune::LandmarkManager3D manager;
    // No deferred update may outlive the input.
    manager.DisableProcessing();
    manager.Read(file);
    MemoryFile written;
    written.OpenForReadWrite("out");
    if (!manager.Write(written, false))
        std::abort();
    return 0;
}
