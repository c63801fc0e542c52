#pragma once

#include "Tools/Array1D.h"
#include "Tools/Vector2D.h"

namespace Tessarin::Tools {

// An image too large for one block: every row is an allocation of its own. Array2D views it without copying.
template <typename T>
class Array2DLarge : public Array1D<Array1D<T>> {
    using Rows = Array1D<Array1D<T>>;

public:
    Array2DLarge() = default;
    Array2DLarge(const Array2DLarge& other) : Rows() { *this = other; }
    ~Array2DLarge() override { Array2DLarge::FreeMemory(); }

    Array2DLarge& operator=(const Array2DLarge& other)
    {
        if (&other == this)
            return *this;
        Allocate(other.GetWidth(), other.GetHeight());
        const int32_t rows = Min(GetHeight(), other.GetHeight());
        for (int32_t y = 0; y < rows; ++y)
            GetRow(y) = other.GetRow(y);
        return *this;
    }

    void FreeMemory() override
    {
        Rows::FreeMemory();
        m_width = 0;
    }

    int64_t GetSizeInBytes() const override
    {
        return int64_t(m_width) * int64_t(sizeof(T)) * int64_t(GetHeight());
    }

    // Keeps the row objects when their number is unchanged. After a failure the rows before the failing one
    // have the new width, the failing one is empty and the later ones are untouched.
    bool Allocate(int32_t w, int32_t h)
    {
        if (w == m_width && h == GetHeight())
            return true;
        const bool rowsMade = Rows::Allocate(Max(0, h));
        m_width = Max(0, w);
        if (!rowsMade)
            return false;
        for (int32_t y = 0; y < GetHeight(); ++y)
            if (!GetRow(y).Allocate(m_width))
                return false;
        return true;
    }

    // h empty rows of width w, for the caller to Attach to memory that outlives them; false, the image empty,
    // when the row table cannot be had.
    bool AllocateRowViews(int32_t w, int32_t h)
    {
        FreeMemory();
        if (!Rows::Allocate(Max(0, h)))
            return false;
        m_width = Max(0, w);
        return true;
    }

    void Fill(const T& value)
    {
        for (int32_t y = 0; y < GetHeight(); ++y)
            GetRow(y).Fill(value);
    }

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return Rows::GetSize(); }
    Vector2D<int> GetSize() const { return Vector2D<int>(m_width, GetHeight()); }
    Array1D<T>& GetRow(int32_t y) const { return *Rows::GetItem(y); }

private:
    int32_t m_width = 0;
};

}  // namespace Tessarin::Tools
