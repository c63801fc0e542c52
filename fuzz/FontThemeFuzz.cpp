// Arbitrary bytes as each stored font and theme form: reading must fail cleanly, without a crash or an allocation
// the bytes do not account for, and whatever was read must write again.
#include "MemoryFuzzFile.h"

#include "Corlune/Themes/AngleTheme.h"
#include "Corlune/Themes/LengthTheme.h"
#include "Corlune/Themes/LineTheme.h"
#include "Corlune/Themes/SinglePointTheme.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

using namespace Tessarin::Corlune;
using Tessarin::Tools::MemoryFile;

namespace {

template <typename T>
void ReadAndWriteAgain(const uint8_t* data, size_t size)
{
    MemoryFile input;
    if (!FillMemoryFile(input, data, size))
        return;
    T value;
    value.Read(input);
    MemoryFile output;
    output.OpenForReadWrite("out");
    if (!value.Write(output))
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadAndWriteAgain<Typeface>(data, size);
    ReadAndWriteAgain<FontStyle>(data, size);
    ReadAndWriteAgain<FontFormat>(data, size);
    ReadAndWriteAgain<StateColors>(data, size);
    ReadAndWriteAgain<StateTextFormats>(data, size);
    ReadAndWriteAgain<SinglePointTheme>(data, size);
    ReadAndWriteAgain<LineTheme>(data, size);
    ReadAndWriteAgain<LengthTheme>(data, size);
    ReadAndWriteAgain<AngleTheme>(data, size);
    return 0;
}
