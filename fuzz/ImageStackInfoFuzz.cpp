// Arbitrary bytes as an ".isi" file: the reader answers, and what it names stays in the file's folder.
#include "FuzzTempFolder.h"
#include "Tellarion/ImageStackInfo.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

using Tessarin::Tellarion::ImageStackInfo;
using Tessarin::Tools::FilePath;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::string path = FuzzTempFolder() + "stack.isi";
    FILE* out = std::fopen(path.c_str(), "wb");
    if (out == nullptr)
        return 0;
    std::fwrite(data, 1, size, out);
    std::fclose(out);
    ImageStackInfo info;
    if (info.Read(FilePath(path))) {
        for (const FilePath& file : info.GetFiles()) {
            if (file.GetFullPath().compare(0, FuzzTempFolder().size(), FuzzTempFolder()) != 0)
                std::abort();
        }
    }
    return 0;
}
