#include "Tools/HeldLocks.h"

#include "Platform/SendCheck.h"

#include <execinfo.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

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
thread_local BoxWaitScope t_boxWaitScope;

// The probes live as long as their locks; the list is read only by checks, which are rare beside the locking.
std::mutex& ProbesMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::vector<const HeldLockProbe*>& Probes()
{
    static std::vector<const HeldLockProbe*> probes;
    return probes;
}

void ReportAndAbort(const char* wait, int heldLocks)
{
    std::fprintf(stderr, "%s: waits for another thread while this thread holds %d lock(s)\n", wait,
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

HeldLockProbe::HeldLockProbe(std::function<int()> heldByThisThread) : m_count(std::move(heldByThisThread))
{
    InstallSendCheck();
    std::lock_guard<std::mutex> lock(ProbesMutex());
    Probes().push_back(this);
}

HeldLockProbe::~HeldLockProbe()
{
    std::lock_guard<std::mutex> lock(ProbesMutex());
    auto& probes = Probes();
    probes.erase(std::remove(probes.begin(), probes.end(), this), probes.end());
}

int GetNumberOfLocksHeldByThisThread()
{
    int held = t_heldLocks;
    std::lock_guard<std::mutex> lock(ProbesMutex());
    for (const HeldLockProbe* probe : Probes())
        held += probe->Count();
    return held;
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
    if (!CheckedWaitsOn())
        return;
    const int held = GetNumberOfLocksHeldByThisThread();
    if (held > 0)
        g_report.load()(wait != nullptr ? wait : "A call", held);
}

void SetBoxWaitScope(BoxWaitScope scope)
{
    t_boxWaitScope = std::move(scope);
}

void RunBoxWait(const std::function<void()>& wait)
{
    // Taken out for the wait: a box inside the scope's own work must not give the locks back a second time.
    BoxWaitScope scope = std::move(t_boxWaitScope);
    t_boxWaitScope = nullptr;
    if (scope)
        scope(wait);
    else
        wait();
    t_boxWaitScope = std::move(scope);
}

}  // namespace Tessarin::Tools
