// Arbitrary bytes as a DICOM file and as a study archive in the DICOM database's hands: every answer is an
// answer, nothing is over-allocated, and a file that gives nothing leaves the entry's caller nothing to file.
#include "FuzzTempFolder.h"
#include "Tellarion/Database/LocalDatabaseDICOM.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

using Tessarin::Tellarion::LocalDatabase;
using Tessarin::Tellarion::LocalDatabaseDICOM;
using Tessarin::Tools::FilePath;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static LocalDatabaseDICOM database;
    for (const char* name : {"x.dcm", "x.zip"}) {
        const std::string path = FuzzTempFolder() + name;
        std::FILE* file = std::fopen(path.c_str(), "wb");
        if (file == nullptr)
            continue;
        std::fwrite(data, 1, size, file);
        std::fclose(file);
        FilePath input(path);
        if (database.ShouldSkipFile(input))
            continue;
        LocalDatabase::FileEntry entry;
        database.ProcessFile(input, entry);
    }
    return 0;
}
