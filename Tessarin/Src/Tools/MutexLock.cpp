#include "Tools/MutexLock.h"

#include "Tools/HeldLocks.h"

namespace Tessarin::Tools {

MutexLock::MutexLock(IMutex* target, const char* who)
{
    Attach(target, who);
}

MutexLock::~MutexLock()
{
    Unlock();
}

void MutexLock::Attach(IMutex* target, const char* who)
{
    m_target = target;
    m_locked = false;
    // The name is handed to the lock and not kept: only lock diagnostics read it, and they copy it.
    Lock(who != nullptr ? who : "");
}

void MutexLock::Lock(const char* who)
{
    if (m_target == nullptr)
        return;
    try {
        m_locked = m_target->Lock(who).IsTrue();
    } catch (...) {
    }
    if (m_locked)
        NoteLockTaken();
}

void MutexLock::Unlock()
{
    if (!m_locked || m_target == nullptr) {
        m_locked = false;
        return;
    }
    try {
        m_target->Unlock();
    } catch (...) {
        return;
    }
    m_locked = false;
    NoteLockGivenBack();
}

}  // namespace Tessarin::Tools
