// Arbitrary bytes as a DICOM stream: the parse answers, with or without pixel data and a stop tag, and never
// reads or reserves beyond the stream.
#include "Medical/DataSet/DicomDataSet.h"
#include "Tools/MemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <string>

using namespace Tessarin::Medical;
using Tessarin::Tools::MemoryBuffer;
using Tessarin::Tools::MemoryFile;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (int pass = 0; pass < 2; ++pass) {
        MemoryFile stream;
        stream.OpenForReadWrite("fuzz");
        stream.WriteBytes(data, size);
        stream.Rewind();
        DicomDataSet set;
        MemoryBuffer pixels;
        set.Parse(stream, pass == 0, pixels, pass == 0 ? kLastTag : DicomTag(0x0020, 0xFFFF));
        std::string text;
        DicomTag tag;
        for (int i = 0; i < set.GetElementCount(); ++i)
            set.GetElement(i, tag, text);
    }
    return 0;
}
