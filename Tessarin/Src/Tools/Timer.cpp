/*
 * Attaches an implementation on construction and stops the timer on destruction.
 */
#include "Tools/Timer.h"

namespace Tessarin::Tools {

Timer::Timer(int deliveryMode) : ITimer(deliveryMode)
{
    SetBridge(CreateTimerImp(this), true);
}

Timer::~Timer()
{
    ITimer::Stop();
}

}  // namespace Tessarin::Tools
