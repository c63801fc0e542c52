// Splits arbitrary bytes as the application's command line: every byte value, unclosed quotes and runs of
// blanks must split without a crash, and no argument may hold a byte the text did not.
#include "App/IApp.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string text(reinterpret_cast<const char*>(data), size);
    size_t total = 0;
    for (const std::string& argument : Tessarin::App::SplitCommandLine(text))
        total += argument.size();
    if (total > text.size())
        std::abort();
    return 0;
}
