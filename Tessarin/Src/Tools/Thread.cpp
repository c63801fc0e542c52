/*
 * Connects each thread object to an implementation made for that very object, so a copy gets its
 * own and takes over the name.
 */
#include "Tools/Thread.h"

#include "Tools/Trace.h"

namespace Tessarin::Tools {

Thread::Thread(const std::string& name)
{
    SetBridge(CreateThreadImp(this), true);
    SetName(name);
}

Thread::Thread(const Thread& other) : IThread(other)
{
    SetBridge(CreateThreadImp(this), true);
    SetName(const_cast<Thread&>(other).GetName());
}

Thread::~Thread()
{
    // The derived part is already destroyed here, so a derived class must stop its thread earlier.
    if (IThread::IsRunning()) {
        Trace("Thread::~Thread(): ERROR Thread object is being destroyed while thread is still running. Either call "
              "Stop() in your derived class' destructor, or use Tools::SafeThreadDestroy<> to wrap your thread "
              "object.\r\n");
    }
    IThread::Stop();
}

}  // namespace Tessarin::Tools
