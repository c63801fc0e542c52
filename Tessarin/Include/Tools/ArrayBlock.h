#pragma once

#include <cstddef>
#include <cstdint>
#include <limits>
#include <new>

namespace Tessarin::Tools::ArrayBlock {

// Lets a test make chosen allocations fail, as an exhausted heap would, without exhausting it: the hook sees the
// element size and count of each request and answers true to refuse it. Per thread, so that tests running side
// by side do not see each other's.
using FailureHook = bool (*)(size_t elementSize, int64_t count);
inline thread_local FailureHook failureHookForTesting = nullptr;

// An element block or table of count elements, or null when the count does not fit the arrays' 32-bit counts
// or memory is exhausted. Class elements are constructed one by one; a constructor that runs out of memory
// counts as an exhausted allocation.
template <typename T>
T* New(int64_t count)
{
    if (count < 0 || count > std::numeric_limits<int32_t>::max())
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

}  // namespace Tessarin::Tools::ArrayBlock
