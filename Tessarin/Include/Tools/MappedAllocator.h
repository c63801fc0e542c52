#pragma once

#include <cstddef>
#include <limits>
#include <new>

namespace Tessarin::Tools {

// Maps a block of bytes of its own, or null when the system refuses it; UnmapBlock gives its pages back at once.
void* MapBlock(size_t bytes);
void UnmapBlock(void* data, size_t bytes);

// An allocator whose large blocks are mappings of their own. The heap keeps what a thread frees at the top of
// that thread's arena when it is smaller than its trim threshold, which grows with the blocks the program has
// used, and malloc_trim trims the main arena's top only: a large array made on a worker would stay resident
// after it is freed. A mapped block is returned to the system the moment it is freed, whichever thread made it.
template <typename T>
struct MappedAllocator {
    using value_type = T;
    // Below this a block is the heap's: mapping each small one would cost a system call and a page apiece.
    static constexpr size_t kMappedBytes = size_t(1) << 20;

    MappedAllocator() = default;
    template <typename U>
    MappedAllocator(const MappedAllocator<U>&) noexcept
    {
    }

    T* allocate(size_t count)
    {
        if (count > std::numeric_limits<size_t>::max() / sizeof(T))
            throw std::bad_array_new_length();
        const size_t bytes = count * sizeof(T);
        if (bytes < kMappedBytes)
            return static_cast<T*>(::operator new(bytes));
        void* data = MapBlock(bytes);
        if (data == nullptr)
            throw std::bad_alloc();
        return static_cast<T*>(data);
    }

    void deallocate(T* data, size_t count) noexcept
    {
        const size_t bytes = count * sizeof(T);
        if (bytes < kMappedBytes)
            ::operator delete(data);
        else
            UnmapBlock(data, bytes);
    }

    template <typename U>
    bool operator==(const MappedAllocator<U>&) const noexcept
    {
        return true;
    }
};

}  // namespace Tessarin::Tools
