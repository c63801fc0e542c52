#pragma once

#include <functional>

namespace Tessarin::Tools {

// The locks a thread holds while it waits for the main thread. The main thread may need any lock to answer (a
// window's text asks for the data behind it, a close asks whether the data are saved), so a thread that waits for
// it holds none: no reader-writer lock (the scans' locks among them), no mutex held by a guard, no entry of an
// edit gate.
//
// The reader-writer locks and the mutex guards count, per thread, the locks taken and not given back yet; a lock
// whose entry may be left from another thread (the edit gate) answers through a probe of its own. Every call that
// waits for the main thread (a message box or dialog carried over to it, a send to one of its windows with or
// without a time limit, the main-thread call queue, a GL context the main thread holds, a wait for another thread
// that is served by the main thread) checks those counts first. The check is on in debug and sanitizer builds, and
// wherever LUMIVANE_CHECKED_WAITS=1 is set; a failed check reports the waiting call and aborts, so a test that
// reaches such a call fails at the call rather than hanging some day.

// For the reader-writer locks and the mutex guards.
void NoteLockTaken();
void NoteLockGivenBack();

// Counts the entries the calling thread holds of a lock that keeps its holders itself; asked at every check, for
// as long as the probe lives.
class HeldLockProbe {
public:
    explicit HeldLockProbe(std::function<int()> heldByThisThread);
    ~HeldLockProbe();
    HeldLockProbe(const HeldLockProbe&) = delete;
    HeldLockProbe& operator=(const HeldLockProbe&) = delete;

    int Count() const { return m_count(); }

private:
    std::function<int()> m_count;
};

int GetNumberOfLocksHeldByThisThread();

bool CheckedWaitsOn();
void SetCheckedWaits(bool on);

// What a failed check does; by default it reports on standard error and aborts. Tests put in their own.
using LockedWaitReport = void (*)(const char* wait, int heldLocks);
LockedWaitReport SetLockedWaitReport(LockedWaitReport report);

// Called by a wait for the main thread, before it waits; `wait` names it.
void CheckNoLockHeldForWait(const char* wait);

// Every box, dialog and menu waits for the user, and off the main thread for the main thread too. A thread that
// holds locks around work that may ask for one (a load) sets a scope that gives those locks back for the wait and
// takes them again, in their order, after it; an empty scope clears it. Boxes, dialogs and menus run their wait
// through the calling thread's scope, if it has one: the scope is not entered a second time by a box inside it.
using BoxWaitScope = std::function<void(const std::function<void()>& wait)>;
void SetBoxWaitScope(BoxWaitScope scope);
void RunBoxWait(const std::function<void()>& wait);

}  // namespace Tessarin::Tools
