/*
 * Passes thread control calls on to an implementation behind a bridge, and shortens thread names
 * for display. Without an implementation, Start reports an error, the other commands do nothing,
 * and the queries answer false, 0 or an empty text.
 */
#include "Tools/IThread.h"

#include "Tools/StringUtilities.h"
#include "Tools/Trace.h"

#include <cerrno>
#include <cstring>

namespace Tessarin::Tools {

IThread* IThread::CheckedImplementation(int line) const
{
    return Type::GetCheckedBridgeOf<IThread>(this, "IThread", __FILE__, line);
}

Type::Result IThread::Start(void* data)
{
    IThread* implementation = CheckedImplementation(__LINE__);
    // Start is the one call here that tells a missing implementation apart, by an error with code
    // -4; after the others a caller sees no difference from a thread that is not running.
    if (implementation == nullptr) {
        Type::Error failure;
        failure.Set("IThread", "Start", "Invalid bridge pointer", -4);
        return failure;
    }
    return implementation->Start(data);
}

void IThread::Stop()
{
    if (IThread* implementation = CheckedImplementation(__LINE__))
        implementation->Stop();
}

void IThread::Kill()
{
    if (IThread* implementation = CheckedImplementation(__LINE__))
        implementation->Kill();
}

bool IThread::IsRunning()
{
    IThread* implementation = CheckedImplementation(__LINE__);
    return implementation != nullptr && implementation->IsRunning();
}

void IThread::RequestStop()
{
    if (IThread* implementation = CheckedImplementation(__LINE__))
        implementation->RequestStop();
}

bool IThread::IsStopRequested()
{
    IThread* implementation = CheckedImplementation(__LINE__);
    return implementation != nullptr && implementation->IsStopRequested();
}

void IThread::ClearStopRequest()
{
    if (IThread* implementation = CheckedImplementation(__LINE__))
        implementation->ClearStopRequest();
}

void IThread::SetName(const std::string& name)
{
    if (IThread* implementation = CheckedImplementation(__LINE__))
        implementation->SetName(name);
}

std::string IThread::GetName()
{
    IThread* implementation = CheckedImplementation(__LINE__);
    return implementation != nullptr ? implementation->GetName() : std::string();
}

uint32_t IThread::GetThreadID()
{
    IThread* implementation = CheckedImplementation(__LINE__);
    return implementation != nullptr ? implementation->GetThreadID() : 0;
}

void TraceLastError()
{
    // Copied at once, since a later library call may change errno. The value belongs to the
    // calling thread, so call this on the thread that failed, right after the failure.
    int error = errno;
    if (error != 0)
        Trace("%s\r\n", std::strerror(error));
}

std::string GetDebuggerThreadName(const std::string& name)
{
    // Keeps the end of a long name: 31 characters stay as they are, while 32 or more become "..."
    // and the last 28, 31 in all.
    if (name.size() >= 32)
        return "..." + Right(name, 28);
    return name;
}

std::string GetSystemThreadName(const std::string& name)
{
    // Linux takes at most 15 characters and the terminator. The cut follows the shortening above,
    // so a name of 40 characters gives "..." and its characters 13 to 24.
    return Left(GetDebuggerThreadName(name), 15);
}

}  // namespace Tessarin::Tools
