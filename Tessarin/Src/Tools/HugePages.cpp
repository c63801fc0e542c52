/*
 * Asks the kernel to back large blocks with huge pages, and allocates blocks aligned for that.
 */
#include "Tools/HugePages.h"

#include <sys/mman.h>

#include <cstdint>
#include <cstdlib>

namespace Tessarin::Tools {

void AdviseHugePages(const void* data, size_t bytes)
{
    if (data == nullptr || bytes < kHugePageBytes)
        return;
    // Rounded inwards, so only huge pages lying wholly inside the block are advised and
    // neighbouring memory is left alone.
    const uintptr_t begin = (reinterpret_cast<uintptr_t>(data) + kHugePageBytes - 1) & ~uintptr_t(kHugePageBytes - 1);
    const uintptr_t end = (reinterpret_cast<uintptr_t>(data) + bytes) & ~uintptr_t(kHugePageBytes - 1);
    if (end > begin)
        madvise(reinterpret_cast<void*>(begin), end - begin, MADV_HUGEPAGE);
}

HugePageBlock AllocateHugePageBlock(size_t bytes)
{
    const bool whole = bytes >= kHugePageBytes && bytes % kHugePageBytes == 0;
    // aligned_alloc takes sizes that are multiples of the alignment; others use malloc, with zero
    // raised to one byte.
    void* data = whole ? std::aligned_alloc(kHugePageBytes, bytes) : std::malloc(bytes > 0 ? bytes : 1);
    if (whole)
        AdviseHugePages(data, bytes);
    return HugePageBlock(static_cast<uint8_t*>(data));
}

}  // namespace Tessarin::Tools
