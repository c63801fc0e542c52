#include "Tools/HeldLocks.h"

#include "Platform/SendCheck.h"

#include <execinfo.h>
#include <unistd.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace Tessarin::Tools {

namespace {

// Debug and sanitizer builds check every wait; a release build only where LUMIVANE_CHECKED_WAITS=1 is set.
constexpr bool kCheckedBuild =
#if !defined(NDEBUG) || defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    true;
#elif defined(__has_feature)
    __has_feature(thread_sanitizer) || __has_feature(address_sanitizer);
#else
    false;
#endif

bool CheckedByDefault()
{
    if (kCheckedBuild)
        return true;
    const char* value = std::getenv("LUMIVANE_CHECKED_WAITS");
    return value != nullptr && std::strcmp(value, "1") == 0;
}

std::atomic<bool> g_checkedWaits{CheckedByDefault()};
thread_local int t_heldLocks = 0;

void ReportAndAbort(const char* wait, int heldLocks)
{
    std::fprintf(stderr, "%s: waits for another thread while this thread holds %d reader-writer lock(s)\n", wait,
                 heldLocks);
    std::fflush(stderr);
    // Where it waits, for the developer who reads the report.
    void* frames[64];
    backtrace_symbols_fd(frames, backtrace(frames, 64), STDERR_FILENO);
    std::abort();
}

std::atomic<LockedWaitReport> g_report{&ReportAndAbort};

// The window layer's sends to another thread's window wait as well; it cannot see these locks, so it asks here.
void CheckSend(const char* wait)
{
    CheckNoLockHeldForWait(wait);
}

void InstallSendCheck()
{
    static const bool installed = (Platform::SetCrossThreadSendCheck(&CheckSend), true);
    (void)installed;
}

}  // namespace

void NoteLockTaken()
{
    InstallSendCheck();
    ++t_heldLocks;
}

void NoteLockGivenBack()
{
    if (t_heldLocks > 0)
        --t_heldLocks;
}

int GetNumberOfLocksHeldByThisThread()
{
    return t_heldLocks;
}

bool CheckedWaitsOn()
{
    return g_checkedWaits.load(std::memory_order_relaxed);
}

void SetCheckedWaits(bool on)
{
    g_checkedWaits.store(on, std::memory_order_relaxed);
}

LockedWaitReport SetLockedWaitReport(LockedWaitReport report)
{
    return g_report.exchange(report != nullptr ? report : &ReportAndAbort);
}

void CheckNoLockHeldForWait(const char* wait)
{
    if (t_heldLocks == 0 || !CheckedWaitsOn())
        return;
    g_report.load()(wait != nullptr ? wait : "A call", t_heldLocks);
}

}  // namespace Tessarin::Tools
