/*
 * Counts available units between 0 and a maximum: Wait takes one or gives up after the timeout,
 * and Release returns several at once.
 */
#include "Oct/CountedSemaphore.h"

#include <algorithm>
#include <chrono>

CountedSemaphore::CountedSemaphore(int initialCount, int maximumCount)
    : m_count(std::clamp(initialCount, 0, std::max(maximumCount, 0))), m_maximum(std::max(maximumCount, 0))
{
}

bool CountedSemaphore::Wait(unsigned milliseconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_available.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_count > 0; }))
        return false;
    --m_count;
    return true;
}

bool CountedSemaphore::Release(int count)
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // All or nothing: with 3 of 5 available, Release(3) changes nothing and returns false.
        // Subtracting instead of adding keeps a large count from overflowing.
        if (count <= 0 || count > m_maximum - m_count)
            return false;
        m_count += count;
    }
    m_available.notify_all();
    return true;
}

int CountedSemaphore::GetCount() const
{
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
}
