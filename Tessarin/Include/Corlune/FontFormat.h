#pragma once

#include <cstdint>

namespace Tessarin::Corlune {

// How a label is laid out around its anchor; only the alignment mask so far.
struct FontFormat {
    int32_t alignment = 0;
};

}  // namespace Tessarin::Corlune
