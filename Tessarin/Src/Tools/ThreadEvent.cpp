/*
 * Gives each event, a copy included, an implementation object of its own and calls Reset once that
 * is in place.
 */
#include "Tools/ThreadEvent.h"

namespace Tessarin::Tools {

ThreadEvent::ThreadEvent(bool automaticReset) : IThreadEvent(automaticReset)
{
    SetBridge(CreateThreadEventImp(this), true);
    Reset();
}

ThreadEvent::ThreadEvent(const ThreadEvent& other) : IThreadEvent(other)
{
    SetBridge(CreateThreadEventImp(this), true);
    Reset();
}

}  // namespace Tessarin::Tools
