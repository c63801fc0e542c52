#pragma once

#include "Type/IBridge.h"
#include "Type/Result.h"

#include <cstdint>
#include <string>

namespace Tessarin::Tools {

// A background thread: the deriving class supplies OnRun (and optionally OnBeginThread and OnEndThread); the
// implementation starts it, names it and stops it by a cooperative request followed by a wait.
class IThread : public Type::IBridge {
public:
    IThread() = default;
    explicit IThread(IThread* owner) : Type::IBridge(owner) {}
    IThread(const IThread& other) : Type::IBridge(other) {}
    IThread& operator=(const IThread&) { return *this; }
    ~IThread() override = default;

    virtual Type::Result Start(void* data);
    // Requests the stop and waits until the run has ended.
    virtual void Stop();
    // Requests the stop, wakes the thread and waits: a thread is never cut off while it may hold locks.
    virtual void Kill();
    virtual void OnBeginThread() {}
    virtual void OnRun(void*) {}
    virtual void OnEndThread() {}
    virtual bool IsRunning();
    virtual void RequestStop();
    virtual bool IsStopRequested();
    virtual void ClearStopRequest();
    virtual void SetName(const std::string& name);
    virtual std::string GetName();
    virtual uint32_t GetThreadID();

private:
    IThread* CheckedImplementation(int line) const;
};

IThread* CreateThreadImp(IThread* owner);

// "0x%X: %s" for a running thread, "0x%X: %s (terminated)" for an ended one, "0x%X: (unknown)" otherwise; the ID
// 0 stands for the calling thread.
std::string IdentifyThread(uint32_t threadID);
// Asks every thread started through the library to stop, wakes it and waits for its end.
void KillAllThreads();
// Passes the text of the calling thread's last system error (errno) to Trace.
void TraceLastError();
// The name given to debuggers: 32 characters or more become "..." and the last 28.
std::string GetDebuggerThreadName(const std::string& name);
// The name given to the kernel: the debugger name cut to Linux's 15 characters.
std::string GetSystemThreadName(const std::string& name);

}  // namespace Tessarin::Tools
