#pragma once

#include "Tools/LockDiagnostics.h"

namespace LumivaneTest {

// Switches the lock diagnostics on for the life of the object, then back to what they were.
class LockDiagnosticsScope {
public:
    LockDiagnosticsScope() : m_previous(Tessarin::Tools::LockDiagnosticsOn())
    {
        Tessarin::Tools::SetLockDiagnostics(true);
    }
    ~LockDiagnosticsScope() { Tessarin::Tools::SetLockDiagnostics(m_previous); }
    LockDiagnosticsScope(const LockDiagnosticsScope&) = delete;
    LockDiagnosticsScope& operator=(const LockDiagnosticsScope&) = delete;

private:
    bool m_previous;
};

}  // namespace LumivaneTest
