#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <new>
#include <type_traits>

namespace Tessarin::Tools::ArrayBlock {

// Lets a test make chosen allocations fail, as an exhausted heap would, without exhausting it: the hook sees the
// element size and count of each request and answers true to refuse it. Per thread, so that tests running side
// by side do not see each other's.
using FailureHook = bool (*)(size_t elementSize, int64_t count);
inline thread_local FailureHook failureHookForTesting = nullptr;

// Whether an element count fits the arrays' 32-bit counts. One that does not is a size no memory could hold,
// not a shortage of memory: the arrays refuse it without the low-memory notice and leave naming it to the caller.
inline bool FitsCount(int64_t count)
{
    return count >= 0 && count <= std::numeric_limits<int32_t>::max();
}

// An element block or table of count elements, or null when the count does not fit the arrays' 32-bit counts
// or memory is exhausted. Class elements are constructed one by one; a constructor that runs out of memory
// counts as an exhausted allocation.
template <typename T>
T* New(int64_t count)
{
    if (!FitsCount(count))
        return nullptr;
    if (failureHookForTesting && failureHookForTesting(sizeof(T), count))
        return nullptr;
    try {
        return new T[size_t(count)];
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

template <typename T>
void Delete(T*& block)
{
    delete[] block;
    block = nullptr;
}

// An uninitialised block of count trivial elements that starts at a multiple of alignment (a power of two) and
// is padded to one, or null as New answers it; freed with FreeAligned.
template <typename T>
T* NewAligned(int64_t count, size_t alignment)
{
    static_assert(std::is_trivially_default_constructible_v<T> && std::is_trivially_destructible_v<T>);
    if (count < 0 || count > std::numeric_limits<int32_t>::max())
        return nullptr;
    if (failureHookForTesting && failureHookForTesting(sizeof(T), count))
        return nullptr;
    const size_t bytes = (size_t(count) * sizeof(T) + alignment - 1) / alignment * alignment;
    return static_cast<T*>(std::aligned_alloc(alignment, bytes > 0 ? bytes : alignment));
}

inline void FreeAligned(void* block)
{
    std::free(block);
}

}  // namespace Tessarin::Tools::ArrayBlock
