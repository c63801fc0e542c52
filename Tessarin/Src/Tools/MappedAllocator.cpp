/*
 * Maps zero-filled private pages straight from the kernel; a failed mapping gives null, and
 * unmapping needs the size again.
 */
#include "Tools/MappedAllocator.h"

#include <sys/mman.h>

namespace Tessarin::Tools {

void* MapBlock(size_t bytes)
{
    void* data = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    return data == MAP_FAILED ? nullptr : data;
}

void UnmapBlock(void* data, size_t bytes)
{
    if (data != nullptr)
        munmap(data, bytes);
}

}  // namespace Tessarin::Tools
