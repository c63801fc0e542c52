/*
 * Gives every mutex, copies included, its own CreateMutexImp result, and keeps lock notes as a
 * stack that may be popped when empty.
 */
#include "Tools/Mutex.h"

namespace Tessarin::Tools {

Mutex::Mutex()
{
    SetBridge(CreateMutexImp(this), true);
}

Mutex::Mutex(const Mutex& other) : IMutex(other)
{
    SetBridge(CreateMutexImp(this), true);
}

void Mutex::PushLockInfo(const std::string& text)
{
    m_lockInfo.push_back(text);
}

void Mutex::PopLockInfo()
{
    if (!m_lockInfo.empty())
        m_lockInfo.pop_back();
}

}  // namespace Tessarin::Tools
