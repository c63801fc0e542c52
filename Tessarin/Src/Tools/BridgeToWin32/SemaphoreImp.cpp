/*
 * Hands out counts to threads and takes them back, blocking while none is free. Acquire trims the
 * request against the calling thread's hold record, then collects counts one by one; Release gives
 * back no more than that record shows. The free count changes under the count mutex, the hold
 * record outside it.
 */
#include "SemaphoreImp.h"

#include "Tools/LockDiagnostics.h"
#include "Tools/MutexLock.h"
#include "Tools/StringUtilities.h"
#include "Tools/Templates.h"
#include "Tools/ThreadIdentity.h"

namespace Tessarin::Tools {

ISemaphore* CreateSemaphoreImp(ISemaphore* owner, int count)
{
    return new SemaphoreImp(owner, count);
}

SemaphoreImp::SemaphoreImp(ISemaphore* owner, int maximumCount)
    : SemaphoreBaseImp(owner, maximumCount), m_available(GetMaximumCount())
{
}

void SemaphoreImp::WaitForOneCount()
{
    std::unique_lock<std::mutex> lock(m_countMutex);
    m_countFreed.wait(lock, [this] { return m_available > 0; });
    --m_available;
}

Type::Result SemaphoreImp::Acquire(int count, const char* who, int* handle, bool reentry)
{
    int held = GetCountHeldByThisThread();
    if (handle != nullptr)
        *handle = 0;
    int wanted = count;
    if (reentry && held > 0)
        wanted = 0;
    // With a maximum of 4 and 3 already held, a request for 2 takes 1; waiting for more than the
    // maximum could never end.
    wanted = Min(wanted, GetMaximumCount() - held);
    if (wanted <= 0)
        return Type::True();
    {
        MutexLock lock(&m_acquireMutex, "SemaphoreImp::Acquire");
        for (int i = 0; i < wanted; ++i)
            WaitForOneCount();
        if (LockDiagnosticsOn())
            AddToHistory(
                FormatToString("[%d] %s", static_cast<int>(GetCurrentThreadID()), who != nullptr ? who : ""));
        if (handle != nullptr)
            *handle = wanted;
    }
    AddToHeldCount(wanted);
    return Type::True();
}

Type::Result SemaphoreImp::Release(int count)
{
    if (count <= 0)
        return Type::True();
    int released = Min(count, GetCountHeldByThisThread());
    if (released <= 0)
        return Type::False();
    {
        // The acquire mutex is not taken here, because a thread waiting for counts holds it until
        // they are freed.
        std::lock_guard<std::mutex> lock(m_countMutex);
        m_available += released;
    }
    m_countFreed.notify_all();
    AddToHeldCount(-released);
    return Type::True();
}

}  // namespace Tessarin::Tools
