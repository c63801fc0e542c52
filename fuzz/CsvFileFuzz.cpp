// Arbitrary bytes as CSV text: any quoting must read without a crash, and the table read must survive being
// written and read again.
#include "Tools/CsvFile.h"
#include "MemoryFuzzFile.h"

#include "Tools/MemoryFile.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Tessarin::Tools;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    MemoryFile file;
    if (!FillMemoryFile(file, data, size))
        return 0;
    CsvFile::Table table;
    if (!CsvFile::Load(file, table, 0, 0))
        return 0;
    MemoryFile out;
    if (!out.OpenForReadWrite("out") || !CsvFile::Save(out, table, nullptr) || !out.Rewind())
        return 0;
    CsvFile::Table again;
    if (!CsvFile::Load(out, again, 0, 0))
        std::abort();
    return 0;
}
