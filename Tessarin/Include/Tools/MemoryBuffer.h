#pragma once

#include <cstdint>

namespace Tessarin::Tools {

// A growable block of bytes that knows only its capacity; which part is in use is its user's business.
class MemoryBuffer {
public:
    MemoryBuffer() = default;
    MemoryBuffer(const MemoryBuffer& other);
    // A failed allocation leaves this buffer empty (after the low-memory notice).
    MemoryBuffer& operator=(const MemoryBuffer& other);
    virtual ~MemoryBuffer();

    void FreeMemory();
    // Keeps the bytes when n is not above the size; otherwise discards them for n new bytes.
    bool Allocate(uint64_t n);
    // Keeps the bytes when n is below the size; otherwise moves them to the start of n new bytes.
    bool Grow(uint64_t n);
    // Trades blocks with the other buffer, so a decoder's output can become its caller's without a copy.
    void Swap(MemoryBuffer& other) noexcept;

    uint8_t* GetData() const { return m_data; }
    uint64_t GetSize() const { return m_size; }

private:
    uint8_t* m_data = nullptr;
    uint64_t m_size = 0;
};

}  // namespace Tessarin::Tools
