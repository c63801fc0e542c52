// Arbitrary bytes as the stored layout records of the resource bundle: each reader must refuse damaged input
// without over-allocating, and whatever it accepts must write back.
#include "Pivra/Attributes.h"
#include "Pivra/Table2D.h"
#include "Pivra/TableDesign2D.h"
#include "Tools/MemoryFile.h"

#include <cstddef>
#include <cstdint>

namespace {

template <typename Record>
void Feed(const uint8_t* data, size_t size)
{
    Tessarin::Tools::MemoryFile file;
    if (!file.OpenForReadWrite("fuzz") || (size > 0 && !file.WriteRaw(data, size)))
        return;
    file.Rewind();
    Record record;
    if (!record.Read(file))
        return;
    Tessarin::Tools::MemoryFile out;
    if (out.OpenForReadWrite("out"))
        record.Write(out);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Feed<Tessarin::Pivra::Attributes>(data, size);
    Feed<Tessarin::Pivra::Table2D>(data, size);
    Feed<Tessarin::Pivra::TableDesign2D>(data, size);
    return 0;
}
