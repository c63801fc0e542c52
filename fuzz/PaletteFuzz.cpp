// Arbitrary bytes as a palette file: reading gives false or at most 1024 stops in 0..1, and never crashes.
#include "MemoryFuzzFile.h"

#include "Corlune/Volume/Palette.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Tessarin::Tools::MemoryFile input;
    if (!FillMemoryFile(input, data, size))
        return 0;
    Tessarin::Corlune::Palette palette;
    const bool read = palette.ReadFrom(input);
    const auto& stops = palette.GetStops();
    if ((!read && !stops.empty()) || stops.size() > size_t(Tessarin::Corlune::Palette::kMaximumFileStops))
        std::abort();
    for (const auto& stop : stops) {
        for (float channel : {stop.x, stop.y, stop.z}) {
            if (!(channel >= 0.0f && channel <= 1.0f))
                std::abort();
        }
    }
    return 0;
}
