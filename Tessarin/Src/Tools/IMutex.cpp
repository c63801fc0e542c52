#include "Tools/IMutex.h"

#include <atomic>

namespace Tessarin::Tools {

namespace {

std::atomic<int> g_mutexCounter{0};

// Without an implementation the lock is not held, so the callers must not go on as if it were.
Type::Result MissingImplementation(const char* function)
{
    Type::Error failure(__FILE__, __LINE__);
    failure.Set("IMutex", function, "Invalid bridge pointer", -4);
    return failure;
}

}  // namespace

IMutex::IMutex() : m_runningNumber(g_mutexCounter++) {}

IMutex::IMutex(IMutex* owner) : Type::IBridge(owner), m_runningNumber(g_mutexCounter++) {}

IMutex::IMutex(const IMutex& other) : Type::IBridge(other), m_runningNumber(g_mutexCounter++) {}

IMutex* IMutex::CheckedImplementation(int line) const
{
    // Only the factory makes the implementation, always of this interface: no run-time type test on every call.
    return Type::GetCheckedBridgeOf<IMutex>(this, "IMutex", __FILE__, line);
}

Type::Result IMutex::Lock(const char* who)
{
    IMutex* implementation = CheckedImplementation(__LINE__);
    return implementation != nullptr ? implementation->Lock(who) : MissingImplementation("Lock");
}

Type::Result IMutex::Unlock()
{
    IMutex* implementation = CheckedImplementation(__LINE__);
    return implementation != nullptr ? implementation->Unlock() : MissingImplementation("Unlock");
}

Type::Result IMutex::IsLocked()
{
    IMutex* implementation = CheckedImplementation(__LINE__);
    return implementation != nullptr ? implementation->IsLocked() : MissingImplementation("IsLocked");
}

bool IMutex::IsHeld()
{
    IMutex* implementation = CheckedImplementation(__LINE__);
    return implementation != nullptr && implementation->IsHeld();
}

uint32_t IMutex::GetLockingThreadID()
{
    IMutex* implementation = CheckedImplementation(__LINE__);
    return implementation != nullptr ? implementation->GetLockingThreadID() : 0;
}

void IMutex::PushLockInfo(const std::string&) {}

void IMutex::PopLockInfo() {}

Type::Result IMutex::TryLock(const char* who)
{
    IMutex* implementation = CheckedImplementation(__LINE__);
    return implementation != nullptr ? implementation->TryLock(who) : MissingImplementation("TryLock");
}

}  // namespace Tessarin::Tools
