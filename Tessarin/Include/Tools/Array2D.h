#pragma once

#include "Tools/Array2DLarge.h"
#include "Tools/ArrayBlock.h"
#include "Tools/LowMemoryNotice.h"
#include "Tools/Templates.h"
#include "Tools/Vector2D.h"

#include <cstdint>

namespace Tessarin::Tools {

// A dense image of rows reached through a row table, so that element (x, y) costs two loads and no
// multiplication. The array owns its block, or views a caller's buffer or the rows of a large array; the row
// table is always its own. Every reset goes through the virtual FreeMemory, so a derived class's runs.
template <typename T>
class Array2D {
public:
    Array2D() = default;
    Array2D(const Array2D& other) { CopyFrom(other); }
    virtual ~Array2D() { Array2D::FreeMemory(); }

    Array2D& operator=(const Array2D& other)
    {
        CopyFrom(other);
        return *this;
    }

    // The current size returns at once without touching memory: a view stays a view.
    virtual bool Allocate(int32_t w, int32_t h)
    {
        if (w == m_width && h == m_height)
            return true;
        FreeMemory();
        const int32_t width = Max(0, w);
        const int32_t height = Max(0, h);
        if (!ArrayBlock::FitsCount(int64_t(width) * int64_t(height)))
            return false;
        T* block = ArrayBlock::New<T>(int64_t(width) * int64_t(height));
        T** rows = block ? ArrayBlock::New<T*>(height) : nullptr;
        if (!rows) {
            ShowLowMemoryNotice();
            ArrayBlock::Delete(block);
            return false;
        }
        m_data = block;
        m_rows = rows;
        m_width = width;
        m_height = height;
        PointRowsIntoBlock();
        m_owns = true;
        return true;
    }
    virtual bool Allocate(const Vector2D<int>& size) { return Allocate(size.x, size.y); }

    // Views the rows of a large array of the same element type.
    virtual bool SetRows(const Array2DLarge<T>& large)
    {
        FreeMemory();
        if (!MakeRowTable(Max(0, large.GetWidth()), Max(0, large.GetHeight())))
            return false;
        for (int32_t y = 0; y < m_height; ++y)
            m_rows[y] = large.GetRow(y).GetData();
        return true;
    }

    // Views a large byte array as elements of T; its rows must hold exactly w elements (whole ones) and it
    // must have h rows, else the array stays empty and the answer is false.
    virtual bool AttachRows(const Array2DLarge<unsigned char>& large, int32_t w, int32_t h)
    {
        FreeMemory();
        if (int64_t(large.GetWidth()) / int64_t(sizeof(T)) != w || large.GetHeight() != h)
            return false;
        if (!MakeRowTable(Max(0, w), Max(0, h)))
            return false;
        for (int32_t y = 0; y < m_height; ++y)
            m_rows[y] = reinterpret_cast<T*>(large.GetRow(y).GetData());
        return true;
    }
    virtual bool AttachRows(const Array2DLarge<unsigned char>& large, const Vector2D<int>& size)
    {
        return AttachRows(large, size.x, size.y);
    }

    // Views the caller's w x h elements, which must outlive the view; the pointer is not checked.
    virtual bool SetData(T* pointer, int32_t w, int32_t h)
    {
        FreeMemory();
        if (!MakeRowTable(Max(0, w), Max(0, h)))
            return false;
        m_data = pointer;
        PointRowsIntoBlock();
        return true;
    }
    virtual bool SetData(T* pointer, const Vector2D<int>& size) { return SetData(pointer, size.x, size.y); }

    virtual void Fill(const T& value)
    {
        if (!m_rows)
            return;
        for (int32_t y = 0; y < m_height; ++y)
            for (int32_t x = 0; x < m_width; ++x)
                m_rows[y][x] = value;
    }

    // Frees only the tables of a view; the viewed memory is left alone.
    virtual void FreeMemory()
    {
        ArrayBlock::Delete(m_rows);
        if (m_owns)
            ArrayBlock::Delete(m_data);
        ResetFields();
    }

    // Empties the array through the (virtual) FreeMemory.
    void Clear() { FreeMemory(); }

    virtual int64_t GetSizeInBytes() const
    {
        return int64_t(m_width) * int64_t(sizeof(T)) * int64_t(m_height);
    }
    virtual int32_t GetWidth() const { return m_width; }
    virtual int32_t GetHeight() const { return m_height; }
    virtual void GetSize(int32_t& width, int32_t& height) const
    {
        width = GetWidth();
        height = GetHeight();
    }
    virtual Vector2D<int> GetSize() const { return Vector2D<int>(GetWidth(), GetHeight()); }

    // Resizes to the source through Allocate (which keeps a view of the same size, so the copy lands in the
    // viewed memory) and copies every element; nothing is copied when either side has no row table.
    void CopyFrom(const Array2D& other)
    {
        if (&other == this)
            return;
        if (!Allocate(other.GetWidth(), other.GetHeight()) || !m_rows || !other.m_rows)
            return;
        for (int32_t y = 0; y < m_height; ++y)
            for (int32_t x = 0; x < m_width; ++x)
                m_rows[y][x] = other.m_rows[y][x];
    }

    T* GetRow(int32_t y) const { return m_rows[y]; }
    T* operator[](int32_t y) const { return m_rows[y]; }
    T* GetData() const { return m_data; }
    bool IsOwner() const { return m_owns; }

private:
    void ResetFields()
    {
        m_data = nullptr;
        m_rows = nullptr;
        m_width = 0;
        m_height = 0;
        m_owns = false;
    }

    // The row table of a view. Its exhaustion is reported as the element block's would be.
    bool MakeRowTable(int32_t width, int32_t height)
    {
        m_rows = ArrayBlock::New<T*>(height);
        if (!m_rows) {
            ShowLowMemoryNotice();
            return false;
        }
        m_width = width;
        m_height = height;
        m_owns = false;
        return true;
    }

    // A view of a null pointer gets null rows rather than offsets from null.
    void PointRowsIntoBlock()
    {
        for (int32_t y = 0; y < m_height; ++y)
            m_rows[y] = m_data ? m_data + size_t(y) * size_t(m_width) : nullptr;
    }

    T* m_data = nullptr;
    T** m_rows = nullptr;
    int32_t m_width = 0;
    int32_t m_height = 0;
    bool m_owns = false;
};

}  // namespace Tessarin::Tools
