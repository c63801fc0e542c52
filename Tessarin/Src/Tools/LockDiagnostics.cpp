/*
 * Keeps one process-wide on/off switch in an atomic; relaxed order means it synchronises no other
 * data between threads.
 */
#include "Tools/LockDiagnostics.h"

#include <atomic>

namespace Tessarin::Tools {

namespace {

std::atomic<bool> g_lockDiagnostics{false};

}  // namespace

void SetLockDiagnostics(bool on)
{
    g_lockDiagnostics.store(on, std::memory_order_relaxed);
}

bool LockDiagnosticsOn()
{
    return g_lockDiagnostics.load(std::memory_order_relaxed);
}

}  // namespace Tessarin::Tools
