#pragma once

#include "Tools/ArrayBlock.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>
#include <vector>

namespace Tessarin::Tools {

// The size of a huge page on this platform's common configuration.
inline constexpr size_t kHugePageBytes = size_t(2) << 20;

// Asks the kernel to back the whole huge pages inside [data, data + bytes) with huge pages, so that the first
// touches of a large fresh block fault once per 2 MiB rather than once per 4 KiB. Call it before the block is
// written. Does nothing where the kernel offers no huge pages or the block holds no whole one.
void AdviseHugePages(const void* data, size_t bytes);

// Room for count elements in vector, its block advised as AdviseHugePages does, for a vector about to be filled.
// May throw std::bad_alloc.
template <typename T>
void ReserveOnHugePages(std::vector<T>& vector, size_t count)
{
    vector.reserve(count);
    if (vector.empty())
        AdviseHugePages(vector.data(), vector.capacity() * sizeof(T));
}

struct HugePageBlockFree {
    void operator()(uint8_t* data) const noexcept { std::free(data); }
};
using HugePageBlock = std::unique_ptr<uint8_t[], HugePageBlockFree>;

// A block of bytes for large buffers that are filled right after they are made: a size of whole huge pages is
// aligned on a huge page and advised, so filling it faults once per 2 MiB; any other size is a plain allocation.
// Null when no memory is left.
HugePageBlock AllocateHugePageBlock(size_t bytes);

// Blocks of at most kBlockBytes, aligned to huge pages that the kernel is asked to back them with, out of which a
// large array carves its rows or slices, so that the first fill of its fresh memory faults once per 2 MiB rather
// than once per 4 KiB. The blocks belong to this object; the pieces carved from them are views.
template <typename T>
class HugePageCarvedBlocks {
public:
    static constexpr int64_t kBlockBytes = int64_t(32) << 20;

    // Pieces smaller than two huge pages together gain nothing from carving, and a piece larger than a block
    // cannot be carved.
    static bool IsWorthCarving(int64_t pieceBytes, int64_t count)
    {
        return pieceBytes > 0 && pieceBytes <= kBlockBytes && pieceBytes * count >= int64_t(2 * kHugePageBytes);
    }

    // Frees the blocks held and carves count pieces of pieceElements elements (worth carving) from fresh ones,
    // handing each to attach(index, piece), which answers whether it took it. False, every block freed, when a
    // block cannot be had or attach refuses a piece.
    template <typename Attach>
    bool Carve(int64_t pieceElements, int32_t count, Attach attach)
    {
        Clear();
        const int32_t perBlock = int32_t(kBlockBytes / (pieceElements * int64_t(sizeof(T))));
        try {
            m_blocks.reserve(size_t((count + perBlock - 1) / perBlock));
        } catch (const std::bad_alloc&) {
            return false;
        }
        for (int32_t first = 0; first < count; first += perBlock) {
            const int32_t n = std::min(perBlock, count - first);
            const int64_t elements = pieceElements * n;
            T* block = ArrayBlock::NewAligned<T>(elements, kHugePageBytes);
            if (!block) {
                Clear();
                return false;
            }
            m_blocks.emplace_back(block);
            AdviseHugePages(block, size_t(elements) * sizeof(T));
            for (int32_t k = 0; k < n; ++k) {
                if (!attach(first + k, block + pieceElements * k)) {
                    Clear();
                    return false;
                }
            }
        }
        return true;
    }

    void Clear() { m_blocks.clear(); }
    bool IsEmpty() const { return m_blocks.empty(); }

private:
    struct Free {
        void operator()(T* block) const { ArrayBlock::FreeAligned(block); }
    };
    std::vector<std::unique_ptr<T, Free>> m_blocks;
};

}  // namespace Tessarin::Tools
