#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>

namespace Tessarin::Tools {

// The size of a huge page on this platform's common configuration.
inline constexpr size_t kHugePageBytes = size_t(2) << 20;

// Asks the kernel to back the whole huge pages inside [data, data + bytes) with huge pages, so that the first
// touches of a large fresh block fault once per 2 MiB rather than once per 4 KiB. Call it before the block is
// written. Does nothing where the kernel offers no huge pages or the block holds no whole one.
void AdviseHugePages(const void* data, size_t bytes);

struct HugePageBlockFree {
    void operator()(uint8_t* data) const noexcept { std::free(data); }
};
using HugePageBlock = std::unique_ptr<uint8_t[], HugePageBlockFree>;

// A block of bytes for large buffers that are filled right after they are made: a size of whole huge pages is
// aligned on a huge page and advised, so filling it faults once per 2 MiB; any other size is a plain allocation.
// Null when no memory is left.
HugePageBlock AllocateHugePageBlock(size_t bytes);

}  // namespace Tessarin::Tools
