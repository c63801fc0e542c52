/*
 * Asks the Linux kernel for the id once per thread and answers later calls from thread-local
 * storage.
 */
#include "Tools/ThreadIdentity.h"

#include <sys/syscall.h>
#include <unistd.h>

namespace Tessarin::Tools {

uint32_t GetCurrentThreadID()
{
    thread_local const uint32_t id = static_cast<uint32_t>(syscall(SYS_gettid));
    return id;
}

}  // namespace Tessarin::Tools
