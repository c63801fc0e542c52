#pragma once

#include "Tools/IMutex.h"

namespace Tessarin::Tools {

// Holds a mutex for one scope under the caller's name (by convention the calling function's). A lock that
// failed is not released.
class MutexLock {
public:
    MutexLock(IMutex* target, const char* who);
    MutexLock(const MutexLock&) = delete;
    MutexLock& operator=(const MutexLock&) = delete;
    ~MutexLock();

    // Used on a guard that holds nothing: a lock already held is not released first.
    void Attach(IMutex* target, const char* who);
    void Lock(const char* who);
    void Unlock();
    bool IsLocked() const { return m_locked; }

private:
    IMutex* m_target = nullptr;
    bool m_locked = false;
};

}  // namespace Tessarin::Tools
