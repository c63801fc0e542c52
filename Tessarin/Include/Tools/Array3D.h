#pragma once

#include "Tools/Array2DLarge.h"
#include "Tools/Array3DLarge.h"
#include "Tools/ArrayBlock.h"
#include "Tools/LowMemoryNotice.h"
#include "Tools/Point3D.h"
#include "Tools/Templates.h"

#include <cstdint>

namespace Tessarin::Tools {

// A dense volume of slices, each a table of row pointers, so that voxel (x, y, z) costs three loads and no
// multiplication. The array owns its block, or views a caller's buffer or a large byte array with one row
// per slice; the slice and row tables are always its own.
template <typename T>
class Array3D {
public:
    Array3D() = default;
    Array3D(const Array3D& other) { CopyFrom(other); }
    virtual ~Array3D() { Array3D::FreeMemory(); }

    Array3D& operator=(const Array3D& other)
    {
        CopyFrom(other);
        return *this;
    }

    // The current size returns at once without touching memory: a view stays a view.
    virtual bool Allocate(int32_t w, int32_t h, int32_t d)
    {
        if (w == m_width && h == m_height && d == m_depth)
            return true;
        FreeMemory();
        const int32_t width = Max(0, w);
        const int32_t height = Max(0, h);
        const int32_t depth = Max(0, d);
        if (!ArrayBlock::FitsCount(int64_t(width) * int64_t(height) * int64_t(depth)))
            return false;
        m_data = ArrayBlock::New<T>(int64_t(width) * int64_t(height) * int64_t(depth));
        if (!m_data) {
            ShowLowMemoryNotice();
            return false;
        }
        m_owns = true;
        if (!MakeTables(width, height, depth)) {
            FreeMemory();
            return false;
        }
        for (int32_t z = 0; z < m_depth; ++z)
            PointRows(z, m_data + size_t(z) * size_t(m_width) * size_t(m_height));
        return true;
    }
    virtual bool Allocate(const Point3D<int>& size) { return Allocate(size.x, size.y, size.z); }

    // Views a large byte array with one row per slice: each row must hold exactly w x h elements (whole ones)
    // and there must be d rows, else the array stays empty and the answer is false.
    virtual bool AttachSlices(const Array2DLarge<unsigned char>& large, int32_t w, int32_t h, int32_t d)
    {
        FreeMemory();
        if (int64_t(large.GetWidth()) / int64_t(sizeof(T)) != int64_t(w) * int64_t(h) || large.GetHeight() != d)
            return false;
        if (!MakeTables(Max(0, w), Max(0, h), Max(0, d))) {
            FreeMemory();
            return false;
        }
        for (int32_t z = 0; z < m_depth; ++z)
            PointRows(z, reinterpret_cast<T*>(large.GetRow(z).GetData()));
        return true;
    }
    virtual bool AttachSlices(const Array2DLarge<unsigned char>& large, const Point3D<int>& size)
    {
        return AttachSlices(large, size.x, size.y, size.z);
    }

    // Views the caller's w x h x d elements, which must outlive the view. A null pointer is refused.
    virtual bool SetData(T* pointer, int32_t w, int32_t h, int32_t d)
    {
        FreeMemory();
        if (!pointer)
            return false;
        if (!MakeTables(Max(0, w), Max(0, h), Max(0, d))) {
            FreeMemory();
            return false;
        }
        m_data = pointer;
        for (int32_t z = 0; z < m_depth; ++z)
            PointRows(z, m_data + size_t(z) * size_t(m_width) * size_t(m_height));
        return true;
    }
    virtual bool SetData(T* pointer, const Point3D<int>& size) { return SetData(pointer, size.x, size.y, size.z); }

    // Views the slices of a large volume of the same element type, which must be w x h x d, else the array
    // stays empty and the answer is false.
    bool SetData(const Array3DLarge<T>& large, int32_t w, int32_t h, int32_t d)
    {
        FreeMemory();
        if (large.GetWidth() != w || large.GetHeight() != h || large.GetDepth() != d)
            return false;
        if (!MakeTables(Max(0, w), Max(0, h), Max(0, d))) {
            FreeMemory();
            return false;
        }
        for (int32_t z = 0; z < m_depth; ++z)
            for (int32_t y = 0; y < m_height; ++y)
                m_slices[z][y] = large.GetSlice(z).GetRow(y);
        return true;
    }

    virtual void Fill(const T& value)
    {
        if (!m_slices)
            return;
        for (int32_t z = 0; z < m_depth; ++z)
            for (int32_t y = 0; y < m_height; ++y)
                for (int32_t x = 0; x < m_width; ++x)
                    m_slices[z][y][x] = value;
    }

    // Frees only the tables of a view; the viewed memory is left alone.
    virtual void FreeMemory()
    {
        if (m_slices)
            for (int32_t z = 0; z < m_depth; ++z)
                ArrayBlock::Delete(m_slices[z]);
        ArrayBlock::Delete(m_slices);
        if (m_owns)
            ArrayBlock::Delete(m_data);
        ResetFields();
    }

    // Empties the array through the (virtual) FreeMemory.
    void Clear() { FreeMemory(); }

    virtual int64_t GetSizeInBytes() const
    {
        return int64_t(m_width) * int64_t(sizeof(T)) * int64_t(m_height) * int64_t(m_depth);
    }

    // As for two dimensions: a view of the same size receives the copy in the memory it views.
    void CopyFrom(const Array3D& other)
    {
        if (&other == this)
            return;
        if (!Allocate(other.GetWidth(), other.GetHeight(), other.GetDepth()) || !m_slices || !other.m_slices)
            return;
        for (int32_t z = 0; z < m_depth; ++z)
            for (int32_t y = 0; y < m_height; ++y)
                for (int32_t x = 0; x < m_width; ++x)
                    m_slices[z][y][x] = other.m_slices[z][y][x];
    }

    int32_t GetWidth() const { return m_width; }
    int32_t GetHeight() const { return m_height; }
    int32_t GetDepth() const { return m_depth; }
    Point3D<int> GetSize() const { return Point3D<int>(m_width, m_height, m_depth); }
    T** GetSlice(int32_t z) const { return m_slices[z]; }
    T** operator[](int32_t z) const { return m_slices[z]; }
    T* GetData() const { return m_data; }
    bool IsOwner() const { return m_owns; }

private:
    void ResetFields()
    {
        m_data = nullptr;
        m_slices = nullptr;
        m_width = 0;
        m_height = 0;
        m_depth = 0;
        m_owns = false;
    }

    // The slice table and every slice's row table. On exhaustion the notice is shown and the caller empties
    // the array; the tables made so far are freed with it, as the counts already say how many there are.
    bool MakeTables(int32_t width, int32_t height, int32_t depth)
    {
        m_slices = ArrayBlock::New<T**>(depth);
        if (!m_slices) {
            ShowLowMemoryNotice();
            return false;
        }
        m_width = width;
        m_height = height;
        m_depth = depth;
        for (int32_t z = 0; z < depth; ++z)
            m_slices[z] = nullptr;
        for (int32_t z = 0; z < depth; ++z) {
            m_slices[z] = ArrayBlock::New<T*>(height);
            if (!m_slices[z]) {
                ShowLowMemoryNotice();
                return false;
            }
        }
        return true;
    }

    void PointRows(int32_t z, T* first)
    {
        for (int32_t y = 0; y < m_height; ++y)
            m_slices[z][y] = first + size_t(y) * size_t(m_width);
    }

    T* m_data = nullptr;
    T*** m_slices = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    int32_t m_depth = 0;
    bool m_owns = false;
};

}  // namespace Tessarin::Tools
