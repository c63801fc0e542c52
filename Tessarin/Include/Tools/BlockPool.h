#pragma once

#include <cstddef>
#include <mutex>
#include <new>
#include <type_traits>
#include <utility>
#include <vector>

namespace Tessarin::Tools {

// Large blocks released by one computation, kept for the next up to a limit: a block that was touched before
// costs no page faults and no zeroing by the kernel when it is used again. The isosurface extraction and the
// octree build that follows it take their large blocks here, so that the octree's come from what the
// extraction has just released.
class BlockPool {
public:
    static BlockPool& Instance();

    // A block of at least bytes, which becomes the block's size, or null when memory ran out. A block of a huge
    // page or more is a multiple of the huge page size, on huge pages; a smaller one is plain memory of the size
    // asked for.
    void* Take(size_t& bytes);
    // Keeps a block of huge pages while the pool holds less than its limit, frees it otherwise.
    void Give(void* data, size_t bytes);
    // Frees every kept block: the end of a chain of computations calls it, so that what the chain released is not
    // held while the program waits for its user.
    void Release();
    // Frees every kept block and gives the heap's free pages back to the system: once a specimen is closed, what
    // it held is no longer counted against the program while the user goes on.
    void ReleaseToSystem();
    size_t GetKeptBytes();

private:
    BlockPool() = default;

    // Whether a kept block may serve a request (both in whole huge pages): one more than twice as large would
    // leave a small computation holding a large one's memory.
    static bool IsReusableFor(size_t kept, size_t wanted) { return kept >= wanted && kept / 2 <= wanted; }

    static constexpr size_t kLimit = size_t(192) << 20;
    struct Block {
        void* data;
        size_t bytes;
    };
    std::mutex m_mutex;
    std::vector<Block> m_blocks;
    size_t m_kept = 0;
};

// Room for count elements of a trivial type from the pool, its contents left as they were in memory; given back
// when it goes. Throws std::bad_alloc when memory ran out.
template <typename T>
class PooledBlock {
    static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

public:
    PooledBlock() = default;
    explicit PooledBlock(size_t count) { Reset(count); }
    PooledBlock(const PooledBlock&) = delete;
    PooledBlock& operator=(const PooledBlock&) = delete;
    PooledBlock(PooledBlock&& other) noexcept { Swap(other); }
    PooledBlock& operator=(PooledBlock&& other) noexcept
    {
        Swap(other);
        return *this;
    }
    ~PooledBlock() { Reset(); }

    // Gives the block back, then takes one for count elements (none for 0).
    void Reset(size_t count = 0)
    {
        if (m_data != nullptr)
            BlockPool::Instance().Give(m_data, m_bytes);
        m_data = nullptr;
        m_bytes = 0;
        if (count == 0)
            return;
        size_t bytes = count * sizeof(T);
        void* data = BlockPool::Instance().Take(bytes);
        if (data == nullptr)
            throw std::bad_alloc();
        m_data = static_cast<T*>(data);
        m_bytes = bytes;
    }

    T* Get() const { return m_data; }
    T& operator[](size_t i) const { return m_data[i]; }

private:
    void Swap(PooledBlock& other)
    {
        std::swap(m_data, other.m_data);
        std::swap(m_bytes, other.m_bytes);
    }

    T* m_data = nullptr;
    size_t m_bytes = 0;
};

}  // namespace Tessarin::Tools
