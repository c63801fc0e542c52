// Arbitrary bytes as a section's light part, then as its heavy part, for a section from the database and one
// that is not: the readers answer without over-reading or reserving more than the bytes hold, and what they
// read writes back.
#include "Medical/Dicom/DicomSection.h"
#include "Tools/MemoryFile.h"

#include <cstddef>
#include <cstdint>

using Tessarin::Medical::DicomSection;
using Tessarin::Tools::MemoryFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (bool fromDatabase : {false, true}) {
        MemoryFile file;
        if (!file.OpenForReadWrite("stored") || !file.WriteRaw(data, size) || !file.Rewind())
            return 0;
        DicomSection section(fromDatabase);
        section.ReadLight(file);
        if (!file.Rewind())
            return 0;
        section.ReadHeavy(file, nullptr);
        MemoryFile out;
        if (out.OpenForReadWrite("out")) {
            section.WriteLight(out);
            section.WriteHeavy(out, nullptr);
        }
    }
    return 0;
}
