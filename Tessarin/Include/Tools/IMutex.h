#pragma once

#include "Type/IBridge.h"
#include "Type/Result.h"

#include <cstdint>
#include <string>

namespace Tessarin::Tools {

// A recursive lock that only its holder may release. The interface object forwards to a platform implementation.
class IMutex : public Type::IBridge {
public:
    IMutex();
    explicit IMutex(IMutex* owner);
    IMutex(const IMutex& other);
    IMutex& operator=(const IMutex&) { return *this; }
    ~IMutex() override = default;

    virtual Type::Result Lock(const char* who);
    virtual Type::Result Unlock();
    virtual Type::Result IsLocked();
    // The same answer as IsLocked as a plain flag, for the frequent checks that need no report (a thread's run).
    virtual bool IsHeld();
    // The thread that took the lock last from the unlocked state; still answered after the release.
    virtual uint32_t GetLockingThreadID();
    virtual void PushLockInfo(const std::string& text);
    virtual void PopLockInfo();
    // Takes the lock only when that needs no wait; the reader-writer lock uses it where waiting could deadlock.
    virtual Type::Result TryLock(const char* who);

    int GetRunningNumber() const { return m_runningNumber; }

private:
    IMutex* CheckedImplementation(int line) const;

    int m_runningNumber;
};

// The platform factory: a new implementation serving the given owner.
IMutex* CreateMutexImp(IMutex* owner);

}  // namespace Tessarin::Tools
