/*
 * Passes each semaphore call on to an implementation object behind a bridge, itself an ISemaphore
 * that overrides these methods. Without one, the calls answer false or 0. IReaderWriter builds its
 * reader and writer locks on these calls.
 */
#include "Tools/ISemaphore.h"

#include <atomic>

namespace Tessarin::Tools {

namespace {

// Shared by the constructors, copying included, so a copy gets a number of its own; atomic because
// objects may be made on several threads.
std::atomic<int> g_semaphoreCounter{0};

}  // namespace

ISemaphore::ISemaphore() : m_runningNumber(g_semaphoreCounter++) {}

ISemaphore::ISemaphore(ISemaphore* owner) : Type::IBridge(owner), m_runningNumber(g_semaphoreCounter++) {}

ISemaphore::ISemaphore(const ISemaphore& other) : Type::IBridge(other), m_runningNumber(g_semaphoreCounter++) {}

ISemaphore* ISemaphore::CheckedImplementation(int line) const
{
    // Only the factory makes the implementation, always of this interface: no run-time type test on every call.
    return Type::GetCheckedBridgeOf<ISemaphore>(this, "ISemaphore", __FILE__, line);
}

Type::Result ISemaphore::Acquire(int count, const char* who, int* handle, bool reentry)
{
    ISemaphore* implementation = CheckedImplementation(__LINE__);
    // False means that no count was taken, so a caller must not enter what the semaphore guards.
    if (implementation == nullptr)
        return Type::False();
    return implementation->Acquire(count, who, handle, reentry);
}

Type::Result ISemaphore::Release(int count)
{
    ISemaphore* implementation = CheckedImplementation(__LINE__);
    if (implementation == nullptr)
        return Type::False();
    return implementation->Release(count);
}

int ISemaphore::GetMaximumCount()
{
    ISemaphore* implementation = CheckedImplementation(__LINE__);
    return implementation != nullptr ? implementation->GetMaximumCount() : 0;
}

int ISemaphore::GetCountHeldByThisThread()
{
    ISemaphore* implementation = CheckedImplementation(__LINE__);
    return implementation != nullptr ? implementation->GetCountHeldByThisThread() : 0;
}

// Does nothing at this level and, unlike the calls above, is not passed on.
void ISemaphore::AddToHistory(const std::string&) {}

}  // namespace Tessarin::Tools
