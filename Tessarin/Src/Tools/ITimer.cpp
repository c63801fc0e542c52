/*
 * Passes timer calls on to an implementation behind a bridge; without one, commands do nothing and
 * queries answer false or 0.
 */
#include "Tools/ITimer.h"

namespace Tessarin::Tools {

ITimer* ITimer::CheckedImplementation(int line) const
{
    return Type::GetCheckedBridgeOf<ITimer>(this, "ITimer", __FILE__, line);
}

void ITimer::Start(uint32_t milliseconds, bool repeat)
{
    // Nothing is reported when the implementation is missing; a caller that must know can ask
    // IsRunning afterwards, which is then false.
    if (ITimer* implementation = CheckedImplementation(__LINE__))
        implementation->Start(milliseconds, repeat);
}

void ITimer::Stop()
{
    if (ITimer* implementation = CheckedImplementation(__LINE__))
        implementation->Stop();
}

void ITimer::Disarm()
{
    if (ITimer* implementation = CheckedImplementation(__LINE__))
        implementation->Disarm();
}

bool ITimer::IsRunning()
{
    ITimer* implementation = CheckedImplementation(__LINE__);
    return implementation != nullptr && implementation->IsRunning();
}

int ITimer::GetTimerID()
{
    ITimer* implementation = CheckedImplementation(__LINE__);
    return implementation != nullptr ? implementation->GetTimerID() : 0;
}

}  // namespace Tessarin::Tools
