#pragma once

#include "Tools/ArrayBlock.h"
#include "Tools/LowMemoryNotice.h"
#include "Tools/Templates.h"

#include <cstdint>

namespace Tessarin::Tools {

// A dense run of elements that either owns its block or views memory that belongs to someone else. Failed
// allocations show the low-memory notice and leave the array empty; indices are never checked.
template <typename T>
class Array1D {
public:
    Array1D() = default;
    Array1D(const Array1D& other) { *this = other; }
    virtual ~Array1D() { Array1D::FreeMemory(); }

    // After a failed allocation the array is empty and nothing is copied.
    Array1D& operator=(const Array1D& other)
    {
        if (&other == this)
            return *this;
        Allocate(other.GetSize());
        for (int32_t i = 0; i < m_size; ++i)
            m_data[i] = other.m_data[i];
        return *this;
    }

    virtual void FreeMemory()
    {
        if (m_owns)
            ArrayBlock::Delete(m_data);
        ResetFields();
    }

    // Empties the array through the (virtual) FreeMemory.
    void Clear() { FreeMemory(); }

    virtual int64_t GetSizeInBytes() const { return int64_t(m_size) * int64_t(sizeof(T)); }

    // The current size keeps the array as it is, a view included.
    bool Allocate(int32_t n)
    {
        if (n == m_size)
            return true;
        FreeMemory();
        const int32_t count = Max(0, n);
        T* block = ArrayBlock::New<T>(count);
        if (!block) {
            ShowLowMemoryNotice();
            return false;
        }
        m_data = block;
        m_size = count;
        m_owns = true;
        return true;
    }

    // Views the caller's elements, which must outlive the view.
    bool Attach(T* pointer, int32_t n)
    {
        FreeMemory();
        m_size = Max(0, n);
        m_data = pointer;
        m_owns = false;
        return true;
    }

    void Fill(const T& value)
    {
        for (int32_t i = 0; i < m_size; ++i)
            m_data[i] = value;
    }

    int32_t GetSize() const { return m_size; }
    T* GetData() const { return m_data; }
    T* GetItem(int32_t i) const { return m_data + i; }
    T& operator[](int32_t i) const { return m_data[i]; }
    bool IsOwner() const { return m_owns; }

private:
    void ResetFields()
    {
        m_data = nullptr;
        m_size = 0;
        m_owns = false;
    }

    T* m_data = nullptr;
    int32_t m_size = 0;
    bool m_owns = false;
};

}  // namespace Tessarin::Tools
