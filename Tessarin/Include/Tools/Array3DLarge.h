#pragma once

#include "Tools/Array1D.h"
#include "Tools/Array2D.h"
#include "Tools/HugePages.h"
#include "Tools/Point3D.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace Tessarin::Tools {

// A volume too large for one block: every slice is a complete Array2D with a contiguous block of its own (or a
// part of a block of a few slices, see AllocateOnHugePages), so per-slice work runs over plain memory while no
// allocation exceeds one slice or 32 MiB.
template <typename T>
class Array3DLarge : public Array1D<Array2D<T>> {
    using Slices = Array1D<Array2D<T>>;

public:
    Array3DLarge() = default;
    ~Array3DLarge() override { Array3DLarge::FreeMemory(); }

    void FreeMemory() override
    {
        Slices::FreeMemory();
        m_blocks.Clear();
        m_width = 0;
        m_height = 0;
    }

    int64_t GetSizeInBytes() const override
    {
        return int64_t(m_width) * int64_t(sizeof(T)) * int64_t(m_height) * int64_t(GetDepth());
    }

    // Keeps the slice objects when their number is unchanged; after a failure the slices before the failing
    // one have the new size, the failing one is empty and the later ones are untouched.
    bool Allocate(int32_t w, int32_t h, int32_t d)
    {
        if (w == m_width && h == m_height && d == GetDepth())
            return true;
        // Slices carved from blocks never keep their old memory.
        if (!m_blocks.IsEmpty())
            FreeMemory();
        const bool slicesMade = Slices::Allocate(Max(0, d));
        m_width = Max(0, w);
        m_height = Max(0, h);
        if (!slicesMade)
            return false;
        for (int32_t z = 0; z < GetDepth(); ++z)
            if (!GetSlice(z).Allocate(m_width, m_height))
                return false;
        return true;
    }
    bool Allocate(const Point3D<int>& size) { return Allocate(size.x, size.y, size.z); }

    // Allocate for a large volume whose fresh memory is about to be written: the slices are carved from blocks of
    // at most kBlockBytes, aligned to huge pages, that the kernel is asked to back with them, so that the first
    // touches fault once per 2 MiB rather than once per 4 KiB. Each slice is still an Array2D of its own, a view
    // of its part of a block (one resized later gets memory of its own). A volume of the same size carved before
    // is kept as it is; one smaller than two huge pages, or with slices larger than a block, is allocated slice by
    // slice. False, the volume empty, when a block cannot be had.
    bool AllocateOnHugePages(int32_t w, int32_t h, int32_t d)
    {
        const int64_t sliceElements = int64_t(Max(0, w)) * int64_t(Max(0, h));
        if (!Blocks::IsWorthCarving(sliceElements * int64_t(sizeof(T)), d))
            return Allocate(w, h, d);
        if (w == m_width && h == m_height && d == GetDepth() && !m_blocks.IsEmpty())
            return true;
        FreeMemory();
        if (!Slices::Allocate(d))
            return false;
        m_width = w;
        m_height = h;
        bool sliceRefused = false;
        const bool carved = m_blocks.Carve(sliceElements, d, [&](int32_t z, T* slice) {
            sliceRefused = !GetSlice(z).SetData(slice, w, h);
            return !sliceRefused;
        });
        if (!carved) {
            if (!sliceRefused)
                ShowLowMemoryNotice();
            FreeMemory();
        }
        return carved;
    }
    bool AllocateOnHugePages(const Point3D<int>& size) { return AllocateOnHugePages(size.x, size.y, size.z); }
    // Whether the slices view blocks of AllocateOnHugePages.
    bool IsCarved() const { return !m_blocks.IsEmpty(); }

    void Fill(const T& value)
    {
        for (int32_t z = 0; z < GetDepth(); ++z)
            GetSlice(z).Fill(value);
    }

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetDepth() const { return Slices::GetSize(); }
    Point3D<int> GetSize() const { return Point3D<int>(m_width, m_height, GetDepth()); }
    Array2D<T>& GetSlice(int32_t z) const { return *Slices::GetItem(z); }

    static constexpr int64_t kBlockBytes = HugePageCarvedBlocks<T>::kBlockBytes;

private:
    // The blocks that carved slices view. They belong to this volume alone: a copy or an assignment copies the
    // slices into memory of the target's own and leaves the blocks where they are.
    struct Blocks : HugePageCarvedBlocks<T> {
        Blocks() = default;
        Blocks(const Blocks&) {}
        Blocks& operator=(const Blocks&) { return *this; }
    };

    int32_t m_width = 0;
    int32_t m_height = 0;
    Blocks m_blocks;
};

}  // namespace Tessarin::Tools
