/*
 * Passes the waiting, setting and resetting of an event on to an implementation behind a bridge,
 * and keeps a running number and the reset mode for each object. Without an implementation every
 * call answers false.
 */
#include "Tools/IThreadEvent.h"

#include <atomic>

namespace Tessarin::Tools {

namespace {

std::atomic<int> g_eventCounter{0};

}  // namespace

IThreadEvent::IThreadEvent(bool automaticReset) : m_runningNumber(g_eventCounter++), m_automaticReset(automaticReset)
{
}

IThreadEvent::IThreadEvent(IThreadEvent* owner, bool automaticReset)
    : Type::IBridge(owner), m_runningNumber(g_eventCounter++), m_automaticReset(automaticReset)
{
}

// The copy takes over the reset mode but draws a new number, so the two objects stay
// distinguishable.
IThreadEvent::IThreadEvent(const IThreadEvent& other)
    : Type::IBridge(other), m_runningNumber(g_eventCounter++), m_automaticReset(other.m_automaticReset)
{
}

IThreadEvent* IThreadEvent::CheckedImplementation(int line) const
{
    // Only the factory makes the implementation, always of this interface: no run-time type test on every call.
    return Type::GetCheckedBridgeOf<IThreadEvent>(this, "IThreadEvent", __FILE__, line);
}

bool IThreadEvent::Wait()
{
    IThreadEvent* implementation = CheckedImplementation(__LINE__);
    // False also covers a missing implementation, where no waiting took place, so a caller must
    // not take the return alone as a sign that the event was set.
    return implementation != nullptr && implementation->Wait();
}

bool IThreadEvent::Set()
{
    IThreadEvent* implementation = CheckedImplementation(__LINE__);
    return implementation != nullptr && implementation->Set();
}

bool IThreadEvent::Reset()
{
    IThreadEvent* implementation = CheckedImplementation(__LINE__);
    return implementation != nullptr && implementation->Reset();
}

bool IThreadEvent::IsSet()
{
    IThreadEvent* implementation = CheckedImplementation(__LINE__);
    return implementation != nullptr && implementation->IsSet();
}

}  // namespace Tessarin::Tools
