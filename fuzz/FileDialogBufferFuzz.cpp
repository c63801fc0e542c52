// Arbitrary bytes as the file buffer of a file dialog with several files chosen: the buffer is copied into a block
// of exactly its size, so that a read past its end is caught, and every file found must lie inside it.
#include "Tools/FileDialog.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>

using namespace Tessarin::Tools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::unique_ptr<char[]> buffer(new char[size == 0 ? 1 : size]);
    if (size > 0)
        std::memcpy(buffer.get(), data, size);
    for (bool multiple : {true, false}) {
        const std::vector<FilePath> files = ReadFileDialogBuffer(buffer.get(), size, multiple);
        if (files.size() > size)
            std::abort();
    }
    return 0;
}
