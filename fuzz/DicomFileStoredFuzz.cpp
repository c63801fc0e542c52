// Arbitrary bytes as the stored form of a DICOM file header: the reader answers without over-reading or
// reserving more than the bytes hold, and what it read writes back.
#include "Medical/Dicom/DicomFile.h"
#include "Tools/MemoryFile.h"

#include <cstddef>
#include <cstdint>

using Tessarin::Medical::DicomFile;
using Tessarin::Tools::MemoryFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFile file;
    if (!file.OpenForReadWrite("stored") || !file.WriteRaw(data, size) || !file.Rewind())
        return 0;
    DicomFile header;
    header.Read(file);
    header.ToString();
    MemoryFile out;
    if (out.OpenForReadWrite("out"))
        header.Write(out);
    return 0;
}
