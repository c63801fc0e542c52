#pragma once

namespace Tessarin::Tools {

// The locks a thread holds while it waits for the main thread. The main thread may need any lock to answer (a
// window's text asks for the data behind it, a close asks whether the data are saved), so a thread that waits for
// it holds none: no reader-writer lock, the scans' locks among them.
//
// The reader-writer locks count, per thread, the lock calls that succeeded and were not given back yet. Every call
// that waits for the main thread (a message box or dialog carried over to it, a send to one of its windows, the
// main-thread call queue) checks that count first. The check is on in debug and sanitizer builds, and wherever
// LUMIVANE_CHECKED_WAITS=1 is set; a failed check reports the waiting call and aborts, so a test that reaches such a
// call fails at the call rather than hanging some day.

// For the reader-writer locks only.
void NoteLockTaken();
void NoteLockGivenBack();

int GetNumberOfLocksHeldByThisThread();

bool CheckedWaitsOn();
void SetCheckedWaits(bool on);

// What a failed check does; by default it reports on standard error and aborts. Tests put in their own.
using LockedWaitReport = void (*)(const char* wait, int heldLocks);
LockedWaitReport SetLockedWaitReport(LockedWaitReport report);

// Called by a wait for the main thread, before it waits; `wait` names it.
void CheckNoLockHeldForWait(const char* wait);

}  // namespace Tessarin::Tools
