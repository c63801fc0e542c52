#include "ThreadEventImp.h"

namespace Tessarin::Tools {

IThreadEvent* CreateThreadEventImp(IThreadEvent* owner)
{
    return new ThreadEventImp(owner);
}

ThreadEventImp::ThreadEventImp(IThreadEvent* owner)
    : IThreadEvent(owner, owner != nullptr && owner->IsAutomaticReset()), m_signalled(IsAutomaticReset())
{
}

bool ThreadEventImp::Wait()
{
    std::unique_lock<std::mutex> lock(m_mutex);
    ++m_waiters;
    m_signal.wait(lock, [this] { return m_signalled; });
    --m_waiters;
    if (IsAutomaticReset())
        m_signalled = false;
    return true;
}

// Only a waiter needs waking; a worker fed many items in a row is woken once. The waking happens under the
// mutex: a waiter that returns may destroy the event at once (a request on the stack of the thread that waits
// for it), so the condition variable must not be touched once the mutex is given back.
bool ThreadEventImp::Set()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    bool wasSignalled = m_signalled;
    m_signalled = true;
    if (wasSignalled || m_waiters == 0)
        return true;
    if (IsAutomaticReset())
        m_signal.notify_one();
    else
        m_signal.notify_all();
    return true;
}

bool ThreadEventImp::Reset()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_signalled = false;
    return true;
}

bool ThreadEventImp::IsSet()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (!m_signalled)
        return false;
    if (IsAutomaticReset())
        m_signalled = false;
    return true;
}

}  // namespace Tessarin::Tools
