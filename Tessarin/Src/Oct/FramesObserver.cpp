#include "Oct/FramesObserver.h"

#include "Oct/Trace.h"

void FramesObserver::NotifyInit()
{
    OCT_TRACE("NotifyInit");
}

void FramesObserver::NotifyRelease()
{
    OCT_TRACE("NotifyRelease");
}
