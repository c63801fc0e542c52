#pragma once

#include "Tools/Array1D.h"
#include "Tools/Array2D.h"
#include "Tools/Point3D.h"

namespace Tessarin::Tools {

// A volume too large for one block: every slice is a complete Array2D with a contiguous block of its own, so
// per-slice work runs over plain memory while no allocation exceeds one slice.
template <typename T>
class Array3DLarge : public Array1D<Array2D<T>> {
    using Slices = Array1D<Array2D<T>>;

public:
    Array3DLarge() = default;
    ~Array3DLarge() override { Array3DLarge::FreeMemory(); }

    void FreeMemory() override
    {
        Slices::FreeMemory();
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

private:
    int32_t m_width = 0;
    int32_t m_height = 0;
};

}  // namespace Tessarin::Tools
