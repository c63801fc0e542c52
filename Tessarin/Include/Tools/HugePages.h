#pragma once

#include <cstddef>

namespace Tessarin::Tools {

// The size of a huge page on this platform's common configuration.
inline constexpr size_t kHugePageBytes = size_t(2) << 20;

// Asks the kernel to back the whole huge pages inside [data, data + bytes) with huge pages, so that the first
// touches of a large fresh block fault once per 2 MiB rather than once per 4 KiB. Call it before the block is
// written. Does nothing where the kernel offers no huge pages or the block holds no whole one.
void AdviseHugePages(const void* data, size_t bytes);

}  // namespace Tessarin::Tools
