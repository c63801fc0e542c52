/*
 * Owns one heap block whose m_size is its capacity, which a request for less leaves as it is.
 * Allocate and Grow differ in the old bytes: Allocate drops them when it needs a larger block,
 * Grow carries them over. A failed allocation shows the low memory notice and returns false.
 */
#include "Tools/MemoryBuffer.h"

#include "Tools/LowMemoryNotice.h"
#include "Tools/Templates.h"

#include <cstring>
#include <new>
#include <utility>

namespace Tessarin::Tools {

MemoryBuffer::MemoryBuffer(const MemoryBuffer& other)
{
    *this = other;
}

MemoryBuffer& MemoryBuffer::operator=(const MemoryBuffer& other)
{
    if (this == &other)
        return *this;
    if (!Allocate(other.m_size)) {
        FreeMemory();
        return *this;
    }
    if (other.m_size > 0)
        std::memcpy(m_data, other.m_data, other.m_size);
    return *this;
}

MemoryBuffer::~MemoryBuffer()
{
    FreeMemory();
}

void MemoryBuffer::FreeMemory()
{
    SafeDeleteArray(m_data);
    m_size = 0;
}

bool MemoryBuffer::Allocate(uint64_t n)
{
    if (n <= m_size)
        return true;
    // Freed first, so that the old and new blocks are not held together; on failure the buffer
    // stays empty.
    FreeMemory();
    uint8_t* data = new (std::nothrow) uint8_t[n];
    if (data == nullptr) {
        ShowLowMemoryNotice();
        return false;
    }
    m_data = data;
    m_size = n;
    return true;
}

bool MemoryBuffer::Grow(uint64_t n)
{
    if (n <= m_size)
        return true;
    uint8_t* data = new (std::nothrow) uint8_t[n];
    if (data == nullptr) {
        ShowLowMemoryNotice();
        return false;
    }
    if (m_size > 0)
        std::memcpy(data, m_data, m_size);
    // Released only now: a Grow that fails keeps the old block and its bytes.
    delete[] m_data;
    m_data = data;
    m_size = n;
    return true;
}

void MemoryBuffer::Swap(MemoryBuffer& other) noexcept
{
    std::swap(m_data, other.m_data);
    std::swap(m_size, other.m_size);
}

}  // namespace Tessarin::Tools
