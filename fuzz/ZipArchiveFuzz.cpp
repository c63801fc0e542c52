// Arbitrary bytes as a ZIP archive: opening, finding, extracting and adding must fail cleanly on any damage.
#include "FuzzTempFolder.h"
#include "Tools/File.h"
#include "Tools/MemoryFile.h"
#include "Tools/ZipArchive.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

using namespace Tessarin::Tools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FilePath path(FuzzTempFolder() + "input.zip");
    {
        // The inner scope destroys the File before the archive opens the same path.
        File file;
        if (!file.OpenForWrite(path) || (size > 0 && !file.WriteRaw(data, size)))
            return 0;
    }
    ZipArchive zip;
    if (!zip.Open(path))
        return 0;
    // At most 16 entries are tried, which bounds the work when an archive claims a huge count.
    for (int32_t i = 0; i < zip.GetEntryCount() && i < 16; ++i) {
        MemoryFile out;
        FilePath name;
        // The results are ignored on purpose: a bad name or a failed lookup must not stop the
        // extraction of that entry or the next.
        zip.GetEntryName(i, name);
        zip.FindEntry(name);
        zip.ExtractEntry(i, out);
    }
    MemoryFile added;
    if (added.OpenForReadWrite("added") && added.WriteRaw("fuzz", 4))
        zip.AddEntry(added, FilePath("added.txt"), 0);
    return 0;
}
