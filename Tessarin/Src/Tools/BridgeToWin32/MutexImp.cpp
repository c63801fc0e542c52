#include "MutexImp.h"

#include "Tools/StringUtilities.h"
#include "Tools/ThreadIdentity.h"

namespace Tessarin::Tools {

IMutex* CreateMutexImp(IMutex* owner)
{
    return new MutexImp(owner);
}

void MutexImp::RecordHold(const char* who)
{
    uint32_t me = GetCurrentThreadID();
    m_locked = true;
    // The running number stands for the handle value: it is unique in the process.
    PushLockInfo(FormatToString("[%d]\t0x%X %s", static_cast<int>(me), static_cast<unsigned>(GetRunningNumber()),
                                who != nullptr ? who : ""));
    if (m_holdCount.load() == 0)
        m_lockingThread = me;
    ++m_holdCount;
}

Type::Result MutexImp::Lock(const char* who)
{
    m_native.lock();
    RecordHold(who);
    return Type::True();
}

Type::Result MutexImp::TryLock(const char* who)
{
    if (!m_native.try_lock())
        return Type::False();
    RecordHold(who);
    return Type::True();
}

Type::Result MutexImp::Unlock()
{
    if (m_holdCount.load() <= 0) {
        Type::Warning warning;
        warning.Set("Tools::MutexImp", "Unlock", "Mutex is currently unlocked", -2);
        return warning;
    }
    uint32_t me = GetCurrentThreadID();
    uint32_t holder = m_lockingThread.load();
    if (holder != me) {
        Type::FatalError failure;
        failure.Set("Tools::MutexImp", "Unlock",
                    FormatToString("Only the locking thread can unlock the mutex. Locking thread ID [0x%X] Unlocking "
                                   "thread ID [0x%X]",
                                   holder, me),
                    -4);
        return failure;
    }
    if (--m_holdCount == 0)
        m_locked = false;
    PopLockInfo();
    m_native.unlock();
    return Type::True();
}

}  // namespace Tessarin::Tools
