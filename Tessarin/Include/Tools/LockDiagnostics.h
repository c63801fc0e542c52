#pragma once

namespace Tessarin::Tools {

// Lock diagnostics: the texts that say who holds a lock (a mutex's hold texts, a semaphore's history of holders,
// the holder names the reader-writer lock builds for both). Making them costs a formatting pass and allocations on
// every lock, so they are made only while diagnostics are on; they are off until switched on. A lock that is held
// while the switch changes keeps what it had: switch it while the locks to be watched are free.
void SetLockDiagnostics(bool on);
bool LockDiagnosticsOn();

}  // namespace Tessarin::Tools
