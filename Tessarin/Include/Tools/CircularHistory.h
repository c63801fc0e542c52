#pragma once

#include <cstddef>
#include <vector>

namespace Tessarin::Tools {

// A ring of the most recent values. An empty ring grows to 5 entries on first use; reading does not look at
// the count, so asking for more entries than were pushed answers default or old values. The entries are made on
// first use, so a ring that is never written costs no allocation.
template <typename T>
class CircularHistory {
public:
    explicit CircularHistory(int capacity = 0) : m_capacity(capacity > 0 ? capacity : 0) {}

    void Push(const T& value)
    {
        EnsureStorage();
        int size = Size();
        m_storage[static_cast<std::size_t>(m_head)] = value;
        m_count = m_count + 1 < size ? m_count + 1 : size;
        m_head = (m_head + 1) % size;
    }

    // Keeps the storage and its old entries.
    void Clear()
    {
        m_count = 0;
        m_head = 0;
    }

    // 0 is the newest entry.
    const T& GetNewest(int i)
    {
        EnsureStorage();
        int size = Size();
        int index = m_head - i - 1;
        while (index < 0)
            index += size;
        return m_storage[static_cast<std::size_t>(index % size)];
    }
    const T& Get(int i) { return GetNewest(i); }

    int GetCount() const { return m_count; }
    int GetCapacity() const { return m_storage.empty() ? m_capacity : Size(); }

private:
    int Size() const { return static_cast<int>(m_storage.size()); }
    void EnsureStorage()
    {
        if (m_storage.empty())
            m_storage.resize(static_cast<std::size_t>(m_capacity > 0 ? m_capacity : 5));
    }

    int m_count = 0;
    int m_head = 0;
    int m_capacity;
    std::vector<T> m_storage;
};

// The name the math and acquisition code use for the same ring.
template <typename T>
using RotatingQueue = CircularHistory<T>;

}  // namespace Tessarin::Tools
