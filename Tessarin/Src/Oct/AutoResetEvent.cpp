/*
 * An event that lets one waiter through per signal; a Set with nobody waiting is kept for the next
 * Wait, and several such calls count as one.
 */
#include "Oct/AutoResetEvent.h"

#include <chrono>

void AutoResetEvent::Set()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_set = true;
    }
    m_signalled.notify_one();
}

bool AutoResetEvent::Wait(unsigned milliseconds)
{
    std::unique_lock<std::mutex> lock(m_mutex);
    if (!m_signalled.wait_for(lock, std::chrono::milliseconds(milliseconds), [this] { return m_set; }))
        return false;
    m_set = false;
    return true;
}
